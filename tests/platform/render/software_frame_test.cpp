// What a frame shows whatever shortcut the drawing takes: the clear left out under an opaque
// picture that covers the whole frame and filled in every other case; opaque pictures held
// without alpha drawn as they would be with it (copied, faded, turned, as triangles); pictures a
// frame shows for the first time noted, read side by side, and drawn when the frame is again.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/atlas_fixture.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/texture.hpp"
#include "platform/render/window.hpp"

namespace jf {
namespace {

constexpr int kW = 64, kH = 40;

// A sprite of one colour, drawn by code at one pixel per art unit.
Sprite Plain(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {r, g, b, a});
    Sprite s;
    s.name = "t/plain";
    s.texture = Texture::FromPixels(w, h, rgba);
    s.area = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    s.unitSize = {static_cast<float>(w), static_cast<float>(h)};
    s.opaque = a == 255;
    return s;
}

// Screen pixels, y down, with the rectangle's local y up (as the world draws).
Affine2D YDown(float height) { return {1, 0, 0, -1, 0, height, 0}; }

using testing::Picture;

// The same colour but for blending's rounding.
bool Near(std::uint32_t got, std::uint32_t want) { return testing::Close(got, want, 2); }

TEST(FrameClear, ShowsTheSameFrameWhetherOrNotAPictureCoversIt) {
    std::string error;
    auto window = Window::Open(WindowSettings::HeadlessPictures(kW, kH), &error);
    ASSERT_TRUE(window) << error;
    Renderer& renderer = window->renderer();
    const Color red{1, 0, 0, 1};
    Sprite sky = Plain(kW + 8, kH + 8, 0, 0, 255, 255);  // opaque, larger than the frame
    Sprite glass = Plain(kW + 8, kH + 8, 0, 0, 255, 128);
    Sprite tile = Plain(16, 16, 0, 0, 255, 255);

    struct Case {
        const char* what;
        const Sprite* sprite;
        Rect local;
        Color tint;
        bool clip;
        bool fill;             // a yellow rectangle in the middle instead of the picture
        std::uint32_t corner;  // what the frame's top-left pixel shows
        std::uint32_t middle;
    };
    const Rect whole{-4, -4, kW + 8.0f, kH + 8.0f};
    const Case cases[] = {
        {"an opaque picture over all of it", &sky, whole, Color::White(), false, false, 0x0000ffu, 0x0000ffu},
        {"an opaque picture over part of it", &tile, {24, 12, 16, 16}, Color::White(), false, false, 0xff0000u, 0x0000ffu},
        {"an opaque picture under a clip", &sky, whole, Color::White(), true, false, 0xff0000u, 0x0000ffu},
        {"a see-through picture", &glass, whole, Color::White(), false, false, 0x7f0080u, 0x7f0080u},
        {"an opaque picture faded", &sky, whole, Color{1, 1, 1, 0.5f}, false, false, 0x7f0080u, 0x7f0080u},
        {"a filled rectangle", nullptr, whole, Color::White(), false, true, 0xff0000u, 0xffff00u},
        {"nothing at all", nullptr, whole, Color::White(), false, false, 0xff0000u, 0xff0000u},
    };
    for (const Case& c : cases) {
        // The frame before: green all over, so a fill left out wrongly shows green.
        renderer.Clear(Color{0, 1, 0, 1});
        renderer.Present();
        renderer.Clear(red);
        Rect clip{8, 8, kW - 16.0f, kH - 16.0f};
        if (c.clip) renderer.SetClip(&clip);
        if (c.sprite) renderer.DrawSprite(*c.sprite, YDown(kH), c.local, c.tint);
        if (c.fill) renderer.FillRect({16, 10, 32, 20}, Color{1, 1, 0, 1});
        renderer.SetClip(nullptr);
        Picture frame = Picture::OfFrame(renderer);
        ASSERT_EQ(frame.w, kW);
        EXPECT_TRUE(Near(frame.At(0, 0), c.corner)) << c.what << ": corner " << std::hex << frame.At(0, 0);
        EXPECT_TRUE(Near(frame.At(kW / 2, kH / 2), c.middle)) << c.what << ": middle " << std::hex << frame.At(kW / 2, kH / 2);
        renderer.Present();
    }
}

TEST(OpaquePictures, HeldWithoutAlphaTheyLookAsTheyWouldWithIt) {
    std::string error;
    auto window = Window::Open(WindowSettings::HeadlessPictures(kW, kH), &error);
    ASSERT_TRUE(window) << error;
    Renderer& renderer = window->renderer();
    const Color red{1, 0, 0, 1};
    Sprite plain = Plain(kW + 8, kH + 8, 0, 0, 255, 255);
    Sprite marked = Plain(kW + 8, kH + 8, 0, 0, 255, 255);
    marked.texture->MarkOpaque();
    const Rect whole{-4, -4, kW + 8.0f, kH + 8.0f};
    Affine2D turned = YDown(kH) * Affine2D::TRS({kW / 2.0f, kH / 2.0f, 0}, 20.0f, {1, 1, 1}) *
                      Affine2D::TRS({-kW / 2.0f, -kH / 2.0f, 0}, 0.0f, {1, 1, 1});
    auto triangles = [&](const Sprite& s, float alpha) {
        Color tint{1, 1, 1, alpha};
        const float u = 1.0f, v = 1.0f;
        Vertex quad[4] = {{{0, 0}, tint, {0, 0}}, {{kW, 0}, tint, {u, 0}}, {{kW, kH}, tint, {u, v}}, {{0, kH}, tint, {0, v}}};
        static const int indices[6] = {0, 1, 2, 0, 2, 3};
        renderer.DrawGeometry(s.texture.get(), quad, indices);
    };
    Sprite glassTile = Plain(16, 16, 0, 255, 0, 128);
    Rect clip{8, 8, kW - 16.0f, kH - 16.0f};
    struct Case {
        const char* what;
        std::function<void(const Sprite&)> draw;
        std::uint32_t middle;
    };
    const Case cases[] = {
        {"copied", [&](const Sprite& s) { renderer.DrawSprite(s, YDown(kH), whole, Color::White()); }, 0x0000ffu},
        {"copied partly off the frame",
         [&](const Sprite& s) { renderer.DrawSprite(s, YDown(kH), {20, 10, kW + 8.0f, kH + 8.0f}, Color::White()); },
         0x0000ffu},
        {"copied under a clip",
         [&](const Sprite& s) {
             renderer.SetClip(&clip);
             renderer.DrawSprite(s, YDown(kH), whole, Color::White());
             renderer.SetClip(nullptr);
         },
         0x0000ffu},
        {"copied between see-through pictures",
         [&](const Sprite& s) {
             renderer.DrawSprite(glassTile, YDown(kH), {kW / 2.0f - 8, kH / 2.0f - 20, 16, 16}, Color::White());
             renderer.DrawSprite(s, YDown(kH), whole, Color::White());
             renderer.DrawSprite(glassTile, YDown(kH), {kW / 2.0f - 8, kH / 2.0f - 8, 16, 16}, Color::White());
         },
         0x007f80u},
        {"tinted", [&](const Sprite& s) { renderer.DrawSprite(s, YDown(kH), whole, Color{1, 1, 0.5f, 1}); }, 0x000080u},
        {"faded", [&](const Sprite& s) { renderer.DrawSprite(s, YDown(kH), whole, Color{1, 1, 1, 0.5f}); }, 0x7f0080u},
        {"turned", [&](const Sprite& s) { renderer.DrawSprite(s, turned, whole, Color::White()); }, 0x0000ffu},
        {"turned and faded", [&](const Sprite& s) { renderer.DrawSprite(s, turned, whole, Color{1, 1, 1, 0.5f}); }, 0x7f0080u},
        {"as triangles", [&](const Sprite& s) { triangles(s, 1.0f); }, 0x0000ffu},
        {"as faded triangles", [&](const Sprite& s) { triangles(s, 0.5f); }, 0x7f0080u},
    };
    for (const Case& c : cases) {
        Picture seen[2];
        for (int held = 0; held < 2; ++held) {
            renderer.Clear(red);
            c.draw(held ? marked : plain);
            seen[held] = Picture::OfFrame(renderer);
            ASSERT_EQ(seen[held].w, kW);
            renderer.Present();
        }
        EXPECT_TRUE(Near(seen[0].At(kW / 2, kH / 2), c.middle)) << c.what << ": " << std::hex << seen[0].At(kW / 2, kH / 2);
        // Without alpha the frame is the same, pixel for pixel.
        int differing = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) differing += Near(seen[0].At(x, y), seen[1].At(x, y)) ? 0 : 1;
        EXPECT_EQ(differing, 0) << c.what << ": first at the middle " << std::hex << seen[1].At(kW / 2, kH / 2);
    }
}

