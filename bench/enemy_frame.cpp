// One frame of the boss level (logic and physics, no drawing) with twenty walkers patrolling the
// back of the boss's arena in front of the camera, bumping into each other and turning at their
// limits, while the boss walks its own round beside them.

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/enemy_controller.hpp"
#include "core/game_content.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "platform/content/template_library.hpp"
#include "platform/engine/scene.hpp"
#include "platform/prefs/memory_prefs.hpp"
#include "platform/render/camera.hpp"

#include "support/game_scene.hpp"

namespace {

constexpr int kBossLevel = 9;
constexpr int kEnemies = 20;

struct Arena : jf::bench::GameScene {
    Arena() {
        Start(kBossLevel);
        std::vector<jf::ContentError> errors;
        // The player watches from the top of the boss's back wall, out of every walker's way, so
        // the camera looks at the arena before it.
        jf::PlayerController& player = *jf::PlayerController::Instance();
        player.transform().SetPosition({36.5f, 10.0f, 0.0f});
        std::shared_ptr<const jf::Template> walker = content.library()->Get("enemy", &errors);
        if (!walker) throw std::runtime_error(jf::JoinErrors(errors));
        for (int i = 0; i < kEnemies; ++i) {
            const float x = 29.0f + 0.3f * static_cast<float>(i), y = 2.1f + 0.8f * static_cast<float>(i % 3);
            jf::GameObject& go = scene->Instantiate(*walker, {x, y, 0.0f}, 0.0f);
            auto* e = go.GetComponent<jf::EnemyController>();
            e->isRestrict = true;
            e->minRestrictX = 29.0f;
            e->maxRestrictX = 35.0f;
            e->horizontalSpeed = i % 2 == 0;
            walkers.push_back(go.Self());
        }
        for (int i = 0; i < 100; ++i) scene->Frame(0.02f);
        jf::Camera* camera = jf::Camera::Main(*scene);
        if (!camera) throw std::runtime_error("no camera");
        const jf::Rect view = camera->ViewRect();
        int onScreen = 0;
        for (const jf::ObjectRef& w : walkers) {
            const auto* e = w ? w->GetComponent<jf::EnemyController>() : nullptr;
            // The walker's middle, half its height above its feet.
            const jf::Vec2 middle = w ? w->transform().position().xy() + jf::Vec2{0.0f, 0.35f} : jf::Vec2{};
            if (e && !e->isDie && w->activeInHierarchy() && view.Contains(middle)) ++onScreen;
        }
        if (onScreen != kEnemies)
            throw std::runtime_error(std::to_string(onScreen) + " of " + std::to_string(kEnemies) +
                                     " walkers are alive and in the camera's view");
        if (player.dead()) throw std::runtime_error("the watching player died");
    }

    std::vector<jf::ObjectRef> walkers;
};

void BM_BossLevelFrameWithTwentyEnemies(benchmark::State& state) {
    Arena arena;
    for (auto _ : state) arena.scene->Frame(0.02f);
    state.counters["enemies"] = kEnemies;
}
BENCHMARK(BM_BossLevelFrameWithTwentyEnemies)->Unit(benchmark::kMicrosecond);

}  // namespace
