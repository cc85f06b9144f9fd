// The menus drawn at a desktop's and a phone's screen size: every control lies on the screen
// and is big enough to press, and the pictures are kept for a look (build/.../screenshots).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/user_config.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/render/window.hpp"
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
using testing::ScreenSize;

class MenuPictures : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(MenuPictures, HomeSelectionAndDialogFitTheScreen) {
    const ScreenSize& c = GetParam();
    std::string error;
    auto window = Window::Open(WindowSettings::HeadlessPictures(c.w, c.h), &error);
    ASSERT_TRUE(window) << error;
    std::string dir = std::string(JF_TEST_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);
    GameFixture game;
    ASSERT_TRUE(game.loaded);
    Vec2 screen{static_cast<float>(c.w), static_cast<float>(c.h)};
    game.scene->System<RenderSystem>().SetScreenSize(screen);  // the window's, as a played frame has it
    std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
    auto shoot = [&](const std::string& name) {
        DrawScene(*game.scene, window->renderer());
        std::string path = dir + "/menus_" + name + "_" + size + ".png";
        ASSERT_TRUE(window->Screenshot(path, &error)) << error;
        window->Present();
        EXPECT_GT(ExpectButtonsFit(*game.scene, screen, path, OffScreenButtons::Skipped), 0) << path;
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
