// The world keeps its 16:9 picture in every window shape: fitted whole and centred, with
// bands of a darker sky around it, and nothing of the world drawn into the bands.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/render/atlas_fixture.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/sprite_atlas.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/window.hpp"

namespace jf {
namespace {

using testing::Close;

// These are 0xRRGGBB values, the form that Hex and the pixel reads below build. The atlas takes
// 0xRRGGBBAA, so kRed is written there as 0xff0000ff.
constexpr std::uint32_t kSky = 0x80c0f0, kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff;

// Adds a half before cutting to an integer, so 0x80 / 255.0f comes back as 128 even if the float
// product falls just short. Channels must lie in 0 to 1, as a larger one would spill into its
// neighbour's bits. Alpha is dropped.
std::uint32_t Hex(Color c) {
    auto b = [](float v) { return static_cast<std::uint32_t>(v * 255.0f + 0.5f); };
    return (b(c.r) << 16) | (b(c.g) << 8) | b(c.b);
}

// A window size and the picture expected in it. At 400 × 700 the width limits: 400 × 9 / 16 = 225
// high, and (700 - 225) / 2 = 237.5 is cut to 237. At 1200 × 400 the height limits: 711.1 becomes
// 711, and 244.5 becomes 244.
struct Shape {
    int w, h;
    Rect picture;  // pixels from the bottom left
};

// 16:9 fitted into each shape, in whole pixels and centred.
const Shape kShapes[] = {
    {1280, 720, {0, 0, 1280, 720}},
    {400, 700, {0, 237, 400, 225}},
    {1200, 400, {244, 0, 711, 400}},
};

// Each shape is checked twice: first the camera's arithmetic, then the pixels really drawn, so a
// right rectangle with wrong clipping still fails.
TEST(Letterbox, TheWorldPictureKeepsItsShapeAndAreaInEveryWindow) {
    std::string dir = testing::FixtureDir("letterbox");
    testing::WriteAtlas(dir, "world", 120, 40,
                        {{"red", 0, 0, 40, 40, 0xff0000ff, 0, 100, 100},
                         {"green", 40, 0, 40, 40, 0x00ff00ff, 0, 100, 100},
                         {"blue", 80, 0, 40, 40, 0x0000ffff, 0, 100, 100}});
    // One atlas serves all three windows, so its sprites are drawn by a different renderer on each
    // pass.
    auto sprites = std::make_shared<Sprites>(dir);

    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
        std::string error;
        auto window = Window::Open(WindowSettings::HeadlessPictures(shape.w, shape.h), &error);
        // Ends the whole test, not just this pass; the shapes after it are then not tried.
        ASSERT_TRUE(window) << error;
        Scene scene;
        GameObject& camObj = scene.CreateObject("Main Camera");
        camObj.tag = "MainCamera";
        camObj.transform().SetPosition({0, 0, -10});
        auto& cam = camObj.AddComponent<Camera>();
        // The size is half the view's height, so the width is 2 × 16 / 9 whatever the window.
        cam.orthographicSize = 1.0f;  // the picture is 2 units high and 32/9 wide
        cam.backgroundColor = {0x80 / 255.0f, 0xc0 / 255.0f, 0xf0 / 255.0f, 1};
        // Each sprite is one world unit square: one in the middle, one across the right edge
        // of the picture, one across its top edge.
        auto add = [&](const char* name, Vec3 at) {
            GameObject& go = scene.CreateObject(name);
            go.transform().SetPosition(at);
            go.AddComponent<SpriteRenderer>().sprite = sprites->Find(std::string("world/") + name);
        };
        add("red", {0, 0, 0});
        // Centred exactly on the right edge, so half a unit lies inside the picture and half would
        // fall beyond it. The blue sprite does the same at the top, y = 1.
        add("green", {16.0f / 9, 0, 0});
        add("blue", {0, 1, 0});
        // The size has to match the window opened above, because the camera fits its picture into
        // this size while the pixels are read from that window.
        scene.System<RenderSystem>().SetScreenSize({static_cast<float>(shape.w), static_cast<float>(shape.h)});
        scene.Frame(0.02f);

        EXPECT_EQ(cam.PixelRect(), shape.picture);
        Rect view = cam.ViewRect();
        EXPECT_NEAR(view.width, 32.0f / 9, 1e-4f);
        EXPECT_NEAR(view.height, 2.0f, 1e-4f);
        // The corners of the view land on the corners of the picture, and back.
        Vec3 low = cam.WorldToScreenPoint({view.x, view.y, 0});
        // Half a pixel of tolerance leaves room for the picture's rounding to whole pixels, such
        // as 711 for 711.1.
        Vec3 high = cam.WorldToScreenPoint({view.xMax(), view.yMax(), 0});
        EXPECT_NEAR(low.x, shape.picture.x, 0.5f);
        EXPECT_NEAR(low.y, shape.picture.y, 0.5f);
        EXPECT_NEAR(high.x, shape.picture.xMax(), 0.5f);
        EXPECT_NEAR(high.y, shape.picture.yMax(), 0.5f);
        // The z of 10 is the distance from the camera at z = -10 to the sprites' plane at z = 0.
        Vec3 back = cam.ScreenToWorldPoint({high.x, high.y, 10});
        EXPECT_NEAR(back.x, view.xMax(), 1e-3f);
        EXPECT_NEAR(back.y, view.yMax(), 1e-3f);

        scene.System<RenderSystem>().Render(window->renderer());
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(window->renderer().ReadPixels(rgba, w, h));
        // Takes y from the bottom, as PixelRect gives it, and turns it into a row counted from the
        // top: 0 in a window 720 high is row 719. The point must lie inside the window, since the
        // index is not checked.
        auto at = [&](float x, float yFromBottom) {
            int px = static_cast<int>(x), py = h - 1 - static_cast<int>(yFromBottom);
            const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(py) * w + px) * 4;
            return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
        };
        const Rect& pic = shape.picture;
        // Gives 360, 112.5 and 200 for the three shapes.
        float ppu = pic.height / 2;  // pixels per world unit
        Vec2 mid = pic.center();
        const std::uint32_t band = Hex(cam.BandColor());
        // If both colours were alike, the band probes below would also pass on sky painted outside
        // the picture.
        EXPECT_FALSE(Close(band, kSky)) << "the bands are told apart from the sky";
        struct Probe {
            const char* what;
            float x, y;
            std::uint32_t color;
        };
        // The edge sprites reach half a unit inwards, so a probe a quarter of a unit from the edge
        // lands well within them.
        std::vector<Probe> probes = {
            {"middle of the world", mid.x, mid.y, kRed},
            {"sky in the picture's lower-left corner", pic.x + 2, pic.y + 2, kSky},
            {"the sprite across the right edge, inside", pic.xMax() - 0.25f * ppu, mid.y, kGreen},
            {"the sprite across the top edge, inside", mid.x, pic.yMax() - 0.25f * ppu, kBlue},
        };
        // Side bands exist only when the window is wider than the picture. At 1200 × 400 the right
        // probe is at 955 + 50 = 1005, where the green sprite would show if it were not clipped at
        // 955.
        if (pic.width < shape.w) {
            probes.push_back({"left band", pic.x / 2, mid.y, band});
            probes.push_back({"right band, where the sprite across the edge would go", pic.xMax() + 0.25f * ppu,
                              mid.y, band});
        }
        // At 400 × 700 the upper probe is at 462 + 28.1 from the bottom, short of the 518 or so
        // that the blue sprite would reach unclipped.
        if (pic.height < shape.h) {
            probes.push_back({"lower band", mid.x, pic.y / 2, band});
            probes.push_back({"upper band, where the sprite across the edge would go", mid.x,
                              pic.yMax() + 0.25f * ppu, band});
        }
        for (const Probe& p : probes)
            EXPECT_TRUE(Close(at(p.x, p.y), p.color))
                << p.what << " at (" << p.x << ", " << p.y << "): got " << std::hex << at(p.x, p.y) << ", want "
                << p.color;
    }
}

