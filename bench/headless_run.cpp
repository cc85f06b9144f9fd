// A headless run as CI and level checks use it: the first level played to its win by its
// solution replay through the game's run loop, on the fixed clock of one physics step per
// frame. The game scene is loaded once, outside the timing; each iteration starts the level
// again and plays it to the flag. The counter is game seconds simulated per wall second.

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "core/game_content.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "core/user_config.hpp"
#include "platform/app/app.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/input/replay_script.hpp"
#include "platform/prefs/memory_prefs.hpp"
#include "platform/ui/replay_player.hpp"
#include "screens/ui_manager.hpp"
#include "screens/win_ui.hpp"

namespace {

void BM_HeadlessLevel1Replay(benchmark::State& state) {
    jf::AppSettings settings;
    settings.headless = true;
    settings.mute = true;
    std::string error;
    std::unique_ptr<jf::App> app = jf::App::Open(settings, &error);
    if (!app) throw std::runtime_error(error);
    jf::GameContent content;
    jf::Scene& scene = app->scene();
    scene.SetService<jf::Prefs>(std::make_shared<jf::MemoryPrefs>());
    content.Provide(scene);
    std::vector<jf::ContentError> errors;
    if (!content.LoadSceneNow(scene, "game", errors)) throw std::runtime_error(jf::JoinErrors(errors));
    const jf::ReplayScript script = jf::ReplayScript::Load(JF_SOURCE_CONTENT_DIR "/levels/level_01.replay");

    // Won when the win screen opens; it is switched off again before the next attempt.
    jf::GameObject* winScreen = &jf::UIManager::Instance()->winUI->gameObject();
    auto won = [winScreen] { return winScreen->activeSelf(); };
    // Let the scene's objects wake up before the first start, as the game does.
    app->Run(0, [] { return true; });

    double gameSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        winScreen->SetActive(false);
        jf::UserConfig::Instance()->SetLevel(1);
        jf::MapManager::Instance()->OnStart(0);
        app->SetReplay(std::make_unique<jf::ReplayPlayer>(script));
        double from = app->runTime();
        state.ResumeTiming();
        app->Run(60.0 + from, [&] { return won(); });
        gameSeconds += app->runTime() - from;
        if (!won()) state.SkipWithError("the replay did not win the first level");
    }
    state.counters["game_seconds"] = benchmark::Counter(gameSeconds / static_cast<double>(state.iterations()));
    state.counters["game_s_per_wall_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessLevel1Replay)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
