// A headless frame of sprites and canvas drawn by the software renderer, written as a PNG
// and checked at known pixels.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/anim/skeleton_animation.hpp"
#include "platform/anim/skeleton_data.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite_atlas.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/window.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/render/atlas_fixture.hpp"

namespace jf {
namespace {

using testing::Close;

// All are 0xRRGGBB, as Picture::At returns them. The background, bar and pie colours are repeated
// below as floats over 255 and must be changed together with them.
constexpr std::uint32_t kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff, kYellow = 0xffff00,
                        kMagenta = 0xff00ff, kCyan = 0x00ffff, kOrange = 0xff8000, kBackground = 0x1a1a1a,
                        kBar = 0x20c040, kPie = 0xe0e0e0;

// One bone swinging an orange bar from 0 to 90 degrees over a second.
constexpr const char* kSwingJson = R"({
  "bones": [ { "name": "root" }, { "name": "arm", "parent": "root" } ],
  "slots": [ { "name": "arm", "bone": "arm", "attachment": "bar" } ],
  "skins": { "default": { "arm": { "bar": { "sprite": "world/orange", "x": 0.2, "width": 0.4, "height": 0.06 } } } },
  "animations": { "swing": { "bones": { "arm": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": 90 } ] } } } }
})";

// FixtureDir empties the folder, so it is called once, before both atlases are written into it.
// The world sprites give no unit size and so take their 40 pixels, which is 0.4 world units in
// this scene.
std::unique_ptr<Sprites> MakeSprites() {
    std::string dir = testing::FixtureDir("screenshot");
    testing::WriteAtlas(dir, "world", 160, 80,
                        {{"red", 0, 0, 40, 40, 0xff0000ff},
                         {"green", 40, 0, 40, 40, 0x00ff00ff},
                         {"blue", 80, 0, 40, 40, 0x0000ffff},
                         {"split", 120, 0, 40, 40, 0xffff00ff, 0xff00ffff},
                         {"yellow", 0, 40, 40, 40, 0xffff00ff},
                         {"cyan", 40, 40, 40, 40, 0x00ffffff},
                         {"orange", 80, 40, 40, 40, 0xff8000ff}});
    // The bar has 40 × 10 pixels but declares 400 × 100 units, so a native size taken from the
    // pixels would be noticed. It is white so that the image's tint shows unchanged.
    testing::WriteAtlas(dir, "ui", 64, 16, {{"bar", 0, 0, 40, 10, 0xffffffff, 0, 400, 100}});
    return std::make_unique<Sprites>(dir);
}

// The name serves both as the object's name and as the sprite's key below "world/". The object is
// returned so that a caller can turn or scale it.
GameObject& AddSprite(Scene& scene, Sprites& sprites, const char* name, Vec3 pos, int order, bool flipX = false) {
    GameObject& go = scene.CreateObject(name);
    go.transform().SetPosition(pos);
    auto& sr = go.AddComponent<SpriteRenderer>();
    sr.sprite = sprites.Find(std::string("world/") + name);
    sr.sortingOrder = order;
    sr.flipX = flipX;
    return go;
}

// Both anchors are the same point, so sizeDelta is the size itself and pos leads from that point
// to the pivot. Anchor and pivot {1, 0} with pos {-40, 40} put the lower-right corner 40 units
// inside the canvas's.
RectTransform& AddUi(Scene& scene, GameObject& parent, const char* name, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
    GameObject& go = scene.CreateObject(name, &parent.transform());
    auto& rt = go.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = anchor;
    rt.pivot = pivot;
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return rt;
}

// The picture goes through a PNG file and back, so the drawing and the saving are tested together.
TEST(Screenshot, SpritesInSortingOrderFlipsFillsAndTextLandOnTheirPixels) {
    std::string error;
    auto window = Window::Open(WindowSettings::HeadlessPictures(320, 180), &error);
    ASSERT_TRUE(window) << error;
    std::shared_ptr<Sprites> sprites = MakeSprites();

    Scene scene;
    scene.SetService<Sprites>(sprites);
    GameObject& camObj = scene.CreateObject("Main Camera");
    camObj.tag = "MainCamera";
    camObj.transform().SetPosition({0, 0, -10});
    auto& cam = camObj.AddComponent<Camera>();
    // The view is 1.8 units high on 180 pixels.
    cam.orthographicSize = 0.9f;  // 100 pixels per world unit on a 180-pixel screen
    cam.backgroundColor = {0x1a / 255.0f, 0x1a / 255.0f, 0x1a / 255.0f, 1};

    // Three sorting orders, created front to back so that creation order cannot explain the result.
    AddSprite(scene, *sprites, "red", {-1.2f, 0.4f, 0}, 2);
    // The three boxes step by 10 pixels each way: red covers x 20 to 60, green 30 to 70 and blue
    // 40 to 80. That leaves a spot for each probe: all three, the last two, and blue alone.
    AddSprite(scene, *sprites, "green", {-1.1f, 0.3f, 0}, 1);
    AddSprite(scene, *sprites, "blue", {-1.0f, 0.2f, 0}, 0);
    // Equal orders: the later one is in front.
    AddSprite(scene, *sprites, "cyan", {-0.3f, 0.4f, 0}, 5);
    AddSprite(scene, *sprites, "orange", {-0.2f, 0.3f, 0}, 5);
    // Mirrored and plain copies of a two-coloured sprite.
    AddSprite(scene, *sprites, "split", {0.4f, 0.4f, 0}, 0, true);
    // The plain copy covers x 230 to 270 and the mirrored one 180 to 220, each changing colour at
    // its middle.
    AddSprite(scene, *sprites, "split", {0.9f, 0.4f, 0}, 0, false);
    // Turned by 45 degrees: drawn as triangles.
    AddSprite(scene, *sprites, "yellow", {0.6f, -0.3f, 0}, 0).transform().SetRotation(45);
    // A world sprite under the half-filled bar: the canvas covers the world.
    AddSprite(scene, *sprites, "blue", {-1.0f, -0.675f, 0}, 9).transform().SetLocalScale({2, 1, 1});

    GameObject& canvasObj = scene.CreateObject("Canvas");
    canvasObj.AddComponent<RectTransform>();
    canvasObj.AddComponent<Canvas>();
    auto& scaler = canvasObj.AddComponent<CanvasScaler>();
    scaler.referenceResolution = {1280, 720};  // a quarter: 4 canvas units per pixel

    // The 10 × 10 size is only a start; SetNativeSize replaces it with 400 × 100 units, which is x
    // 10 to 110 and y 145 to 170 in pixels.
    RectTransform& barRt = AddUi(scene, canvasObj, "Bar", {0, 0}, {0, 0}, {40, 40}, {10, 10});
    auto& bar = barRt.gameObject().AddComponent<Image>();
    bar.sprite = sprites->Find("ui/bar");
    // Must follow the sprite's assignment, since the size comes from the sprite.
    bar.SetNativeSize();
    bar.color = {0x20 / 255.0f, 0xc0 / 255.0f, 0x40 / 255.0f, 1};
    bar.type = Image::Type::Filled;
    bar.fillMethod = Image::FillMethod::Horizontal;
    // Fills x 10 to 60. The blue world sprite behind reaches to x 100, so it shows through the
    // empty half at x 85.
    bar.fillAmount = 0.5f;
    EXPECT_EQ(barRt.rect().size(), (Vec2{400, 100}));

    // Covers 50 × 50 pixels, x 260 to 310 and y 120 to 170, so its centre is at (285, 145) and
    // each probe sits 13 pixels from it both ways. It has no sprite and is drawn in its plain
    // colour.
    RectTransform& pieRt = AddUi(scene, canvasObj, "Pie", {1, 0}, {1, 0}, {-40, 40}, {200, 200});
    auto& pie = pieRt.gameObject().AddComponent<Image>();
    pie.color = {0xe0 / 255.0f, 0xe0 / 255.0f, 0xe0 / 255.0f, 1};
    pie.type = Image::Type::Filled;
    pie.fillMethod = Image::FillMethod::Radial360;
    pie.fillOrigin = 2;  // from the top, clockwise: a quarter is the upper-right quadrant
    pie.fillAmount = 0.25f;

    // The box is 100 × 30 pixels, 10 from the top and right edges, and the font size of 80 comes
    // to 20 pixels.
    RectTransform& textRt = AddUi(scene, canvasObj, "Label", {1, 1}, {1, 1}, {-40, -40}, {400, 120});
    auto& text = textRt.gameObject().AddComponent<Text>();
    text.text = "<color=#ff0000>HI</color> HO";
    text.fontSize = 80;
    text.alignment = TextAnchor::UpperRight;

    // A skeleton half way through its animation: the bar stands at 45 degrees.
    GameObject& figure = scene.CreateObject("Figure");
    // The arm turns about pixel (115, 135), and its bar reaches 40 pixels out from there. At 45
    // degrees the bar's middle is 14 pixels right and 14 up, at (129, 121).
    figure.transform().SetPosition({-0.45f, -0.45f, 0});
    auto& skeleton = figure.AddComponent<SkeletonAnimation>();
    skeleton.SetSkeletonData(SkeletonData::Parse(kSwingJson, "swing.json"));
    skeleton.loop = false;
    skeleton.SetAnimationName("swing");
    skeleton.sortingOrder = 3;

    // Thirty steps make half a second, which is half of the one-second swing. Another number of
    // steps moves the bar away from its probe.
    for (int i = 0; i < 30; ++i) scene.Frame(1.0f / 60.0f);
    DrawScene(scene, window->renderer());
    // The folder must exist before the PNG is saved into it.
    std::filesystem::create_directories(std::string(JF_TEST_BINARY_DIR) + "/screenshots");
    std::string path = std::string(JF_TEST_BINARY_DIR) + "/screenshots/render_scene.png";
    // Taken before Present, because SDL does not promise that the drawn frame is still there to
    // read afterwards.
    ASSERT_TRUE(window->Screenshot(path, &error)) << error;
    window->Present();

    auto px = testing::Picture::Load(path);
    // A file that cannot be loaded gives a width of 0, and stopping here keeps At from reading
    // outside an empty picture.
    ASSERT_EQ(px.w, 320);
    ASSERT_EQ(px.h, 180);
    // World x maps to pixel 160 + 100 x, world y to pixel 90 - 100 y.
    struct Probe {
        const char* what;
        int x, y;
        std::uint32_t color;
    };
    // Here y counts from the top. The turned sprite reaches 28 pixels from (220, 120) along each
    // axis; at (202, 102) the two distances add up to 36, so the point is outside it but inside
    // the box of an unturned one. The last two skeleton probes lie on the bar as it would stand at
    // 0 and at 90 degrees.
    const Probe probes[] = {
        {"background", 5, 5, kBackground},
        {"three sprites overlap: order 2 in front", 45, 55, kRed},
        {"order 1 over order 0", 65, 75, kGreen},
        {"order 0 alone", 75, 85, kBlue},
        {"equal orders: the later one in front", 135, 55, kOrange},
        {"the earlier one where it shows", 115, 35, kCyan},
        {"mirrored sprite: right colour on the left", 190, 50, kMagenta},
        {"mirrored sprite: left colour on the right", 210, 50, kYellow},
        {"plain sprite: left colour on the left", 240, 50, kYellow},
        {"plain sprite: right colour on the right", 260, 50, kMagenta},
        {"turned sprite: centre", 220, 120, kYellow},
        {"turned sprite: the corner of its box stays empty", 202, 102, kBackground},
        {"filled half of the bar covers the world", 35, 157, kBar},
        {"empty half of the bar shows the world", 85, 157, kBlue},
        {"pie: upper-right quarter filled", 298, 132, kPie},
        {"pie: upper-left quarter empty", 272, 132, kBackground},
        {"pie: lower-right quarter empty", 298, 158, kBackground},
        {"skeleton: the bar half way up", 129, 121, kOrange},
        {"skeleton: not at its rest pose", 138, 135, kBackground},
        {"skeleton: not at its end pose", 115, 110, kBackground},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Close(px.At(p.x, p.y), p.color)) << p.what << " at (" << p.x << ", " << p.y << "): got " << std::hex
                                                     << px.At(p.x, p.y) << ", want " << p.color;

    // The text: red and white ink inside its box (x 210 to 310, y 10 to 40), none around it.
    int red = 0, white = 0, stray = 0;
    // The scan also crosses the two split sprites, at y 30 to 70. Their yellow and magenta are far
    // from both red and white, so they are not counted as stray ink.
    for (int y = 0; y < 60; ++y)
        for (int x = 160; x < 320; ++x) {
            // The wider tolerance of 40 takes in nearly full ink, while fainter edge pixels of the
            // letters count for nothing.
            std::uint32_t c = px.At(x, y);
            bool inBox = x >= 210 && x < 310 && y >= 10 && y < 40;
            if (Close(c, kRed, 40)) (inBox ? red : stray)++;
            else if (Close(c, 0xffffff, 40)) (inBox ? white : stray)++;
        }
    // A low bound, so the test asks for ink of both colours without depending on the exact shape
    // of the letters.
    EXPECT_GT(red, 15);
    EXPECT_GT(white, 15);
    EXPECT_EQ(stray, 0);
}

}  // namespace
}  // namespace jf
