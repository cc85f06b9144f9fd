// Value shortcuts: fades, colours, fill amounts and anchored positions owned by components.

#include <gtest/gtest.h>

#include "platform/engine/scene.hpp"
#include "platform/tween/value_tweens.hpp"

namespace jf {
namespace {

constexpr float kFrame = 0.25f;

// Stands in for an image: a colour, a fill amount and an anchored position.
class Panel final : public Component {
public:
    Color color{0.2f, 0.4f, 0.6f, 0.0f};
    float fill = 0.0f;
    Vec2 anchored{24, 1400};
};

TEST(ValueTweens, FadeChangesOnlyTheAlpha) {
    Scene scene;
    Panel& p = scene.CreateObject("fade").AddComponent<Panel>();
    DOFade(p, [&] { return p.color; }, [&](Color c) { p.color = c; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    scene.Frame(kFrame);
    p.color.r = 0.9f;  // tinted by someone else meanwhile
    scene.Frame(kFrame);
    EXPECT_FLOAT_EQ(p.color.a, 0.5f);
    EXPECT_FLOAT_EQ(p.color.r, 0.9f);
    EXPECT_FLOAT_EQ(p.color.g, 0.4f);
    EXPECT_FLOAT_EQ(p.color.b, 0.6f);

    DOColor(p, [&] { return p.color; }, [&](Color c) { p.color = c; }, Color{0, 0, 0, 0}, 0.5f).SetEase(Ease::Linear);
    scene.Frame(kFrame);
    EXPECT_NEAR(p.color.r, 0.45f, 1e-6f);
    EXPECT_NEAR(p.color.a, 0.375f, 1e-6f);   // both tweens wrote alpha; the later one wins
}

TEST(ValueTweens, FillAndAnchoredAxisTweensAreKeyedByTheirComponent) {
    Scene scene;
    auto& tweens = scene.System<TweenSystem>();
    GameObject& go = scene.CreateObject("bar");
    Panel& p = go.AddComponent<Panel>();
    DOFillAmount(p, [&] { return p.fill; }, [&](float f) { p.fill = f; }, 1.0f, 0.5f).SetEase(Ease::Linear);
    DOAnchorPosY(p, [&] { return p.anchored; }, [&](Vec2 a) { p.anchored = a; }, -56.0f, 0.5f).SetEase(Ease::OutBack);
    scene.Frame(kFrame);
    EXPECT_FLOAT_EQ(p.fill, 0.5f);
    EXPECT_FLOAT_EQ(p.anchored.x, 24.0f);
    EXPECT_NEAR(p.anchored.y, 1400.0f + (-56.0f - 1400.0f) * 1.0876975f, 1e-2f);
    EXPECT_TRUE(tweens.IsTweening(&p));
    EXPECT_EQ(tweens.Kill(&p), 2);

    DOAnchorPos(p, [&] { return p.anchored; }, [&](Vec2 a) { p.anchored = a; }, Vec2{0, 0}, 0.5f);
    DOAnchorPosX(p, [&] { return p.anchored; }, [&](Vec2 a) { p.anchored = a; }, 100.0f, 0.5f);
    scene.DestroyImmediate(go);
    scene.Frame(kFrame);  // the panel is gone: nothing may be written into it
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

}  // namespace
}  // namespace jf
