#pragma once
// One level button of the level selection: its number and its locked, playing or played look.

#include <optional>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/math.hpp"

namespace jf {

class Registry;
class Text;

/// Registers LevelUi (called by `RegisterHomeAndLevelSelection`).
void RegisterLevelUi(Registry& registry);

/// A level button. The locked look covers it and asks to unlock; the button itself starts the
/// level.
class LevelUi final : public Component {
public:
    // Designer-set.
    /// The level number.
    ComponentRef<Text> levelTxt;
    /// Locked look, which also takes the press that asks to unlock.
    ObjectRef lockedObj;
    /// Look of the level last started.
    ObjectRef playingObj;
    /// Look of the other unlocked levels.
    ObjectRef playedObj;
    /// The tutorial hand pointing at this button.
    ObjectRef handObj;

    /// Shows level number `level` with its look and, for tutorial step `tut`, the hand.
    void OnStart(int level, int tut);
    /// Starts this button's level after the interstitial and the fade.
    void PressedPlay();
    /// Asks the level selection to offer this level for a key.
    void PressedUnlock();

    /// This button's level index, counted from 0.
    int levelIndex() const { return level; }
    /// The control a press of Enter should reach: the locked look while it shows, else the button.
    GameObject& Control();

private:
    friend void RegisterLevelUi(Registry& registry);

    void PointHand();

    int level = 0;
    std::optional<Vec3> handRest;
};

}  // namespace jf
