// Transform shortcuts: world and local moves, axis moves, scale, rotation modes, jumps, paths
// and punches.

#include <gtest/gtest.h>

#include "platform/engine/scene.hpp"
#include "platform/tween/transform_tweens.hpp"
#include "platform/tween/tween_system.hpp"

namespace jf {
namespace {

// Runs the transform tweens in a Scene and checks position, scale or rotation after whole frames
// of 0.25 s. Most tweens are given a linear ease, so half the time is half the way and the
// expected values can be worked out by hand. A new tween starts from the value the transform has
// then, so the steps within a test build on one another and their order matters.
constexpr float kFrame = 0.25f;

void ExpectNear(Vec3 got, Vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

TEST(TransformTweens, WorldMovesGoThroughTheParentAndAxisMovesComposeWithOthers) {
    Scene scene;
    GameObject& parent = scene.CreateObject("parent");
    parent.transform().SetPosition({10, 0, 0});
    GameObject& go = scene.CreateObject("child", &parent.transform());
    Transform& t = go.transform();
    // The child starts at (10, 0, 0) in the world. Half way to (12, 4, 0) is (11, 2, 0), and the
    // end is (2, 4, 0) once the parent's 10 is taken off.
    DOMove(t, {12, 4, 0}, 0.5f).SetEase(Ease::Linear);
    scene.Frame(kFrame);
    ExpectNear(t.position(), {11, 2, 0}, "half way in the world");
    scene.Frame(kFrame);
    ExpectNear(t.localPosition(), {2, 4, 0}, "end, in the parent's space");

    // x and y tweened separately at the same time both land.
    DOLocalMoveX(t, 0.0f, 0.5f).SetEase(Ease::Linear);
    // Two tweens move one transform at once, so each may write its own axis alone; if either wrote
    // the whole position, it would undo the other.
    DOMoveY(t, 0.0f, 0.5f).SetEase(Ease::Linear);
    scene.Frame(kFrame);
    ExpectNear(t.localPosition(), {1, 2, 0}, "both axes half way");
    scene.Frame(kFrame);
    ExpectNear(t.position(), {10, 0, 0}, "both axes at the end");
    DOLocalMoveY(t, 3.0f, 0.25f);
    // World x 13 is local x 3 under the parent at 10. Both tweens last a single frame, so their
    // ease does not matter.
    DOMoveX(t, 13.0f, 0.25f);
    scene.Frame(kFrame);
    ExpectNear(t.localPosition(), {3, 3, 0}, "local y and world x");
}

TEST(TransformTweens, ScaleWholeOrOneAxis) {
    Scene scene;
    Transform& t = scene.CreateObject("s").transform();
    DOScale(t, 3.0f, 0.5f).SetEase(Ease::Linear);
    scene.Frame(kFrame);
    ExpectNear(t.localScale(), {2, 2, 2}, "uniform half way");
    scene.Frame(kFrame);
    DOScaleY(t, 0.5f, 0.25f);
    DOScaleX(t, -1.0f, 0.25f);
    scene.Frame(kFrame);
    // z keeps the 3 left by the uniform scale, as the axis tweens do not touch it.
    ExpectNear(t.localScale(), {-1, 0.5f, 3}, "axes");
}

struct RotateCase {
    float from;
    float to;
    RotateMode mode;
    float halfWay;
    float end;
};

TEST(TransformTweens, RotateTakesTheShortestWayOrGoesBeyond360) {
    const RotateCase cases[] = {
        {350, 10, RotateMode::Fast, 360, 370},           // across 0, the short way up
        {10, 350, RotateMode::Fast, 0, -10},             // and the short way down
        {0, -90, RotateMode::Fast, -45, -90},
        {0, 720, RotateMode::FastBeyond360, 360, 720},   // two full turns
        {0, 359, RotateMode::FastBeyond360, 179.5f, 359},
        {0, 359, RotateMode::Fast, -0.5f, -1},           // a degree backwards
    };
    for (const RotateCase& c : cases) {
        Scene scene;
        Transform& t = scene.CreateObject("r").transform();
        t.SetRotation(c.from);
        // Fast reduces the turn to at most half a circle: 350 to 10 is −340, taken as +20, so it
        // passes 360 and ends at 370. The angle is not wrapped back. FastBeyond360 uses the plain
        // difference, so 0 to 720 is two turns.
        DORotate(t, c.to, 0.5f, c.mode).SetEase(Ease::Linear);
        scene.Frame(kFrame);
        EXPECT_NEAR(t.rotation(), c.halfWay, 1e-3f) << c.from << " to " << c.to;
        scene.Frame(kFrame);
        EXPECT_NEAR(t.rotation(), c.end, 1e-3f) << c.from << " to " << c.to;
    }
}

TEST(TransformTweens, IncrementalRotationsKeepTurning) {
    Scene scene;
    // The rolling ball: 359° a second, beyond 360, for ever.
    Transform& ball = scene.CreateObject("ball").transform();
    DORotate(ball, 359.0f, 1.0f, RotateMode::FastBeyond360).SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
    // The swinging bar: a quarter turn down every 0.75 s, the short way, in local space.
    GameObject& holder = scene.CreateObject("holder");
    // Turned by 30 so that the bar's local and world angles differ, which shows in which space the
    // tween works.
    holder.transform().SetRotation(30.0f);
    Transform& bar = scene.CreateObject("bar", &holder.transform()).transform();
    DOLocalRotate(bar, -90.0f, 0.75f, RotateMode::Fast).SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
    for (int i = 0; i < 9; ++i) scene.Frame(kFrame);  // 2.25 s
    // Each loop goes on from the end of the one before: 359 × 2.25 = 807.75, with no jump back at
    // the whole seconds.
    EXPECT_NEAR(ball.rotation(), 359.0f * 2.25f, 1e-2f);
    // 2.25 s are three loops of 0.75 s, so 3 × −90 = −270; with the holder's 30 that is −240 in
    // the world.
    EXPECT_NEAR(bar.localRotation(), -270.0f, 1e-3f);
    EXPECT_NEAR(bar.rotation(), -240.0f, 1e-3f);
}

TEST(TransformTweens, JumpHopsAbovePowerAtTheMiddleOfEachHop) {
    Scene scene;
    Transform& one = scene.CreateObject("one").transform();
    Transform& two = scene.CreateObject("two").transform();
    // Starts and lands at y = 1, so the hop is seen to add to the base height.
    two.SetPosition({0, 1, 0});
    DOJump(one, {4, 0, 0}, 2.0f, 1, 1.0f).SetEase(Ease::Linear);
    DOJump(two, {4, 1, 0}, 0.5f, 2, 1.0f).SetEase(Ease::Linear);
    scene.Frame(kFrame);
    // The height follows power × 4p(1 − p), with p the part of the hop done: at a quarter, 2 × 4 ×
    // 0.25 × 0.75 = 1.5.
    ExpectNear(one.position(), {1, 1.5f, 0}, "one hop, a quarter");
    // Two hops share the one second, so after 0.25 s the first is half done: 1 + 0.5 = 1.5.
    ExpectNear(two.position(), {1, 1.5f, 0}, "first of two hops at its apex");
    scene.Frame(kFrame);
    ExpectNear(one.position(), {2, 2, 0}, "one hop at its apex");
    ExpectNear(two.position(), {2, 1, 0}, "between two hops");
    scene.Frame(kFrame);
    scene.Frame(kFrame);
    ExpectNear(one.position(), {4, 0, 0}, "landed");
    ExpectNear(two.position(), {4, 1, 0}, "landed");
}

TEST(TransformTweens, PathRunsAtConstantSpeedAndYoyosBackAlongIt) {
    Scene scene;
    Transform& t = scene.CreateObject("bar").transform();
    // From (0, 0): 1 unit right, then 3 up; 4 units in 4 s.
    DOPath(t, {{1, 0, 0}, {1, 3, 0}}, 4.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    // One unit a second over the path's length of 4, so the fifth frame is 1.25 units along: past
    // the corner and 0.25 up. Equal time for each leg would give other points.
    const Vec3 expected[] = {{0.25f, 0, 0}, {0.5f, 0, 0}, {0.75f, 0, 0}, {1, 0, 0}, {1, 0.25f, 0}};
    for (Vec3 e : expected) {
        scene.Frame(kFrame);
        ExpectNear(t.position(), e, "out");
    }
    // 5 + 15 frames are 5 s: 4 s out to (1, 3, 0) and 1 s back down.
    for (int i = 0; i < 15; ++i) scene.Frame(kFrame);  // 5 s in all: one unit back from the end
    ExpectNear(t.position(), {1, 2, 0}, "back");
    // 32 frames in all, or 8 s, a full trip out and back.
    for (int i = 0; i < 12; ++i) scene.Frame(kFrame);  // 8 s: at the start again
    ExpectNear(t.position(), {0, 0, 0}, "home");
    for (int i = 0; i < 2; ++i) scene.Frame(kFrame);
    ExpectNear(t.position(), {0.5f, 0, 0}, "out again");
}

TEST(TransformTweens, LocalPathFollowsItsMovingParent) {
    Scene scene;
    GameObject& parent = scene.CreateObject("p");
    Transform& t = scene.CreateObject("spike", &parent.transform()).transform();
    // The path is 4 units long and takes 1 s, so a frame covers one unit and the second frame ends
    // at the corner.
    DOLocalPath(t, {{2, 0, 0}, {2, 2, 0}}, 1.0f).SetEase(Ease::Linear);
    scene.Frame(kFrame);
    // Moved in the middle of the tween: the local path must not change, while the world position
    // gains the parent's 10.
    parent.transform().SetPosition({0, 10, 0});
    scene.Frame(kFrame);
    ExpectNear(t.localPosition(), {2, 0, 0}, "local");
    ExpectNear(t.position(), {2, 10, 0}, "world");
    scene.Frame(kFrame);
    scene.Frame(kFrame);
    ExpectNear(t.localPosition(), {2, 2, 0}, "end");
    // A finished tween is no longer counted as running for its target.
    EXPECT_FALSE(TweensFor(t).IsTweening(&t));
}

TEST(TransformTweens, PunchSwingsAndSettlesAtTheRestScale) {
    Scene scene;
    Transform& t = scene.CreateObject("button").transform();
    // A rest scale other than 1 shows that the punch is added to the scale: 2 + 0.5 × 0.75 =
    // 2.375.
    t.SetLocalScale({2, 2, 1});
    DOPunchScale(t, {0.5f, 0.5f, 0}, 1.0f, 2, 1.0f);
    scene.Frame(kFrame);  // the top of the first swing: sin(π/2) × 0.75
    ExpectNear(t.localScale(), {2.375f, 2.375f, 1}, "out");
    // After half the time the sine is 0 and the scale passes its rest value, so this frame has no
    // check of its own.
    scene.Frame(kFrame);
    scene.Frame(kFrame);  // the swing back, past the rest scale: sin(3π/2) × 0.25
    // The swing shrinks with the time left: 2 − 0.5 × 0.25 = 1.875.
    ExpectNear(t.localScale(), {1.875f, 1.875f, 1}, "back");
    scene.Frame(kFrame);
    ExpectNear(t.localScale(), {2, 2, 1}, "rest");
}

TEST(TransformTweens, KillPauseAndPlayByTransform) {
    Scene scene;
    Transform& t = scene.CreateObject("bomb").transform();
    Transform& other = scene.CreateObject("other").transform();
    DOMoveX(t, 4.0f, 1.0f).SetEase(Ease::Linear);
    DORotate(t, 90.0f, 1.0f).SetEase(Ease::Linear);
    DOMoveX(other, 4.0f, 1.0f).SetEase(Ease::Linear);
    scene.Frame(kFrame);
    // The count is of tweens, here the move and the turn; `other` is not included and goes on.
    EXPECT_EQ(DOPause(t), 2);
    scene.Frame(kFrame);
    EXPECT_FLOAT_EQ(t.position().x, 1.0f);
    EXPECT_FLOAT_EQ(other.position().x, 2.0f);
    EXPECT_EQ(DOPlay(t), 2);
    scene.Frame(kFrame);
    // One unit a frame: the paused frame is not made up afterwards, so three frames give 2 and not
    // 3.
    EXPECT_FLOAT_EQ(t.position().x, 2.0f);
    // Stops both tweens where they are, without jumping to the end: x stays at 2 and the rotation
    // at 45, half of 90.
    EXPECT_EQ(DOKill(t), 2);
    scene.Frame(kFrame);
    EXPECT_FLOAT_EQ(t.position().x, 2.0f);
    EXPECT_FLOAT_EQ(t.rotation(), 45.0f);
    EXPECT_FLOAT_EQ(other.position().x, 4.0f);
    // The killed tweens are gone, so a second call finds nothing and returns 0.
    EXPECT_EQ(DOKill(t), 0);
}

}  // namespace
}  // namespace jf
