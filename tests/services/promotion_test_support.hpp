#pragma once
// The banner's tests: PNG bytes made in memory, and a scene with the facade, its analytics
// manager and the banner, run the way a headless run is.

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/main_thread_queue.hpp"
#include "platform/engine/scene.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/memory_prefs.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/link_opener.hpp"
#include "platform/ui/gui.hpp"
#include "services/analytics_manager.hpp"
#include "services/promotion_manager.hpp"
#include "services/tarnel_bridge.hpp"

namespace jf::testing {

/// Straight RGBA of one pixel.
struct Rgba {
    std::uint8_t r, g, b, a = 255;
};

/// The bytes of a PNG file of `w` × `h` pixels whose colour at (x, y) from the top left is
/// `at(x, y)`.
inline std::string PngBytes(int w, int h, const std::function<Rgba(int, int)>& at) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_LockSurface(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba c = at(x, y);
            std::uint8_t* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    SDL_UnlockSurface(s);
    std::vector<char> buffer(static_cast<std::size_t>(w) * h * 5 + 4096);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    int saved = IMG_SavePNG_RW(s, rw, 0);
    Sint64 length = SDL_RWtell(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    if (saved != 0 || length <= 0) return {};
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

/// A PNG of one colour.
inline std::string PlainPng(int w, int h, Rgba colour) {
    return PngBytes(w, h, [colour](int, int) { return colour; });
}

/// A scene with a settings store, a recording analytics service, kept links, the analytics
/// manager and the facade's object with the banner; every frame the immediate-mode layer
/// handles the pointer, and the work of download threads is over before the next frame.
struct PromotionScene {
    Scene scene{1};
    std::shared_ptr<MemoryPrefs> prefs = std::make_shared<MemoryPrefs>();
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<KeptLinks> links = std::make_shared<KeptLinks>();
    TarnelBridge* bridge = nullptr;
    PromotionManager* promo = nullptr;

    /// `beforeStart` runs after the objects are made, before their first frame.
    explicit PromotionScene(const std::function<void(Scene&)>& beforeStart = {}) {
        scene.SetService<Prefs>(prefs);
        scene.SetService<AnalyticsService>(analytics);
        scene.SetService<LinkOpener>(links);
        if (beforeStart) beforeStart(scene);
        Scene::ConstructionScope building(scene);
        GameObject& manager = scene.CreateObject("AnalyticsManager");
        auto& analyticsManager = manager.AddComponent<AnalyticsManager>();
        GameObject& facade = scene.CreateObject("TarnelBridge");
        bridge = &facade.AddComponent<TarnelBridge>();
        promo = &facade.AddComponent<PromotionManager>();
        bridge->analytics = analyticsManager.SelfRef(&analyticsManager);
        bridge->promo = promo->SelfRef(promo);
    }
    ~PromotionScene() { analytics->WaitForChecks(); }

    /// Runs `frames` frames of 1/60 s.
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            scene.System<MainThreadQueue>().WaitForExpected();
            scene.Frame(1.0f / 60.0f);
            scene.System<Gui>().Run(nullptr);
        }
    }
    /// Presses and releases the primary pointer at `down` and `up` (screen pixels from the top
    /// left), a frame each.
    void Click(Vec2 down, Vec2 up) {
        Vec2 screen = scene.System<RenderSystem>().screenSize();
        auto pointer = [&](InputEvent::Type type, Vec2 at) {
            scene.System<Input>().Inject(
                InputEvent::Pointer(type, MousePointerId(PointerButton::Left), {at.x, screen.y - at.y}));
            Frame();
        };
        pointer(InputEvent::Type::PointerDown, down);
        pointer(InputEvent::Type::PointerUp, up);
    }
    /// How many times `event` was logged.
    int Logged(const std::string& event) {
        std::vector<std::string> events = analytics->Events();
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
};

}  // namespace jf::testing
