#pragma once
// Boss levels played through the real game scene: the boss, the HUD whose bar follows it, the
// hits the bar is told of, and the ending every boss level shares.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/enemy_controller.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/ui_manager.hpp"
#include "support/level_fixture.hpp"

namespace jf::testing {

/// The level's boss, or nullptr once it is gone.
inline BossController* TheBoss(LevelFixture& f) {
    auto bosses = f.scene->FindObjectsOfType<BossController>();
    return bosses.empty() ? nullptr : bosses.front();
}

/// The in-game HUD with the boss bar.
inline InGameUI& Hud() { return *UIManager::Instance()->ingameUI.Get(); }

/// One "Update_Hp_Boss" event: the frame it came in and the bar's new share.
struct BossHit {
    int frame;
    float value;
};

/// The boss (`who` in the messages) died on the last hit, was removed, and the level was won
/// two seconds after its death, with no death of the player.
inline void ExpectTheWinTwoSecondsAfterTheBossFell(LevelFixture& f, const std::vector<BossHit>& hits, int deathFrame,
                                                   int winFrame, const std::string& who = "boss") {
    ASSERT_GE(deathFrame, 0) << "the " << who << " never died";
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(deathFrame, hits.back().frame) << "the last hit is the " << who << "'s death";
    ASSERT_GE(winFrame, 0) << "no win";
    const float afterDeath = static_cast<float>(winFrame - deathFrame) * LevelFixture::kFrame;
    EXPECT_GE(afterDeath, 2.0f - 1e-4f) << "won before the " << who << " was removed";
    EXPECT_LE(afterDeath, 2.0f + 2 * LevelFixture::kFrame) << "the win came late";
    EXPECT_EQ(TheBoss(f), nullptr) << "the " << who << " is gone";
    EXPECT_EQ(f.deaths(), 0);
}

}  // namespace jf::testing
