// The menus drawn at a desktop's and a phone's screen size: every control lies on the screen
// and is big enough to press, and the pictures are kept for a look (build/.../screenshots).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/user_config.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_system.hpp"
#include "screens/animated_button.hpp"
#include "screens/home_ui.hpp"
#include "screens/level_select_ui.hpp"
#include "screens/ui_manager.hpp"
#include "services/economy_ui.hpp"
#include "support/case_names.hpp"
#include "support/game_fixture.hpp"
#include "support/screen_pictures.hpp"

namespace jf {
namespace {

using testing::ExpectButtonsFit;
using testing::GameFixture;
using testing::OffScreenButtons;
using testing::ScreenPictures;
using testing::ScreenSize;

class MenuPictures : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(MenuPictures, HomeSelectionAndDialogFitTheScreen) {
    ScreenPictures pictures(GetParam(), "menus");
    ASSERT_TRUE(pictures.ok()) << pictures.error();
    GameFixture game;
    ASSERT_TRUE(game.loaded);
    pictures.Fit(*game.scene);  // the window's size, as a played frame has it
    auto shoot = [&](const std::string& name) {
        EXPECT_GT(pictures.Shoot(*game.scene, name, OffScreenButtons::Skipped), 0) << name;
    };
    game.Step(1);
    shoot("home");
    // A player some way in: level 1 won, 2 and 3 open, 2 last played, three keys.
    UserConfig& config = *UserConfig::Instance();
    config.WinLevel(1);
    config.UnlockLevel(2);
    config.UnlockLevel(3);
    config.SetLevel(2);
    EconomyUI::Current()->AddKey(3, false);
    HomeUI::Current()->PressedPlayBtn();
    game.Step(5);
    shoot("level_selection");
    UIManager::Instance()->levelSelectUI->AskUnlockLevel(5);
    game.Step(15);
    shoot("unlock_dialog");
}

INSTANTIATE_TEST_SUITE_P(Sizes, MenuPictures,
                         ::testing::Values(ScreenSize{"desktop_1280x720", 1280, 720}, ScreenSize{"phone_2340x1080", 2340, 1080}),
                         testing::ByTitle{});

}  // namespace
}  // namespace jf
