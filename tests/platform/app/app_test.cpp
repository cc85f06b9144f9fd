// The run loop: a headless run draws only the frames its pictures need, a failing game ends a
// headless run at once and fills a window with its problems, and a stop signal ends a run
// through its normal exit.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/app/app.hpp"
#include "platform/app/problem_screen.hpp"
#include "platform/app/stop_signals.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/render/atlas_fixture.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/window.hpp"
#include "support/test_files.hpp"

namespace jf {
namespace {

using testing::Close;

// Counts how often the world is drawn.
struct DrawCounter final : IWorldDrawable {
    int draws = 0;
    int SortingOrder() const override { return 0; }
    void Draw(WorldDrawContext&) override { ++draws; }
};

// Fails the game in its `frame`-th frame.
class FailsAt final : public Component {
public:
    // Counted down once per Update, so the default 1 fails in the first frame and 5 in the fifth.
    // A start value of 0 or less steps past the zero test and does not fail the game.
    int frame = 1;
    std::vector<std::string> problems;

protected:
    // The counter passes zero a single time, so Fail is called once even if the game goes on
    // updating afterwards.
    void Update() override {
        if (--frame == 0)
            scene().Service<Application>()->Fail("The game cannot start: scene \"game\" has problems", problems);
    }
};

// Opens a muted app without a window. The check on the result is a non-fatal EXPECT, because
// gtest's ASSERT macros cannot be used in a function that returns a value. A failed open therefore
// returns null, and each caller has to assert on the app before using it.
std::unique_ptr<App> OpenHeadless(int w = 320, int h = 180) {
    AppSettings settings;
    settings.headless = true;
    settings.mute = true;
    settings.width = w;
    settings.height = h;
    std::string error;
    auto app = App::Open(settings, &error);
    EXPECT_TRUE(app) << error;
    return app;
}

void AddCamera(Scene& scene) {
    GameObject& cam = scene.CreateObject("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().SetPosition({0, 0, -10});
    cam.AddComponent<Camera>();
}

// Runs the same second of game time twice, first without and then with a picture, and compares how
// often the registered drawable was drawn.
TEST(App, AHeadlessRunDrawsOnlyTheFrameOfItsPicture) {
    testing::TempDir dir("app_draws");
    for (bool picture : {false, true}) {
        SCOPED_TRACE(picture ? "with a picture at 0.5 s" : "without a picture");
        auto app = OpenHeadless();
        ASSERT_TRUE(app);
        AddCamera(app->scene());
        DrawCounter counter;
        app->scene().System<RenderSystem>().Add(counter);
        std::string path = (dir.path / "half_second.png").string();
        if (picture) app->ScheduleScreenshot(path, 0.5);
        int frames = 0;
        // The callback only counts: `++frames < 0` is false for every frame here, so the run is
        // not stopped early and ends at its time limit.
        EXPECT_EQ(app->Run(1.0, [&] { return ++frames < 0; }), RunEnd::TimeUp);
        // 1.00 / 0.02 gives 50 steps, and the frame at 0.00 s makes 51.
        EXPECT_EQ(frames, 51) << "0.00 s to 1.00 s in steps of 0.02 s";
        EXPECT_EQ(counter.draws, picture ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(path), picture);
        // Holds in both rounds: nothing was scheduled in the first, and the picture has been taken
        // in the second.
        EXPECT_FALSE(app->screenshotPending());
        // The counter is declared after the app and so is destroyed before it. Removing it here
        // keeps the render system from outliving an object it was given by reference.
        app->scene().System<RenderSystem>().Remove(counter);
        std::filesystem::remove(path);
    }
}

TEST(App, TheBeforeDrawHookRunsEveryFrameJustBeforeItsPicture) {
    testing::TempDir dir("app_before_draw");
    auto app = OpenHeadless();
    ASSERT_TRUE(app);
    AddCamera(app->scene());
    DrawCounter counter;
    app->scene().System<RenderSystem>().Add(counter);
    // With frames every 0.02 s from 0.00 s, 0.1 s is the frame with index 5, the sixth one. The
    // checks on drawsBefore below rely on this.
    app->ScheduleScreenshot((dir.path / "at_0.1.png").string(), 0.1);
    std::vector<int> drawsBefore;
    int frames = 0;
    // Stores the draw count as it stands when the hook runs, so entry i tells how many draws came
    // before the hook of frame i.
    app->SetBeforeDraw([&] { drawsBefore.push_back(counter.draws); });
    EXPECT_EQ(app->Run(1.0, [&] {
        ++frames;
        EXPECT_EQ(drawsBefore.size(), static_cast<std::size_t>(frames)) << "once a frame, before the frame ends";
        return false;
    }), RunEnd::TimeUp);
    ASSERT_EQ(drawsBefore.size(), 51u) << "0.00 s to 1.00 s in steps of 0.02 s";
    EXPECT_EQ(drawsBefore[5], 0) << "the hook of the picture's frame runs before it is drawn";
    // The one draw happened between the hooks of frames 5 and 6, so the next hook is the first to
    // see it.
    EXPECT_EQ(drawsBefore[6], 1);
    app->scene().System<RenderSystem>().Remove(counter);
}

TEST(App, AHeadlessRunEndsInTheFrameTheGameFails) {
    auto app = OpenHeadless();
    ASSERT_TRUE(app);
    auto& failing = app->scene().CreateObject("Loader").AddComponent<FailsAt>();
    // The fifth frame is the one at 0.08 s, after those at 0.00, 0.02, 0.04 and 0.06 s, which
    // gives the run time expected below.
    failing.frame = 5;
    failing.problems = {"prefabs/flag_goal.json: object \"FlagGoal\", component \"BoxCollider2D\", field \"isTrigger\": "
                        "expected true or false"};
    int after = 0;
    // The 60 s limit is far beyond the failure, so reaching it would show up as TimeUp. The last
    // callback runs after a completed frame and is skipped for the failing one, hence 4 calls for
    // 5 frames.
    EXPECT_EQ(app->Run(60.0, [] { return false; }, [&] { ++after; }), RunEnd::Failed);
    EXPECT_EQ(after, 4) << "the frame that failed is the last one, and nothing runs after it";
    EXPECT_NEAR(app->runTime(), 0.08, 1e-9);
    ASSERT_NE(app->failure(), nullptr);
    EXPECT_EQ(app->failure()->problems, failing.problems);
}

TEST(App, AWindowShowsTheProblemsInsteadOfTheGame) {
    AppSettings settings;
    settings.mute = true;
    settings.width = 640;
    settings.height = 360;
    // A real window (on the offscreen driver in tests), drawn by the software renderer: the GL
    // drivers keep allocations to the end of the process that the leak checker would report.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    std::string error;
    auto app = App::Open(settings, &error);
    ASSERT_TRUE(app) << error;
    AddCamera(app->scene());
    std::vector<std::string> problems;
    for (int i = 0; i < 3; ++i)
        problems.push_back("content/prefabs/block_" + std::to_string(i) +
                           ".json: object \"Block\", component \"BoxCollider2D\", field \"size\": expected a vector");
    // The frame counter keeps its default of 1, so the game fails in its first update, before the
    // picture at 0.05 s is due.
    app->scene().CreateObject("Loader").AddComponent<FailsAt>().problems = problems;
    testing::TempDir dir("app_problems");
    std::string path = (dir.path / "problems.png").string();
    app->ScheduleScreenshot(path, 0.05);
    EXPECT_EQ(app->Run(0.1, [] { return false; }), RunEnd::Failed) << "the time limit closes the problem screen";
    ASSERT_TRUE(std::filesystem::exists(path));

    auto px = testing::Picture::Load(path);
    ASSERT_EQ(px.w, 640);
    EXPECT_TRUE(Close(px.At(4, 4), 0x1c1f26)) << "the screen's own dark background, not the game's sky";
    // Counts pixels by colour and height. The two bands overlap between y = 60 and y = 90, but the
    // colours keep them apart: their blue parts are 0x59 (89) and 0xed (237), much further from
    // each other than the tolerances of 40 and 30.
    int title = 0, text = 0;
    for (int y = 0; y < px.h; ++y)
        for (int x = 0; x < px.w; ++x) {
            std::uint32_t c = px.At(x, y);
            if (y < 90 && Close(c, 0xffd159, 40)) ++title;
            if (y > 60 && y < 300 && Close(c, 0xededed, 30)) ++text;
        }
    // These are lower bounds rather than exact counts, so small differences in how glyphs are
    // drawn do not matter.
    EXPECT_GT(title, 100) << "the title is written at the top";
    EXPECT_GT(text, 300) << "the problems are written below it";
}

TEST(ProblemScreen, CountsWhatDoesNotFitTheWindow) {
    std::string error;
    auto window = Window::Open(WindowSettings::HeadlessPictures(400, 300), &error);
    ASSERT_TRUE(window) << error;
    // Forty equal lines are more than a window 300 pixels high can show, so the screen has to
    // leave some out.
    std::vector<std::string> problems(40, "levels/level_02.tmj: object \"Block\", field \"size\": expected a vector");
    ProblemScreen screen("Level 2 could not be loaded", problems, JF_SOURCE_CONTENT_DIR "/fonts");
    screen.Draw(window->renderer());
    EXPECT_GT(screen.shownProblems(), 0);
    EXPECT_LT(screen.shownProblems(), 40);
    // The counterpart with a single problem: it fits, so the count must be exactly 1 and not
    // merely below the total.
    ProblemScreen few("Level 2 could not be loaded", {problems[0]}, JF_SOURCE_CONTENT_DIR "/fonts");
    few.Draw(window->renderer());
    EXPECT_EQ(few.shownProblems(), 1);
}

TEST(App, AStopSignalEndsTheRunThroughItsNormalExit) {
    testing::TempDir dir("app_signal");
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        // After the first round Received still reports SIGTERM. It has to be cleared before the
        // next run, which would otherwise start with a stop signal already noted.
        StopSignals::Clear();
        StopSignals::Install();
        auto app = OpenHeadless();
        ASSERT_TRUE(app);
        std::string recording = (dir.path / "stopped.replay").string();
        app->SetRecording(recording);
        int frames = 0;
        RunEnd end = app->Run(600.0, [] { return false; }, [&] {
            // std::raise returns only after the handler has run, so the signal is known before the
            // run decides about an eleventh frame.
            if (++frames == 10) std::raise(signal);
        });
        EXPECT_EQ(end, RunEnd::Signalled);
        EXPECT_EQ(frames, 10) << "the frame after the signal does not start";
        EXPECT_EQ(StopSignals::Received(), signal);
        // The app is still alive here, so the file was written by the run itself and not by the
        // app's destructor.
        EXPECT_TRUE(std::filesystem::exists(recording)) << "the recording is written on the way out";
        // The shell convention for a process ended by a signal: 128 + 15 = 143 for SIGTERM and 128
        // + 2 = 130 for SIGINT.
        EXPECT_EQ(StopSignals::ExitStatus(signal), 128 + signal);
        // Both rounds use the same path. Without the removal, the second round would find the
        // first one's file.
        std::filesystem::remove(recording);
    }
    // Leaves no received signal behind for later tests in the same process.
    StopSignals::Clear();
}

}  // namespace
}  // namespace jf
