#pragma once
// Screens drawn at a desktop's and a phone's size: the sizes as test cases, and the check that
// every shown button lies on the screen and is big enough to press.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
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

}  // namespace jf::testing
