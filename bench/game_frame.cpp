// The game's own costs: one frame of the first level with the player running (every physics
// step and update, no drawing), one frame of the fifth level played by its solution (bricks
// that break and vanish, a block that turns solid), and a level start (teardown of the old map,
// spawn of the new).

#include <benchmark/benchmark.h>

#include <memory>

#include "core/character_movement.hpp"
#include "core/game_content.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "core/user_config.hpp"
#include "platform/engine/scene.hpp"
#include "platform/input/replay_script.hpp"
#include "platform/log/log.hpp"
#include "platform/prefs/memory_prefs.hpp"
#include "platform/ui/replay_player.hpp"

#include "support/game_scene.hpp"

namespace {

using Game = jf::bench::GameScene;

void BM_Level1Frame(benchmark::State& state) {
    Game game;
    game.Start(1);
    jf::CharacterMovement* movement = jf::PlayerController::Instance()->Movement();
    int frame = 0;
    for (auto _ : state) {
        // Run right, back and forth over the first stretch, jumping now and then.
        movement->horizontalMove = (frame / 150) % 2 == 0 ? 1.0f : -1.0f;
        if (frame % 60 == 0) movement->Jump(0, false, jf::eDirection::Up, true);
        game.scene->Frame(0.02f);
        ++frame;
    }
}
BENCHMARK(BM_Level1Frame)->Unit(benchmark::kMicrosecond);

void BM_Level5Frame(benchmark::State& state) {
    Game game;
    const jf::ReplayScript solution = jf::ReplayScript::Load(JF_SOURCE_CONTENT_DIR "/levels/level_05.replay");
    // The solution wins after about 9.9 s; every run stops short of the flag and starts over.
    constexpr int kRunFrames = 480;
    std::unique_ptr<jf::ReplayPlayer> replay;
    int frame = kRunFrames;
    for (auto _ : state) {
        if (frame == kRunFrames) {
            state.PauseTiming();
            game.Start(5);
            replay = std::make_unique<jf::ReplayPlayer>(solution);
            frame = 0;
            state.ResumeTiming();
        }
        replay->Advance(frame * 0.02, *game.scene);
        game.scene->Frame(0.02f);
        ++frame;
    }
}
BENCHMARK(BM_Level5Frame)->Unit(benchmark::kMicrosecond);

void BM_LevelStart(benchmark::State& state) {
    Game game;
    game.Start(1);
    for (auto _ : state) game.Start(1);
}
BENCHMARK(BM_LevelStart)->Unit(benchmark::kMicrosecond);

}  // namespace
