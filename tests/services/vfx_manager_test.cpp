// Effects in the shipped game scene: where SpawnVFX puts an effect, how the block-break shower
// flies, fades and returns to the pool, and that no effect outlives a level restart.

#include <gtest/gtest.h>

#include "support/game_fixture.hpp"
#include "platform/pool/object_pool.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "services/fragment_shower.hpp"
#include "core/vfx_manager.hpp"

namespace jf {
namespace {

using testing::GameFixture;

// Effects still flying anywhere in the scene.
int ActiveEffects(Scene& scene) {
    int n = 0;
    // Passing true also brings in switched-off objects, such as effects waiting in the pool, so
    // the test on activeInHierarchy() is what limits the count to flying ones.
    for (FragmentShower* e : scene.FindObjectsOfType<FragmentShower>(true))
        if (e->gameObject().activeInHierarchy()) ++n;
    return n;
}

TEST(VFXManager, SpawnedEffectKeepsTheGivenWorldPositionUnderItsParent) {
    GameFixture game;
    ASSERT_TRUE(game.loaded) << JoinErrors(game.errors);
    VFXManager& vfx = *VFXManager::Registered();
    ASSERT_TRUE(vfx.prefabBoxBreak);
    // A parent that is moved, turned and scaled tells world placement from local placement. Taken
    // as local, x = -1 and y = 4 would be doubled to (-2, 8), turned a quarter counter-clockwise
    // to (-8, -2) and shifted to (-3, -1), far from the point asked for.
    GameObject& turned = game.scene->CreateObject("Turned");
    turned.transform().SetPosition({5, 1, 0});
    turned.transform().SetLocalRotation(90);
    turned.transform().SetLocalScale({2, 2, 1});
    struct Case {
        GameObject* parent;
        Vec3 at;
        GameObject* expectedParent;
    };
    // Without a parent the effect belongs under the manager's own object. The second case has z =
    // 9 to show that depth is kept as well.
    const Case cases[] = {
        {nullptr, {2.5f, 3.25f, 0}, &vfx.gameObject()},
        {&turned, {-1, 4, 9}, &turned},
    };
    for (const Case& c : cases) {
        vfx.SpawnVFX(vfx.prefabBoxBreak, c.parent, c.at);
        FragmentShower* effect = nullptr;
        // Only direct children of the expected parent are searched, so finding the effect here
        // also proves where it was attached.
        for (Transform* child : c.expectedParent->transform().children())
            if (auto* e = child->gameObject().GetComponent<FragmentShower>()) effect = e;
        ASSERT_NE(effect, nullptr);
        Vec3 p = effect->transform().position();
        EXPECT_NEAR(p.x, c.at.x, 1e-5f);
        EXPECT_NEAR(p.y, c.at.y, 1e-5f);
        EXPECT_NEAR(p.z, c.at.z, 1e-5f);
        // Rotation and scale are world values too: under the turned parent the effect must cancel
        // the 90 degree turn and carry a local scale of 0.5, since 2 * 0.5 = 1.
        EXPECT_NEAR(effect->transform().rotation(), 0.0f, 1e-4f);
        EXPECT_NEAR(effect->transform().lossyScale().x, 1.0f, 1e-5f);
    }
    vfx.SpawnVFX(nullptr, nullptr, {});  // no template: nothing happens
}

TEST(VFXManager, BreakEffectFliesFadesAndReturnsToThePoolWithinASecond) {
    GameFixture game;
    ASSERT_TRUE(game.loaded) << JoinErrors(game.errors);
    VFXManager& vfx = *VFXManager::Registered();
    ObjectPool& pool = game.scene->System<ObjectPool>();
    // The pool may have built instances before this test spawns anything, so only the growth from
    // here on is compared.
    std::size_t builtBefore = pool.BuiltCount();
    ObjectRef first;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        vfx.SpawnVFX(vfx.prefabBoxBreak, nullptr, {2, 3, 0});
        ASSERT_EQ(ActiveEffects(*game.scene), 1);
        FragmentShower* effect = nullptr;
        for (FragmentShower* e : game.scene->FindObjectsOfType<FragmentShower>()) effect = e;
        ASSERT_NE(effect, nullptr);
        // Kept as an ObjectRef across rounds: if the instance were destroyed instead of pooled,
        // Get() would no longer match the new effect.
        if (round == 0) first = effect->gameObject().Self();
        EXPECT_EQ(&effect->gameObject(), first.Get()) << "later breaks reuse the same instance";
        std::vector<Vec3> start;
        for (Transform* piece : effect->transform().children()) {
            start.push_back(piece->position());
            // From the second round on this checks the reset: the reused instance faded in the
            // round before and must start opaque again.
            EXPECT_EQ(piece->gameObject().GetComponent<SpriteRenderer>()->color.a, 1.0f);
        }
        // Must stop the test on a mismatch, because the loop below uses these indices to fetch the
        // children again.
        ASSERT_EQ(start.size(), 4u);
        game.Step(5);  // 0.1 s: every piece thrown up and out
        for (std::size_t i = 0; i < start.size(); ++i) {
            Vec3 now = effect->transform().GetChild(static_cast<int>(i)).position();
            // Works for both sides of the spawn point x = 2. A piece going from 1.8 to 1.5 gives
            // (-0.5) * (-0.2) = 0.1, more than 0.04; one that moved inward or crossed over gives
            // less. A piece starting exactly at x = 2 would fail, as 0 is not greater than 0.
            EXPECT_GT((now.x - 2) * (start[i].x - 2), (start[i].x - 2) * (start[i].x - 2)) << "piece " << i << " flies outward";
            EXPECT_GT(now.y, start[i].y) << "piece " << i << " is thrown up";
            EXPECT_EQ(effect->transform().GetChild(static_cast<int>(i)).gameObject().GetComponent<SpriteRenderer>()->color.a, 1.0f);
        }
        // Steps add up within a round: 5 + 10 + 15 = 30 frames of 0.02 s make the 0.6 s below, and
        // 12 more make 0.84 s.
        game.Step(10);
        game.Step(15);  // 0.6 s: fading
        for (Transform* piece : effect->transform().children()) {
            float a = piece->gameObject().GetComponent<SpriteRenderer>()->color.a;
            EXPECT_GT(a, 0.0f);
            EXPECT_LT(a, 1.0f);
        }
        game.Step(12);  // 0.84 s: over
        EXPECT_EQ(ActiveEffects(*game.scene), 0);
        // Being inactive is not enough: the instance must be back in the pool, or the next round
        // could not reuse it.
        EXPECT_TRUE(pool.IsWaiting(*first));
    }
    // Three breaks, one new instance: the first round builds it and the other two take it from the
    // pool.
    EXPECT_EQ(pool.BuiltCount(), builtBefore + 1);
}

TEST(VFXManager, LevelRestartLeavesNoEffectBehindWhicheverParentItHad) {
    GameFixture game;
    ASSERT_TRUE(game.loaded) << JoinErrors(game.errors);
    VFXManager& vfx = *VFXManager::Registered();
    MapManager& maps = *MapManager::Instance();
    for (int attempt = 0; attempt < 5; ++attempt) {
        SCOPED_TRACE(attempt);
        game.StartLevel(1);
        game.Step(5);
        // Looked up again in each attempt, because the level has been started anew since the last
        // one.
        GameObject* levelObject = game.scene->Find("Goal");
        ASSERT_NE(levelObject, nullptr);
        // The cast gives all three list entries the type GameObject*; a bare nullptr would keep
        // the list's type from being deduced. The parents are the manager (by default), the map
        // pool and an object of the level itself.
        for (GameObject* parent : {static_cast<GameObject*>(nullptr), maps.mapPool.Get(), levelObject})
            vfx.SpawnVFX(vfx.prefabBoxBreak, parent, {3, 2, 0});
        // 10 frames are 0.2 s, with pieces still in the air; 45 are 0.9 s, past the 0.84 s by
        // which a shower is over.
        game.Step(attempt % 2 == 0 ? 10 : 45);  // restart mid-flight, or after the shower
        game.StartLevel(1);
        // One second outlasts a whole shower, so an effect still active afterwards is stuck, not
        // just finishing.
        game.Step(50);
        EXPECT_EQ(ActiveEffects(*game.scene), 0);
        // Effects never pile up: at most the three of one break exist at all, flying or waiting.
        EXPECT_LE(game.scene->FindObjectsOfType<FragmentShower>(true).size(), 3u);
    }
}

}  // namespace
}  // namespace jf
