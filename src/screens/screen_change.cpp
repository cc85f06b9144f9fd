#include "screens/screen_change.hpp"

#include <utility>

#include "platform/engine/listener_list.hpp"
#include "screens/transition_ui.hpp"
#include "services/tarnel_bridge.hpp"

namespace jf {

// The advertisement facade and the fade screen are reached from here only, so that a level
// start never calls them in another order.
void RequestInterstitial(std::function<void()> onClose) {
    TarnelBridge* facade = TarnelBridge::instance.Get();
    if (!facade) {
        // A scene without the facade (a test of a single screen) shows no advertisement.
        if (onClose) onClose();
        return;
    }
    ListenerList callback;
    if (onClose) callback.AddListener(std::move(onClose));
    facade->ShowInterstitial(std::move(callback));
}

void FadeThenRun(std::function<void()> atBlack) {
    TransitionUI* fade = TransitionUI::Current();
    if (!fade) {
        // A scene without the fade (a test of a single screen) changes at once.
        if (atBlack) atBlack();
        return;
    }
    ListenerList callback;
    if (atBlack) callback.AddListener(std::move(atBlack));
    fade->OnStart(std::move(callback));
}

void ChangeScreenAfterInterstitial(std::function<void()> change) {
    RequestInterstitial([change = std::move(change)]() mutable { FadeThenRun(std::move(change)); });
}

}  // namespace jf
