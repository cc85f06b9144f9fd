#include "screens/transition_ui.hpp"

#include <utility>

#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/tween/value_tweens.hpp"
#include "platform/ui/image.hpp"

namespace jf {

void TransitionUI::Awake() {
    if (!current) current = SelfRef(this);
}

void TransitionUI::Start() {
    // Shown only by a call; a call before the first frame has already started its fade.
    if (!running) gameObject().SetActive(false);
}

void TransitionUI::OnStart(ListenerList callback) {
    if (running) {
        waiting.push_back(std::move(callback));
        return;
    }
    Begin(std::move(callback));
}

void TransitionUI::Begin(ListenerList callback) {
    running = true;
    gameObject().SetActive(true);
    SetColor(Color{0, 0, 0, 0});
    Fade(1.0f).OnComplete([this, callback = std::move(callback)] { FadedOut(callback); });
}

void TransitionUI::FadedOut(const ListenerList& callback) {
    callback.Invoke();
    Fade(0.0f).SetDelay(kHoldSeconds).OnComplete([this] { FadedIn(); });
}

// The tweens belong to the transition itself, so they end with it; without an image the
// timing is the same and only nothing shows.
Tween TransitionUI::Fade(float alpha) {
    return DOFade(
               *this, [this] { return color(); }, [this](Color c) { SetColor(c); }, alpha, kFadeSeconds)
        .SetEase(Ease::Linear);
}

Color TransitionUI::color() const {
    Image* img = transitionImg.Get();
    return img ? img->color : Color::Clear();
}

void TransitionUI::SetColor(Color c) {
    if (Image* img = transitionImg.Get()) img->color = c;
}

void TransitionUI::FadedIn() {
    gameObject().SetActive(false);
    running = false;
    if (waiting.empty()) return;
    ListenerList next = std::move(waiting.front());
    waiting.pop_front();
    Begin(std::move(next));
}

void RegisterTransitionUI(Registry& r) {
    r.Component<TransitionUI>("TransitionUI").Required("transitionImg", &TransitionUI::transitionImg);
}

}  // namespace jf
