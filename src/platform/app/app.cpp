/*
 * Builds the run's window, scene and sound, then drives them frame by frame. In each pass of
 * `Run`, window events and replayed inputs reach the scene first, then the scene steps, the
 * recorder captures, and the frame is drawn if it is wanted. Replay, recording, screenshots and
 * the time limit all read one clock, `elapsed`, which moves only at the end of a pass. `Open` has
 * to succeed before anything else, since the other methods use the window and scene without
 * checking them.
 */
#include "platform/app/app.hpp"

#include <SDL.h>

#include <cstdlib>

#include "platform/app/problem_screen.hpp"
#include "platform/app/stop_signals.hpp"
#include "platform/audio/audio_device.hpp"
#include "platform/content/scene_loader.hpp"
#include "platform/engine/main_thread_queue.hpp"
#include "platform/input/input.hpp"
#include "platform/input/sdl_input.hpp"
#include "platform/log/log.hpp"
#include "platform/render/frame_limiter.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/window.hpp"
#include "platform/ui/replay_player.hpp"
#include "platform/ui/ui_system.hpp"

namespace jf {

std::unique_ptr<App> App::Open(const AppSettings& settings, std::string* errorOut) {
    std::unique_ptr<App> app(new App());
    app->config = settings;
    // SDL reads these variables when it picks its drivers, so they are set before the window and
    // the sound device are opened. The last argument 0 keeps a value already in the environment.
    if (settings.headless) {
        // A headless run needs no display and no sound card.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    WindowSettings ws;
    if (settings.headless) {
        ws = WindowSettings::HeadlessPictures(settings.width, settings.height);
    } else {
        ws.width = settings.width;
        ws.height = settings.height;
        ws.fullscreen = settings.fullscreen;
        ws.renderer = settings.renderer;
    }
    std::string why;
    app->screen = Window::Open(ws, &why);
    // Returning here destroys a half-built App: its destructor finds no recorder and resets
    // pointers that are still null.
    if (!app->screen) {
        if (errorOut) *errorOut = "cannot open the game window: " + why;
        return nullptr;
    }
    if (!settings.headless) {
        const RendererChoice& choice = app->screen->rendererChoice();
        Log::Diagnostic("renderer: " + app->screen->renderer().name() + ", " + choice.reason);
    }
    app->world = std::make_unique<Scene>(settings.seed);
    app->application = std::make_shared<Application>();
    app->application->headless = settings.headless;
    // The scene gets the object that `application` points to, so `Run` sees a failure or a frame
    // rate that game code sets there.
    app->world->SetService<Application>(app->application);
    app->world->SetService<AudioDevice>(settings.mute ? AudioDevice::Silent() : AudioDevice::Open());
    app->inputBridge = std::make_unique<SdlInputBridge>();
    app->world->System<Input>().touchScreen = !settings.headless && SDL_GetNumTouchDevices() > 0;
    return app;
}

App::~App() {
    // Covers a run that ended without passing through one of the exits of `Run`; after those the
    // recorder is already gone and this does nothing.
    FinishRecording();
    // Objects go before the window and the sound device they draw and play on.
    problemScreen.reset();
    world.reset();
    inputBridge.reset();
    screen.reset();
}

void App::SetReplay(std::unique_ptr<ReplayPlayer> player) {
    replay = std::move(player);
    // Replay times count from here: set at 3.0 seconds, the player is asked for time 0.5 when
    // `elapsed` is 3.5.
    replayOrigin = elapsed;
}

void App::SetRecording(std::string path) {
    recordPath = std::move(path);
    recorder = std::make_unique<ReplayRecorder>();
    recordOrigin = elapsed;
}

void App::ScheduleScreenshot(std::string path, double atSeconds) {
    screenshotPath = std::move(path);
    // Unlike replay times, this one counts from the start of the run, not from the call.
    screenshotAt = atSeconds;
    screenshotTaken = false;
}

const RunFailure* App::failure() const {
    return application && application->failure ? &*application->failure : nullptr;
}

bool App::PumpEvents() {
    bool quit = false;
    SDL_Event event;
    Input& input = world->System<Input>();
    while (SDL_PollEvent(&event)) {
        // The queue is emptied even after a quit, so the input bridge still sees the remaining
        // events of this frame.
        if (screen->HandleEvent(event)) quit = true;
        inputBridge->Handle(event, input, screen->width(), screen->height());
    }
    return !quit;
}

void App::TakeScreenshotIfDue() {
    // Adding 0.02 many times can end a hair under the exact time; the small slack keeps the
    // picture from coming one frame late.
    if (screenshotTaken || elapsed + 1e-9 < screenshotAt) return;
    // Marked before writing, so a file that cannot be written is reported once and not tried again
    // every frame.
    screenshotTaken = true;
    std::string why;
    if (!screen->Screenshot(screenshotPath, &why)) {
        error = "cannot write the screenshot " + screenshotPath + ": " + why;
        Log::Error(error);
    }
}

void App::DrawFrame() {
    Renderer& renderer = screen->renderer();
    // A frame that shows pictures for the first time (the first of a level shows several large
    // atlas pages) reads their files side by side, then is drawn again, whole.
    renderer.SetNotingUndecoded(true);
    DrawScene(*world, renderer);
    renderer.SetNotingUndecoded(false);
    if (renderer.DecodeNoted() > 0) DrawScene(*world, renderer);
    ++drawn;
    // Taken before `Present`, because SDL does not promise what the back buffer holds afterwards.
    TakeScreenshotIfDue();
    // A headless frame is drawn only for its picture; nobody sees it presented.
    if (!config.headless) screen->Present();
}

void App::FinishRecording() {
    if (!recorder || recordPath.empty()) return;
    std::string why;
    if (!recorder->Save(recordPath, &why)) Log::Error("cannot write the recording " + recordPath + ": " + why);
    // Dropped even when saving failed, which makes a second call harmless.
    recorder.reset();
}

RunEnd App::ShowFailure(double maxSeconds) {
    FinishRecording();
    const RunFailure& failed = *application->failure;
    if (config.headless) return RunEnd::Failed;
    problemScreen = std::make_unique<ProblemScreen>(failed.title, failed.problems, config.fontDir);
    FrameLimiter limiter;
    limiter.targetFrameRate = 30;
    for (;;) {
        if (StopSignals::Received()) return RunEnd::Signalled;
        SDL_Event event;
        bool quit = false;
        while (SDL_PollEvent(&event)) {
            if (screen->HandleEvent(event)) quit = true;
            if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) quit = true;
        }
        if (quit) return RunEnd::Failed;
        problemScreen->Draw(screen->renderer());
        // A screenshot still pending when the game failed shows the problem screen.
        TakeScreenshotIfDue();
        screen->Present();
        if (maxSeconds > 0.0 && elapsed >= maxSeconds) return RunEnd::Failed;
        elapsed += limiter.Tick();
    }
}

void App::WaitForWorkers() {
    // Work that a frame hands to other threads (a service's check or download) is over before
    // anything else happens, so it lands in the same frame on any machine.
    if (MainThreadQueue* queue = world->FindSystem<MainThreadQueue>()) queue->WaitForExpected();
}

RunEnd App::Run(double maxSeconds, const std::function<bool()>& stop, const std::function<void()>& afterFrame) {
    FrameLimiter limiter;
    RenderSystem& render = world->System<RenderSystem>();
    // The first frame steps by 0 at time 0; a headless run then goes on to 0.02, 0.04 and so on.
    double dt = 0.0;
    for (;;) {
        if (StopSignals::Received()) {
            FinishRecording();
            return RunEnd::Signalled;
        }
        // A headless run takes only its replay: the window's events are never read.
        if (!config.headless && !PumpEvents()) {
            FinishRecording();
            return RunEnd::Closed;
        }
        if (config.headless) {
            if (SceneLoader* loader = world->FindSystem<SceneLoader>()) loader->WaitUntilRead();
            WaitForWorkers();
        }
        // Runs before the scene steps, so replayed inputs count in this very frame.
        if (replay) replay->Advance(elapsed - replayOrigin, *world);
        // The camera and the canvas lay themselves out for the window as it is now, whether or
        // not this frame is drawn.
        render.SetScreenSize({static_cast<float>(screen->width()), static_cast<float>(screen->height())});
        world->Frame(static_cast<float>(dt));
        if (config.headless) WaitForWorkers();
        // `elapsed` has not moved since the replay was advanced, so an input is recorded at the
        // time the frame was played with.
        if (recorder) recorder->Capture(elapsed - recordOrigin, *world);
        if (application->failure) return ShowFailure(maxSeconds);
        if (beforeDraw) beforeDraw();
        if (!config.headless || (!screenshotTaken && elapsed + 1e-9 >= screenshotAt)) DrawFrame();
        if (afterFrame) afterFrame();
        bool stopNow = stop && stop();
        // Checked again because the hooks, the drawing or `stop` may have failed the game; a
        // failure wins over a stop in the same frame.
        if (application->failure) return ShowFailure(maxSeconds);
        if (stopNow) {
            FinishRecording();
            return RunEnd::Stopped;
        }
        // Tested after the frame, so the one that reaches the limit is still played: a headless
        // limit of 0.04 gives frames at 0, 0.02 and 0.04.
        if (maxSeconds > 0.0 && elapsed >= maxSeconds) {
            FinishRecording();
            return RunEnd::TimeUp;
        }
        if (config.headless) {
            dt = config.headlessFrame;
        } else {
            // Read every frame, so a new cap set by the game holds from the next wait.
            limiter.targetFrameRate = application->targetFrameRate;
            dt = limiter.Tick();
        }
        elapsed += dt;
    }
}

}  // namespace jf
