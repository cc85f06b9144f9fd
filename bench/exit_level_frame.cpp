// One frame (logic and physics, no drawing) of the levels with falling blocks, switches, keys,
// pipes and the cave, each played by its solution: the player jumping and landing, the walker on
// its round, the stone sinking, the polled tower and anvil, the key's door and the camera's
// switch of area. Every run stops short of the flag and starts over.

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/game_content.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "core/user_config.hpp"
#include "platform/engine/scene.hpp"
#include "platform/input/input.hpp"
#include "platform/input/replay_script.hpp"
#include "platform/prefs/memory_prefs.hpp"
#include "platform/ui/replay_player.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/ui_manager.hpp"

#include "support/game_scene.hpp"

namespace {

// The quickest of the solutions wins after about 6.1 s.
constexpr int kRunFrames = 290;

using Game = jf::bench::GameScene;

void BM_ExitLevelFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    Game game;
    const jf::ReplayScript solution = jf::ReplayScript::Load(JF_SOURCE_CONTENT_DIR "/levels/level_" +
                                                             std::to_string(level) + ".replay");
    std::unique_ptr<jf::ReplayPlayer> replay;
    int frame = kRunFrames;
    for (auto _ : state) {
        if (frame == kRunFrames) {
            state.PauseTiming();
            if (replay && jf::PlayerController::Instance()->dead())
                throw std::runtime_error("the solution of level " + std::to_string(level) + " died");
            game.Start(level);
            replay = std::make_unique<jf::ReplayPlayer>(solution);
            frame = 0;
            state.ResumeTiming();
        }
        replay->Advance(frame * 0.02, *game.scene);
        game.scene->Frame(0.02f);
        ++frame;
    }
}
BENCHMARK(BM_ExitLevelFrame)->Arg(13)->Arg(14)->Arg(15)->Unit(benchmark::kMicrosecond);

}  // namespace
