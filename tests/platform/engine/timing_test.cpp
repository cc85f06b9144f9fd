// Delayed calls by name and routines: when they run, and how they die with their owner.

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/scene.hpp"

namespace jf {
namespace {

// Runs delayed calls and coroutine routines against a scene clock that moves in equal frames, so
// that delays can be counted in frames: 5 frames are 0.1 s and 50 are 1 s. Small components record
// what ran in plain counters, stages or time stamps, and the tests read these just before and just
// after a call is due. The rest cover endings: cancelling, stopping, deactivating and destroying,
// which do not all treat delayed calls and routines alike.
constexpr float kFrame = 0.02f;

void RunFrames(Scene& scene, int n) {
    for (int i = 0; i < n; ++i) scene.Frame(kFrame);
}

class Timer final : public Component {
public:
    std::vector<double> firedAt;
    // The name is what IsInvoking and CancelInvoke later go by. The callback captures this, so it
    // must not run once the component is destroyed.
    void Schedule(float delay) {
        Invoke("Fire", delay, [this] { firedAt.push_back(scene().time().time); });
    }
};

TEST(DelayedCall, RunsOnceAfterItsDelayAndCanBeCancelledByName) {
    Scene scene;
    auto& timer = scene.CreateObject("t").AddComponent<Timer>();
    timer.Schedule(0.1f);
    EXPECT_TRUE(timer.IsInvoking("Fire"));
    // Four frames reach 0.08 s, short of the 0.1 s delay; the fifth reaches it.
    RunFrames(scene, 4);
    EXPECT_TRUE(timer.firedAt.empty());
    RunFrames(scene, 1);
    ASSERT_EQ(timer.firedAt.size(), 1u);
    EXPECT_NEAR(timer.firedAt[0], 0.1, 1e-6);
    EXPECT_FALSE(timer.IsInvoking("Fire"));

    timer.Schedule(0.1f);
    timer.CancelInvoke("Fire");
    // Twice the delay passes, so the size stays at 1 from the first call only because the second
    // was cancelled.
    RunFrames(scene, 10);
    EXPECT_EQ(timer.firedAt.size(), 1u);
}

TEST(DelayedCall, SurvivesDeactivationButDiesWithItsObject) {
    Scene scene;
    GameObject& go = scene.CreateObject("t");
    auto& timer = go.AddComponent<Timer>();
    timer.Schedule(0.1f);
    go.SetActive(false);
    RunFrames(scene, 6);
    EXPECT_EQ(timer.firedAt.size(), 1u);  // an inactive object's delayed calls still run

    int fired = 0;
    timer.Invoke("Other", 0.1f, [&fired] { ++fired; });
    // The call is still 0.1 s away. Its counter belongs to the test, so it can be read after the
    // component is gone.
    scene.Destroy(go);
    RunFrames(scene, 10);  // ASan would flag a call into the destroyed component
    EXPECT_EQ(fired, 0);
}

TEST(DelayedCall, ZeroDelayRunsNextFrameAndRepeatingKeepsGoing) {
    Scene scene;
    auto& timer = scene.CreateObject("t").AddComponent<Timer>();
    scene.Frame(kFrame);
    int count = 0;
    timer.InvokeRepeating("Tick", 0.0f, 0.1f, [&count] { ++count; });
    // Even with no delay, the call does not run inside InvokeRepeating itself.
    EXPECT_EQ(count, 0);
    scene.Frame(kFrame);
    EXPECT_EQ(count, 1);
    RunFrames(scene, 20);  // 0.4 s later: four more ticks
    EXPECT_EQ(count, 5);
    timer.CancelInvoke();
    RunFrames(scene, 20);
    EXPECT_EQ(count, 5);
}

class Shooter final : public Component {
public:
    int shots = 0;
    int limit = 0;
    RoutineHandle handle;

