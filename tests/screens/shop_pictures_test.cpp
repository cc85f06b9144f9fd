// The shop drawn at a desktop's and a phone's screen size: both tabs, with cards in every look,
// keep their buttons on the screen and big enough to press; the pictures are kept for a look
// (build/.../screenshots).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/user_config.hpp"
#include "platform/render/window.hpp"
#include "screens/home_ui.hpp"
#include "screens/shop_ui.hpp"
#include "screens/ui_manager.hpp"
#include "services/economy_ui.hpp"
#include "support/case_names.hpp"
#include "support/game_fixture.hpp"
#include "support/screen_pictures.hpp"

namespace jf {
namespace {

using testing::ExpectButtonsFit;
using testing::GameFixture;
using testing::ScreenSize;

class ShopPictures : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(ShopPictures, BothTabsFitTheScreen) {
    const ScreenSize& c = GetParam();
    std::string error;
    auto window = Window::Open(WindowSettings::HeadlessPictures(c.w, c.h), &error);
    ASSERT_TRUE(window) << error;
    std::string dir = std::string(JF_TEST_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);
    GameFixture game;
    ASSERT_TRUE(game.loaded);
    Vec2 screen{static_cast<float>(c.w), static_cast<float>(c.h)};
    game.scene->System<RenderSystem>().SetScreenSize(screen);
    std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
    auto shoot = [&](const std::string& name) {
        DrawScene(*game.scene, window->renderer());
        std::string path = dir + "/shop_" + name + "_" + size + ".png";
        ASSERT_TRUE(window->Screenshot(path, &error)) << error;
        window->Present();
        EXPECT_GT(ExpectButtonsFit(*game.scene, screen, path), 0) << path;
    };
    // A player some way in: Nekoshi earned and worn, three of ten videos towards Bruk, seven
    // wins towards Panda, four keys.
    UserConfig& config = *UserConfig::Instance();
    config.SetWatchAds(3);
    config.UnlockSkin(1);
    config.SetSkinUsing(1);
    for (int level = 1; level <= 7; ++level) config.WinLevel(level);
    EconomyUI::Current()->AddKey(4, false);
    HomeUI::Current()->PressedShopBtn();
    game.Step(5);
    shoot("keys");
    UIManager::Instance()->shopUI->PressedTab(static_cast<int>(eTypeShop::Character));
    game.Step(5);
    shoot("characters");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShopPictures,
                         ::testing::Values(ScreenSize{"desktop_1280x720", 1280, 720}, ScreenSize{"phone_2340x1080", 2340, 1080}),
                         testing::ByTitle{});

}  // namespace
}  // namespace jf
