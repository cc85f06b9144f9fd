/*
 * Passes pointer presses and releases on to separate lists of listeners.
 */
#include "platform/ui/pointer_trigger.hpp"

namespace jf {

void PointerTrigger::OnPointerDown(const PointerEventData&) { onPress.Invoke(); }

void PointerTrigger::OnPointerUp(const PointerEventData&) { onRelease.Invoke(); }

}  // namespace jf
