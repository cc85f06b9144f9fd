// The game's own costs: one frame of the first level with the player running (every physics
// step and update, no drawing), and a level start (teardown of the old map, spawn of the new).

#include <benchmark/benchmark.h>

#include <memory>

#include "core/character_movement.hpp"
#include "core/game_content.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "core/user_config.hpp"
#include "platform/engine/scene.hpp"
#include "platform/log/log.hpp"
#include "platform/prefs/memory_prefs.hpp"

namespace {

struct Game {
    jf::GameContent content;
    std::unique_ptr<jf::Scene> scene = std::make_unique<jf::Scene>(1);

    Game() {
        scene->SetService<jf::Prefs>(std::make_shared<jf::MemoryPrefs>());
        content.Provide(*scene);
        std::vector<jf::ContentError> errors;
        if (!content.LoadSceneNow(*scene, "game", errors)) throw std::runtime_error(jf::JoinErrors(errors));
        scene->Frame(0.02f);
    }
    void Start(int level) {
        jf::MapManager::Instance()->OnStart(level - 1);
        scene->Frame(0.02f);
    }
};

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

void BM_LevelStart(benchmark::State& state) {
    Game game;
    game.Start(1);
    for (auto _ : state) game.Start(1);
}
BENCHMARK(BM_LevelStart)->Unit(benchmark::kMicrosecond);

}  // namespace
