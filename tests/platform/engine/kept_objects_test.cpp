// Objects kept when their holder goes: whatever removes an object that carries one (a destroy,
// now, later or with a parent further up, a scene unload, the object pool taking it back) lets
// the kept object go first, alive, active and where it stood.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/engine/scene.hpp"
#include "platform/pool/object_pool.hpp"

namespace jf {
namespace {

// A platform: a root with a moved and turned child, the holder, under which a test puts a rider.
class PlatformPrefab final : public Prefab {
public:
    const std::string& name() const override { return label; }
    GameObject& Build(Scene& scene, Transform* parent) const override {
        GameObject& root = scene.CreateObject("Platform", parent);
        GameObject& holder = scene.CreateObject("Holder", &root.transform());
        // The offset and the turn make the rider's world pose differ from its local one, so a
        // detach that merely kept local values would show.
        holder.transform().SetLocalPosition({2, 1, 0});
        holder.transform().SetLocalRotation(30.0f);
        return root;
    }

private:
    std::string label = "Platform";
};

// Counts into integers that live in World, so the totals stay readable even if the rider and this
// component are gone. Both pointers must be set before a hook runs, since neither is checked for
// null.
class Counter final : public Component {
public:
    int* disabled = nullptr;
    int* destroyed = nullptr;

protected:
    void OnDisable() override { ++*disabled; }
    void OnDestroy() override { ++*destroyed; }
};

struct World {
    Scene scene;
    PlatformPrefab prefab;
    // A plain pointer, used only up to the removal; afterwards the tests go through the refs,
    // which can tell that their object is gone.
    GameObject* root = nullptr;
    ObjectRef rider;
    ObjectRef passenger;  // not kept: goes with the platform
    int disabled = 0;
    int destroyed = 0;

    explicit World(bool spawned) {
        // Both ways place the root at the same pose, so all cases start alike; only a platform
        // that came from the pool can be returned to it.
        root = spawned ? &scene.System<ObjectPool>().Spawn(prefab, Vec3{5, 5, 0}, 0.0f)
                       : &scene.Instantiate(prefab, Vec3{5, 5, 0}, 0.0f);
        // Build gives the root a single child, so index 0 is the holder.
        Transform& holder = root->transform().GetChild(0);
        GameObject& r = scene.CreateObject("Rider", &holder);
        // With the root at (5, 5) and the holder at (2, 1), an unturned holder would put the rider
        // at (7.5, 6.25); the 30 degree turn moves it off that point.
        r.transform().SetLocalPosition({0.5f, 0.25f, 0});
        r.KeepWhenHolderGoes();
        auto& counter = r.AddComponent<Counter>();
        counter.disabled = &disabled;
        counter.destroyed = &destroyed;
        rider = r.Self();
        passenger = scene.CreateObject("Passenger", &holder).Self();
    }
};

TEST(KeptObjects, LeaveWhatRemovesTheirHolderAliveWhereTheyStood) {
    struct Case {
        const char* what;
        bool spawned;
        std::function<void(World&)> remove;
    };
    const Case cases[] = {
        {"the holder destroyed", false, [](World& w) { w.scene.Destroy(w.root->transform().GetChild(0).gameObject()); }},
        {"the holder's parent destroyed", false, [](World& w) { w.scene.Destroy(*w.root); }},
        {"the holder's parent destroyed later", false, [](World& w) { w.scene.Destroy(*w.root, 0.1f); }},
        {"the holder's parent destroyed at once", false, [](World& w) { w.scene.DestroyImmediate(*w.root); }},
        {"the scene's objects unloaded", false, [](World& w) {
             // Marks the rider alone, so the unload takes the platform away around an object that
             // has to survive it.
             w.rider->DontDestroyOnLoad();
             w.scene.UnloadAllExceptSurvivors();
         }},
        {"a spawned platform returned to the pool", true, [](World& w) { w.scene.System<ObjectPool>().Recycle(*w.root); }},
        {"a placed platform recycled (and so destroyed)", false,
         [](World& w) { w.scene.System<ObjectPool>().Recycle(*w.root); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w(c.spawned);
        w.scene.Frame(0.02f);
        // The reference pose is read while the rider still hangs under the holder; the checks
        // below compare world values with it.
        const Vec3 at = w.rider->transform().position();
        const float turned = w.rider->transform().rotation();
        c.remove(w);
        // Ten frames make 0.2 s, enough for deferred destroys and for the case with a 0.1 s delay.
        for (int i = 0; i < 10; ++i) w.scene.Frame(0.02f);
        // Not a fatal assert, which would end the test: the empty ref must not be dereferenced,
        // but the remaining cases should still run.
        if (!w.rider) {
            ADD_FAILURE() << "the rider went with its holder";
            continue;
        }
        EXPECT_EQ(w.rider->transform().parent(), nullptr);
        EXPECT_TRUE(w.rider->activeInHierarchy());
        EXPECT_NEAR(w.rider->transform().position().x, at.x, 1e-4f);
        EXPECT_NEAR(w.rider->transform().position().y, at.y, 1e-4f);
        EXPECT_NEAR(w.rider->transform().rotation(), turned, 1e-3f);
        // The final active state could hide a switch off and on again; a count of zero shows the
        // rider left before the platform went inactive.
        EXPECT_EQ(w.disabled, 0) << "the rider never switched off on the way";
        EXPECT_EQ(w.destroyed, 0);
        // Two outcomes pass: the ref is false because the object was destroyed, or the object
        // lives on inactive, as in a pooled platform.
        EXPECT_FALSE(w.passenger && w.passenger->activeInHierarchy()) << "what is not kept goes with the platform";
    }
}

TEST(KeptObjects, StayWithAHolderThatIsOnlySwitchedOffOrMoved) {
    World w(false);
    GameObject& holder = w.root->transform().GetChild(0).gameObject();
    w.root->transform().SetPosition({9, 9, 0});
    // Switching off does not remove the holder, so the rider stays its child and becomes inactive
    // along with it.
    w.root->SetActive(false);
    w.scene.Frame(0.02f);
    ASSERT_TRUE(w.rider);
    EXPECT_EQ(w.rider->transform().parent(), &holder.transform());
    EXPECT_FALSE(w.rider->activeInHierarchy());
}

}  // namespace
}  // namespace jf
