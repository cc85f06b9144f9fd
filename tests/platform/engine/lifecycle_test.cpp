// Lifecycle order, activation, deferred destroy and weak references of the scene runtime.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/scene.hpp"

namespace jf {
namespace {

// Steps a scene through creation, activation, frames and destruction and compares the hooks that
// ran with the expected ones. Probes write each hook as "label.Hook" into a journal they hold by
// reference, so one journal can show the relative order of several objects. The tests compare the
// whole list where order matters, count single lines where only the number does, and clear the
// journal between stages. The destroy tests watch objects through weak refs, since plain
// references dangle once an object is gone.
struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& who, const std::string& what) { lines.push_back(who + "." + what); }
    // Matches the whole line, so counting "a.Update" does not pick up "a.FixedUpdate" or
    // "a.LateUpdate".
    int Count(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
};

class Probe final : public Component {
public:
    Probe(Journal& j, std::string n) : journal(j), label(std::move(n)) {}
    Journal& journal;
    std::string label;

protected:
    void Awake() override { journal.Add(label, "Awake"); }
    void OnEnable() override { journal.Add(label, "OnEnable"); }
    void Start() override { journal.Add(label, "Start"); }
    void FixedUpdate() override { journal.Add(label, "FixedUpdate"); }
    void Update() override { journal.Add(label, "Update"); }
    void LateUpdate() override { journal.Add(label, "LateUpdate"); }
    void OnDisable() override { journal.Add(label, "OnDisable"); }
    void OnDestroy() override { journal.Add(label, "OnDestroy"); }
};

TEST(Lifecycle, ActiveObjectRunsCreationFirstFrameStepAndFrameInOrder) {
    Journal j;  // outlives the scene, whose teardown still reports
    Scene scene;
    GameObject& go = scene.CreateObject("a");
    go.AddComponent<Probe>(j, "a");
    // Awake and OnEnable have run by the time AddComponent returns; Start waits for the first
    // frame.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    j.lines.clear();
    scene.Frame(0.02f);  // exactly one physics step
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    j.lines.clear();
    scene.Frame(0.01f);  // no step owed yet
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a.Update", "a.LateUpdate"}));
    j.lines.clear();
    scene.Frame(0.05f);  // 0.08 s in all: three more steps
    // The 0.01 s left over from the previous frame plus 0.05 s gives 0.06 s, which is three steps
    // of 0.02 s.
    EXPECT_EQ(j.Count("a.FixedUpdate"), 3);
}

TEST(Lifecycle, ComponentAddedInactiveWaitsForFirstActivation) {
    Journal j;  // outlives the scene, whose teardown still reports
    Scene scene;
    GameObject& go = scene.CreateObject("a");
    go.SetActive(false);
    go.AddComponent<Probe>(j, "a");
    scene.Frame(0.02f);
    // Not even Awake has run, although a whole frame has passed.
    EXPECT_TRUE(j.lines.empty());
    go.SetActive(true);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    go.SetActive(false);
    go.SetActive(true);
    // Awake belongs to the first activation only, while OnEnable follows each of the two.
    EXPECT_EQ(j.Count("a.Awake"), 1);
    EXPECT_EQ(j.Count("a.OnEnable"), 2);
    EXPECT_EQ(j.Count("a.OnDisable"), 1);
    scene.Frame(0.02f);
    EXPECT_EQ(j.Count("a.Start"), 1);
}

TEST(Lifecycle, ChildOfInactiveParentIsInactiveAndFollowsParent) {
    Journal j;  // outlives the scene, whose teardown still reports
    Scene scene;
    GameObject& parent = scene.CreateObject("p");
    GameObject& child = scene.CreateObject("c", &parent.transform());
    child.AddComponent<Probe>(j, "c");
    parent.SetActive(false);
    // activeSelf is the child's own flag, which the parent leaves alone; activeInHierarchy also
    // depends on the ancestors.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    // The child is told within the parent's SetActive, before another frame runs.
    EXPECT_EQ(j.Count("c.OnDisable"), 1);
    scene.Frame(0.02f);
    EXPECT_EQ(j.Count("c.Update"), 0);
    parent.SetActive(true);
    EXPECT_TRUE(child.activeInHierarchy());
    scene.Frame(0.02f);
    // The frame spent inactive is not made up for: one Update comes from the one active frame.
    EXPECT_EQ(j.Count("c.Update"), 1);
}

TEST(Lifecycle, ConstructionScopeWakesOnlyWhenTreeIsComplete) {
    Journal j;  // outlives the scene, whose teardown still reports
    Scene scene;
    {
        // Holds back the hooks while it lives. The inner braces end it before the journal is
        // compared, which is when the tree wakes.
        Scene::ConstructionScope scope(scene);
        GameObject& root = scene.CreateObject("root");
        root.AddComponent<Probe>(j, "root");
        GameObject& kid = scene.CreateObject("kid", &root.transform());
        kid.AddComponent<Probe>(j, "kid");
        EXPECT_TRUE(j.lines.empty());
    }
    // Waking goes object by object, parent first: the root gets both Awake and OnEnable before the
    // kid's Awake, rather than all Awakes coming first.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"root.Awake", "root.OnEnable", "kid.Awake", "kid.OnEnable"}));
}

// Destroys `victim` in its first physics step.
class Destroyer final : public Component {
public:
    ObjectRef victim;

protected:
    void FixedUpdate() override {
        // Get returns null once the victim is gone, which matters because this hook runs again in
        // every later step.
        if (GameObject* v = victim.Get()) scene().Destroy(*v);
    }
};

TEST(Destroy, ObjectDestroyedInStepAnswersUntilTheStepEndsThenRefIsFalse) {
    Journal j;
    Scene scene;
    GameObject& killer = scene.CreateObject("killer");
    GameObject& doomed = scene.CreateObject("doomed");
    doomed.AddComponent<Probe>(j, "d");
    killer.AddComponent<Destroyer>().victim = doomed.Self();
    // Taken before the frame, because doomed itself may not be touched after it.
    ObjectRef ref = doomed.Self();
    scene.Frame(0.02f);
    // The victim was destroyed before its own FixedUpdate ran in that step: it still answered.
    EXPECT_EQ(j.Count("d.FixedUpdate"), 1);
    EXPECT_EQ(j.Count("d.Update"), 0);  // gone before the frame's Update
    EXPECT_EQ(j.Count("d.OnDisable"), 1);
    EXPECT_EQ(j.Count("d.OnDestroy"), 1);
    EXPECT_FALSE(ref);
    // Only the killer is left.
    EXPECT_EQ(scene.objectCount(), 1u);
}

// Has no hooks; it merely gives the ComponentRef below something to point at.
class Idle final : public Component {};

TEST(Destroy, DestroyingParentTakesChildrenAndClearsTheirRefs) {
    Scene scene;
    GameObject& parent = scene.CreateObject("p");
    GameObject& child = scene.CreateObject("c", &parent.transform());
    auto& comp = child.AddComponent<Idle>();
    ComponentRef<Idle> compRef = comp.SelfRef(&comp);
    ObjectRef childRef = child.Self();
    scene.Destroy(parent);
    // Destroy only marks the parent; a frame carries it out, even one that adds no time.
    scene.Frame(0.0f);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(compRef);
    EXPECT_TRUE(scene.roots().empty());
}

TEST(Destroy, DelayedDestroyHappensAfterTheDelay) {
    Scene scene;
    GameObject& go = scene.CreateObject("x");
    ObjectRef ref = go.Self();
    scene.Destroy(go, 1.0f);
    // 49 frames of 0.02 s make 0.98 s, just short of the delay.
    for (int i = 0; i < 49; ++i) scene.Frame(0.02f);
    EXPECT_TRUE(ref);
    scene.Frame(0.02f);
    // The fiftieth frame lands on about 1.00 s, where float rounding could go either way; this
    // one, at 1.02 s, is clearly past it.
    scene.Frame(0.02f);
    EXPECT_FALSE(ref);
}

TEST(Find, LooksUpComponentsAndObjects) {
    Journal j;  // outlives the scene, whose teardown still reports
    Scene scene;
    GameObject& a = scene.CreateObject("a");
    GameObject& b = scene.CreateObject("b", &a.transform());
    auto& probe = b.AddComponent<Probe>(j, "b");
    EXPECT_EQ(scene.FindObjectOfType<Probe>(), &probe);
    EXPECT_EQ(a.GetComponentInChildren<Probe>(), &probe);
    // The probe sits on b itself, so the search towards the parents includes the object it starts
    // from.
    EXPECT_EQ(b.GetComponentInParent<Probe>(), &probe);
    EXPECT_EQ(scene.Find("b"), &b);
    EXPECT_EQ(a.transform().Find("b"), &b.transform());
    a.SetActive(false);
    // Only a was switched off, yet the probe on b is skipped: the default search goes by activity
    // in the hierarchy, and passing true includes inactive objects.
    EXPECT_EQ(scene.FindObjectOfType<Probe>(), nullptr);
    EXPECT_EQ(scene.FindObjectOfType<Probe>(true), &probe);
    EXPECT_EQ(scene.Find("b"), nullptr);
}

}  // namespace
}  // namespace jf
