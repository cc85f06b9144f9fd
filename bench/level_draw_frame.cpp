// Drawing one frame of a shipped level with the built atlases: the first level just after its
// start, through the software and the default renderer, at the common window sizes. Reports the
// draws of a frame and how many of them were plain copies, the pictures the renderer holds
// (atlas pages and texts) and the process's peak memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "platform/render/render_system.hpp"
#include "platform/render/window.hpp"
#include "platform/ui/ui_system.hpp"

#include "support/game_scene.hpp"

namespace {

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void DrawLevel(benchmark::State& state, jf::RendererKind kind) {
    jf::WindowSettings settings;
    settings.width = static_cast<int>(state.range(0));
    settings.height = static_cast<int>(state.range(1));
    settings.headless = true;
    settings.vsync = false;
    settings.renderer = kind;
    std::string error;
    auto window = jf::Window::Open(settings, &error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    jf::bench::GameScene game;
    game.scene->System<jf::RenderSystem>().SetScreenSize({static_cast<float>(settings.width), static_cast<float>(settings.height)});
    game.Start(1);
    for (int i = 0; i < 3; ++i) {
        game.scene->Frame(0.02f);
        jf::DrawScene(*game.scene, window->renderer());
        window->Present();
    }
    jf::RenderStats last;
    for (auto _ : state) {
        game.scene->Frame(0.02f);
        jf::DrawScene(*game.scene, window->renderer());
        last = window->renderer().stats();
        window->Present();
    }
    state.counters["draws"] = last.drawCalls;
    state.counters["copies"] = last.exactCopies;
    state.counters["pictures_MiB"] = static_cast<double>(window->renderer().uploadedBytes()) / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = PeakMiB();
    state.SetLabel(window->renderer().name());
}

void BM_Level1Draw_Software(benchmark::State& state) { DrawLevel(state, jf::RendererKind::Software); }
void BM_Level1Draw_Default(benchmark::State& state) { DrawLevel(state, jf::RendererKind::Default); }

void WindowSizes(benchmark::internal::Benchmark* b) {
    b->Args({1280, 720})->Args({1920, 1080})->Args({2340, 1080})->Args({1600, 720})->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Level1Draw_Software)->Apply(WindowSizes);
BENCHMARK(BM_Level1Draw_Default)->Apply(WindowSizes);

}  // namespace
