// The same scripted scene gives the same positions and the same callbacks, run after run, also
// when two scenes run side by side.

#include <gtest/gtest.h>

#include <memory>

#include "physics_scene.hpp"

namespace jf {
namespace {

using test::Journal;
using test::MakeBox;
using test::Recorder;

// Drives a character by velocity and forces by step number, and changes the world on the way.
class Script final : public Component {
public:
    // ScriptedRun fills these pointers before the first frame. FixedUpdate dereferences journal,
    // hero and gate without a test, so they must be set by then; only crate may be null.
    Journal* journal = nullptr;
    int step = 0;
    GameObject* hero = nullptr;
    GameObject* gate = nullptr;
    GameObject* crate = nullptr;

protected:
    // Everything hangs on the step counter, not on time or random numbers, so two runs get
    // identical input. The counter is raised first: the hero goes right at 3 for steps 1 to 59,
    // then left at 2.
    void FixedUpdate() override {
        ++step;
        auto& rb = *hero->GetComponent<Rigidbody2D>();
        rb.velocity.x = step < 60 ? 3.0f : -2.0f;
        // Vertical speed is cleared first, so the push at steps 25, 50, 75 and so on does not
        // depend on the fall speed left over.
        if (step % 25 == 0) {
            rb.velocity.y = 0.0f;
            rb.AddForce({0, 150});
        }
        if (step == 80) gate->GetComponent<Collider2D>()->isTrigger = !gate->GetComponent<Collider2D>()->isTrigger;
        if (step == 40) {
            // Centres at x 1.0, 1.7 and 2.4 and heights 4, 5 and 6 keep the rocks of radius 0.3
            // from overlapping when they appear.
            for (int i = 0; i < 3; ++i) {
                GameObject& rock = scene().CreateObject("Rock" + std::to_string(i));
                rock.transform().SetPosition({1.0f + 0.7f * static_cast<float>(i), 4.0f + static_cast<float>(i), 0});
                rock.AddComponent<Rigidbody2D>();
                rock.AddComponent<CircleCollider2D>().radius = 0.3f;
                rock.AddComponent<Recorder>(*journal);
            }
        }
        if (step == 50) gate->GetComponent<Collider2D>()->SetEnabled(false);
        if (step == 55) gate->GetComponent<Collider2D>()->SetEnabled(true);
        if (step == 70 && crate) {
            scene().Destroy(*crate);
            crate = nullptr;
        }
    }
};

struct ScriptedRun {
    // Declared before scene so that it is destroyed after it: the recorders and the script in the
    // scene hold this journal's address. For the same reason a ScriptedRun must stay where it was
    // built.
    Journal journal;
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    std::vector<float> trace;

    ScriptedRun() {
        Scene& s = *scene;
        MakeBox(s, "Ground", {0, -0.5f}, {30, 1}).AddComponent<Recorder>(journal);
        GameObject& ramp = s.CreateObject("Ramp");
        // The slope rises from the ground's top at y 0 to 1.5 between x 3 and 7, so the crate
        // dropped at x 5 comes down over a tilted face.
        ramp.AddComponent<PolygonCollider2D>().points = {{3, 0}, {7, 0}, {7, 1.5f}};
        GameObject& hero = MakeBox(s, "Hero", {-1, 1}, {0.5f, 1}, true);
        hero.GetComponent<Rigidbody2D>()->freezeRotation = true;
        hero.GetComponent<Collider2D>()->material.friction = 0.0f;
        hero.AddComponent<Recorder>(journal);
        GameObject& gate = MakeBox(s, "Gate", {2, 0.6f}, {0.4f, 1.2f});
        gate.GetComponent<Collider2D>()->isTrigger = true;
        gate.AddComponent<Recorder>(journal);
        GameObject& crate = MakeBox(s, "Crate", {5, 3}, {0.8f, 0.8f}, true);
        crate.AddComponent<Recorder>(journal);
        for (int i = 0; i < 4; ++i)
            MakeBox(s, "Stack" + std::to_string(i), {-5, 0.5f + static_cast<float>(i) * 1.01f}, {1, 1}, true)
                .AddComponent<Recorder>(journal);
        // Its right edge starts at -7.75 and the stack's left edge is at -5.5, so at speed 1.5 it
        // arrives after about 1.5 s of the 3 s that 150 frames cover.
        GameObject& sweeper = MakeBox(s, "Sweeper", {-8, 1}, {0.5f, 2}, true, RigidbodyType2D::Kinematic);
        sweeper.GetComponent<Collider2D>()->isTrigger = true;
        sweeper.GetComponent<Rigidbody2D>()->velocity = {1.5f, 0};
        sweeper.AddComponent<Recorder>(journal);
        auto& script = s.CreateObject("Script").AddComponent<Script>();
        script.journal = &journal;
        script.hero = &hero;
        script.gate = &gate;
        script.crate = &crate;
    }

    void Step() {
        scene->Frame(0.02f);
        for (const auto& name : {"Hero", "Crate", "Stack0", "Stack3", "Sweeper", "Rock0", "Rock2"}) {
            GameObject* go = scene->Find(name);
            // Rocks not yet made and the removed crate add nothing, so a run in which they appear
            // or vanish at another frame gives a different trace.
            if (!go) continue;
            trace.push_back(go->transform().position().x);
            trace.push_back(go->transform().position().y);
            trace.push_back(go->transform().rotation());
        }
    }
};

TEST(Determinism, SameScriptedSceneGivesTheSameTraceEveryRun) {
    ScriptedRun first;
    for (int i = 0; i < 150; ++i) first.Step();
    ScriptedRun second;
    for (int i = 0; i < 150; ++i) second.Step();
    // Two more side by side, stepped in turn.
    ScriptedRun left, right;
    for (int i = 0; i < 150; ++i) {
        left.Step();
        right.Step();
    }
    // Keeps the comparisons below from passing on nearly empty traces: the four listed objects
    // that exist throughout give 4 * 3 * 150 = 1800 values.
    ASSERT_GT(first.trace.size(), 1000u);
    // Vector equality compares the floats exactly, without a tolerance, so the smallest drift
    // fails.
    EXPECT_TRUE(first.trace == second.trace) << "positions differ between runs";
    EXPECT_TRUE(first.trace == left.trace);
    EXPECT_TRUE(first.trace == right.trace);
    EXPECT_EQ(first.journal.lines, second.journal.lines);
    EXPECT_EQ(first.journal.lines, left.journal.lines);
    EXPECT_EQ(first.journal.lines, right.journal.lines);
    // The script did what it says: contacts, triggers, a switched gate, rocks and a removed crate.
    EXPECT_GT(first.journal.Count("Hero:TriggerEnter:Gate"), 0);
    EXPECT_GT(first.journal.Count("Rock0:Enter:Ground") + first.journal.Count("Rock0:Enter:Ramp"), 0);
    EXPECT_GT(first.journal.Count("Crate:Enter:Ramp") + first.journal.Count("Crate:Enter:Ground"), 0);
    // This also holds as 0 = 0 if the crate touched only the ramp; the check before it makes sure
    // that it landed somewhere.
    EXPECT_EQ(first.journal.Count("Ground:Enter:Crate"), first.journal.Count("Ground:Exit:Crate"))
        << "the removed crate's contacts ended";
    EXPECT_GT(first.journal.Count("Sweeper:TriggerEnter:Stack0"), 0);
    EXPECT_EQ(first.scene->Find("Crate"), nullptr);
}

}  // namespace
}  // namespace jf
