#include "platform/app/app.hpp"

#include <SDL.h>

#include <cstdlib>

#include "platform/audio/audio_device.hpp"
#include "platform/content/scene_loader.hpp"
#include "platform/input/input.hpp"
#include "platform/input/sdl_input.hpp"
#include "platform/log/log.hpp"
#include "platform/render/frame_limiter.hpp"
#include "platform/render/window.hpp"
#include "platform/ui/replay_player.hpp"
#include "platform/ui/ui_system.hpp"

namespace jf {

std::unique_ptr<App> App::Open(const AppSettings& settings, std::string* errorOut) {
    std::unique_ptr<App> app(new App());
    app->config = settings;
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
    }
    std::string why;
    app->screen = Window::Open(ws, &why);
    if (!app->screen) {
        if (errorOut) *errorOut = "cannot open the game window: " + why;
        return nullptr;
    }
    app->world = std::make_unique<Scene>(settings.seed);
    auto application = std::make_shared<Application>();
    application->headless = settings.headless;
    app->world->SetService<Application>(application);
    app->world->SetService<AudioDevice>(settings.mute ? AudioDevice::Silent() : AudioDevice::Open());
    app->inputBridge = std::make_unique<SdlInputBridge>();
    return app;
}

App::~App() {
    FinishRecording();
    // Objects go before the window and the sound device they draw and play on.
    world.reset();
    inputBridge.reset();
    screen.reset();
}

void App::SetReplay(std::unique_ptr<ReplayPlayer> player) {
    replay = std::move(player);
    replayOrigin = elapsed;
}

void App::SetRecording(std::string path) {
    recordPath = std::move(path);
    recorder = std::make_unique<ReplayRecorder>();
    recordOrigin = elapsed;
}

void App::ScheduleScreenshot(std::string path, double atSeconds) {
    screenshotPath = std::move(path);
    screenshotAt = atSeconds;
    screenshotTaken = false;
}

bool App::PumpEvents() {
    bool quit = false;
    SDL_Event event;
    Input& input = world->System<Input>();
    while (SDL_PollEvent(&event)) {
        if (config.headless) continue;  // a headless run only takes its replay
        if (screen->HandleEvent(event)) quit = true;
        inputBridge->Handle(event, input, screen->width(), screen->height());
    }
    return !quit;
}

void App::DrawFrame() {
    DrawScene(*world, screen->renderer());
    if (!screenshotTaken && elapsed + 1e-9 >= screenshotAt) {
        screenshotTaken = true;
        std::string why;
        if (!screen->Screenshot(screenshotPath, &why)) {
            error = "cannot write the screenshot " + screenshotPath + ": " + why;
            Log::Error(error);
        }
    }
    screen->Present();
}

void App::FinishRecording() {
    if (!recorder || recordPath.empty()) return;
    std::string why;
    if (!recorder->Save(recordPath, &why)) Log::Error("cannot write the recording " + recordPath + ": " + why);
    recorder.reset();
}

RunEnd App::Run(double maxSeconds, const std::function<bool()>& stop, const std::function<void()>& afterFrame) {
    FrameLimiter limiter;
    Application* application = world->Service<Application>();
    double dt = 0.0;
    for (;;) {
        if (!PumpEvents()) {
            FinishRecording();
            return RunEnd::Closed;
        }
        if (config.headless)
            if (SceneLoader* loader = world->FindSystem<SceneLoader>()) loader->WaitUntilRead();
        if (replay) replay->Advance(elapsed - replayOrigin, *world);
        world->Frame(static_cast<float>(dt));
        if (recorder) recorder->Capture(elapsed - recordOrigin, *world);
        DrawFrame();
        if (afterFrame) afterFrame();
        if (stop && stop()) {
            FinishRecording();
            return RunEnd::Stopped;
        }
        if (maxSeconds > 0.0 && elapsed >= maxSeconds) {
            FinishRecording();
            return RunEnd::TimeUp;
        }
        if (config.headless) {
            dt = config.headlessFrame;
        } else {
            limiter.targetFrameRate = application ? application->targetFrameRate : -1;
            dt = limiter.Tick();
        }
        elapsed += dt;
    }
}

}  // namespace jf
