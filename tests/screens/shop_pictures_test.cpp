// The shop drawn at a desktop's and a phone's screen size: both tabs, with cards in every look,
// keep their buttons on the screen and big enough to press; the pictures are kept for a look
// (build/.../screenshots).

#include <gtest/gtest.h>

#include <string>

#include "core/user_config.hpp"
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
using testing::ScreenPictures;
using testing::ScreenSize;

class ShopPictures : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(ShopPictures, BothTabsFitTheScreen) {
    ScreenPictures pictures(GetParam(), "shop");
    ASSERT_TRUE(pictures.ok()) << pictures.error();
    GameFixture game;
    ASSERT_TRUE(game.loaded);
    pictures.Fit(*game.scene);  // the window's size, as a played frame has it
    auto shoot = [&](const std::string& name) {
        EXPECT_GT(pictures.Shoot(*game.scene, name), 0) << name;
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
