#pragma once
// The game's run: one window (or a headless one), one scene, and the frame loop that feeds
// input and replays in, steps the scene, draws it and takes screenshots.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/scene.hpp"

namespace jf {

class Window;
class ReplayPlayer;
class ReplayRecorder;
class SdlInputBridge;

/// Settings the running game reads and writes (the loading screen caps the frame rate).
struct Application {
    /// Frames per second the loop holds to; 0 or less: as fast as vsync allows.
    int targetFrameRate = -1;
    /// True in a headless run.
    bool headless = false;
};

/// How to open the run.
struct AppSettings {
    bool headless = false;          ///< no window on screen, fixed clock, no sound device
    bool fullscreen = false;        ///< start full screen
    bool mute = false;              ///< no sound
    int width = 1280;               ///< window size in pixels
    int height = 720;
    std::uint32_t seed = 1;         ///< the scene's random numbers
    /// Frame length of the headless clock: one physics step per frame, so a run repeats exactly
    /// whenever the loading finishes.
    double headlessFrame = 0.02;
};

/// Why `App::Run` returned.
enum class RunEnd { Stopped, Closed, TimeUp };

/// The run of the game.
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
    /// Problems met while running (a screenshot that could not be written...).
    const std::string& lastError() const { return error; }

    /// Runs frames until `stop` answers true after a frame, the window is closed or
    /// `maxSeconds` of run time have passed (no limit when <= 0). `afterFrame` runs after
    /// each frame's drawing.
    RunEnd Run(double maxSeconds, const std::function<bool()>& stop, const std::function<void()>& afterFrame = {});

    /// Seconds since the run started (the headless clock in a headless run).
    double runTime() const { return elapsed; }

private:
    App() = default;
    bool PumpEvents();
    void DrawFrame();
    void FinishRecording();

    AppSettings config;
    std::unique_ptr<Window> screen;
    std::unique_ptr<Scene> world;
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
};

}  // namespace jf
