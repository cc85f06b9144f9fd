/*
 * Answers pointer events on a button by shrinking `tf` while it is held, and runs the click on a
 * path of its own. Press and release share `isCLicked`, which records that a press was taken, so
 * the scale is divided back once for the one time it was multiplied. The click ends in
 * OnClickAction, which can also be called without a pointer.
 */
#include "screens/animated_button.hpp"

#include "core/game_registry.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/ui/ui_system.hpp"
#include "core/sound_and_audio_manager.hpp"

namespace jf {
namespace {
constexpr float kPressScale = 0.9f;
}

void AnimatedButton::OnEnable() {
    if (selectOnShow) scene().System<UiSystem>().Select(&gameObject());
}

void AnimatedButton::OnPointerDown(const PointerEventData& eventData) {
    if (eventData.button != PointerButton::Left || !interactable) return;
    // The flag keeps a second press from shrinking again: two presses and one release would
    // otherwise leave a scale of 1.0 at 0.9.
    if (Transform* t = tf.Get(); t && !isCLicked) t->SetLocalScale(t->localScale() * kPressScale);
    isCLicked = true;
}

void AnimatedButton::OnPointerUp(const PointerEventData&) {
    if (!interactable) return;
    if (Transform* t = tf.Get(); t && isCLicked) t->SetLocalScale(t->localScale() / kPressScale);
    isCLicked = false;
}

void AnimatedButton::OnPointerClick(const PointerEventData&) {
    if (isActiveAndEnabled()) OnClickAction();
}

void AnimatedButton::OnClickAction() {
    if (SoundAndAudioManager* sound = SoundAndAudioManager::Instance()) sound->PlayAudioEffect(sound->btn_Click, 1.0f);
    m_OnClick.Invoke();
}

void RegisterAnimatedButton(Registry& r) {
    r.Component<AnimatedButton>("AnimatedButton")
        .Field("interactable", &AnimatedButton::interactable)
        .Field("selectOnShow", &AnimatedButton::selectOnShow)
        .Field("m_OnClick", &AnimatedButton::m_OnClick)
        .Field("tf", &AnimatedButton::tf);
}

}  // namespace jf
