#pragma once
// Weak handles between scene objects: a reference that tests false once its target is gone.

#include <memory>

namespace jf {

class GameObject;
class Component;
class Transform;

namespace detail {
/// Shared liveness record of one object or component; cleared when the target is destroyed.
struct Anchor {
    bool alive = true;
};
}  // namespace detail

/// A weak reference to any T that lives on a scene object (a component, an interface it
/// implements, a transform or the object itself). Tests false once the object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    /// Refers to `target`, whose lifetime `anchor` tracks.
    Ref(T* target, std::shared_ptr<detail::Anchor> anchor)
        : ptr(target), life(target ? std::move(anchor) : nullptr) {}

    /// The target, or nullptr once it has been destroyed (or was never set).
    T* Get() const { return (life && life->alive) ? ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    /// Clears the reference.
    void Reset() { ptr = nullptr; life.reset(); }

    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }

    /// The liveness record, for converting to a reference of a related type.
    const std::shared_ptr<detail::Anchor>& Anchor() const { return life; }

private:
    T* ptr = nullptr;
    std::shared_ptr<detail::Anchor> life;
};

/// A weak reference to a scene object.
using ObjectRef = Ref<GameObject>;
/// A weak reference to a component (or an interface a component implements).
template <class T>
using ComponentRef = Ref<T>;

}  // namespace jf
