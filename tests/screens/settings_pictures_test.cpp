// The settings (both variants) and the rate prompt drawn at a desktop's and a phone's screen
// size: every button lies on the screen and is big enough to press, and the pictures are kept
// for a look (build/.../screenshots).

#include <gtest/gtest.h>

#include <string>

#include "core/user_config.hpp"
#include "screens/home_ui.hpp"
#include "screens/rate_ui.hpp"
#include "screens/setting_ui.hpp"
#include "screens/ui_manager.hpp"
#include "support/case_names.hpp"
#include "support/game_fixture.hpp"
#include "support/screen_pictures.hpp"

namespace jf {
namespace {

using testing::ExpectButtonsFit;
using testing::GameFixture;
using testing::ScreenPictures;
using testing::ScreenSize;

class SettingPictures : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(SettingPictures, SettingsAndTheRatePromptFitTheScreen) {
    ScreenPictures pictures(GetParam(), "settings");
    ASSERT_TRUE(pictures.ok()) << pictures.error();
    auto shoot = [&](GameFixture& game, const std::string& name, int buttons) {
        EXPECT_EQ(pictures.Shoot(*game.scene, name), buttons) << name;
    };
    {
        // From the home screen, with music switched off.
        GameFixture game;
        ASSERT_TRUE(game.loaded);
        pictures.Fit(*game.scene);  // the window's size, as a played frame has it
        UserConfig::Instance()->SetMusic(0);
        HomeUI::Current()->PressedSettingBtn();
        game.Step(30);
        shoot(game, "home", 7);  // the switches, done and close, and the home screen's play, shop and settings behind
    }
    {
        GameFixture game;
        ASSERT_TRUE(game.loaded);
        pictures.Fit(*game.scene);  // the window's size, as a played frame has it
        game.StartLevel(1);
        game.Step(30);
        UIManager::Instance()->ingameUI->PressedSettingBtn();
        game.Step(30);
        shoot(game, "ingame", 6);  // the switches, levels, restart, resume and the HUD's settings behind
    }
    {
        // The tenth win, three stars chosen.
        GameFixture game;
        ASSERT_TRUE(game.loaded);
        pictures.Fit(*game.scene);  // the window's size, as a played frame has it
        for (int level = 2; level <= 10; ++level) UserConfig::Instance()->WinLevel(level);
        game.StartLevel(1);
        game.Step(30);
        game.player().ShowWinPanel();
        game.Step(40);
        UIManager::Instance()->rateUI->Star(3);
        shoot(game, "rate", 12);  // five stars, OK and No over the win screen's five
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SettingPictures,
                         ::testing::Values(ScreenSize{"desktop_1280x720", 1280, 720}, ScreenSize{"phone_2340x1080", 2340, 1080}),
                         testing::ByTitle{});

}  // namespace
}  // namespace jf
