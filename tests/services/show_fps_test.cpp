// The frame-rate overlay: its text format, its smoothing, the first frame before anything was
// measured, and the red label it draws at the top left of the screen.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/app/app.hpp"
#include "platform/render/window.hpp"
#include "platform/ui/ui_system.hpp"
#include "services/show_fps.hpp"

namespace jf {
namespace {

TEST(ShowFps, TextShowsMillisecondsWithOneDecimalAndFramesPerSecondWithNone) {
    struct Case {
        float deltaTime;
        const char* text;
    };
    const Case cases[] = {
        {1.0f / 60.0f, "16.7 ms (60 fps)"},
        {0.02f, "20.0 ms (50 fps)"},
        {0.1f, "100.0 ms (10 fps)"},
        {1.0f / 600.0f, "1.7 ms (600 fps)"},
        {0.00025f, "0.3 ms (4000 fps)"},   // a half rounds up
        {0.0f, ""},                        // nothing measured yet: no frame rate to show
    };
    for (const Case& c : cases) EXPECT_EQ(FpsText(c.deltaTime), c.text) << c.deltaTime;
}

TEST(ShowFps, SmoothsTheFrameTimeAndAsksForSixtyFramesPerSecond) {
    Scene scene;
    auto app = std::make_shared<Application>();
    scene.SetService<Application>(app);
    auto& fps = scene.CreateObject("ShowFps").AddComponent<ShowFps>();
    EXPECT_EQ(app->targetFrameRate, 60);
    EXPECT_EQ(fps.smoothedFrameTime(), 0.0f);
    scene.Frame(0.0f);  // the very first frame of a run lasts nothing
    EXPECT_EQ(FpsText(fps.smoothedFrameTime()), "");
    scene.Frame(1.0f / 60.0f);
    EXPECT_NEAR(fps.smoothedFrameTime(), 1.0f / 600.0f, 1e-7f);  // a tenth of the first frame
    for (int i = 0; i < 120; ++i) scene.Frame(1.0f / 60.0f);
    EXPECT_EQ(FpsText(fps.smoothedFrameTime()), "16.7 ms (60 fps)");
}

// Rows of the screen that hold red ink in the first `width` columns, from the top.
std::vector<int> RedRows(Window& window, int width) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(window.renderer().ReadPixels(rgba, w, h));
    std::vector<int> rows;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < std::min(w, width); ++x) {
            const std::uint8_t* p = rgba.data() + (y * w + x) * 4;
            if (p[0] > 180 && p[1] < 80 && p[2] < 80) {
                rows.push_back(y);
                break;
            }
        }
    return rows;
}

TEST(ShowFps, DrawsRedTextTwoHundredthsOfTheScreenHighOnceAFrameIsMeasured) {
    std::string error;
    auto window = Window::Open(WindowSettings::HeadlessPictures(1080, 1920), &error);
    ASSERT_TRUE(window) << error;
    Scene scene;
    scene.CreateObject("ShowFps").AddComponent<ShowFps>();
    scene.Frame(0.0f);
    DrawScene(scene, window->renderer());
    EXPECT_EQ(RedRows(*window, 1080), std::vector<int>{}) << "the first frame draws nothing";
    window->Present();
    for (int i = 0; i < 60; ++i) scene.Frame(1.0f / 60.0f);
    DrawScene(scene, window->renderer());
    // The leading digits "16" of a 38-pixel font (1920 × 2 / 100, truncated) at the very top.
    std::vector<int> rows = RedRows(*window, 40);
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(rows.front(), 12);
    EXPECT_LT(rows.back(), 38);
    EXPECT_GE(rows.back() - rows.front(), 20);
    window->Present();
}

}  // namespace
}  // namespace jf