    // A limit of 0 means no end. The wait comes after each shot, so a limit of 3 shoots at about
    // 0, 1 and 2 s and finishes after one last wait, at about 3 s.
    Routine Shoot() {
        while (limit == 0 || shots < limit) {
            ++shots;
            co_await wait(1.0f);
        }
    }
};

TEST(Routine, RunsAtOnceThenResumesAfterEachWait) {
    Scene scene;
    auto& s = scene.CreateObject("s").AddComponent<Shooter>();
    s.limit = 3;
    s.StartRoutine(s.Shoot());
    EXPECT_EQ(s.shots, 1);  // the first shot leaves at once
    // 49 frames reach 0.98 s; the fiftieth completes the one-second wait.
    RunFrames(scene, 49);
    EXPECT_EQ(s.shots, 1);
    RunFrames(scene, 1);
    EXPECT_EQ(s.shots, 2);
    // Four more seconds would allow further shots, so a count of 3 shows that the limit ended the
    // loop.
    RunFrames(scene, 200);
    EXPECT_EQ(s.shots, 3);  // then ends on its own
}

TEST(Routine, StoppedByDeactivationByStopAndByDestroy) {
    struct Case {
        const char* what;
        void (*stop)(Scene&, Shooter&);
    };
    // The limit stays 0 in these cases, so a routine that was not stopped would go on shooting
    // through the 4 s that follow.
    const Case cases[] = {
        {"deactivation", [](Scene&, Shooter& s) { s.gameObject().SetActive(false); }},
        {"StopAllRoutines", [](Scene&, Shooter& s) { s.StopAllRoutines(); }},
        {"StopRoutine", [](Scene&, Shooter& s) { s.StopRoutine(s.handle); }},
        {"destroy", [](Scene& scene, Shooter& s) { scene.Destroy(s.gameObject()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        auto& s = scene.CreateObject("s").AddComponent<Shooter>();
        s.handle = s.StartRoutine(s.Shoot());
        // Needed for the destroy case, after which s dangles and only the ref can tell.
        ComponentRef<Shooter> ref = s.SelfRef(&s);
        c.stop(scene, s);
        RunFrames(scene, 200);
        // False after the destroy case, which has then passed by running its frames without
        // touching the dead component.
        if (ref) {
            EXPECT_EQ(ref->shots, 1);
            ref->gameObject().SetActive(true);  // reactivation does not bring it back
            RunFrames(scene, 100);
            EXPECT_EQ(ref->shots, 1);
        }
    }
}

TEST(Routine, NextFrameWaitsForTheFollowingFrameAndUntilTestsEachFrame) {
    Scene scene;
    struct Stepper final : public Component {
        int stage = 0;
        bool gate = false;
        // The stage tells how far the body has come: 1 before the first suspension, 2 after the
        // next frame, 3 once the gate has opened.
        Routine Run() {
            stage = 1;
            co_await nextFrame();
            stage = 2;
            co_await waitUntil([this] { return gate; });
            stage = 3;
        }
    };
    auto& st = scene.CreateObject("s").AddComponent<Stepper>();
    st.StartRoutine(st.Run());
    EXPECT_EQ(st.stage, 1);
    scene.Frame(kFrame);
    EXPECT_EQ(st.stage, 2);
    RunFrames(scene, 5);
    EXPECT_EQ(st.stage, 2);
    // Opening the gate resumes nothing by itself; the condition is tested again in the next frame.
    st.gate = true;
    scene.Frame(kFrame);
    EXPECT_EQ(st.stage, 3);
}

TEST(Routine, CannotStartOnAnInactiveObject) {
    Scene scene;
    auto& s = scene.CreateObject("s").AddComponent<Shooter>();
    s.gameObject().SetActive(false);
    EXPECT_FALSE(s.StartRoutine(s.Shoot()));
    // Calling Shoot only creates the routine. A successful start would have run it to its first
    // wait and left one shot.
    EXPECT_EQ(s.shots, 0);
}

TEST(Routine, MayDeactivateItsOwnObject) {
    Scene scene;
    struct Hider final : public Component {
        int after = 0;
        Routine Run() {
            co_await wait(0.1f);
            // The routine switches off its owner while it is itself running, so the stop has to
            // let the body get to its next co_await; from there it is not resumed.
            gameObject().SetActive(false);
            co_await nextFrame();
            ++after;
        }
    };
    auto& h = scene.CreateObject("h").AddComponent<Hider>();
    h.StartRoutine(h.Run());
    // 0.4 s in all, well past the 0.1 s wait, so a routine still alive would have raised the
    // counter.
    RunFrames(scene, 20);
    EXPECT_FALSE(h.gameObject().activeSelf());
    EXPECT_EQ(h.after, 0);
}

}  // namespace
}  // namespace jf
