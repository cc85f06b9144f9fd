#pragma once
// The win screen: drops in when a level is won, pays the first win of a level, offers a new
// character for rewarded advertisements and leaves the level by one of three buttons.

#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/render/sprite.hpp"

namespace jf {

class Image;
class RectTransform;
class Registry;
class Text;

/// Registers WinUI and LoseUI and opens them for the player (called by
/// `RegisterScreenRegistryAndHud`, before the screen registry that names them).
void RegisterWinAndLoseScreens(Registry& registry);

/// The win screen, reached through the screen registry.
class WinUI final : public Component {
public:
    /// Keys a level pays when it is won for the first time.
    static constexpr int kKeysForFirstWin = 2;
    /// Won levels at which the rate prompt opens.
    static constexpr int kWinsForRating = 10;

    // Designer-set.
    /// Keys earned by this win: "2" or "0".
    ComponentRef<Text> keyGotTxt;
    /// The panel that drops in.
    ComponentRef<RectTransform> popup;
    /// Shown once the panel has landed.
    ObjectRef glow;
    /// The character bonus panel.
    ObjectRef bonus;
    /// The bonus's progress, such as "3/10".
    ComponentRef<Text> progressTxt;
    /// The bonus's progress bar.
    ComponentRef<Image> progressImg;
    /// Portrait of the offered character.
    ComponentRef<Image> avtImg;
    /// Locked portraits: element 0 for character 1, element 1 for character 2.
    std::vector<SpriteRef> avtLocks;
    /// Unlocked portraits, in the same order.
    std::vector<SpriteRef> avtUnlocks;
    /// The lock over the portrait.
    ObjectRef lockObj;
    /// The watch-advertisement button.
    ObjectRef watchAdsBtn;
    /// The claim button.
    ObjectRef claimBtn;

    /// Opens the screen for the level just won: the jingle, the drop, the bonus and, for a first
    /// win, the award. Nothing while it is open already, once the player is dead or while the
    /// lose screen is open.
    void OnStart();
    /// Sets up the bonus panel for the next character to earn.
    void ShowBonus();
    /// Leaves the level for the level selection.
    void PressedLevelBtn();
    /// Plays the same level again.
    void PressedReplayBtn();
    /// Goes on to the level selection, with the home music.
    void PressedNextBtn();
    /// A rewarded advertisement towards the offered character.
    void PressedWatchAds();
    /// Plays the offered character from the next level start on.
    void PressedClaim();

    /// The character the bonus offers: 1, 2, or 3 for none.
    int offered() const { return num; }

private:
    void Reward();
    void ShowPortrait(const std::vector<SpriteRef>& sprites, int index);

    int num = 1;
};

}  // namespace jf
