#pragma once
// The one road out of a menu into a level (and back): the interstitial request first, the fade
// in its completion, and the change itself at full black.

#include <functional>

namespace jf {

/// Asks for an interstitial advertisement; `onClose` runs once, when it has been closed or at
/// once when none is shown.
void RequestInterstitial(std::function<void()> onClose);
/// Fades to black and runs `atBlack` there (before the fade back).
void FadeThenRun(std::function<void()> atBlack);
/// The screen-change order of every level start: `RequestInterstitial`, then `FadeThenRun`
/// in its completion, then `change` at full black.
void ChangeScreenAfterInterstitial(std::function<void()> change);

}  // namespace jf
