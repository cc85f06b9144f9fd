// The cross-promotion banner over the home screen in each corner of a desktop's screen, kept
// for a look (build/.../screenshots/promotion_*.png).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/render/window.hpp"
#include "platform/ui/ui_system.hpp"
#include "services/promotion_test_support.hpp"
#include "support/game_fixture.hpp"
#include "support/loopback_http_server.hpp"

namespace jf {
namespace {

using testing::LoopbackHttpServer;
using testing::Rgba;

// A banner of 300 × 120: a warm gradient in a white frame, a play sign on the left and three
// bars of "text" on the right.
std::string BannerPng() {
    return testing::PngBytes(300, 120, [](int x, int y) -> Rgba {
        if (x < 4 || y < 4 || x >= 296 || y >= 116) return {255, 255, 255};
        // The play sign: a triangle pointing right, centred at (60, 60).
        int dx = x - 40, dy = std::abs(y - 60);
        if (dx >= 0 && dx <= 44 && dy * 44 <= (44 - dx) * 26) return {255, 255, 255};
        if (x >= 110 && x < 270 && ((y >= 30 && y < 46) || (y >= 56 && y < 66 && x < 240) || (y >= 76 && y < 86 && x < 210)))
            return {255, 246, 220};
        float t = static_cast<float>(x) / 300.0f;
        return {static_cast<std::uint8_t>(250 - 40 * t), static_cast<std::uint8_t>(120 - 70 * t),
                static_cast<std::uint8_t>(40 + 120 * t)};
    });
}

TEST(PromotionPictures, BannerInEachCornerOverTheHomeScreen) {
    std::string error;
    auto window = Window::Open(WindowSettings::HeadlessPictures(1280, 720), &error);
    ASSERT_TRUE(window) << error;
    std::string dir = std::string(JF_TEST_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);
    LoopbackHttpServer server;
    server.Serve("/banner.png", {200, BannerPng()});
    testing::GameFixture game;
    ASSERT_TRUE(game.loaded);
    game.scene->System<RenderSystem>().SetScreenSize({1280, 720});
    TarnelBridge& bridge = *TarnelBridge::instance;
    const struct {
        const char* name;
        CrossPromotionPosition position;
        int x, y;   // a pixel of the white frame's top-left corner
    } corners[] = {
        {"top_left", CrossPromotionPosition::TopLeft, 11, 11},
        {"bottom_left", CrossPromotionPosition::BottomLeft, 11, 591},
        {"top_right", CrossPromotionPosition::TopRight, 971, 11},
        {"bottom_right", CrossPromotionPosition::BottomRight, 971, 591},
    };
    bridge.ShowPromotion();
    for (const auto& c : corners) {
        SCOPED_TRACE(c.name);
        bridge.SetupCrossPromotion("https://apps.example.org/pebble-dash", server.Url("/banner.png"), {300, 120},
                                   c.position);
        game.Step(2);
        DrawScene(*game.scene, window->renderer());
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(window->renderer().ReadPixels(rgba, w, h));
        const std::uint8_t* frame = rgba.data() + (c.y * w + c.x) * 4;
        EXPECT_GT(frame[0] + frame[1] + frame[2], 3 * 240) << "the banner's white frame";
        const std::uint8_t* inside = rgba.data() + ((c.y + 100) * w + c.x + 250) * 4;
        EXPECT_GT(inside[0], 150);
        EXPECT_LT(inside[1], 110);
        std::string path = dir + "/promotion_" + c.name + "_1280x720.png";
        ASSERT_TRUE(window->Screenshot(path, &error)) << error;
        window->Present();
    }
}

}  // namespace
}  // namespace jf
