// One frame (logic and physics, no drawing) of each level of grounds, movers and pipes, with the
// player standing on the ground among the level's moving parts: the turning bar of level 10,
// the two running belts of level 11, the spinning coins and the teleport of level 12.

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/game_content.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "platform/engine/scene.hpp"
#include "platform/prefs/memory_prefs.hpp"

#include "support/game_scene.hpp"

namespace {

struct Level : jf::bench::GameScene {
    /// Level `number` with the player put down with his feet at (`x`, `y`).
    Level(int number, float x, float y) {
        Start(number);
        jf::PlayerController& player = *jf::PlayerController::Instance();
        player.transform().SetPosition({x, y, 0.0f});
        for (int i = 0; i < 100; ++i) scene->Frame(0.02f);
        if (player.dead() || !player.gameObject().activeInHierarchy())
            throw std::runtime_error("the player did not survive the first two seconds of level " + std::to_string(number));
    }
};

void BM_MoverLevelFrame(benchmark::State& state) {
    const int number = static_cast<int>(state.range(0));
    // Beside the turning bar; between the shy ground and the leaping spring; before the
    // teleport's wall.
    const float x = number == 10 ? 25.0f : number == 11 ? 33.0f : 31.0f;
    Level level(number, x, 2.0f);
    for (auto _ : state) level.scene->Frame(0.02f);
    state.counters["level"] = number;
}
BENCHMARK(BM_MoverLevelFrame)->Arg(10)->Arg(11)->Arg(12)->Unit(benchmark::kMicrosecond);

}  // namespace
