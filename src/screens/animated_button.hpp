#pragma once
// The pressable button of the game's screens: shrinks while held, clicks with a sound.

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/listener_list.hpp"
#include "platform/ui/pointer_events.hpp"

namespace jf {

class Registry;
class Transform;

/// Registers AnimatedButton (called by `RegisterScreenRegistryAndHud`).
void RegisterAnimatedButton(Registry& registry);

/// The click listeners of a button.
using ButtonClickedEvent = ListenerList;

/// A button that shrinks `tf` to 0.9 while a press is held, and on a click plays the button
/// sound and calls its listeners in the order they were added.
class AnimatedButton : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    /// Gates the press and release feedback (a click still plays and calls the listeners).
    bool interactable = true;
    /// Becomes the button that Enter and the controller's south button press whenever it is
    /// shown (the first choice of a menu).
    bool selectOnShow = false;

    /// The click listeners.
    ButtonClickedEvent& onClick() { return m_OnClick; }
    void setOnClick(ButtonClickedEvent listeners) { m_OnClick = std::move(listeners); }
    /// True while a press is held and `tf` is shrunk.
    bool pressed() const { return isCLicked; }

    /// A press of the primary pointer (a finger, the left mouse button, Enter).
    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) final;
    void OnPointerClick(const PointerEventData& eventData) final;
    /// The click: the button sound, then the listeners.
    void OnClickAction();

protected:
    void OnEnable() override;

private:
    friend void RegisterAnimatedButton(Registry& registry);

    ButtonClickedEvent m_OnClick;
    Ref<Transform> tf;
    bool isCLicked = false;
};

}  // namespace jf
