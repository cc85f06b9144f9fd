// Tween throughput: 10,000 running move tweens advanced per frame, and the cost of starting and
// killing tweens by target the way blocks restart their bounce.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine/scene.hpp"
#include "platform/tween/transform_tweens.hpp"
#include "platform/tween/tween_system.hpp"

namespace {

// One frame at 60 per second, about 0.0167 s, is the step for all three benchmarks.
constexpr float kFrame = 1.0f / 60.0f;

// Objects spread over a level, each moving back and forth for ever.
std::vector<jf::Transform*> MovingObjects(jf::Scene& scene, int count, bool underParent) {
    std::vector<jf::Transform*> out;
    jf::Transform* parent = underParent ? &scene.CreateObject("mapPool").transform() : nullptr;
    for (int i = 0; i < count; ++i) {
        jf::Transform& t = scene.CreateObject("mover", parent).transform();
        // Fills rows of 100, so mover 1234 stands at (34, 12).
        t.SetPosition({static_cast<float>(i % 100), static_cast<float>(i / 100), 0});
        // Durations cycle from 1.0 to 1.6 s, so the tweens don't all turn round in the same frame.
        // With endless loops none finishes, and the number running stays the same however many
        // iterations are timed.
        jf::DOMove(t, t.position() + jf::Vec3{3, 1, 0}, 1.0f + static_cast<float>(i % 7) * 0.1f)
            .SetEase(jf::Ease::InOutSine)
            .SetLoops(-1, jf::LoopType::Yoyo);
        out.push_back(&t);
    }
    return out;
}

void BM_RunningMoveTweensPerFrame(benchmark::State& state) {
    jf::Scene scene;
    const int count = static_cast<int>(state.range(0));
    MovingObjects(scene, count, state.range(1) != 0);
    auto& tweens = scene.System<jf::TweenSystem>();
    for (auto _ : state) {
        // Calling the tween system directly leaves out the rest of the frame, which the next
        // benchmark includes through `scene.Frame`.
        tweens.AfterUpdate(kFrame);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RunningMoveTweensPerFrame)->Args({10000, 0})->Args({10000, 1})->ArgNames({"tweens", "parented"});

void BM_WholeFrameWithRunningMoveTweens(benchmark::State& state) {
    jf::Scene scene;
    const int count = static_cast<int>(state.range(0));
    MovingObjects(scene, count, false);
    for (auto _ : state) scene.Frame(kFrame);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_WholeFrameWithRunningMoveTweens)->Arg(10000)->ArgName("tweens");

void BM_KillAndRestartBounce(benchmark::State& state) {
    jf::Scene scene;
    const int count = static_cast<int>(state.range(0));
    // The pointers refer to objects living in `scene`, so the vector must not be used after the
    // scene is gone.
    std::vector<jf::Transform*> blocks = MovingObjects(scene, count, false);
    auto& tweens = scene.System<jf::TweenSystem>();
    for (auto _ : state) {
        // A tenth of the blocks are bumped this frame: kill, reset, bounce again.
        for (int i = 0; i < count; i += 10) {
            jf::Transform& t = *blocks[static_cast<std::size_t>(i)];
            // The first pass kills the endless move. Later passes meet the bounce of the iteration
            // before: its two 0.02 s legs outlast one 0.0167 s step, so the kill finds a running
            // tween.
            jf::DOKill(t);
            jf::DOLocalMoveY(t, t.localPosition().y + 0.2f, 0.02f).SetEase(jf::Ease::Linear).SetLoops(2, jf::LoopType::Yoyo);
        }
        tweens.AfterUpdate(kFrame);
    }
    // Counts restarts, not tweens: 10,000 blocks give 1,000 items per iteration.
    state.SetItemsProcessed(state.iterations() * (count / 10));
}
BENCHMARK(BM_KillAndRestartBounce)->Arg(10000)->ArgName("tweens");

}  // namespace
