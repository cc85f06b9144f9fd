// The win and lose screens drawn at a desktop's and a phone's screen size over a level: every
// button lies on the screen and is big enough to press, and the pictures are kept for a look
// (build/.../screenshots).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/player_controller.hpp"
#include "core/user_config.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_system.hpp"
#include "screens/animated_button.hpp"
#include "support/case_names.hpp"
#include "support/game_fixture.hpp"
#include "support/screen_pictures.hpp"

namespace jf {
namespace {

using testing::ExpectButtonsFit;
using testing::GameFixture;
using testing::ScreenPictures;
using testing::ScreenSize;

class EndScreenPictures : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(EndScreenPictures, WinAndLoseScreensFitTheScreen) {
    ScreenPictures pictures(GetParam(), "end_screens");
    ASSERT_TRUE(pictures.ok()) << pictures.error();
    auto shoot = [&](GameFixture& game, const std::string& name, int buttons) {
        EXPECT_EQ(pictures.Shoot(*game.scene, name), buttons) << name;
    };
    {
        GameFixture game;
        ASSERT_TRUE(game.loaded);
        pictures.Fit(*game.scene);  // the window's size, as a played frame has it
        game.StartLevel(1);
        game.Step(30);
        game.player().ShowWinPanel();
        game.Step(40);  // landed, with its glow
        shoot(game, "win", 5);  // level, replay, next, the bonus's watch button and the HUD's settings behind
    }
    {
        // A level won before, with the second character on its way: 4 of 10 advertisements.
        GameFixture game;
        ASSERT_TRUE(game.loaded);
        pictures.Fit(*game.scene);  // the window's size, as a played frame has it
        UserConfig& config = *UserConfig::Instance();
        config.WinLevel(1);
        config.UnlockSkin(1);
        config.SetWatchAds(4);
        game.StartLevel(1);
        game.Step(30);
        game.player().ShowWinPanel();
        game.Step(40);
        shoot(game, "win_again", 5);
    }
    {
        GameFixture game;
        ASSERT_TRUE(game.loaded);
        pictures.Fit(*game.scene);  // the window's size, as a played frame has it
        UserConfig::Instance()->SetAmountDie(6);
        game.StartLevel(2);
        game.Step(30);
        game.player().OnDie();
        game.Step(90);
        shoot(game, "lose", 3);  // replay, skip and the HUD's settings behind
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, EndScreenPictures,
                         ::testing::Values(ScreenSize{"desktop_1280x720", 1280, 720}, ScreenSize{"phone_2340x1080", 2340, 1080}),
                         testing::ByTitle{});

}  // namespace
}  // namespace jf
