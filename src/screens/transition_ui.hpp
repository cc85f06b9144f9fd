#pragma once
// The full-screen fade of every screen change that starts, restarts or leaves a level: to
// black, the change itself while the screen is black, a hold, and back to the picture.

#include <deque>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/listener_list.hpp"
#include "platform/engine/math.hpp"
#include "platform/tween/tween.hpp"

namespace jf {

class Image;
class Registry;

/// Registers TransitionUI (called by `RegisterScreenRegistryAndHud`).
void RegisterTransitionUI(Registry& registry);

/// The fade. Its object is active when the game scene is built, so that it registers itself as
/// `Current`, and switches itself off before its first frame; it is on only while fading.
class TransitionUI final : public Component {
public:
    /// Seconds of each fade (to black, and back).
    static constexpr float kFadeSeconds = 0.5f;
    /// Seconds the screen stays black after the action.
    static constexpr float kHoldSeconds = 0.5f;

    // Designer-set.
    /// The image over the whole screen that fades; while shown it takes every press.
    ComponentRef<Image> transitionImg;

    /// The transition of the game scene: the first one created, while it lives.
    static TransitionUI* Current() { return current.Get(); }

    /// Fades to black, invokes `callback` once at full black, holds, and fades back. A call
    /// while a fade runs waits until that fade is over and then runs its own, so every
    /// caller's action runs once and two screen changes never overlap.
    void OnStart(ListenerList callback = {});
    /// True from an `OnStart` until the last waiting fade is over.
    bool fading() const { return running; }

protected:
    void Awake() override;
    void Start() override;

private:
    void Begin(ListenerList callback);
    void FadedOut(const ListenerList& callback);
    void FadedIn();
    Tween Fade(float alpha);
    Color color() const;
    void SetColor(Color c);

    static inline Ref<TransitionUI> current;
    bool running = false;
    std::deque<ListenerList> waiting;
};

}  // namespace jf
