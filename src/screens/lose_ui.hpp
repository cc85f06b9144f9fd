#pragma once
// The lose screen: drops in after a death with the death count, and offers a replay or, for a
// rewarded advertisement, the following level.

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"

namespace jf {

class RectTransform;
class Registry;
class Text;

/// Registers LoseUI (called by `RegisterWinAndLoseScreens`).
void RegisterLoseUI(Registry& registry);

/// The lose screen, reached through the screen registry.
class LoseUI final : public Component {
public:
    // Designer-set.
    /// The total number of deaths.
    ComponentRef<Text> amountDie;
    /// The panel that drops in.
    ComponentRef<RectTransform> popup;
    /// Shown once the panel has landed.
    ObjectRef glow;
    /// The skip button, hidden on the last level (there is no level to skip to).
    ObjectRef nextBtn;

    /// Opens the screen after a death: the jingle, the drop and the death count. Nothing while
    /// it is open already or once the level has been won.
    void OnStart();
    /// Skips to the following level for a rewarded advertisement; nothing on the last level.
    void PressedNextBtn();
    /// Plays the same level again after an interstitial.
    void PressedReplayBtn();

    /// True when a level follows the one being played.
    static bool HasNextLevel();
};

}  // namespace jf
