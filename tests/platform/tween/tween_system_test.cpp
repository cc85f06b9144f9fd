// The tween runner: timing, loops, delays, callbacks, kill/pause/play by target and the
// liveness of tweened objects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/scene.hpp"
#include "platform/tween/tween_system.hpp"

namespace jf {
namespace {

// A float tweened through the generic core, keyed by its address.
Tween TweenValue(Scene& scene, float& v, float end, float duration) {
    // Both lambdas hold v by reference, so v must stay alive while frames can still run the tween.
    // Its address is also the key that Kill, TweensOf and IsTweening match in the tests below.
    return scene.System<TweenSystem>().To(TweenTarget{&v, nullptr}, [&v] { return v; }, [&v](float x) { v = x; }, end,
                                          duration);
}

// Frames of 0.25 s: exact in binary, so loop boundaries fall exactly on frames.
constexpr float kFrame = 0.25f;

TEST(TweenSystem, DefaultEaseIsOutQuadAndATweenMovesInTheFrameItWasStarted) {
    Scene scene;
    float v = 0.0f;
    Tween t = TweenValue(scene, v, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(v, 0.0f);  // nothing moves before the tween update
    // Two frames add up to 0.5 s only if the first one counts in full. A tween that sat out its
    // first frame would stand at OutQuad(0.25) = 0.4375 here.
    scene.Frame(kFrame);
    scene.Frame(kFrame);
    EXPECT_FLOAT_EQ(v, 0.75f);  // OutQuad(0.5)
    EXPECT_TRUE(t.IsActive());
    EXPECT_FLOAT_EQ(t.Elapsed(), 0.5f);
    scene.Frame(kFrame);
    scene.Frame(kFrame);
    EXPECT_FLOAT_EQ(v, 1.0f);
    // The fourth frame lands exactly on 1 s, and the tween has to leave the active count in that
    // same frame, not one later.
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(scene.System<TweenSystem>().ActiveCount(), 0u);
}

// One row of the loop table. The test derives the number of finished loops from the length of
// expected, so a row needs four values for each loop it runs.
struct LoopCase {
    const char* name;
    LoopType type;
    // -1 loops without end; such a row sets activeAfter, because the tween is still running when
    // the expected values run out.
    int loops;
    Ease ease;
    std::vector<float> expected;  // value after each 0.25 s frame of a 0 → 1 tween over 1 s
    bool activeAfter;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class TweenLoops : public ::testing::TestWithParam<LoopCase> {};

TEST_P(TweenLoops, ValuesFollowTheLoopTypeFrameByFrame) {
    const LoopCase& c = GetParam();
    Scene scene;
    float v = 0.0f;
    // The callbacks hold references to these counters, so they have to outlive the frames run
    // below.
    int steps = 0;
    int completions = 0;
    Tween t = TweenValue(scene, v, 1.0f, 1.0f)
                  .SetEase(c.ease)
                  .SetLoops(c.loops, c.type)
                  .OnStepComplete([&] { ++steps; })
                  .OnComplete([&] { ++completions; });
    // A boundary with loops still to run already shows the start of the next loop: "restart twice"
    // reads 0 after frame 4, not 1. After the last loop the value stays at its end, so frame 8
    // reads 1.
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        scene.Frame(kFrame);
        EXPECT_NEAR(v, c.expected[i], 1e-6f) << c.name << " after frame " << i + 1;
    }
    EXPECT_EQ(t.IsActive(), c.activeAfter) << c.name;
    // A loop of 1 s takes four frames of 0.25 s, so the 20 values of "yoyo forever" mean 5 steps.
    int loopsRun = static_cast<int>(c.expected.size() / 4);
    EXPECT_EQ(steps, loopsRun) << c.name;
    // Completion belongs to the whole tween and not to a loop: one call after the last loop, none
    // while the tween is still active.
    EXPECT_EQ(completions, c.activeAfter ? 0 : 1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Loops, TweenLoops,
    ::testing::Values(
        LoopCase{"yoyo twice", LoopType::Yoyo, 2, Ease::Linear, {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0}, false},
        LoopCase{"restart twice", LoopType::Restart, 2, Ease::Linear, {0.25f, 0.5f, 0.75f, 0, 0.25f, 0.5f, 0.75f, 1}, false},
        LoopCase{"incremental three times", LoopType::Incremental, 3, Ease::Linear,
                 {0.25f, 0.5f, 0.75f, 1, 1.25f, 1.5f, 1.75f, 2, 2.25f, 2.5f, 2.75f, 3}, false},
        // On the way back the ease runs reversed in time: OutQuad back at 0.25 s reads OutQuad(0.75).
        LoopCase{"yoyo eased", LoopType::Yoyo, 2, Ease::OutQuad,
                 {0.4375f, 0.75f, 0.9375f, 1, 0.9375f, 0.75f, 0.4375f, 0}, false},
        LoopCase{"yoyo forever", LoopType::Yoyo, -1, Ease::Linear,
                 {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0.25f,
                  0.5f, 0.75f, 1},
                 true}),
    [](const auto& param) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, and names
        // must be unique within the suite, so "yoyo twice" becomes "yoyo_twice".
        std::string n = param.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST(TweenSystem, ForeverLoopNeverCompletesAndLongFramesRunEveryStep) {
    Scene scene;
    float v = 0.0f;
    int steps = 0;
    bool completed = false;
    // The rotating bar's kind of tween: a quarter step every 0.75 s, adding up for ever.
    Tween t = TweenValue(scene, v, -90.0f, 0.75f)
                  .SetEase(Ease::Linear)
                  .SetLoops(-1, LoopType::Incremental)
                  .OnStepComplete([&] { ++steps; })
                  .OnComplete([&] { completed = true; });
    for (int i = 0; i < 300; ++i) scene.Frame(kFrame);  // 75 s = 100 loops
    EXPECT_EQ(steps, 100);
    // Each loop of three frames adds -90, and 100 of them give -9000. Floats of this size are
    // about 0.001 apart, hence a wider tolerance than in the loop table.
    EXPECT_NEAR(v, -9000.0f, 1e-2f);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_EQ(t.CompletedLoops(), 100);
}

TEST(TweenSystem, DelayWaitsThenReadsTheStartValueAndCallbacksComeInOrder) {
    Scene scene;
    float v = 0.0f;
    std::vector<std::string> journal;
    Tween t = TweenValue(scene, v, 10.0f, 0.5f)
                  .SetEase(Ease::Linear)
                  .SetDelay(0.5f)
                  .SetLoops(2, LoopType::Restart)
                  .OnStepComplete([&] { journal.push_back("step " + std::to_string(v)); })
                  .OnComplete([&] { journal.push_back("complete"); });
    scene.Frame(kFrame);
    v = 6.0f;  // moved by someone else during the delay: the tween starts from here
    scene.Frame(kFrame);
    EXPECT_FLOAT_EQ(v, 6.0f);
    // Elapsed leaves the delay out: 0.5 s have passed, all of it spent waiting.
    EXPECT_FLOAT_EQ(t.Elapsed(), 0.0f);
    scene.Frame(kFrame);
    // Halfway through the 0.5 s loop from 6 to 10. A start value read when the tween was created
    // would give 5 instead.
    EXPECT_FLOAT_EQ(v, 8.0f);
    scene.Frame(kFrame);
    scene.Frame(kFrame);
    scene.Frame(kFrame);
    // The step callback runs while v still holds the end of the loop, so the first entry says 10
    // although a Restart loop goes back to its start value. On the last loop the step is reported
    // before the completion.
    EXPECT_EQ(journal, (std::vector<std::string>{"step 10.000000", "step 10.000000", "complete"}));
    scene.Frame(kFrame);
    EXPECT_EQ(journal.size(), 3u);
}

TEST(TweenSystem, ATweenStartedFromACallbackFirstMovesInTheNextFrame) {
    Scene scene;
    float a = 0.0f;
    float b = 0.0f;
    // The completion action adds a tween while the runner is in the middle of its update, so the
    // list of tweens must be able to grow there.
    TweenValue(scene, a, 1.0f, 0.25f).OnComplete([&] { TweenValue(scene, b, 1.0f, 0.5f).SetEase(Ease::Linear); });
    scene.Frame(kFrame);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 0.0f);
    // The finished tween is gone and the new one is already counted, though it has not moved yet.
    EXPECT_EQ(scene.System<TweenSystem>().ActiveCount(), 1u);
    scene.Frame(kFrame);
    EXPECT_FLOAT_EQ(b, 0.5f);
}

TEST(TweenSystem, KillingFromCallbacksIsSafeAndKillThenRestartInOneFrameLeavesOnlyTheNewTween) {
    Scene scene;
    auto& tweens = scene.System<TweenSystem>();
    float v = 0.0f;
    // Kills itself while updating: stops right there.
    Tween self;
    // The lambda refers to self, which is why the handle is declared first and assigned
    // afterwards; it is filled in before any frame can call the lambda.
    self = TweenValue(scene, v, 1.0f, 1.0f).SetEase(Ease::Linear).OnUpdate([&] {
        if (v >= 0.5f) self.Kill();
    });
    scene.Frame(kFrame);
    scene.Frame(kFrame);
    scene.Frame(kFrame);
    EXPECT_FLOAT_EQ(v, 0.5f);
    EXPECT_FALSE(self.IsActive());

    // A bounce restarted mid-way: kill by target, reset, start again in the same frame.
    float y = 0.0f;
    auto bounce = [&] {
        tweens.Kill(&y);
        // The new tween takes its start from y. Left at 0.1, y would climb from 0.1 to 0.2 and
        // read 0.15 after one frame.
        y = 0.0f;
        return TweenValue(scene, y, 0.2f, 0.5f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    };
    Tween first = bounce();
    scene.Frame(kFrame);
    EXPECT_FLOAT_EQ(y, 0.1f);
    Tween second = bounce();
    // The kill takes effect at once: the old handle is dead and the target lists only the new
    // tween before another frame runs.
    EXPECT_FALSE(first.IsActive());
    EXPECT_EQ(tweens.TweensOf(&y).size(), 1u);
    EXPECT_TRUE(tweens.TweensOf(&y)[0] == second);
    scene.Frame(kFrame);
    EXPECT_FLOAT_EQ(y, 0.1f);  // the old one would have reached 0.2 here
    // Two yoyo loops of 0.5 s take four frames; one has run, and these three bring y back down to
    // 0.
    for (int i = 0; i < 3; ++i) scene.Frame(kFrame);
    EXPECT_FLOAT_EQ(y, 0.0f);
    EXPECT_FALSE(tweens.IsTweening(&y));

    // Killing every tween of a target from one of its own completion actions, the others included.
    float x = 0.0f;
    float spin = 0.0f;
    int done = 0;
    auto stopAll = [&] {
        ++done;
        tweens.Kill(&x);
    };
    // All three tweens share the key &x, even the one that moves spin, so a single Kill(&x)
    // reaches them all, including the one whose completion action is running.
    tweens.To(TweenTarget{&x, nullptr}, [&] { return x; }, [&](float n) { x = n; }, 1.0f, 0.5f).OnComplete(stopAll);
    tweens.To(TweenTarget{&x, nullptr}, [&] { return spin; }, [&](float n) { spin = n; }, 359.0f, 0.25f)
        .SetLoops(-1, LoopType::Incremental);
    tweens.To(TweenTarget{&x, nullptr}, [&] { return x; }, [&](float n) { x = n; }, 1.0f, 0.5f).OnComplete(stopAll);
    scene.Frame(kFrame);
    scene.Frame(kFrame);
    // The first and third tweens are both due at 0.5 s. Whichever completes first kills the other,
    // and a plain Kill runs no completion action, so the count stays at 1.
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(tweens.IsTweening(&x));
    float spun = spin;
    scene.Frame(kFrame);
    EXPECT_FLOAT_EQ(spin, spun);
}

TEST(TweenSystem, PauseAndPlayByTargetFreezeAndResumeOnlyThatTarget) {
    Scene scene;
    auto& tweens = scene.System<TweenSystem>();
    float a1 = 0.0f;
    float a2 = 0.0f;
    float b = 0.0f;
    // Any address can serve as a key: a1 and a2 are grouped under it although only a1 lives there.
    const void* keyA = &a1;
    tweens.To(TweenTarget{keyA, nullptr}, [&] { return a1; }, [&](float v) { a1 = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    tweens.To(TweenTarget{keyA, nullptr}, [&] { return a2; }, [&](float v) { a2 = v; }, 2.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetDelay(0.5f);
    TweenValue(scene, b, 1.0f, 1.0f).SetEase(Ease::Linear);
    scene.Frame(kFrame);
    EXPECT_EQ(tweens.Pause(keyA), 2);
    EXPECT_TRUE(tweens.IsTweening(keyA));
    // With the second argument true only playing tweens count; without it a paused tween still
    // counts as tweening.
    EXPECT_FALSE(tweens.IsTweening(keyA, true));
    scene.Frame(kFrame);
    scene.Frame(kFrame);
    EXPECT_FLOAT_EQ(a1, 0.25f);
    EXPECT_FLOAT_EQ(b, 0.75f);
    // Pause and Play return how many tweens they changed, so pausing an already paused target
    // gives 0.
    EXPECT_EQ(tweens.Pause(keyA), 0);
    EXPECT_EQ(tweens.Play(keyA), 2);
    scene.Frame(kFrame);
    EXPECT_FLOAT_EQ(a1, 0.5f);   // resumed where it stood
    EXPECT_FLOAT_EQ(a2, 0.0f);   // the delay was paused too: 0.25 s of it is still left
    scene.Frame(kFrame);
    // The delay ran out in the frame before, so this is 0.25 s of a 1 s tween from 0 to 2.
    EXPECT_FLOAT_EQ(a2, 0.5f);
}

class Holder final : public Component {
public:
    float value = 0.0f;
};

TEST(TweenSystem, TweenOfADestroyedObjectEndsWithoutTouchingIt) {
    Scene scene;
    auto& tweens = scene.System<TweenSystem>();
    bool completed = false;
    GameObject& go = scene.CreateObject("doomed");
    Holder& h = go.AddComponent<Holder>();
    // The lambdas copy this pointer and outlive the component. Only the target made with
    // TweenTarget::Of lets the runner see that the component is gone before it calls them.
    Holder* raw = &h;
    tweens.To(TweenTarget::Of(h), [raw] { return raw->value; }, [raw](float v) { raw->value = v; }, 1.0f, 1.0f)
        .OnComplete([&] { completed = true; });
    scene.Frame(kFrame);
    EXPECT_GT(h.value, 0.0f);
    scene.DestroyImmediate(go);
    scene.Frame(kFrame);  // the address sanitizer reports any write into the freed component
    // With these frames 1.5 s have passed in all, longer than the 1 s tween, so a tween that was
    // still running would have completed by now.
    for (int i = 0; i < 4; ++i) scene.Frame(kFrame);
    EXPECT_FALSE(completed);
    EXPECT_EQ(tweens.ActiveCount(), 0u);

    // Destroyed from its own loop callback in the middle of an update.
    GameObject& go2 = scene.CreateObject("doomed too");
    Holder* raw2 = &go2.AddComponent<Holder>();
    int steps = 0;
    tweens.To(TweenTarget::Of(*raw2), [raw2] { return raw2->value; }, [raw2](float v) { raw2->value = v; }, 1.0f, 0.1f)
        .SetLoops(5)
        .OnStepComplete([&] {
            // Only the first step may destroy the object, since go2 refers to nothing afterwards.
            // Had the runner gone on with the second whole loop owed, steps would read 2.
            if (++steps == 1) scene.DestroyImmediate(go2);
        });
    scene.Frame(kFrame);  // 2.5 loops owed; the first ends the object
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST(TweenSystem, CompleteJumpsToTheEndOfTheLastLoop) {
    Scene scene;
    float yoyo = 0.0f;
    float inc = 0.0f;
    float forever = 0.0f;
    int completions = 0;
    Tween a = TweenValue(scene, yoyo, 1.0f, 1.0f).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++completions; });
    Tween b = TweenValue(scene, inc, 1.0f, 1.0f).SetLoops(3, LoopType::Incremental).OnComplete([&] { ++completions; });
    Tween c = TweenValue(scene, forever, 1.0f, 1.0f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completions; });
    scene.Frame(kFrame);
    // Kill(true) finishes like Complete: the value jumps to its final place and the completion
    // action runs. Two yoyo loops end back at 0.
    a.Kill(true);
    b.Complete();
    c.Complete();
    EXPECT_FLOAT_EQ(yoyo, 0.0f);
    EXPECT_FLOAT_EQ(inc, 3.0f);
    EXPECT_FLOAT_EQ(forever, 1.0f);
    // An endless tween has no last loop, so Complete takes it to the end of the loop it is in and
    // stops it without its completion action. Only a and b count.
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(a.IsActive() || b.IsActive() || c.IsActive());
    a.Complete();  // a second time does nothing
    EXPECT_EQ(completions, 2);

    // Everything at once, to the end, each completion action once.
    float p = 0.0f;
    float q = 0.0f;
    TweenValue(scene, p, 2.0f, 1.0f).OnComplete([&] { ++completions; });
    TweenValue(scene, q, 3.0f, 1.0f).SetDelay(5.0f).OnComplete([&] { ++completions; });
    // No frame has run and q still has 5 s of delay ahead, yet both values must reach their ends.
    scene.System<TweenSystem>().KillAll(true);
    EXPECT_FLOAT_EQ(p, 2.0f);
    EXPECT_FLOAT_EQ(q, 3.0f);
    EXPECT_EQ(completions, 4);
    EXPECT_EQ(scene.System<TweenSystem>().ActiveCount(), 0u);
}

TEST(TweenSystem, RestartFromAndRelative) {
    Scene scene;
    float v = 2.0f;
    Tween t = TweenValue(scene, v, 4.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.25f);
    scene.Frame(kFrame);  // the delay
    scene.Frame(kFrame);
    scene.Frame(kFrame);
    EXPECT_FLOAT_EQ(v, 3.0f);
    // Restart puts the first start value back at once, without waiting for a frame, and the delay
    // has to pass again.
    t.Restart();
    EXPECT_FLOAT_EQ(v, 2.0f);
    scene.Frame(kFrame);  // the delay again
    EXPECT_FLOAT_EQ(v, 2.0f);
    scene.Frame(kFrame);
    EXPECT_FLOAT_EQ(v, 2.5f);

    float f = 1.0f;
    // From swaps the ends: f jumps to 5 immediately and runs back to the 1 it held, so a quarter
    // of the way is 5 - 4 × 0.25 = 4.
    TweenValue(scene, f, 5.0f, 1.0f).SetEase(Ease::Linear).From();
    EXPECT_FLOAT_EQ(f, 5.0f);
    scene.Frame(kFrame);
    EXPECT_FLOAT_EQ(f, 4.0f);

    float r = 10.0f;
    // Relative makes -4 an offset, so the end is 6 and halfway is 8. Taken as an absolute end it
    // would give 3.
    TweenValue(scene, r, -4.0f, 1.0f).SetEase(Ease::Linear).SetRelative();
    scene.Frame(kFrame);
    scene.Frame(kFrame);
    EXPECT_FLOAT_EQ(r, 8.0f);
}

TEST(TweenSystem, IgnoringTimeScaleRunsWhileTheGameIsPaused) {
    Scene scene;
    scene.mutableTime().timeScale = 0.0f;
    float game = 0.0f;
    float menu = 0.0f;
    TweenValue(scene, game, 1.0f, 1.0f).SetEase(Ease::Linear);
    TweenValue(scene, menu, 1.0f, 1.0f).SetEase(Ease::Linear).SetIgnoreTimeScale();
    // The frame still lasts 0.25 s of real time; only the scaled time is zero, so just the menu
    // tween advances.
    scene.Frame(kFrame);
    EXPECT_FLOAT_EQ(game, 0.0f);
    EXPECT_FLOAT_EQ(menu, 0.25f);
}

TEST(TweenSystem, StaleHandleDoesNotReachATweenThatReusedItsSlot) {
    Scene scene;
    float a = 0.0f;
    float b = 0.0f;
    Tween old = TweenValue(scene, a, 1.0f, 0.25f);
    scene.Frame(kFrame);  // completes and frees its slot
    EXPECT_FALSE(old.IsActive());
    Tween fresh = TweenValue(scene, b, 1.0f, 1.0f).SetEase(Ease::Linear);
    // These calls go through a handle whose tween has ended. They have to be ignored, even if the
    // new tween now sits in the same slot.
    old.Kill();
    old.Pause();
    old.SetLoops(-1);
    EXPECT_TRUE(fresh.IsPlaying());
    scene.Frame(kFrame);
    EXPECT_FLOAT_EQ(b, 0.25f);
    // A default-made handle refers to no tween and may still be asked.
    EXPECT_FALSE(Tween().IsActive());
}

TEST(TweenSystem, CustomCurveShapesTheProgress) {
    Scene scene;
    float v = 0.0f;
    // Any function from progress to eased progress can replace the named eases. The default
    // OutQuad would give 6 at half time.
    TweenValue(scene, v, 8.0f, 1.0f).SetEase([](float t) { return t * t * t; });
    scene.Frame(kFrame);
    scene.Frame(kFrame);
    EXPECT_FLOAT_EQ(v, 1.0f);  // 8 × 0.5³
}

}  // namespace
}  // namespace jf
