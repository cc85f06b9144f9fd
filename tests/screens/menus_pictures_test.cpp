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

namespace jf {
namespace {

using testing::GameFixture;

struct ScreenSize {
    const char* title;
    int w, h;
};
void PrintTo(const ScreenSize& c, std::ostream* os) { *os << c.title; }

class MenuPictures : public ::testing::TestWithParam<ScreenSize> {};

// Every shown button of the screen: on the screen, and at least 80 pixels of the 720-high
// layout across.
void ExpectButtonsFit(GameFixture& game, Vec2 screen, const std::string& picture) {
    UiSystem& ui = game.scene->System<UiSystem>();
    ui.Layout();
    float scale = screen.y / 720.0f;
    int checked = 0;
    std::vector<GameObject*> stack;
    for (GameObject* root : game.scene->roots()) stack.push_back(root);
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        if (!go->activeInHierarchy()) continue;
        for (Transform* child : go->transform().children()) stack.push_back(&child->gameObject());
        auto* button = go->GetComponent<AnimatedButton>();
        auto* rt = go->GetComponent<RectTransform>();
        if (!button || !button->isActiveAndEnabled() || !rt) continue;
        Vec3 corners[4];
        rt->GetWorldCorners(corners);
        // Buttons of pages out of view lie beyond the screen's sides on purpose.
        if (corners[0].x >= screen.x || corners[2].x <= 0) continue;
        ++checked;
        std::string name = ui.ControlPath(*go);
        EXPECT_GE(corners[0].x, 0) << picture << ": " << name;
        EXPECT_GE(corners[0].y, 0) << picture << ": " << name;
        EXPECT_LE(corners[2].x, screen.x) << picture << ": " << name;
        EXPECT_LE(corners[2].y, screen.y) << picture << ": " << name;
        EXPECT_GE((corners[2].x - corners[0].x) / scale, 80.0f) << picture << ": " << name;
        EXPECT_GE((corners[2].y - corners[0].y) / scale, 80.0f) << picture << ": " << name;
    }
    EXPECT_GT(checked, 0) << picture;
}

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
    std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
    auto shoot = [&](const std::string& name) {
        DrawScene(*game.scene, window->renderer());
        std::string path = dir + "/menus_" + name + "_" + size + ".png";
        ASSERT_TRUE(window->Screenshot(path, &error)) << error;
        window->Present();
        ExpectButtonsFit(game, screen, path);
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
