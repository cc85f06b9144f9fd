// One frame of a scene with 5,000 components: per-step and per-frame handlers, a few delayed
// calls and routines, as a busy level would have.

#include <benchmark/benchmark.h>

#include "platform/engine/scene.hpp"

namespace {

class Mover final : public jf::Component {
public:
    float speed = 1.0f;

protected:
    void FixedUpdate() override {
        // Each Mover reads the position afresh and adds its own share, so several on one object
        // add up.
        jf::Vec3 p = transform().localPosition();
        p.x += speed * scene().time().deltaTime;
        transform().SetLocalPosition(p);
    }
    void Update() override { elapsed += scene().time().deltaTime; }

private:
    float elapsed = 0.0f;
};

class Blinker final : public jf::Component {
public:
    jf::Routine Blink() {
        for (;;) {
            on = !on;
            // Hands control back to the scene for a quarter second; without it the endless loop
            // would never return.
            co_await jf::wait(0.25f);
        }
    }
    bool on = false;
};

void BM_SceneFrame5000Components(benchmark::State& state) {
    jf::Scene scene;
    for (int i = 0; i < 1000; ++i) {
        jf::GameObject& go = scene.CreateObject("object");
        // Speeds 0, 0.1, 0.2 and 0.3 move the object by 0.6 a second together.
        for (int c = 0; c < 4; ++c) go.AddComponent<Mover>().speed = 0.1f * static_cast<float>(c);
        auto& blink = go.AddComponent<Blinker>();
        // 1000 objects give 100 routines and 50 repeating calls.
        if (i % 10 == 0) blink.StartRoutine(blink.Blink());
        if (i % 20 == 0) blink.InvokeRepeating("Tick", 0.5f, 0.5f, [] {});
    }
    // The first frame runs untimed, keeping its one-off work out of the result.
    scene.Frame(0.02f);
    for (auto _ : state) scene.Frame(1.0f / 60.0f);
    // 1000 * (4 Movers + 1 Blinker), written by hand: change it with the loops.
    state.counters["components"] = 5000;
}
BENCHMARK(BM_SceneFrame5000Components)->Unit(benchmark::kMicrosecond);

}  // namespace
