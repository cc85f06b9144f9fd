// One physics step of a large level: 300 walking characters (dynamic bodies) on 2,000 static
// colliders, each character casting the three rays of a foot probe every step.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/physics/physics_world.hpp"

namespace {

using namespace jf;

// Walks left and right, jumps now and then, and probes under its feet three times a step.
class Walker final : public Component {
public:
    Rigidbody2D* body = nullptr;
    Transform* feet = nullptr;
    LayerMask mask;
    // Gates just the rays, not the walking, so runs with and without them move the characters by
    // the same code.
    bool probe = true;
    int step = 0;
    float direction = 1.0f;
    int hits = 0;

protected:
    void FixedUpdate() override {
        ++step;
        // The turn comes before the velocity is set, so step 120 already walks left and step 240
        // right again.
        if (step % 120 == 0) direction = -direction;
        body->velocity.x = 2.0f * direction;
        // Dropping the vertical speed first gives each jump the same start, whether the body was
        // rising or falling. The jump does not ask whether the feet touch ground: the rays are
        // counted, never acted on.
        if (step % 150 == 0) {
            body->velocity.y = 0.0f;
            body->AddForce({0, 200});
        }
        if (!probe) return;
        PhysicsWorld& world = scene().System<PhysicsWorld>();
        Vec2 at = feet->position().xy();
        for (int i = 0; i < 3; ++i) {
            // i - 1 spreads the rays to -0.2, 0 and +0.2: feet at x = 10 cast from 9.8, 10 and
            // 10.2, each 0.1 straight down.
            RaycastHit2D hit = world.Raycast({at.x + 0.2f * static_cast<float>(i - 1), at.y}, {0, -1}, 0.1f, mask);
            hits += hit ? 1 : 0;
        }
    }
};

// Owns the scene and borrows the walkers: the pointers in `walkers`, and those inside each Walker,
// hold only while `scene` lives.
struct Level {
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    std::vector<Walker*> walkers;

    explicit Level(bool probe) {
        Scene& s = *scene;
        PhysicsWorld& world = s.System<PhysicsWorld>();
        const int ground = world.layers().NameToLayer("Ground");
        const int interact = world.layers().NameToLayer("ObjectInteract");
        // The characters' own layer, Enemy, is not in the mask, so the rays look for tiles, blocks
        // and coins, not for the capsule they start in.
        const LayerMask mask = world.GetMask({"Ground", "ObjectInteract"});
        Scene::ConstructionScope building(s);
        GameObject& map = s.CreateObject("Map");
        int statics = 0;
        // 1,500 ground tiles in three rows.
        for (int row = 0; row < 3; ++row) {
            for (int i = 0; i < 500; ++i, ++statics) {
                GameObject& tile = s.CreateObject("Tile", &map.transform());
                tile.layer = ground;
                // The rows are centred at y = -0.5, -1.5 and -2.5, the tiles at x = 0 to 499,
                // which reaches past the last character at 478.7.
                tile.transform().SetPosition({static_cast<float>(i), -0.5f - static_cast<float>(row), 0});
                tile.AddComponent<BoxCollider2D>();
            }
        }
        // 400 blocks hanging above the floor, 100 coin triggers.
        for (int i = 0; i < 400; ++i, ++statics) {
            GameObject& block = s.CreateObject("Block", &map.transform());
            block.layer = interact;
            // The heights cycle through 3.5, 4.5 and 5.5, and the row ends at x = 498.75.
            block.transform().SetPosition({1.25f * static_cast<float>(i), 3.5f + static_cast<float>(i % 3), 0});
            block.AddComponent<BoxCollider2D>();
        }
        for (int i = 0; i < 100; ++i, ++statics) {
            GameObject& coin = s.CreateObject("Coin", &map.transform());
            coin.layer = interact;
            coin.transform().SetPosition({5.0f * static_cast<float>(i) + 0.5f, 1.5f, 0});
            auto& c = coin.AddComponent<CircleCollider2D>();
            c.radius = 0.3f;
            c.isTrigger = true;
        }
        // 3 * 500 + 400 + 100 = 2000. The benchmark names promise this number, so a changed loop
        // bound stops the run instead of reporting under a wrong name.
        if (statics != 2000) std::abort();
        for (int i = 0; i < 300; ++i) {
            GameObject& character = s.CreateObject("Character");
            character.layer = world.layers().NameToLayer("Enemy");
            character.transform().SetPosition({1.6f * static_cast<float>(i) + 0.3f, 0.6f, 0});
            auto& rb = character.AddComponent<Rigidbody2D>();
            // Without this a body could tip over and carry its feet, a child object, away from
            // below it.
            rb.freezeRotation = true;
            auto& capsule = character.AddComponent<CapsuleCollider2D>();
            capsule.size = {0.5f, 1.0f};
            // The walker sets its sideways speed itself every step; friction would work against
            // it.
            capsule.material.friction = 0.0f;
            GameObject& feet = s.CreateObject("groundCheck", &character.transform());
            // For a capsule of height 1 centred on the body, the feet sit 0.05 above its lowest
            // point, so a ray of 0.1 ends 0.05 below it.
            feet.transform().SetLocalPosition({0, -0.45f, 0});
            auto& walker = character.AddComponent<Walker>();
            walker.body = &rb;
            walker.feet = &feet.transform();
            walker.mask = mask;
            walker.probe = probe;
            walkers.push_back(&walker);
        }
    }

    // Runs 100 frames of 0.02, two seconds of play, before the timing, so that the drop from the
    // starting height is not measured.
    void Settle() {
        for (int i = 0; i < 100; ++i) scene->Frame(0.02f);
    }
};

void BM_PhysicsStep300Dynamic2000Static3RaysEach(benchmark::State& state) {
    Level level(true);
    level.Settle();
    for (auto _ : state) level.scene->Frame(0.02f);
    int hits = 0;
    for (Walker* w : level.walkers) hits += w->hits;
    // Hits and steps both count from the first settling step, so the quotient is a true average
    // per step; 300 walkers with three rays cap it at 900.
    state.counters["rayHitsPerStep"] = static_cast<double>(hits) / static_cast<double>(level.walkers[0]->step);
    state.counters["bodies"] = level.scene->System<PhysicsWorld>().bodyCount();
}
BENCHMARK(BM_PhysicsStep300Dynamic2000Static3RaysEach)->Unit(benchmark::kMillisecond);

// The same level with the probes off: the time it falls short of the benchmark above is the cost
// of the rays within a step.
void BM_PhysicsStepWithoutRays(benchmark::State& state) {
    Level level(false);
    level.Settle();
    for (auto _ : state) level.scene->Frame(0.02f);
}
BENCHMARK(BM_PhysicsStepWithoutRays)->Unit(benchmark::kMillisecond);

// Times the rays alone. No frame runs inside the loop, so the bodies stand still and every
// iteration casts the same 300 * 3 rays from the settled positions. It reports microseconds, the
// two step benchmarks milliseconds.
void BM_NineHundredFootRays(benchmark::State& state) {
    Level level(false);
    level.Settle();
    PhysicsWorld& world = level.scene->System<PhysicsWorld>();
    for (auto _ : state) {
        int hits = 0;
        for (Walker* w : level.walkers) {
            Vec2 at = w->feet->position().xy();
            for (int i = 0; i < 3; ++i)
                hits += world.Raycast({at.x + 0.2f * static_cast<float>(i - 1), at.y}, {0, -1}, 0.1f, w->mask) ? 1 : 0;
        }
        // Uses the sum, so the compiler cannot drop the casts as work without a result.
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_NineHundredFootRays)->Unit(benchmark::kMicrosecond);

}  // namespace
