#pragma once
// Pointer events of UI controls: press, release and click, one pointer per finger.

#include "platform/engine/handle.hpp"
#include "platform/engine/math.hpp"
#include "platform/input/input.hpp"

namespace jf {

/// What a control learns about the pointer that pressed, released or clicked it.
struct PointerEventData {
    int pointerId = 0;                            ///< a finger (0, 1...) or a mouse button (-1, -2, -3)
    PointerButton button = PointerButton::Left;   ///< the mouse button; fingers are Left
    Vec2 position;                                ///< screen pixels from the bottom left, now
    Vec2 pressPosition;                           ///< where the press began
    ObjectRef pointerPress;                       ///< the object that got the press
};

/// Receives the press of a pointer on the object (or on a child that does not handle it).
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    /// A pointer went down on the control.
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

/// Receives the release of a pointer that pressed the object, wherever it is released.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    /// The pointer that pressed the control went up.
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

/// Receives a click: a release over the same control that got the press.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    /// The control was pressed and released by the same pointer.
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

}  // namespace jf
