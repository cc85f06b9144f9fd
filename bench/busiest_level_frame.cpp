// One frame (logic and physics, no drawing) of the busiest of the last levels, the one whose map
// holds the most objects, with the player standing at its start while its birds fly, its
// spike balls bob and everything else waits for him.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <stdexcept>
#include <string>

#include "core/map_controller.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/engine/transform.hpp"

#include "support/game_scene.hpp"

namespace {

constexpr int kFirstLevel = 16;
constexpr int kLastLevel = 22;

std::size_t CountObjects(jf::Transform& t) {
    std::size_t n = 1;
    for (jf::Transform* child : t.children()) n += CountObjects(*child);
    return n;
}

// The objects of the level map now in play.
std::size_t MapObjects(jf::Scene& scene) {
    auto maps = scene.FindObjectsOfType<jf::MapController>();
    if (maps.size() != 1) throw std::runtime_error("expected one level map in play");
    return CountObjects(maps[0]->transform());
}

struct BusiestLevel : jf::bench::GameScene {
    int number = 0;
    std::size_t objects = 0;

    BusiestLevel() {
        const int levels = jf::MapManager::Instance()->levelCount();
        for (int n = kFirstLevel; n <= kLastLevel && n <= levels; ++n) {
            Start(n);
            if (const std::size_t count = MapObjects(*scene); count > objects) {
                objects = count;
                number = n;
            }
        }
        if (number == 0) throw std::runtime_error("none of the levels " + std::to_string(kFirstLevel) + " to " +
                                                  std::to_string(kLastLevel) + " is shipped");
        Start(number);
        jf::PlayerController& player = *jf::PlayerController::Instance();
        for (int i = 0; i < 100; ++i) scene->Frame(0.02f);
        if (player.dead() || !player.gameObject().activeInHierarchy())
            throw std::runtime_error("the player did not survive the first two seconds of level " + std::to_string(number));
    }
};

void BM_BusiestLevelFrame(benchmark::State& state) {
    BusiestLevel level;
    for (auto _ : state) level.scene->Frame(0.02f);
    state.counters["level"] = level.number;
    state.counters["objects"] = static_cast<double>(level.objects);
}
BENCHMARK(BM_BusiestLevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
