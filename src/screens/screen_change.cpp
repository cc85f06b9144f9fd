#include "screens/screen_change.hpp"

#include <utility>

namespace jf {

// The advertisement facade and the fade screen are reached from here only, so that a level
// start never calls them in another order.
void RequestInterstitial(std::function<void()> onClose) {
    // No advertisement network is wired into the game scene yet: none is shown.
    if (onClose) onClose();
}

void FadeThenRun(std::function<void()> atBlack) {
    // No fade screen in the game scene yet: the change happens at once.
    if (atBlack) atBlack();
}

void ChangeScreenAfterInterstitial(std::function<void()> change) {
    RequestInterstitial([change = std::move(change)]() mutable { FadeThenRun(std::move(change)); });
}

}  // namespace jf