TEST(TurnedPictures, ShowEachCornerWhereTheMatrixPutsIt) {
    // Quadrants of the picture (rows from its top): red, green over blue, white.
    const int pw = 40, ph = 20;
    std::vector<std::uint8_t> rgba;
    const std::uint32_t corner[2][2] = {{0xff0000u, 0x00ff00u}, {0x0000ffu, 0xffffffu}};
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            std::uint32_t c = corner[y < ph / 2 ? 0 : 1][x < pw / 2 ? 0 : 1];
            rgba.insert(rgba.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), 255});
        }
    TextureRef picture = Texture::FromPixels(pw, ph, rgba);
    const int size = 120;
    std::string error;
    auto window = Window::Open(WindowSettings::HeadlessPictures(size, size), &error);
    ASSERT_TRUE(window) << error;
    Renderer& renderer = window->renderer();
    struct Case {
        float degrees;
        Vec3 scale;
        bool flipX, flipY;
    };
    const Case cases[] = {{30, {1, 1, 1}, false, false}, {120, {1.5f, 1, 1}, false, false}, {-75, {1, 1, 1}, true, false},
                          {200, {1, 1, 1}, false, true}, {45, {-1, 1, 1}, false, false}, {-30, {1, -2, 1}, true, true}};
    for (const Case& c : cases) {
        Affine2D m = Affine2D{1, 0, 0, -1, 0, static_cast<float>(size), 0} *
                     Affine2D::TRS({size / 2.0f, size / 2.0f, 0}, c.degrees, c.scale);
        renderer.Clear(Color::Black());
        renderer.DrawQuad(*picture, {0, 0, float(pw), float(ph)}, m, {-pw / 2.0f, -ph / 2.0f, float(pw), float(ph)},
                          Color::White(), c.flipX, c.flipY);
        Picture frame = Picture::OfFrame(renderer);
        ASSERT_EQ(frame.w, size);
        renderer.Present();
        for (float lx : {-10.0f, 10.0f})
            for (float ly : {-5.0f, 5.0f}) {
                // Local y is up: the picture's top rows are at positive y; the flags mirror the
                // picture inside its rectangle.
                int row = ((ly > 0) != c.flipY) ? 0 : 1, column = ((lx < 0) != c.flipX) ? 0 : 1;
                Vec3 at = m.Apply({lx, ly, 0});
                std::uint32_t seen = frame.At(static_cast<int>(at.x), static_cast<int>(at.y));
                EXPECT_TRUE(Near(seen, corner[row][column]))
                    << c.degrees << " degrees, scale " << c.scale.x << "x" << c.scale.y << (c.flipX ? ", flipped in x" : "")
                    << (c.flipY ? ", flipped in y" : "") << ": at local " << lx << "," << ly << " " << std::hex << seen;
            }
    }
}

