// Sprites rasterised for the window: the atlas's scale nearest to the window's pixels per art
// unit is drawn, a sprite at its natural size is copied pixel for pixel, a new window size
// chooses again, and only the pages a scene draws are read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/built_content.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/render/atlas_fixture.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/sprite_atlas.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/window.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_system.hpp"

namespace jf {
namespace {

TEST(AtlasScales, ChoosesTheScaleNearestOnARatioScaleAndTheLargerOnATie) {
    AtlasScales scales({1.0f, 0.72f, 1.08f, 1.5f}, {{}, {}, {}, {}});
    struct Case {
        float wanted;
        float chosen;
    };
    const Case cases[] = {
        {0.72f, 0.72f}, {0.8f, 0.72f}, {0.1f, 0.72f}, {0.9f, 1.0f},  {1.0f, 1.0f},  {1.03f, 1.0f},
        {1.04f, 1.08f}, {1.08f, 1.08f}, {1.2f, 1.08f}, {1.3f, 1.5f}, {3.0f, 1.5f},
    };
    for (const Case& c : cases) EXPECT_EQ(scales.values()[scales.Nearest(c.wanted)], c.chosen) << c.wanted;
    EXPECT_EQ(scales.Nearest(0.0f), 0u);  // unknown: the main scale
    EXPECT_EQ(scales.Nearest(std::nanf("")), 0u);
    AtlasScales two({1.0f, 2.0f}, {{}, {}});
    EXPECT_EQ(two.Nearest(std::sqrt(2.0f)), 1u);

    // The first draw chooses; later ones keep that choice until asked to choose again.
    EXPECT_EQ(scales.chosen(), -1);
    EXPECT_EQ(scales.Choose(1.5f), 3u);
    EXPECT_EQ(scales.Choose(0.72f), 3u);
    scales.ChooseAgain();
    EXPECT_EQ(scales.Choose(0.72f), 1u);
}

// The built atlases carry a rasterisation for the world and for the game's canvas of every
// common window, so both are drawn without stretching there.
TEST(AtlasScales, TheCommonWindowsFindTheirOwnScaleInTheBuiltAtlases) {
    const std::vector<std::uint8_t> text = test::ReadBytes(test::BuiltContent() / "atlases" / "world.json");
    ASSERT_FALSE(text.empty());
    const nlohmann::json index = nlohmann::json::parse(text.begin(), text.end());
    std::vector<float> built{index.at("scale").get<float>()};
    for (const nlohmann::json& v : index.at("variants")) built.push_back(v.at("scale").get<float>());
    auto exact = [&](float wanted) {
        return std::any_of(built.begin(), built.end(), [&](float s) { return std::fabs(s - wanted) < 1e-4f; });
    };

    const Vec2 windows[] = {{1280, 720}, {1920, 1080}, {2340, 1080}, {1600, 720}};
    for (Vec2 window : windows) {
        SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
        Scene scene;
        GameObject& camObj = scene.CreateObject("Main Camera");
        camObj.tag = "MainCamera";
        camObj.AddComponent<Camera>().orthographicSize = 5.0f;  // the game's camera
        scene.System<RenderSystem>().SetScreenSize(window);
        float worldScale = Camera::Main(scene)->WorldToPixels().a / kArtUnitsPerWorldUnit;
        EXPECT_TRUE(exact(worldScale)) << worldScale;
        auto& scaler = scene.CreateObject("Canvas").AddComponent<CanvasScaler>();  // the game's canvas
        scaler.referenceResolution = {1280, 720};
        scaler.matchWidthOrHeight = 1.0f;
        EXPECT_TRUE(exact(scaler.ScaleFor(window))) << scaler.ScaleFor(window);
    }
}

// An atlas "t" with one 100 x 100 unit sprite at the main scale 1 (100 pixels) and rasterised
// again at 0.72 and 1.08 pixels per unit, each page in its own colour. The 0.72 picture has
// one-pixel stripes, which any stretching would blur.
struct ScaledAtlas {
    std::string dir;
    static constexpr std::uint32_t kMain = 0xff0000ff, kAt108 = 0x0000ffff;

