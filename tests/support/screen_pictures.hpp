#pragma once
// Screens drawn at a desktop's and a phone's size: the sizes as test cases, and the check that
// every shown button lies on the screen and is big enough to press.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/window.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_system.hpp"
#include "screens/animated_button.hpp"

namespace jf::testing {

struct ScreenSize {
    const char* title;
    int w, h;
};
inline void PrintTo(const ScreenSize& c, std::ostream* os) { *os << c.title; }

/// Which buttons `ExpectButtonsFit` looks at.
enum class OffScreenButtons {
    Checked,   ///< every shown button must be on the screen
    Skipped,   ///< buttons wholly beyond a side (pages out of view) are left out
};

/// Expects every shown button of `scene` to lie on a screen of `screen` pixels and to be at
/// least 80 units of the 720-high layout across each way; returns how many were looked at.
/// `picture` names the failures.
inline int ExpectButtonsFit(Scene& scene, Vec2 screen, const std::string& picture,
                            OffScreenButtons offScreen = OffScreenButtons::Checked) {
    UiSystem& ui = scene.System<UiSystem>();
    ui.Layout();
    const float scale = screen.y / 720.0f;
    int checked = 0;
    std::vector<GameObject*> stack;
    for (GameObject* root : scene.roots()) stack.push_back(root);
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
        if (offScreen == OffScreenButtons::Skipped && (corners[0].x >= screen.x || corners[2].x <= 0)) continue;
        ++checked;
        const std::string name = ui.ControlPath(*go);
        EXPECT_GE(corners[0].x, 0) << picture << ": " << name;
        EXPECT_GE(corners[0].y, 0) << picture << ": " << name;
        EXPECT_LE(corners[2].x, screen.x) << picture << ": " << name;
        EXPECT_LE(corners[2].y, screen.y) << picture << ": " << name;
        EXPECT_GE((corners[2].x - corners[0].x) / scale, 80.0f) << picture << ": " << name;
        EXPECT_GE((corners[2].y - corners[0].y) / scale, 80.0f) << picture << ": " << name;
    }
    return checked;
}

/// A headless window of one screen size that pictures scenes into the test build's
/// screenshots folder as `<prefix>_<name>_<w>x<h>.png` and checks their buttons.
class ScreenPictures {
public:
    ScreenPictures(const ScreenSize& size, std::string prefix)
        : screenSize{static_cast<float>(size.w), static_cast<float>(size.h)},
          folder(std::string(JF_TEST_BINARY_DIR) + "/screenshots"),
          stem(folder + "/" + std::move(prefix) + "_"),
          suffix("_" + std::to_string(size.w) + "x" + std::to_string(size.h) + ".png"),
          window(Window::Open(WindowSettings::HeadlessPictures(size.w, size.h), &problem)) {
        std::filesystem::create_directories(folder);
    }

    /// False when the window could not open; `error()` says why.
    bool ok() const { return window != nullptr; }
    const std::string& error() const { return problem; }
    Vec2 screen() const { return screenSize; }

    /// Gives `scene` the window's screen size, as a played frame has it.
    void Fit(Scene& scene) const { scene.System<RenderSystem>().SetScreenSize(screenSize); }

    /// Draws `scene`, keeps the picture as `name` and returns how many shown buttons
    /// `ExpectButtonsFit` looked at (-1, with a test failure, when no picture could be written).
    int Shoot(Scene& scene, const std::string& name, OffScreenButtons offScreen = OffScreenButtons::Checked) {
        DrawScene(scene, window->renderer());
        const std::string path = stem + name + suffix;
        const bool written = window->Screenshot(path, &problem);
        EXPECT_TRUE(written) << problem;
        window->Present();
        if (!written) return -1;
        return ExpectButtonsFit(scene, screenSize, path, offScreen);
    }

private:
    Vec2 screenSize;
    std::string folder, stem, suffix, problem;
    std::unique_ptr<Window> window;
};

}  // namespace jf::testing
