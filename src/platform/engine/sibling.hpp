#pragma once
// A component's kept lookup of another component on its own object.

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"

namespace jf {

/// The first component of type T on the same object as the component that holds this, looked
/// up on first use and then kept; while the object has none, every use looks again.
///
///   Sibling<Rigidbody2D> body;
///   Rigidbody2D* CharacterMovement::Body() { return body.Get(*this); }
template <class T>
class Sibling {
public:
    /// The T beside `owner`, or nullptr while there is none.
    T* Get(const Component& owner) {
        if (!found) found = owner.gameObject().template GetComponent<T>();
        return found;
    }

private:
    T* found = nullptr;
};

}  // namespace jf
