#pragma once
// Walking and naming scene object trees in tests: a child by path that fails clearly, every
// object of a subtree, and an object's path for messages.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"

namespace jf::testing {

/// The object at `path` below `root` ("Graphic/Inner"). Throws, naming the path and the root,
/// when there is none, so the test fails with that message instead of crashing.
inline GameObject& Child(GameObject& root, std::string_view path) {
    Transform* t = root.transform().Find(path);
    if (!t) throw std::runtime_error("no object \"" + std::string(path) + "\" below \"" + root.name + "\"");
    return t->gameObject();
}

/// `root` and every object below it, parents before children, active or not.
inline void ForEachInTree(GameObject& root, const std::function<void(GameObject&)>& visit) {
    visit(root);
    for (Transform* child : root.transform().children()) ForEachInTree(child->gameObject(), visit);
}

/// The names from the root of `go`'s tree down to `go`, joined by '/' ("FlagGoal/Pole").
inline std::string PathOf(const GameObject& go) {
    std::string path = go.name;
    for (const Transform* t = go.transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
    return path;
}

}  // namespace jf::testing
