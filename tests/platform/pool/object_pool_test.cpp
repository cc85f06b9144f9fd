// The object pool: spawning, recycling and reuse of template instances.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/scene.hpp"
#include "platform/pool/object_pool.hpp"

namespace jf {
namespace {

struct Counts {
    int awake = 0;
    int enable = 0;
    int start = 0;
    int disable = 0;
    int destroy = 0;
};

// A coin-like component that counts its lifecycle calls.
class Counted final : public Component {
public:
    explicit Counted(Counts& c) : counts(c) {}
    Counts& counts;
    int hits = 0;  // game state the pool must leave alone
    Vec3 positionAtEnable;

protected:
    void Awake() override { ++counts.awake; }
    void OnEnable() override {
        ++counts.enable;
        positionAtEnable = transform().position();
    }
    void Start() override { ++counts.start; }
    void OnDisable() override { ++counts.disable; }
    void OnDestroy() override { ++counts.destroy; }
};

// A template of one object with a `Counted` and a child, at local position (0, 5).
class CoinPrefab final : public Prefab {
public:
    explicit CoinPrefab(Counts& c, std::string n = "Coin") : counts(c), label(std::move(n)) {}
    const std::string& name() const override { return label; }
    GameObject& Build(Scene& scene, Transform* parent) const override {
        GameObject& go = scene.CreateObject(label, parent);
        go.transform().SetLocalPosition({0, 5, 0});
        go.AddComponent<Counted>(counts);
        scene.CreateObject("sprite", &go.transform());
        return go;
    }

private:
    Counts& counts;
    std::string label;
};

TEST(ObjectPool, RecycledInstanceIsHandedBackAsLeftAndWakesWithOnEnableOnly) {
    Counts counts;
    Scene scene;
    auto& pool = scene.System<ObjectPool>();
    CoinPrefab coin(counts);
    GameObject& mapPool = scene.CreateObject("mapPool");

    GameObject& first = pool.Spawn(coin, {3, 1, 0}, 0.0f, &mapPool.transform());
    scene.Frame(0.02f);
    EXPECT_EQ(counts.awake, 1);
    EXPECT_EQ(counts.start, 1);
    first.GetComponent<Counted>()->hits = 7;
    first.transform().Find("sprite")->gameObject().SetActive(false);
    first.transform().SetLocalScale({2, 2, 1});

    pool.Recycle(first);
    EXPECT_FALSE(first.activeSelf());
    EXPECT_EQ(counts.disable, 1);
    EXPECT_TRUE(pool.IsWaiting(first));
    EXPECT_EQ(pool.WaitingCount(coin), 1u);
    EXPECT_EQ(mapPool.transform().childCount(), 0);
    pool.Recycle(first);  // twice: harmless
    EXPECT_EQ(pool.WaitingCount(coin), 1u);

    GameObject& again = pool.Spawn(coin, {-4, 2, 0}, 90.0f, &mapPool.transform());
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(pool.BuiltCount(), 1u);
    EXPECT_TRUE(again.activeInHierarchy());
    EXPECT_EQ(again.transform().parent(), &mapPool.transform());
    EXPECT_EQ(again.transform().position(), (Vec3{-4, 2, 0}));
    EXPECT_FLOAT_EQ(again.transform().rotation(), 90.0f);
    Counted& c = *again.GetComponent<Counted>();
    EXPECT_EQ(c.positionAtEnable, (Vec3{-4, 2, 0}));  // placed before it woke
    EXPECT_EQ(c.hits, 7);
    EXPECT_FALSE(again.transform().Find("sprite")->gameObject().activeSelf());
    EXPECT_EQ(again.transform().localScale(), (Vec3{2, 2, 1}));
    scene.Frame(0.02f);
    EXPECT_EQ(counts.awake, 1);
    EXPECT_EQ(counts.enable, 2);
    EXPECT_EQ(counts.start, 1);
    EXPECT_EQ(counts.destroy, 0);
}

TEST(ObjectPool, SpawnWithoutPoseKeepsTheLocalPose) {
    Counts counts;
    Scene scene;
    auto& pool = scene.System<ObjectPool>();
    CoinPrefab coin(counts);
    GameObject& parent = scene.CreateObject("parent");
    parent.transform().SetPosition({100, 0, 0});
    GameObject& fresh = pool.Spawn(coin, &parent.transform());
    EXPECT_EQ(fresh.transform().position(), (Vec3{100, 5, 0}));  // the template's own pose
    fresh.transform().SetLocalPosition({1, 1, 0});
    pool.Recycle(fresh);
    GameObject& reused = pool.Spawn(coin);
    EXPECT_EQ(&reused, &fresh);
    EXPECT_EQ(reused.transform().parent(), nullptr);
    EXPECT_EQ(reused.transform().position(), (Vec3{1, 1, 0}));  // as it was left
}

TEST(ObjectPool, RecyclingAnObjectThePoolDidNotSpawnDestroysIt) {
    Counts counts;
    Scene scene;
    auto& pool = scene.System<ObjectPool>();
    CoinPrefab coin(counts);
    GameObject& placed = scene.Instantiate(coin);  // part of a level, not from the pool
    ObjectRef ref = placed.Self();
    EXPECT_FALSE(pool.Owns(placed));
    pool.Recycle(placed);
    EXPECT_TRUE(ref);  // destroyed at the end of the frame, like any destroy
    pool.Recycle(placed);
    scene.Frame(0.02f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(counts.destroy, 1);
    EXPECT_EQ(pool.WaitingCount(coin), 0u);

    // An instance of the pool that is already being destroyed is not taken back.
    GameObject& doomed = pool.Spawn(coin);
    scene.Destroy(doomed);
    pool.Recycle(doomed);
    scene.Frame(0.02f);
    EXPECT_EQ(pool.WaitingCount(coin), 0u);
    EXPECT_EQ(counts.destroy, 2);
}

TEST(ObjectPool, InstancesDestroyedWithTheirParentAreForgotten) {
    Counts counts;
    Scene scene;
    auto& pool = scene.System<ObjectPool>();
    CoinPrefab coin(counts);
    GameObject& level = scene.CreateObject("mapPool");
    GameObject& a = pool.Spawn(coin, &level.transform());
    GameObject& b = pool.Spawn(coin, &level.transform());
    EXPECT_NE(&a, &b);
    pool.Recycle(b);
    // The level teardown empties the map pool: `a` goes, the recycled `b` waits elsewhere.
    scene.Destroy(level);
    scene.Frame(0.02f);
    EXPECT_EQ(counts.destroy, 1);
    EXPECT_EQ(pool.WaitingCount(coin), 1u);
    GameObject& c = pool.Spawn(coin);
    EXPECT_EQ(&c, &b);
    GameObject& d = pool.Spawn(coin);
    EXPECT_EQ(pool.BuiltCount(), 3u);
    EXPECT_TRUE(d.activeInHierarchy());

    // Waiting instances go with the scene's unload too, and the pool carries on afterwards.
    pool.Recycle(c);
    pool.Recycle(d);
    scene.UnloadAllExceptSurvivors();
    EXPECT_EQ(pool.WaitingCount(coin), 0u);
    GameObject& e = pool.Spawn(coin);
    pool.Recycle(e);
    EXPECT_TRUE(pool.IsWaiting(e));
}

TEST(ObjectPool, TemplatesDoNotMixAndPrewarmedInstancesWakeWhenFirstSpawned) {
    Counts coins;
    Counts bullets;
    Scene scene;
    auto& pool = scene.System<ObjectPool>();
    auto coin = std::make_shared<CoinPrefab>(coins, "Coin");
    auto bullet = std::make_shared<CoinPrefab>(bullets, "Bullet");
    pool.Prewarm(PrefabRef(bullet), 3);
    EXPECT_EQ(pool.WaitingCount(*bullet), 3u);
    EXPECT_EQ(bullets.awake, 0);
    GameObject& c = pool.Spawn(PrefabRef(coin));
    pool.Recycle(c);
    GameObject& b = pool.Spawn(PrefabRef(bullet));
    EXPECT_EQ(b.name, "Bullet");
    EXPECT_EQ(bullets.awake, 1);
    EXPECT_EQ(bullets.enable, 1);
    EXPECT_EQ(pool.WaitingCount(*bullet), 2u);
    EXPECT_EQ(pool.WaitingCount(*coin), 1u);
    EXPECT_EQ(pool.BuiltCount(), 4u);
    EXPECT_THROW(pool.Spawn(PrefabRef()), std::invalid_argument);
}

TEST(ObjectPool, ManyRecycledAndDestroyedInstancesStayConsistent) {
    Counts counts;
    Scene scene;
    auto& pool = scene.System<ObjectPool>();
    CoinPrefab coin(counts);
    std::vector<ObjectRef> live;
    // Churn through several record sweeps: spawn, destroy some, recycle the others.
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < 30; ++i) live.push_back(pool.Spawn(coin).Self());
        for (std::size_t i = 0; i < live.size(); ++i) {
            if (GameObject* go = live[i].Get()) {
                if (i % 3 == 0) scene.Destroy(*go);
                else pool.Recycle(*go);
            }
        }
        live.clear();
        scene.Frame(0.02f);
    }
    std::size_t waiting = pool.WaitingCount(coin);
    EXPECT_GT(waiting, 0u);
    EXPECT_EQ(static_cast<std::size_t>(counts.awake - counts.destroy), waiting);
    EXPECT_EQ(pool.BuiltCount(), static_cast<std::size_t>(counts.awake));
}

}  // namespace
}  // namespace jf
