// The immediate-mode layer: a button clicked by a press and release inside it, labels and
// pictures drawn on top of the canvas.

#include <gtest/gtest.h>

#include "platform/render/atlas_fixture.hpp"
#include "platform/render/window.hpp"
#include "platform/ui/gui.hpp"
#include "platform/ui/ui_fixture.hpp"

namespace jf {
namespace {

class Overlay final : public Component, public IGuiHandler {
public:
    int clicks = 0;
    TextureRef picture;
    void OnGUI(Gui& gui) override {
        GuiStyle red = gui.skin().label;
        red.normal.textColor = {1, 0, 0, 1};
        red.fontSize = gui.screenHeight() * 2 / 100;
        gui.Label(Rect(0, 0, static_cast<float>(gui.screenWidth()), static_cast<float>(red.fontSize)), "16.7 ms (60 fps)", red);
        if (picture ? gui.Button(Rect(200, 100, 60, 40), picture) : gui.Button(Rect(200, 100, 60, 40), "Go")) ++clicks;
    }
};

TEST(Gui, ButtonClicksOnPressAndReleaseInsideIt) {
    testing::UiScene ui;
    auto& overlay = ui.scene.CreateObject("Fps").AddComponent<Overlay>();
    Gui& gui = ui.scene.System<Gui>();
    using T = InputEvent::Type;
    auto step = [&](T type, Vec2 topDown) {
        ui.Input().Inject(InputEvent::Pointer(type, MousePointerId(PointerButton::Left), {topDown.x, 720 - topDown.y}));
        ui.Frame();
        gui.Run(nullptr);
    };
    step(T::PointerDown, {210, 110});
    EXPECT_EQ(overlay.clicks, 0);
    step(T::PointerUp, {250, 130});
    EXPECT_EQ(overlay.clicks, 1);
    // A tap pressed and released within one frame, and that frame drawn twice (as a frame is
    // once the pictures it shows first have been read): one click.
    ui.Input().Inject(InputEvent::Pointer(T::PointerDown, MousePointerId(PointerButton::Left), {210, 720 - 110}));
    ui.Input().Inject(InputEvent::Pointer(T::PointerUp, MousePointerId(PointerButton::Left), {210, 720 - 110}));
    ui.Frame();
    gui.Run(nullptr);
    gui.Run(nullptr);
    EXPECT_EQ(overlay.clicks, 2);
    step(T::PointerDown, {210, 110});
    step(T::PointerUp, {400, 400});  // released outside
    step(T::PointerDown, {400, 400});
    step(T::PointerUp, {210, 110});  // pressed outside
    EXPECT_EQ(overlay.clicks, 2);
    overlay.SetEnabled(false);
    step(T::PointerDown, {210, 110});
    step(T::PointerUp, {210, 110});
    EXPECT_EQ(overlay.clicks, 2);
}

TEST(Gui, DrawsLabelAndPictureButtonOverTheCanvas) {
    std::string error;
    auto window = Window::Open(WindowSettings::HeadlessPictures(1280, 720), &error);
    ASSERT_TRUE(window) << error;
    testing::UiScene ui;
    ui.AddImage("Panel", {640, 360}, {1280, 720});  // a white canvas panel under everything
    std::vector<std::uint8_t> blue(4 * 4 * 4);
    for (std::size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
    auto& overlay = ui.scene.CreateObject("Fps").AddComponent<Overlay>();
    overlay.picture = Texture::FromPixels(4, 4, blue);
    ui.Frame();
    DrawScene(ui.scene, window->renderer());
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(window->renderer().ReadPixels(rgba, w, h));
    auto at = [&](int x, int y) {
        const std::uint8_t* p = rgba.data() + (y * w + x) * 4;
        return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    };
    EXPECT_TRUE(testing::Close(at(230, 120), 0x0000ff)) << std::hex << at(230, 120);
    EXPECT_TRUE(testing::Close(at(600, 500), 0xffffff));
    int redInk = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 200; ++x)
            if (testing::Close(at(x, y), 0xff0000, 60)) ++redInk;
    EXPECT_GT(redInk, 10);  // the label: red text, 14 pixels high on a 720-pixel screen
    window->Present();
}

}  // namespace
}  // namespace jf
