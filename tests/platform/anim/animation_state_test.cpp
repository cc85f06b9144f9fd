// Posing a skeleton from its animations: keys and the way between them, attachment and colour
// switches, loops, queued animations and their delays, clearing, crossfades.

#include <gtest/gtest.h>

#include "platform/anim/animation_state.hpp"
#include "platform/anim/test_skeleton.hpp"
#include "support/test_files.hpp"

namespace jf {
namespace {

// Plays the figure's animations on track 0 of an AnimationState and compares the resulting bones,
// slots and entries with values worked out from the keys in kFigureJson. Control runs from
// SetAnimation or AddAnimation through Play, which steps the state's clock, to Pose, which writes
// the state into the skeleton. Google Test builds a fresh fixture for each test, but within a test
// the skeleton keeps its last pose, and several tests depend on that.
constexpr float kEps = 1e-4f;

class Posing : public ::testing::Test {
protected:
    Skeleton skeleton{testing::Figure()};
    AnimationState state{testing::Figure()};

    const Bone& Get(const char* bone) { return *skeleton.FindBone(bone); }
    std::string Attachment(const char* slot) {
        const Slot& s = *skeleton.FindSlot(slot);
        // A negative index marks an empty slot, which is what wave's null attachment key at 0.8
        // produces.
        return s.attachment < 0 ? "(none)" : skeleton.data().AttachmentName(s.attachment);
    }
    void Pose() {
        // Apply comes first because it sets the local values from which the world matrices are
        // computed; swapped, world would lag one pose behind.
        state.Apply(skeleton);
        skeleton.UpdateWorldTransform();
    }
    // Advances in frames of at most 0.05 s, as a game loop would.
    void Play(float seconds) {
        // The threshold stops rounding left by the repeated subtraction from adding a tiny extra
        // frame. Zero or negative seconds skip the loop, so the call just poses the state as it
        // is.
        while (seconds > 1e-6f) {
            const float dt = std::min(0.05f, seconds);
            state.Update(dt);
            seconds -= dt;
        }
        Pose();
    }
};

TEST_F(Posing, KeysAndTheWayBetweenThemAtSampleTimes) {
    struct Case {
        float time;
        float armRotation;
        float bodyX;            // stepped: holds 0 until the key at 0.5
        float bodyScaleX, bodyScaleY;
        const char* eyes;
        Color eyeColor;
    };
    // Row 0.55 traced: the arm is at 90 * 0.55 = 49.5, and scale y at 1 + 2 * 0.55 = 2.1. The eye
    // colour is a tenth of the way from the key at 0.5 to the one at 1, so green and alpha are
    // 0.1.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, "open", {1, 1, 1, 1}},
        {0.25f, 22.5f, 0.0f, 1.25f, 1.5f, "open", {1, 0.5f, 0.5f, 0.5f}},
        {0.55f, 49.5f, 1.0f, 1.55f, 2.1f, "open", {1, 0.1f, 0.1f, 0.1f}},
        {0.7f, 63.0f, 1.0f, 1.7f, 2.4f, "closed", {1, 0.4f, 0.4f, 0.4f}},
        {0.9f, 81.0f, 1.0f, 1.9f, 2.8f, "(none)", {1, 0.8f, 0.8f, 0.8f}},
        {3.0f, 90.0f, 1.0f, 2.0f, 3.0f, "(none)", {1, 1, 1, 1}},   // not looping: holds the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        state.SetAnimation(0, "wave", false);
        Play(c.time);
        EXPECT_NEAR(Get("arm").rotation, c.armRotation, kEps);
        EXPECT_NEAR(Get("body").x, c.bodyX, kEps);
        EXPECT_NEAR(Get("body").y, 1.0f, kEps) << "translate keys add to the setup position";
        EXPECT_NEAR(Get("body").scaleX, c.bodyScaleX, kEps);
        EXPECT_NEAR(Get("body").scaleY, c.bodyScaleY, kEps);
        EXPECT_EQ(Attachment("eyes"), c.eyes);
        const Color& eye = skeleton.FindSlot("eyes")->color;
        EXPECT_NEAR(eye.g, c.eyeColor.g, kEps);
        EXPECT_NEAR(eye.a, c.eyeColor.a, kEps);
        // World: the arm's origin sits 0.5 along the body's scaled x axis.
        EXPECT_NEAR(Get("arm").world.tx, c.bodyX + 0.5f * c.bodyScaleX, kEps);
        EXPECT_NEAR(Get("arm").world.ty, 1.0f, kEps);
    }
}

TEST_F(Posing, BezierCurveEasesInAndOut) {
    state.SetAnimation(0, "ease", false);
    Play(0.5f);
    EXPECT_NEAR(Get("arm").rotation, 50.0f, 0.01f) << "symmetric curve passes the middle at half time";
    state.SetAnimation(0, "ease", false);
    Play(0.2f);
    // At a time fraction of 0.2 this curve yields about 0.065, so the arm should be near 6.5
    // degrees.
    EXPECT_LT(Get("arm").rotation, 10.0f) << "slow out of the first key (linear would be 20)";
    EXPECT_GT(Get("arm").rotation, 0.0f);
}

TEST_F(Posing, LoopingWrapsAroundAndNotLoopingHoldsTheEnd) {
    state.SetAnimation(0, "wave", true);
    Play(1.25f);
    EXPECT_NEAR(Get("arm").rotation, 22.5f, kEps);
    // The first loop ended with the eyes slot emptied, so the key at time 0 has to put the picture
    // back.
    EXPECT_EQ(Attachment("eyes"), "open") << "the second loop starts over with the first keys";
    EXPECT_NEAR(state.GetCurrent(0)->trackTime(), 1.25f, kEps);
    EXPECT_NEAR(state.GetCurrent(0)->animationTime(), 0.25f, kEps);
    // Track time goes on counting across loops: 1.25 + 0.85 = 2.1, which wraps to 0.1 on a 1 s
    // animation.
    Play(0.85f);
    EXPECT_NEAR(Get("arm").rotation, 9.0f, kEps) << "0.1 s into the third loop";
}

TEST_F(Posing, QueuedAnimationStartsWhenTheOneBeforeEndsCarryingTheExtraTime) {
    int idleEnds = 0;
    TrackEntryRef idle = state.SetAnimation(0, "idle 1", false);
    idle->onComplete = [&](TrackEntry&) { ++idleEnds; };
    state.AddAnimation(0, "run", true, 0.0f);
    Play(0.45f);
    EXPECT_EQ(state.GetCurrent(0)->name(), "idle 1");
    EXPECT_NEAR(Get("body").rotation, 9.0f, kEps);
    EXPECT_EQ(idleEnds, 0);
    // Update is called directly so that one frame straddles the end. Play would cut 0.1 s into two
    // frames, the first landing on the end itself, and the carried time would go untested.
    state.Update(0.1f);   // 0.05 s past the end of "idle 1"
    Pose();
    ASSERT_EQ(state.GetCurrent(0)->name(), "run");
    EXPECT_NEAR(state.GetCurrent(0)->trackTime(), 0.05f, kEps);
    EXPECT_NEAR(Get("body").rotation, 5.0f, kEps) << "run's pose 0.05 s in, nothing of idle left";
    EXPECT_EQ(idleEnds, 1);
    EXPECT_TRUE(state.Queue(0).empty());
}

TEST_F(Posing, QueueDelaysCountFromTheStartOfTheEntryBefore) {
    struct Case {
        const char* what;
        bool firstLoops;
        float delay;
        float queuedAfter;   // seconds the first entry has played when the second is queued
        float startsAt;      // first entry's time at which the second starts
    };
    // run lasts 0.4 s, so at 0.5 s a looping one is in its second cycle, which ends at 2 * 0.4 =
    // 0.8.
    const Case cases[] = {
        {"positive delay", false, 0.3f, 0.0f, 0.3f},
        {"delay beyond the end", false, 0.8f, 0.0f, 0.8f},
        {"no delay after a looping one: end of the cycle in progress", true, 0.0f, 0.5f, 0.8f},
        {"negative delay counts as none", false, -1.0f, 0.1f, 0.4f},
        {"queued after the end of a one-shot: at once", false, 0.0f, 0.6f, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state.SetAnimation(0, "run", c.firstLoops);
        Play(c.queuedAfter);
        state.AddAnimation(0, "idle 1", false, c.delay);
        // Stops 0.01 s short of the switch. In the last row the argument is -0.01, so no time
        // passes, and the check below is skipped because the switch is already due.
        Play(c.startsAt - c.queuedAfter - 0.01f);
        if (c.startsAt - c.queuedAfter > 0.01f) {
            EXPECT_EQ(state.GetCurrent(0)->name(), "run");
        }
        Play(0.02f);
        EXPECT_EQ(state.GetCurrent(0)->name(), "idle 1");
        // The first four rows switch halfway through the 0.02 s frame, which leaves 0.01 s for
        // "idle 1"; in the last row it gets the whole frame. The tolerance is wider because these
        // times are sums of rounded steps.
        EXPECT_NEAR(state.GetCurrent(0)->trackTime(), c.startsAt - c.queuedAfter > 0.01f ? 0.01f : 0.02f, 1e-3f);
    }
}

TEST_F(Posing, AddingToAnEmptyTrackWaitsItsDelayWithoutTouchingThePose) {
    // Neither the setup pose nor the start of run gives this angle, so a write to the body during
    // the delay would show.
    skeleton.FindBone("body")->rotation = 33.0f;
    state.AddAnimation(0, "run", true, 0.2f);
    Play(0.15f);
    EXPECT_NEAR(Get("body").rotation, 33.0f, kEps);
    Play(0.15f);
    EXPECT_NEAR(Get("body").rotation, 10.0f, kEps) << "0.1 s into run";
}

TEST_F(Posing, SetAnimationDropsTheQueueAndClearingLeavesThePoseWhereItWas) {
    state.SetAnimation(0, "idle 1", false);
    state.AddAnimation(0, "run", true, 0.0f);
    state.SetAnimation(0, "wave", true);
    EXPECT_TRUE(state.Queue(0).empty());
    Play(0.5f);
    state.ClearTrack(0);
    EXPECT_EQ(state.GetCurrent(0), nullptr);
    Play(0.3f);
    EXPECT_NEAR(Get("arm").rotation, 45.0f, kEps) << "the figure stops where it was";
    testing::LogCatcher log;
    EXPECT_EQ(state.SetAnimation(0, "dance", true), nullptr);
    EXPECT_EQ(log.lines, std::vector<std::string>{"error: skeleton \"figure\": no animation \"dance\""});
    EXPECT_EQ(state.GetCurrent(0), nullptr) << "an unknown name changes nothing";
}

TEST_F(Posing, CrossfadeBlendsFromThePreviousAnimation) {
    state.defaultMix = 0.2f;
    state.SetAnimation(0, "run", false);
    Play(0.4f);                              // run ends at 40 degrees and holds
    state.SetAnimation(0, "idle 1", false);  // idle starts at 0 and turns 20 degrees per second
    Play(0.1f);
    // Halfway through the fade: 40 * 0.5 + idle's 2 degrees * 0.5.
    EXPECT_NEAR(Get("body").rotation, 21.0f, kEps);
    // "idle 1" is now at 0.25 s, past the 0.2 s fade, so its own 20 * 0.25 = 5 degrees count
    // alone.
    Play(0.15f);
    EXPECT_NEAR(Get("body").rotation, 5.0f, kEps) << "the fade is over";
}

TEST_F(Posing, TimeScalesOfStateAndEntryMultiply) {
    state.timeScale = 2.0f;
    // The product 2 * 0.5 = 1 makes 0.25 s of frames advance the entry by 0.25 s.
    state.SetAnimation(0, "wave", false)->timeScale = 0.5f;
    Play(0.25f);
    EXPECT_NEAR(Get("arm").rotation, 22.5f, kEps);
    state.timeScale = 0.0f;
    Play(1.0f);
    EXPECT_NEAR(Get("arm").rotation, 22.5f, kEps);
}

}  // namespace
}  // namespace jf