TEST(FirstShownPictures, AreNotedReadTogetherAndDrawnWhenTheFrameIsDrawnAgain) {
    std::string dir = testing::FixtureDir("first_shown_pictures");
    testing::WriteAtlas(dir, "left", 16, 16, {{"a", 0, 0, 16, 16, 0x0000ffff}});
    testing::WriteAtlas(dir, "right", 16, 16, {{"a", 0, 0, 16, 16, 0x00ff00ff}});
    std::string error;
    auto window = Window::Open(WindowSettings::HeadlessPictures(kW, kH), &error);
    ASSERT_TRUE(window) << error;
    Renderer& renderer = window->renderer();
    TextureRef left = Texture::FromFile(dir + "/left_0.png"), right = Texture::FromFile(dir + "/right_0.png");
    // Drawn as sprites are: the area on the page is known without reading the page.
    auto draw = [&](const Texture& t, float x, float y) {
        renderer.DrawQuad(t, {0, 0, 16, 16}, YDown(kH), {x, kH - y - 16.0f, 16, 16}, Color::White());
    };
    auto frame = [&] {
        renderer.Clear(Color{1, 0, 0, 1});
        draw(*left, 0, 0);
        draw(*right, 32, 0);
        draw(*left, 0, 20);  // the same picture twice: read once
    };
    auto shown = [&] {
        Picture picture = Picture::OfFrame(renderer);
        EXPECT_EQ(picture.w, kW);
        return std::vector<std::uint32_t>{picture.At(8, 8), picture.At(40, 8), picture.At(8, 28)};
    };
    renderer.SetNotingUndecoded(true);
    frame();
    renderer.SetNotingUndecoded(false);
    EXPECT_EQ(shown(), (std::vector<std::uint32_t>{0xff0000u, 0xff0000u, 0xff0000u})) << "nothing read yet, nothing drawn";
    EXPECT_TRUE(left->undecoded());
    EXPECT_EQ(renderer.DecodeNoted(), 2u);
    EXPECT_FALSE(left->undecoded());
    EXPECT_FALSE(right->undecoded());
    frame();
    EXPECT_EQ(shown(), (std::vector<std::uint32_t>{0x0000ffu, 0x00ff00u, 0x0000ffu}));
    renderer.Present();

    // Pictures the renderer holds are drawn at once; a frame without new pictures notes none.
    renderer.SetNotingUndecoded(true);
    frame();
    renderer.SetNotingUndecoded(false);
    EXPECT_EQ(renderer.DecodeNoted(), 0u);
    EXPECT_EQ(shown(), (std::vector<std::uint32_t>{0x0000ffu, 0x00ff00u, 0x0000ffu}));
    renderer.Present();
    // A picture that cannot be read is noted once, then drawn as nothing.
    TextureRef missing = Texture::FromFile(dir + "/nothing.png");
    renderer.SetNotingUndecoded(true);
    draw(*missing, 0, 0);
    EXPECT_EQ(renderer.DecodeNoted(), 1u);
    draw(*missing, 0, 0);
    EXPECT_EQ(renderer.DecodeNoted(), 0u);
    renderer.SetNotingUndecoded(false);
}

}  // namespace
}  // namespace jf
