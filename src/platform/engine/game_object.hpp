#pragma once
// Scene objects: a name, tag, layer, active flag, transform and a list of components.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/transform.hpp"

namespace jf {

class Scene;

/// A scene object. Created and destroyed only through its `Scene`.
class GameObject {
public:
    GameObject(Scene& scene_, std::string name_);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    /// The object's name (compared by some game code, e.g. "Tilemap").
    std::string name;
    /// The object's tag ("Untagged" by default).
    std::string tag = "Untagged";
    /// The object's layer, 0 to 31 (see the physics layer names).
    int layer = 0;

    /// True when `tag` equals `t`.
    bool CompareTag(std::string_view t) const { return tag == t; }

    /// The transform.
    Transform& transform() { return xform; }
    const Transform& transform() const { return xform; }
    /// The owning scene.
    Scene& scene() const { return *owner; }

    /// The object's own active flag.
    bool activeSelf() const { return selfActive; }
    /// True when this object and every parent are active.
    bool activeInHierarchy() const { return hierarchyActive; }
    /// Switches the object on or off at once: components get `OnEnable`/`OnDisable`, routines
    /// of a deactivated object stop, children follow.
    void SetActive(bool value);

    /// Adds a component of type T, constructed with `args`. On an active object it is awake
    /// and enabled before this returns (unless the scene is constructing a template).
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    /// The first component of type T (or implementing interface T), or nullptr.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : comps)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    /// Every component of type T on this object.
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : comps)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// The first T on this object or its descendants, depth first; inactive descendants only
    /// with `includeInactive`.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    /// Every T on this object and its descendants, depth first.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    /// The first T on this object or a parent.
    template <class T>
    T* GetComponentInParent() const;

    /// Every component in order of addition.
    const std::vector<std::unique_ptr<Component>>& components() const { return comps; }

    /// Marks the object (a root) to survive the loading of another scene.
    void DontDestroyOnLoad() { survivesLoad = true; }
    /// True when marked to survive scene loads.
    bool survivesSceneLoad() const { return survivesLoad; }
    /// True once the object has been handed to `Destroy` (it is still alive until the queue runs).
    bool destroyPending() const { return destroyQueued; }

    /// Marks the object to outlive whatever carries it: before an object above it is destroyed
    /// or returned to the object pool, it is moved to the scene root, keeping its world pose
    /// (a rider does not go with what it rides).
    void KeepWhenHolderGoes();
    /// True when marked with `KeepWhenHolderGoes`.
    bool keptWhenHolderGoes() const { return keptFromHolder; }

    /// A weak reference to this object.
    ObjectRef Self() { return ObjectRef(this, anchor); }
    /// The liveness record shared by every weak reference to this object.
    const std::shared_ptr<detail::Anchor>& Anchor() const { return anchor; }

private:
    friend class Scene;
    friend class Transform;
    void Attach(std::unique_ptr<Component> c);

    Scene* owner;
    Transform xform;
    std::vector<std::unique_ptr<Component>> comps;
    std::shared_ptr<detail::Anchor> anchor = std::make_shared<detail::Anchor>();
    bool selfActive = true;
    bool hierarchyActive = true;
    bool survivesLoad = false;
    bool destroyQueued = false;
    bool keptFromHolder = false;
    std::size_t sceneIndex = 0;
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !hierarchyActive) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : xform.children())
        if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !hierarchyActive) return out;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : xform.children())
        for (auto* t : child->gameObject().GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* go = this; go; go = go->xform.parent() ? &go->xform.parent()->gameObject() : nullptr)
        if (auto* t = go->GetComponent<T>()) return t;
    return nullptr;
}

}  // namespace jf