    explicit ScaledAtlas(const std::string& name) : dir(testing::FixtureDir(name)) {
        testing::WriteAtlas(dir, "t", 100, 100, {{"box", 0, 0, 100, 100, kMain, 0, 100, 100}});
        testing::WriteAtlas(dir, "t@1.08", 108, 108, {{"box", 0, 0, 108, 108, kAt108, 0, 108, 108}});
        SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, 72, 72, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < 72; ++y)
            for (int x = 0; x < 72; ++x) {
                Uint32* p = static_cast<Uint32*>(page->pixels) + y * page->pitch / 4 + x;
                *p = x % 2 == 0 ? SDL_MapRGBA(page->format, 255, 255, 0, 255) : SDL_MapRGBA(page->format, 0, 128, 0, 255);
            }
        EXPECT_EQ(IMG_SavePNG(page, (dir + "/t@0.72_0.png").c_str()), 0);
        SDL_FreeSurface(page);
        std::ofstream(dir + "/t.json") << R"({ "scale": 1, "pages": ["t_0.png"],
            "sprites": {"t/box": {"page": 0, "x": 0, "y": 0, "w": 100, "h": 100, "unitW": 100, "unitH": 100}},
            "variants": [
              { "scale": 0.72, "pages": ["t@0.72_0.png"], "sprites": {"t/box": {"page": 0, "x": 0, "y": 0, "w": 72, "h": 72}} },
              { "scale": 1.08, "pages": ["t@1.08_0.png"], "sprites": {"t/box": {"page": 0, "x": 0, "y": 0, "w": 108, "h": 108}} } ] })";
    }
};

struct WorldScene {
    Scene scene;
    SpriteRenderer* box = nullptr;

    WorldScene(const std::shared_ptr<Sprites>& sprites, const char* name) {
        scene.SetService<Sprites>(sprites);
        GameObject& camObj = scene.CreateObject("Main Camera");
        camObj.tag = "MainCamera";
        camObj.transform().SetPosition({0, 0, -10});
        camObj.AddComponent<Camera>().orthographicSize = 5.0f;
        GameObject& go = scene.CreateObject("Box");
        box = &go.AddComponent<SpriteRenderer>();
        std::string error;
        box->sprite = sprites->Find(name, &error);
        EXPECT_TRUE(box->sprite) << error;
    }
    // Draws a frame; the renderer's counters of it.
    RenderStats Draw(Window& window) {
        scene.System<RenderSystem>().SetScreenSize({static_cast<float>(window.width()), static_cast<float>(window.height())});
        scene.Frame(0.02f);
        DrawScene(scene, window.renderer());
        RenderStats stats = window.renderer().stats();
        return stats;
    }
};

