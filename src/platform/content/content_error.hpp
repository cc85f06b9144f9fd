#pragma once
// A problem found in a content file (scene, template, level map, tileset), located precisely
// enough that a level designer can go straight to it.

#include <string>
#include <vector>

namespace jf {

/// One problem in a content file: where it is and what is wrong.
struct ContentError {
    std::string file;       ///< the file, as the loader was given it ("content/prefabs/box_gift.json")
    std::string object;     ///< object path inside the file ("BoxGift/Coin"), empty for the file itself
    std::string component;  ///< component type name, empty when the problem is not in a component
    std::string field;      ///< field (or key) name, with element and member parts ("gift[2]", "layers[0].tiles")
    std::string message;    ///< what is wrong ("expected int, got \"three\"")

    /// The whole message: `file: object "A/B", component "C", field "f": message`.
    std::string What() const;
};

/// Every message of `errors`, one per line.
std::string JoinErrors(const std::vector<ContentError>& errors);

}  // namespace jf
