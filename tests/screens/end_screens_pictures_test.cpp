// The win and lose screens drawn at a desktop's and a phone's screen size over a level: every
// button lies on the screen and is big enough to press, and the pictures are kept for a look
// (build/.../screenshots).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/player_controller.hpp"
#include "core/user_config.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/render/window.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_system.hpp"
#include "screens/animated_button.hpp"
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

class EndScreenPictures : public ::testing::TestWithParam<ScreenSize> {};

// Every shown button: on the screen and at least 80 units of the 720-high layout across.
int ExpectButtonsFit(GameFixture& game, Vec2 screen, const std::string& picture) {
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
        ++checked;
        Vec3 corners[4];
        rt->GetWorldCorners(corners);
        std::string name = ui.ControlPath(*go);
        EXPECT_GE(corners[0].x, 0) << picture << ": " << name;
        EXPECT_GE(corners[0].y, 0) << picture << ": " << name;
        EXPECT_LE(corners[2].x, screen.x) << picture << ": " << name;
        EXPECT_LE(corners[2].y, screen.y) << picture << ": " << name;
        EXPECT_GE((corners[2].x - corners[0].x) / scale, 80.0f) << picture << ": " << name;
        EXPECT_GE((corners[2].y - corners[0].y) / scale, 80.0f) << picture << ": " << name;
    }
    return checked;
}

TEST_P(EndScreenPictures, WinAndLoseScreensFitTheScreen) {
    const ScreenSize& c = GetParam();
    std::string error;
    auto window = Window::Open(WindowSettings::HeadlessPictures(c.w, c.h), &error);
    ASSERT_TRUE(window) << error;
    std::string dir = std::string(JF_TEST_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);
    Vec2 screen{static_cast<float>(c.w), static_cast<float>(c.h)};
    std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
    auto shoot = [&](GameFixture& game, const std::string& name, int buttons) {
        DrawScene(*game.scene, window->renderer());
        std::string path = dir + "/end_screens_" + name + "_" + size + ".png";
        ASSERT_TRUE(window->Screenshot(path, &error)) << error;
        window->Present();
        EXPECT_EQ(ExpectButtonsFit(game, screen, path), buttons) << path;
    };
    {
        GameFixture game;
        ASSERT_TRUE(game.loaded);
        game.scene->System<RenderSystem>().SetScreenSize(screen);  // the window's, as a played frame has it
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
        game.scene->System<RenderSystem>().SetScreenSize(screen);  // the window's, as a played frame has it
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
        game.scene->System<RenderSystem>().SetScreenSize(screen);  // the window's, as a played frame has it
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
