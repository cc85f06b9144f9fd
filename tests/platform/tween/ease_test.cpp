// Easing curves at sample points against their known values.

#include <gtest/gtest.h>

#include "platform/tween/ease.hpp"

namespace jf {
namespace {

// Checks Evaluate against a table of known points, then walks the whole Ease enumeration for what
// the curves share: 0 at the start, 1 at the end and a name that leads back to the same curve.
struct EaseSample {
    Ease ease;
    float t;
    float expected;
};

TEST(Ease, CurvesMatchKnownValuesAtSamplePoints) {
    // InOut curves are sampled away from the middle, where they would all give one half. InOutQuad
    // at 0.75 is 1 − 2 × 0.25² = 0.875, and OutBounce at 0.2 is 7.5625 × 0.2² = 0.3025. The Back
    // and Elastic curves leave the range 0 to 1 on the way.
    const EaseSample samples[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InSine, 0.5f, 0.2928932f},        {Ease::OutSine, 0.5f, 0.7071068f},
        {Ease::InOutSine, 0.25f, 0.1464466f},
        {Ease::InQuad, 0.5f, 0.25f},             {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},           {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},          {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.75f, 0.96875f},
        {Ease::InQuint, 0.5f, 0.03125f},         {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.25f, 0.015625f},
        {Ease::InExpo, 0.5f, 0.03125f},          {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InCirc, 0.5f, 0.1339746f},        {Ease::OutCirc, 0.5f, 0.8660254f},
        {Ease::InOutCirc, 0.25f, 0.0669873f},
        {Ease::InBack, 0.5f, -0.0876975f},       {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.25f, -0.0996818f},
        {Ease::InElastic, 0.5f, -0.015625f},     {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InOutElastic, 0.25f, 0.0119694f},
        {Ease::InBounce, 0.5f, 0.234375f},       {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 0.2f, 0.3025f},        {Ease::InOutBounce, 0.25f, 0.1171875f},
        {Ease::InOutBounce, 0.75f, 0.8828125f},
    };
    for (const EaseSample& s : samples)
        EXPECT_NEAR(Evaluate(s.ease, s.t), s.expected, 2e-6f) << EaseName(s.ease) << " at " << s.t;
}

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndIsNamed) {
    // Counts through the enumeration up to InOutBounce, so the values must have no gaps; a curve
    // added after it would not be visited.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        Ease e = static_cast<Ease>(i);
        EXPECT_FLOAT_EQ(Evaluate(e, 0.0f), 0.0f) << EaseName(e);
        EXPECT_FLOAT_EQ(Evaluate(e, 1.0f), 1.0f) << EaseName(e);
        // Time outside 0..1 holds the ends.
        EXPECT_FLOAT_EQ(Evaluate(e, 1.5f), 1.0f) << EaseName(e);
        // Fatal, since the next line dereferences the result.
        ASSERT_TRUE(EaseFromName(EaseName(e)).has_value()) << i;
        EXPECT_EQ(*EaseFromName(EaseName(e)), e);
    }
    EXPECT_FALSE(EaseFromName("OutQuadd").has_value());
}

}  // namespace
}  // namespace jf