// A picture fitted into a window rarely has a whole number of pixels per world unit: at 22.5
// every other edge between two cells falls on half a pixel, and the cells must still meet.
TEST(Letterbox, PicturesThatMeetLeaveNoGapAtAScaleOfHalfPixels) {
    std::string dir = testing::FixtureDir("letterbox_seams");
    testing::WriteAtlas(dir, "world", 40, 40, {{"red", 0, 0, 40, 40, 0xff0000ff, 0, 100, 100}});
    auto sprites = std::make_shared<Sprites>(dir);
    std::string error;
    // This window is itself 16:9, so no bands take part, and one unit is 225 / 10 = 22.5 pixels.
    auto window = Window::Open(WindowSettings::HeadlessPictures(400, 225), &error);
    ASSERT_TRUE(window) << error;
    Scene scene;
    GameObject& camObj = scene.CreateObject("Main Camera");
    camObj.tag = "MainCamera";
    camObj.transform().SetPosition({0, 0, -10});
    auto& cam = camObj.AddComponent<Camera>();
    cam.orthographicSize = 5.0f;  // 225 pixels for 10 units
    cam.backgroundColor = {0x80 / 255.0f, 0xc0 / 255.0f, 0xf0 / 255.0f, 1};
    // Sixteen cells share their edges at whole units. Edge k falls on pixel 200 + 22.5 k: 200,
    // then 222.5, then 245.
    for (int k = -8; k < 8; ++k) {
        GameObject& go = scene.CreateObject("cell");
        go.transform().SetPosition({static_cast<float>(k) + 0.5f, 0.3f, 0});
        go.AddComponent<SpriteRenderer>().sprite = sprites->Find("world/red");
    }
    scene.System<RenderSystem>().SetScreenSize({400, 225});
    scene.Frame(0.02f);
    scene.System<RenderSystem>().Render(window->renderer());
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(window->renderer().ReadPixels(rgba, w, h));
    // The cells' centre is 0.3 × 22.5 = 6.75 pixels above the middle, so row 112 - 7 = 105 runs
    // through it.
    const int row = h / 2 - 7;  // inside the cells, which stand 0.3 units above the middle
    // The cells span pixels 20 to 380; the outermost column at each end is left out, as it borders
    // on the sky.
    for (int x = 21; x < 380; ++x) {
        const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(row) * w + x) * 4;
        std::uint32_t c = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
        // The sky's blue is 0xf0 and red has none, so even a seam with about a twentieth of sky
        // mixed in exceeds the tolerance of 10.
        EXPECT_TRUE(Close(c, kRed)) << "pixel " << x << " between two cells shows " << std::hex << c;
    }
}

// The camera is asked directly, with no window and no frame run, so the new screen size must take
// effect at once.
TEST(Letterbox, ACameraWithoutAFixedShapeTakesTheScreens) {
    Scene scene;
    GameObject& camObj = scene.CreateObject("Main Camera");
    auto& cam = camObj.AddComponent<Camera>();
    cam.viewAspect = 0;
    scene.System<RenderSystem>().SetScreenSize({400, 700});
    EXPECT_EQ(cam.PixelRect(), (Rect{0, 0, 400, 700}));
    EXPECT_NEAR(cam.aspect(), 400.0f / 700.0f, 1e-6f);
}

}  // namespace
}  // namespace jf
