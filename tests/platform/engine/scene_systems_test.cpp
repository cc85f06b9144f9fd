// Scene systems may be created from inside another system's frame hook.

#include <gtest/gtest.h>

#include "platform/engine/scene.hpp"

namespace jf {
namespace {

int lateFrames = 0;
int bystanderFrames = 0;

class Bystander final : public SceneSystem {
public:
    using SceneSystem::SceneSystem;
    void BeginFrame() override { ++bystanderFrames; }
};

class LateSystem final : public SceneSystem {
public:
    using SceneSystem::SceneSystem;
    void BeginFrame() override { ++lateFrames; }
};

// Creates several more systems the first time its frame starts (a loader building a scene
// whose components need systems of their own).
class SpawningSystem final : public SceneSystem {
public:
    using SceneSystem::SceneSystem;
    void BeginFrame() override {
        if (spawned) return;
        spawned = true;
        scene().System<LateSystem>();
        Spawn<1>();
    }
    template <int N>
    struct Filler final : SceneSystem {
        using SceneSystem::SceneSystem;
        int Order() const override { return -N; }
    };
    template <int N>
    void Spawn() {
        scene().System<Filler<N>>();
        if constexpr (N < 16) Spawn<N + 1>();
    }
    bool spawned = false;
};

TEST(SceneSystems, SystemCreatedInBeginFrameRunsFromTheNextFrame) {
    lateFrames = 0;
    bystanderFrames = 0;
    Scene scene;
    scene.System<SpawningSystem>();
    scene.System<Bystander>();
    scene.Frame(0.016f);
    EXPECT_EQ(bystanderFrames, 1);
    scene.Frame(0.016f);
    EXPECT_EQ(bystanderFrames, 2);
    EXPECT_GE(lateFrames, 1);
    EXPECT_NE(scene.FindSystem<LateSystem>(), nullptr);
}

}  // namespace
}  // namespace jf
