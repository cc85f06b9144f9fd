#pragma once
// The game's run: one window (or a headless one), one scene, and the frame loop that feeds
// input and replays in, steps the scene, draws it and takes screenshots.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/scene.hpp"
#include "platform/render/window.hpp"

namespace jf {

class Window;
class ReplayPlayer;
class ReplayRecorder;
class SdlInputBridge;
class ProblemScreen;

/// What stops the game for good: a title and the problems, one line each (file, object, field).
struct RunFailure {
    std::string title;
    std::vector<std::string> problems;
};

/// Settings the running game reads and writes (the loading screen caps the frame rate).
struct Application {
    /// Frames per second the loop holds to; 0 or less: as fast as vsync allows.
    int targetFrameRate = -1;
    /// True in a headless run.
    bool headless = false;
    /// Set by `Fail`: the game cannot go on.
    std::optional<RunFailure> failure;

    /// Stops the game for problems it cannot go on with (a scene that cannot be loaded): at
    /// the end of the frame a headless run ends, a window shows `problems` under `title` until
    /// it is closed. The first failure is kept.
    void Fail(std::string title, std::vector<std::string> problems) {
        if (!failure) failure = RunFailure{std::move(title), std::move(problems)};
    }
};

/// How to open the run.
struct AppSettings {
    bool headless = false;          ///< no window on screen, fixed clock, no sound device
    bool fullscreen = false;        ///< start full screen
    bool mute = false;              ///< no sound
    int width = 1280;               ///< window size in pixels (of the pictures when headless)
    int height = 720;
    /// The window's renderer (a headless run always draws its pictures in software).
    RendererKind renderer = RendererKind::Auto;
    std::uint32_t seed = 1;         ///< the scene's random numbers
    /// Frame length of the headless clock: one physics step per frame, so a run repeats exactly
    /// whenever the loading finishes.
    double headlessFrame = 0.02;
    /// Where the problem screen's fonts come from.
    std::string fontDir = JF_SOURCE_CONTENT_DIR "/fonts";
};

/// Why `App::Run` returned.
enum class RunEnd {
    Stopped,    ///< `stop` answered true
    Closed,     ///< the player closed the window
    TimeUp,     ///< the run's time limit passed
    Signalled,  ///< SIGINT or SIGTERM asked the run to end (see `StopSignals`)
    Failed,     ///< the game failed (`Application::Fail`); see `failure()`
};

/// The run of the game. A headless run steps the scene on a fixed clock as fast as it can and
/// draws a frame only when a screenshot is due: what is drawn never changes what is played.
class App {
public:
    /// Opens the window (headless or on screen) and the sound device; nullptr with `error`
    /// when there is no way to draw at all.
    static std::unique_ptr<App> Open(const AppSettings& settings, std::string* error);
    App(const App&) = delete;
    App& operator=(const App&) = delete;
    ~App();

    /// The scene of the run.
    Scene& scene() { return *world; }
    /// The window (headless windows too).
    Window& window() { return *screen; }

    /// Plays the timed inputs of `player`, its times counted from now (a level start).
    void SetReplay(std::unique_ptr<ReplayPlayer> player);
    /// Records what the player presses from now on into a replay written to `path` when the
    /// run ends, its times counted from now.
    void SetRecording(std::string path);
    /// Writes a PNG of the frame drawn `atSeconds` after the start (the first frame at 0).
    void ScheduleScreenshot(std::string path, double atSeconds);
    /// True while a scheduled screenshot has not been taken yet.
    bool screenshotPending() const { return !screenshotTaken; }
    /// Problems met while running (a screenshot that could not be written...).
    const std::string& lastError() const { return error; }
    /// Why the game failed (see `Application::Fail`), or nullptr.
    const RunFailure* failure() const;

    /// Runs frames until `stop` answers true after a frame, the window is closed, a stop
    /// signal arrives, the game fails or `maxSeconds` of run time have passed (no limit when
    /// <= 0). `afterFrame` runs after each frame. After a failure a window shows the problems
    /// until it is closed (or the time is up); a headless run returns at once.
    RunEnd Run(double maxSeconds, const std::function<bool()>& stop, const std::function<void()>& afterFrame = {});

    /// `hook` runs every frame after the scene's update and before the frame is drawn (in a
    /// headless run too, where most frames are not drawn).
    void SetBeforeDraw(std::function<void()> hook) { beforeDraw = std::move(hook); }

    /// Seconds since the run started (the headless clock in a headless run).
    double runTime() const { return elapsed; }
    /// Frames drawn so far (a headless run draws only its pictures).
    std::uint64_t framesDrawn() const { return drawn; }

private:
    App() = default;
    bool PumpEvents();
    void DrawFrame();
    void TakeScreenshotIfDue();
    void FinishRecording();
    /// Headless runs: waits until the work promised by other threads has arrived.
    void WaitForWorkers();
    RunEnd ShowFailure(double maxSeconds);

    AppSettings config;
    std::function<void()> beforeDraw;
    std::unique_ptr<Window> screen;
    std::uint64_t drawn = 0;
    std::unique_ptr<Scene> world;
    std::shared_ptr<Application> application;
    std::unique_ptr<SdlInputBridge> inputBridge;
    std::unique_ptr<ReplayPlayer> replay;
    double replayOrigin = 0.0;
    std::unique_ptr<ReplayRecorder> recorder;
    double recordOrigin = 0.0;
    std::string recordPath;
    std::string screenshotPath;
    double screenshotAt = 0.0;
    bool screenshotTaken = true;
    double elapsed = 0.0;
    std::string error;
    std::unique_ptr<ProblemScreen> problemScreen;
};

}  // namespace jf
