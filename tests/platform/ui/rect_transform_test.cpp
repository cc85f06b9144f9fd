// Layout of UI rectangles: anchors, pivot, anchored position and size under a scaled canvas,
// and the anchored position kept in step with the transform.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/render_system.hpp"
#include "platform/ui/ui_fixture.hpp"

namespace jf {
namespace {

TEST(CanvasScaler, MatchesWidthHeightOrBetween) {
    struct Case {
        Vec2 screen;
        float match;
        float scale;
    };
    const Case cases[] = {
        {{1280, 720}, 0, 1},      {{2560, 1440}, 0.5f, 2},  {{1920, 720}, 0, 1.5f},
        {{1920, 720}, 1, 1},      {{1080, 1920}, 0, 0.84375f},
        {{1080, 1920}, 1, 2.6666667f}, {{2560, 720}, 0.5f, 1.4142135f},
    };
    for (const Case& c : cases) {
        CanvasScaler scaler;
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ScaleFor(c.screen), c.scale, 1e-4f) << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
}

TEST(RectTransform, AnchorsPivotPositionAndSizePlaceTheRectangleOnScreen) {
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        Rect screen;  // expected on a 2560 x 1440 screen (canvas scale 2), pixels from the bottom left
    };
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {1180, 670, 200, 100}},
        {"bottom-left corner, pivot at its corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {20, 40, 200, 100}},
        {"top-right corner, pivot at its corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {2340, 1300, 200, 100}},
        {"stretched across the width", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {-40, 60}, {40, 0, 2480, 120}},
        {"stretched over everything", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 2560, 1440}},
    };
    for (const Case& c : cases) {
        testing::UiScene ui;
        ui.canvas->AddComponent<CanvasScaler>();
        ui.scene.System<RenderSystem>().SetScreenSize({2560, 1440});
        GameObject& go = ui.scene.CreateObject("Box", &ui.canvas->transform());
        auto& rt = go.AddComponent<RectTransform>();
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.anchoredPosition = c.position;
        rt.sizeDelta = c.size;
        ui.scene.System<UiSystem>().Layout();
        Vec3 k[4];
        rt.GetWorldCorners(k);
        Rect got = Rect::MinMax(k[0].xy(), k[2].xy());
        EXPECT_NEAR(got.x, c.screen.x, 1e-3f) << c.what;
        EXPECT_NEAR(got.y, c.screen.y, 1e-3f) << c.what;
        EXPECT_NEAR(got.width, c.screen.width, 1e-3f) << c.what;
        EXPECT_NEAR(got.height, c.screen.height, 1e-3f) << c.what;
    }
}

TEST(RectTransform, AnchoredPositionAndTransformFollowEachOther) {
    testing::UiScene ui;
    GameObject& panel = ui.AddImage("Panel", {640, 360}, {400, 400});
    GameObject& dot = ui.AddImage("Dot", {50, 0}, {10, 10}, &panel);
    GameObject& marker = ui.AddImage("Marker", {-100, -100}, {10, 10}, &panel);
    auto& markerRt = *marker.GetComponent<RectTransform>();
    UiSystem& system = ui.scene.System<UiSystem>();
    system.Layout();
    EXPECT_EQ(dot.transform().position().xy(), (Vec2{690, 360}));

    // Moving the transform to another control's place moves the anchored position with it.
    marker.transform().SetPosition(dot.transform().position());
    system.Layout();
    EXPECT_EQ(markerRt.anchoredPosition, (Vec2{50, 0}));
    EXPECT_EQ(marker.transform().position().xy(), (Vec2{690, 360}));

    // Setting the anchored position (as a tween does) moves the transform.
    markerRt.anchoredPosition = {-20, 30};
    system.Layout();
    EXPECT_EQ(marker.transform().position().xy(), (Vec2{620, 390}));
    markerRt.SetAnchoredPosition({0, 0});
    EXPECT_EQ(marker.transform().position().xy(), (Vec2{640, 360}));

    // Re-parenting keeps the world place; the anchored position is measured from the new parent.
    marker.transform().SetParent(&dot.transform());
    system.Layout();
    EXPECT_EQ(markerRt.anchoredPosition, (Vec2{-50, 0}));
    EXPECT_EQ(marker.transform().position().xy(), (Vec2{640, 360}));

    // A new screen size moves anchored controls with their anchors.
    ui.scene.System<RenderSystem>().SetScreenSize({1920, 720});
    system.Layout();
    EXPECT_EQ(panel.transform().position().xy(), (Vec2{640, 360}));  // anchored to the bottom left
    EXPECT_EQ(markerRt.anchoredPosition, (Vec2{-50, 0}));
}

TEST(ImageFill, ShowsTheFilledShareOfTheRectangle) {
    auto area = [](const std::vector<Vec2>& poly) {
        float a = 0;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            Vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
            a += p.x * q.y - q.x * p.y;
        }
        return std::fabs(a) * 0.5f;
    };
    const Rect r{10, 20, 200, 100};
    using M = Image::FillMethod;
    for (M method : {M::Horizontal, M::Vertical, M::Radial360})
        for (int origin = 0; origin < (method == M::Radial360 ? 4 : 2); ++origin)
            for (bool clockwise : {true, false})
                for (float amount : {0.0f, 0.1f, 0.25f, 0.3f, 0.5f, 0.75f, 0.77f, 1.0f}) {
                    // A pie turns by angle: its area follows the amount at whole quarters.
                    if (method == M::Radial360 && std::fmod(amount * 4, 1.0f) != 0.0f) continue;
                    auto shape = FillShape(r, method, origin, clockwise, amount);
                    EXPECT_NEAR(area(shape), amount * r.width * r.height, 1.0f)
                        << "method " << static_cast<int>(method) << " origin " << origin << " amount " << amount;
                    for (Vec2 p : shape) EXPECT_TRUE(Rect(9.99f, 19.99f, 200.02f, 100.02f).Contains(p)) << p.x << "," << p.y;
                }
    // The bar grows from its origin; the pie turns from its origin.
    EXPECT_EQ(FillShape(r, M::Horizontal, 1, true, 0.25f)[0], (Vec2{160, 20}));
    auto pie = FillShape(r, M::Radial360, 2, true, 0.25f);  // from the top, clockwise
    EXPECT_EQ(pie[0], r.center());
    EXPECT_NEAR(pie[1].x, 110, 1e-3f);
    EXPECT_NEAR(pie[1].y, 120, 1e-3f);
    EXPECT_NEAR(pie.back().x, 210, 1e-3f);  // a quarter turn later: pointing right
    EXPECT_NEAR(pie.back().y, 70, 1e-3f);
    // A tenth of a turn from the top ends 36 degrees round, in the rectangle's proportions.
    auto tenth = FillShape(r, M::Radial360, 2, true, 0.1f);
    EXPECT_NEAR(tenth.back().x, 110 + 100 / std::tan(54 * Mathf::Deg2Rad), 1e-2f);
    EXPECT_NEAR(tenth.back().y, 120, 1e-3f);
    EXPECT_EQ(tenth.size(), 3u);
}

}  // namespace
}  // namespace jf
