#pragma once
// A control that calls its listeners when a pointer presses it and when that pointer lets go.

#include "platform/engine/component.hpp"
#include "platform/engine/listener_list.hpp"
#include "platform/ui/pointer_events.hpp"

namespace jf {

/// Calls `onPress` when a pointer goes down on the object and `onRelease` when that pointer
/// goes up or slides off it: a hold button (move, jump). Each finger is a pointer of its own;
/// while one finger holds the control another one's press calls `onPress` again, and each
/// release calls `onRelease`.
class PointerTrigger final : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    /// Called on every press.
    ListenerList onPress;
    /// Called on every release of a press.
    ListenerList onRelease;

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
};

}  // namespace jf