std::vector<std::string> LoadedPageNames(const Sprites& sprites) {
    std::vector<std::string> names;
    for (const Texture* page : sprites.loadedPages()) names.push_back(page->name().substr(page->name().rfind('/') + 1));
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SpriteScales, ASpriteAtItsNaturalSizeIsCopiedPixelForPixelFromTheWindowsScale) {
    ScaledAtlas atlas("scaled_copy");
    auto sprites = std::make_shared<Sprites>(atlas.dir);
    std::string error;
    auto window = Window::Open(WindowSettings::HeadlessPictures(1280, 720), &error);
    ASSERT_TRUE(window) << error;
    WorldScene world(sprites, "t/box");
    // 72 pixels per world unit: the 0.72 picture, at a position between pixels.
    world.box->transform().SetPosition({0.3f / 72.0f, 0.2f / 72.0f, 0});
    EXPECT_EQ(world.Draw(*window).exactCopies, 1);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(window->renderer().ReadPixels(rgba, w, h));
    window->Present();
    // The box covers 604..675 x 324..395, every column as sharp as in the picture.
    auto at = [&](int x, int y) {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
        return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    };
    for (int x = 604; x < 676; ++x) EXPECT_EQ(at(x, 360), x % 2 == 0 ? 0xffff00u : 0x008000u) << "column " << x;
    EXPECT_NE(at(603, 360), 0x008000u);
    EXPECT_NE(at(676, 360), 0xffff00u);
    EXPECT_EQ(at(640, 324), 0xffff00u);
    EXPECT_NE(at(640, 323), 0xffff00u);
    EXPECT_EQ(at(641, 395), 0x008000u);
    EXPECT_NE(at(641, 396), 0x008000u);
    EXPECT_EQ(LoadedPageNames(*sprites), std::vector<std::string>{"t@0.72_0.png"});

    // Mirrored it is still a copy; rotated or scaled it is stretched, from the same picture.
    struct Case {
        float rotation;
        Vec3 scale;
        bool flip;
        int copies;
    };
    const Case cases[] = {{0, {1, 1, 1}, true, 1}, {30, {1, 1, 1}, false, 0}, {0, {1.5f, 1.5f, 1}, false, 0}, {0, {1, 0.5f, 1}, false, 0}};
    for (const Case& c : cases) {
        world.box->transform().SetRotation(c.rotation);
        world.box->transform().SetLocalScale(c.scale);
        world.box->flipX = c.flip;
        EXPECT_EQ(world.Draw(*window).exactCopies, c.copies) << c.rotation << " " << c.scale.x << "x" << c.scale.y;
        window->Present();
    }
    EXPECT_EQ(LoadedPageNames(*sprites), std::vector<std::string>{"t@0.72_0.png"});
}

TEST(SpriteScales, AnotherWindowSizeChoosesItsScaleAndLetsGoOfTheOldPages) {
    ScaledAtlas atlas("scaled_resize");
    auto sprites = std::make_shared<Sprites>(atlas.dir);
    WorldScene world(sprites, "t/box");
    std::string error;
    {
        auto window = Window::Open(WindowSettings::HeadlessPictures(1280, 720), &error);
        ASSERT_TRUE(window) << error;
        EXPECT_EQ(world.Draw(*window).exactCopies, 1);
        window->Present();
        EXPECT_EQ(LoadedPageNames(*sprites), std::vector<std::string>{"t@0.72_0.png"});
    }
    auto window = Window::Open(WindowSettings::HeadlessPictures(1920, 1080), &error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(world.Draw(*window).exactCopies, 1);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(window->renderer().ReadPixels(rgba, w, h));
    window->Present();
    EXPECT_EQ(LoadedPageNames(*sprites), std::vector<std::string>{"t@1.08_0.png"});
    // 108 pixels per world unit: the 1.08 picture, 108 pixels wide around the middle.
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(540) * w + 906) * 4];
    EXPECT_EQ((std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2], 0x0000ffu);
    p = &rgba[(static_cast<std::size_t>(540) * w + 905) * 4];
    EXPECT_NE((std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2], 0x0000ffu);
}

TEST(SpriteScales, AScenePaintingOneAtlasReadsOnlyThatAtlasPages) {
    std::string dir = testing::FixtureDir("lazy_pages");
    testing::WriteAtlas(dir, "world", 100, 100, {{"box", 0, 0, 100, 100, 0xff0000ff, 0, 100, 100}});
    testing::WriteAtlas(dir, "ui", 40, 40, {{"button", 0, 0, 40, 40, 0x00ff00ff}});
    auto sprites = std::make_shared<Sprites>(dir);
    SpriteRef button = sprites->Find("ui/button");
    ASSERT_TRUE(button);
    WorldScene world(sprites, "world/box");
    EXPECT_TRUE(LoadedPageNames(*sprites).empty());  // found, not yet drawn
    std::string error;
    auto window = Window::Open(WindowSettings::HeadlessPictures(320, 180), &error);
    ASSERT_TRUE(window) << error;
    world.Draw(*window);
    window->Present();
    EXPECT_EQ(LoadedPageNames(*sprites), std::vector<std::string>{"world_0.png"});
}

}  // namespace
}  // namespace jf
