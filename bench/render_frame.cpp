// One frame of 1,000 sprites and a full canvas (images, fills and texts) drawn on the
// offscreen renderer, software and default back ends, at 1280 x 720; and one frame of the game
// itself (logic, physics and drawing, the HUD over it) with the player idle in level 1 and in
// the busiest benchmark level, on both back ends.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/sprite_atlas.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/window.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_system.hpp"

#include "support/game_scene.hpp"

namespace jf {
namespace {

// A 256 x 256 page of 16 coloured 64-pixel sprites.
std::vector<SpriteRef> MakeSprites() {
    std::vector<std::uint8_t> rgba(256 * 256 * 4);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            int cell = (y / 64) * 4 + x / 64;
            std::uint8_t* p = &rgba[(y * 256 + x) * 4];
            p[0] = static_cast<std::uint8_t>(cell * 16);
            p[1] = static_cast<std::uint8_t>(255 - cell * 12);
            p[2] = static_cast<std::uint8_t>((x * 3) & 255);
            p[3] = (x % 64 < 4 || y % 64 < 4) ? 0 : 255;
        }
    TextureRef page = Texture::FromPixels(256, 256, rgba);
    std::vector<SpriteRef> out;
    for (int i = 0; i < 16; ++i) {
        auto s = std::make_shared<Sprite>();
        s->name = "bench/" + std::to_string(i);
        s->texture = page;
        s->area = {static_cast<float>(i % 4 * 64), static_cast<float>(i / 4 * 64), 64, 64};
        s->unitSize = {64, 64};
        out.push_back(s);
    }
    return out;
}

struct BenchScene {
    Scene scene;
    Text* fps = nullptr;

    explicit BenchScene(const std::vector<SpriteRef>& sprites) {
        GameObject& cam = scene.CreateObject("Main Camera");
        cam.transform().SetPosition({0, 0, -10});
        cam.AddComponent<Camera>().orthographicSize = 5;
        for (int i = 0; i < 1000; ++i) {
            GameObject& go = scene.CreateObject("Sprite");
            go.transform().SetPosition({-8.5f + static_cast<float>(i % 50) * 0.35f, -4.5f + static_cast<float>(i / 50) * 0.45f, 0});
            if (i % 7 == 0) go.transform().SetRotation(static_cast<float>(i % 90));
            auto& sr = go.AddComponent<SpriteRenderer>();
            sr.sprite = sprites[static_cast<std::size_t>(i) % sprites.size()];
            sr.sortingOrder = i % 5;
            sr.flipX = i % 3 == 0;
        }
        GameObject& canvas = scene.CreateObject("Canvas");
        canvas.AddComponent<RectTransform>();
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<CanvasScaler>();
        for (int i = 0; i < 40; ++i) {
            GameObject& go = scene.CreateObject("Image", &canvas.transform());
            auto& rt = go.AddComponent<RectTransform>();
            rt.anchorMin = rt.anchorMax = {0, 0};
            rt.anchoredPosition = {80.0f + static_cast<float>(i % 10) * 120.0f, 80.0f + static_cast<float>(i / 10) * 150.0f};
            rt.sizeDelta = {100, 100};
            auto& img = go.AddComponent<Image>();
            img.sprite = sprites[static_cast<std::size_t>(i) % sprites.size()];
            if (i % 4 == 0) {
                img.type = Image::Type::Filled;
                img.fillMethod = i % 8 == 0 ? Image::FillMethod::Radial360 : Image::FillMethod::Horizontal;
                img.fillAmount = 0.6f;
            }
        }
        for (int i = 0; i < 20; ++i) {
            GameObject& go = scene.CreateObject("Text", &canvas.transform());
            auto& rt = go.AddComponent<RectTransform>();
            rt.anchorMin = rt.anchorMax = {0, 1};
            rt.anchoredPosition = {120.0f + static_cast<float>(i % 5) * 250.0f, -60.0f - static_cast<float>(i / 5) * 50.0f};
            rt.sizeDelta = {240, 50};
            auto& t = go.AddComponent<Text>();
            t.text = "Level <color=#ffcc00>" + std::to_string(i + 1) + "</color>";
            t.fontSize = 36;
            if (i == 0) fps = &t;
        }
    }
};

// A headless window drawn by `kind` without waiting for the display; nullptr (the benchmark
// skipped with the reason) when it cannot open.
std::unique_ptr<Window> OpenWindow(benchmark::State& state, RendererKind kind) {
    WindowSettings settings;
    settings.headless = true;
    settings.vsync = false;
    settings.renderer = kind;
    std::string error;
    auto window = Window::Open(settings, &error);
    if (!window) state.SkipWithError(error.c_str());
    return window;
}

void DrawFrames(benchmark::State& state, RendererKind kind) {
    auto window = OpenWindow(state, kind);
    if (!window) return;
    auto sprites = MakeSprites();
    BenchScene bench(sprites);
    int frame = 0;
    for (auto _ : state) {
        bench.fps->text = std::to_string(frame++ % 100) + " fps";  // one text changes every frame
        bench.scene.Frame(1.0f / 60.0f);
        DrawScene(bench.scene, window->renderer());
        window->Present();
    }
    state.SetLabel(window->renderer().name());
}

void BM_Frame1000SpritesAndCanvas_Software(benchmark::State& state) { DrawFrames(state, RendererKind::Software); }
void BM_Frame1000SpritesAndCanvas_Default(benchmark::State& state) { DrawFrames(state, RendererKind::Default); }

BENCHMARK(BM_Frame1000SpritesAndCanvas_Software)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame1000SpritesAndCanvas_Default)->Unit(benchmark::kMillisecond);

// A frame of the game as a window plays it at 60 frames a second: the scene steps, then draws
// and shows. `level` 0 is the benchmark level of bench/content/levels/busy_scene.tmj.
void GameFrames(benchmark::State& state, RendererKind kind, int level) {
    auto window = OpenWindow(state, kind);
    if (!window) return;
    bench::GameScene game;
    game.Start(level > 0 ? level : game.AddBenchLevel("busy_scene"));
    RenderSystem& render = game.scene->System<RenderSystem>();
    render.SetScreenSize({static_cast<float>(window->width()), static_cast<float>(window->height())});
    // A second of play: the camera settles, the walkers set off, the pictures are uploaded.
    for (int i = 0; i < 60; ++i) {
        game.scene->Frame(1.0f / 60.0f);
        DrawScene(*game.scene, window->renderer());
        window->Present();
    }
    int draws = 0;
    for (auto _ : state) {
        game.scene->Frame(1.0f / 60.0f);
        DrawScene(*game.scene, window->renderer());
        draws = window->renderer().stats().drawCalls;
        window->Present();
    }
    // What is on the screen: the world's sprites and skeleton parts in view and the HUD.
    state.counters["draws"] = draws;
    state.SetLabel(window->renderer().name());
}

void BM_GameFrameLevel1_Software(benchmark::State& state) { GameFrames(state, RendererKind::Software, 1); }
void BM_GameFrameLevel1_Default(benchmark::State& state) { GameFrames(state, RendererKind::Default, 1); }
void BM_GameFrameBusyLevel_Software(benchmark::State& state) { GameFrames(state, RendererKind::Software, 0); }
void BM_GameFrameBusyLevel_Default(benchmark::State& state) { GameFrames(state, RendererKind::Default, 0); }

// The CPU time is the whole process's: OpenGL on llvmpipe draws on threads of its own.
BENCHMARK(BM_GameFrameLevel1_Software)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameFrameLevel1_Default)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameFrameBusyLevel_Software)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameFrameBusyLevel_Default)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace jf
