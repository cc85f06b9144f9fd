// Contact and trigger callbacks from real bodies: enter, stay and exit on both objects, colliders
// switched at run time, objects that leave, handlers that change the world, trigger overlaps
// between bodies that are not dynamic, and sleeping bodies.

#include <gtest/gtest.h>

#include "physics_scene.hpp"

namespace jf {
namespace {

using test::Journal;
using test::MakeBox;
using test::Recorder;
using test::Steps;

// Lines of one receiver, kinds collapsed: repeated stays become one "Stay" entry.
std::vector<std::string> Story(const Journal& j, const std::string& receiver) {
    std::vector<std::string> out;
    for (const auto& l : j.lines) {
        // The receiver is the first part of a line, so "Crate:" picks "Crate:Enter:Ground" and
        // leaves out "Ground:Enter:Crate".
        if (l.rfind(receiver + ":", 0) != 0) continue;
        std::string rest = l.substr(receiver.size() + 1);
        // Repeats are dropped for stays alone, "TriggerStay" included. A doubled enter or exit
        // remains in the list and makes the comparison fail.
        if (!out.empty() && out.back() == rest && rest.find("Stay") != std::string::npos) continue;
        out.push_back(rest);
    }
    return out;
}

// A crate that falls onto a ground slab and rests there.
struct Landing {
    Journal journal;   // outlives the scene, whose teardown may still report
    Scene scene;
    // The slab's top lies at y = 0 and the crate's underside starts at 0.5, so no contact exists
    // before the first step. Ground is created before the crate, and some tests rely on that
    // order.
    GameObject& ground = MakeBox(scene, "Ground", {0, -0.5f}, {10, 1});
    GameObject& crate = MakeBox(scene, "Crate", {0, 1}, {1, 1}, true);
    Recorder& groundLog = ground.AddComponent<Recorder>(journal);
    Recorder& crateLog = crate.AddComponent<Recorder>(journal);

    // Returns the number of steps taken, counted from 1, or -1 when the line has not appeared
    // within the limit, so callers test for a result above 0. A line already in the journal counts
    // as well and ends the wait after one step.
    int StepsUntil(const std::string& line, int limit = 200) {
        for (int i = 1; i <= limit; ++i) {
            Steps(scene, 1);
            if (journal.Count(line) > 0) return i;
        }
        return -1;
    }
};

TEST(Contacts, SolidContactGoesEnterStayExitOnBothObjects) {
    Landing t;
    ASSERT_GT(t.StepsUntil("Crate:Enter:Ground"), 0);
    EXPECT_EQ(t.journal.Count("Ground:Enter:Crate"), 1) << "both objects hear it in the same step";
    // With the journal emptied, ten steps must give exactly ten stays for each side, and the total
    // of 20 rules out any other line.
    t.journal.lines.clear();
    Steps(t.scene, 10);
    EXPECT_EQ(t.journal.Count("Crate:Stay:Ground"), 10);
    EXPECT_EQ(t.journal.Count("Ground:Stay:Crate"), 10);
    EXPECT_EQ(t.journal.lines.size(), 20u);
    EXPECT_TRUE(t.crate.GetComponent<Collider2D>()->IsTouching(*t.ground.GetComponent<Collider2D>()));

    t.crate.transform().SetPosition({0, 5, 0});  // a teleport
    // One step is enough to report the exit, and too short for the crate to fall back from y = 5.
    Steps(t.scene, 1);
    EXPECT_EQ(t.journal.Count("Crate:Exit:Ground"), 1);
    EXPECT_EQ(t.journal.Count("Ground:Exit:Crate"), 1);
    EXPECT_FALSE(t.crate.GetComponent<Collider2D>()->IsTouching(*t.ground.GetComponent<Collider2D>()));
    EXPECT_EQ(Story(t.journal, "Crate"), (std::vector<std::string>{"Stay:Ground", "Exit:Ground"}));
}

TEST(Contacts, CollisionDataIsSeenFromEachSide) {
    Landing t;
    ASSERT_GT(t.StepsUntil("Crate:Enter:Ground"), 0);
    ASSERT_EQ(t.crateLog.enters.size(), 1u);
    ASSERT_EQ(t.groundLog.enters.size(), 1u);
    // In what a receiver is given, gameObject, collider and rigidbody belong to the object it met,
    // while otherCollider and otherRigidbody are its own.
    const auto& fromCrate = t.crateLog.enters[0];
    EXPECT_EQ(fromCrate.gameObject, &t.ground);
    EXPECT_EQ(fromCrate.collider, t.ground.GetComponent<Collider2D>());
    EXPECT_EQ(fromCrate.otherCollider, t.crate.GetComponent<Collider2D>());
    EXPECT_EQ(fromCrate.rigidbody, nullptr) << "the ground has no rigid body";
    EXPECT_EQ(fromCrate.otherRigidbody, t.crate.GetComponent<Rigidbody2D>());
    ASSERT_EQ(fromCrate.contacts.size(), 2u) << "a box flat on a slab touches at two corners";
    for (const auto& cp : fromCrate.contacts) {
        EXPECT_NEAR(cp.normal.y, 1.0f, 1e-4f) << "pointing from the ground into the crate";
        EXPECT_NEAR(cp.point.y, 0.0f, 0.02f);
    }
    // The velocity is that of the object met as seen from the receiver, so a crate falling onto a
    // resting slab reads a positive y, and the slab reads the same amount negated.
    EXPECT_GT(fromCrate.relativeVelocity.y, 3.0f) << "the ground comes up at the falling crate";

    const auto& fromGround = t.groundLog.enters[0];
    EXPECT_EQ(fromGround.gameObject, &t.crate);
    EXPECT_EQ(fromGround.rigidbody, t.crate.GetComponent<Rigidbody2D>());
    EXPECT_EQ(fromGround.otherRigidbody, nullptr);
    ASSERT_EQ(fromGround.contacts.size(), 2u);
    // The normal points towards the receiver, so it flips between the two sides: up for the crate,
    // down for the ground.
    EXPECT_NEAR(fromGround.contacts[0].normal.y, -1.0f, 1e-4f);
    EXPECT_NEAR(fromGround.relativeVelocity.y, -fromCrate.relativeVelocity.y, 1e-5f);
}

TEST(Contacts, TriggerGoesEnterStayExitAndBlocksNothing) {
    Journal journal;
    Scene scene;
    GameObject& coin = MakeBox(scene, "Coin", {0, 0}, {1, 1});
    coin.GetComponent<Collider2D>()->isTrigger = true;
    coin.AddComponent<Recorder>(journal);
    GameObject& player = scene.CreateObject("Player");
    player.transform().SetPosition({0, 1, 0});
    player.AddComponent<Rigidbody2D>();
    // The circle's underside starts at 0.8 and the coin's top is at 0.5, so the overlap begins
    // during the fall and its enter is seen.
    player.AddComponent<CircleCollider2D>().radius = 0.2f;
    player.AddComponent<Recorder>(journal);
    Steps(scene, 60);
    EXPECT_LT(player.transform().position().y, -3.0f) << "fell straight through";
    EXPECT_EQ(Story(journal, "Player"), (std::vector<std::string>{"TriggerEnter:Coin", "TriggerStay:Coin", "TriggerExit:Coin"}));
    EXPECT_EQ(Story(journal, "Coin"), (std::vector<std::string>{"TriggerEnter:Player", "TriggerStay:Player", "TriggerExit:Player"}));
}

TEST(Contacts, TriggerMadeSolidEndsTheOverlapAndBeginsACollision) {
    Journal journal;
    Scene scene;
    GameObject& hidden = MakeBox(scene, "Hidden", {0, 0}, {1, 1});
    hidden.GetComponent<Collider2D>()->isTrigger = true;
    hidden.AddComponent<Recorder>(journal);
    // The player reaches up to -0.4 and the hidden box down to -0.5, so they overlap by 0.1 from
    // the start. Gravity is off below, so any movement must come from being pushed.
    GameObject& player = MakeBox(scene, "Player", {0, -0.9f}, {0.8f, 1}, true);
    auto& rb = *player.GetComponent<Rigidbody2D>();
    rb.gravityScale = 0.0f;
    player.AddComponent<Recorder>(journal);
    Steps(scene, 3);
    ASSERT_EQ(journal.Count("Player:TriggerEnter:Hidden"), 1);
    EXPECT_NEAR(player.transform().position().y, -0.9f, 1e-5f) << "a trigger does not push";

    // The same pair changes kind without moving apart: the trigger exit has to come before the
    // collision enter, or the two stories below do not match.
    hidden.GetComponent<Collider2D>()->isTrigger = false;  // the block shows itself
    Steps(scene, 20);
    EXPECT_EQ(Story(journal, "Player"), (std::vector<std::string>{"TriggerEnter:Hidden", "TriggerStay:Hidden",
                                                                  "TriggerExit:Hidden", "Enter:Hidden", "Stay:Hidden"}));
    EXPECT_EQ(Story(journal, "Hidden"), (std::vector<std::string>{"TriggerEnter:Player", "TriggerStay:Player",
                                                                  "TriggerExit:Player", "Enter:Player", "Stay:Player"}));
    // Fully clear of the block would be y = -1; -0.95 shows the push while allowing a little
    // overlap to remain.
    EXPECT_LT(player.transform().position().y, -0.95f) << "the solid block pushed the player out";
}

TEST(Contacts, DisabledColliderEndsItsContactsAtOnceAndBeginsAnewWhenEnabled) {
    Landing t;
    ASSERT_GT(t.StepsUntil("Crate:Enter:Ground"), 0);
    // Two more steps let the contact settle into stays, and clearing the journal then leaves just
    // what SetEnabled reports.
    Steps(t.scene, 2);
    t.journal.lines.clear();
    auto* groundBox = t.ground.GetComponent<Collider2D>();
    groundBox->SetEnabled(false);
    EXPECT_EQ(t.journal.lines, (std::vector<std::string>{"Ground:Exit:Crate", "Crate:Exit:Ground"}))
        << "delivered before SetEnabled returns";
    // Enabling reports nothing by itself, unlike disabling, so the journal still holds the two
    // exits until a step runs.
    groundBox->SetEnabled(true);
    EXPECT_EQ(t.journal.lines.size(), 2u) << "a new contact begins with the next step";
    Steps(t.scene, 1);
    EXPECT_EQ(t.journal.Count("Crate:Enter:Ground"), 1);
    EXPECT_EQ(t.journal.Count("Ground:Enter:Crate"), 1);
}

// One way for a contact to end from outside the physics step. The name becomes part of the test's
// name, so it must be unique and made of letters, digits or underscores.
struct LeaveCase {
    const char* name;
    std::function<void(Landing&)> leave;
    bool groundHearsExit;   // the ground's object is still active after the action
};

class Leaving : public ::testing::TestWithParam<LeaveCase> {};

// The crate must hear exactly one exit whichever way the contact ends. The ground hears its own
// only if its object is still active to receive it.
TEST_P(Leaving, EveryEnterGetsItsExit) {
    Landing t;
    ASSERT_GT(t.StepsUntil("Crate:Enter:Ground"), 0);
    GetParam().leave(t);
    // Several steps are run so that a delayed removal has taken place, and so that a repeated exit
    // or a new enter would show up in the counts.
    Steps(t.scene, 3);
    EXPECT_EQ(t.journal.Count("Crate:Exit:Ground"), 1);
    EXPECT_EQ(t.journal.Count("Ground:Exit:Crate"), GetParam().groundHearsExit ? 1 : 0);
    EXPECT_EQ(t.journal.Count("Crate:Enter:Ground"), 1) << "no new contact";
}

// The first three ways take the whole ground object out, so its recorder hears nothing. The last
// two remove a single component and leave both objects listening.
INSTANTIATE_TEST_SUITE_P(
    Ways, Leaving,
    ::testing::Values(LeaveCase{"groundDeactivated", [](Landing& l) { l.ground.SetActive(false); }, false},
                      LeaveCase{"groundDestroyedAtEndOfStep", [](Landing& l) { l.scene.Destroy(l.ground); }, false},
                      LeaveCase{"groundDestroyedNow", [](Landing& l) { l.scene.DestroyImmediate(l.ground); }, false},
                      LeaveCase{"groundColliderRemoved",
                                [](Landing& l) { l.scene.Destroy(*l.ground.GetComponent<Collider2D>()); }, true},
                      LeaveCase{"crateBodyRemovedAndCrateMovedAway",
                                [](Landing& l) {
                                    // The collider falls back to a static body of its own, which
                                    // meets the static ground no more.
                                    l.scene.Destroy(*l.crate.GetComponent<Rigidbody2D>());
                                },
                                true}),
    [](const ::testing::TestParamInfo<LeaveCase>& p) { return std::string(p.param.name); });

TEST(Contacts, HandlersMayChangeTheWorldWhileCallbacksAreDelivered) {
    Landing t;
    int spawned = 0;
    t.crateLog.onCollisionEnter = [&](const Collision2D& c) {
        c.collider->SetEnabled(false);                         // ends this very contact
        // The new box appears at x = 3, clear of the crate at x = 0, so it adds a body during
        // delivery without touching the pair under test.
        GameObject& extra = MakeBox(t.scene, "Spawned", {3, 3}, {1, 1}, true);
        extra.AddComponent<Recorder>(t.journal);
        ++spawned;
        t.scene.Destroy(t.crate);
    };
    ASSERT_GT(t.StepsUntil("Crate:Enter:Ground"), 0);
    // The enter handler runs once, although it ends its own contact, adds a body and destroys its
    // receiver while callbacks are still going out.
    EXPECT_EQ(spawned, 1);
    EXPECT_EQ(t.journal.Count("Crate:Exit:Ground"), 1);
    EXPECT_EQ(t.journal.Count("Ground:Exit:Crate"), 1);
    Steps(t.scene, 3);
    // Looked up by name, because the reference held by the fixture no longer refers to a living
    // object.
    EXPECT_EQ(t.scene.Find("Crate"), nullptr);
    EXPECT_NE(t.scene.Find("Spawned"), nullptr);
}

// A portal: the body that enters a trigger is switched off and moved inside the callback, and
// switched on again elsewhere later. The overlap ends once, the step that reported it finishes
// unharmed, and the body meets what is at its new place afresh.
TEST(Contacts, BodySwitchedOffAndMovedInsideItsTriggerEntryEndsTheOverlapOnce) {
    Journal journal;
    Scene scene;
    GameObject& portal = MakeBox(scene, "Portal", {0, 0}, {1, 1});
    portal.GetComponent<Collider2D>()->isTrigger = true;
    portal.AddComponent<Recorder>(journal);
    GameObject& floor = MakeBox(scene, "Floor", {10, -1.5f}, {4, 1});
    floor.AddComponent<Recorder>(journal);
    GameObject& crate = MakeBox(scene, "Crate", {0, 1.2f}, {0.5f, 0.5f}, true);
    auto& log = crate.AddComponent<Recorder>(journal);
    log.onTriggerEnter = [&](Collider2D&) {
        // Switching off comes before the move, so the crate is already out of the world when its
        // position jumps to the floor's side.
        crate.SetActive(false);
        crate.transform().SetPosition({10, 0, 0});
    };
    Steps(scene, 60);
    ASSERT_FALSE(crate.activeSelf());
    // There is no stay in between, since the overlap ends in the very step that began it.
    EXPECT_EQ(Story(journal, "Portal"), (std::vector<std::string>{"TriggerEnter:Crate", "TriggerExit:Crate"}));
    crate.SetActive(true);
    Steps(scene, 60);
    // The floor's top is at -1.5 + 0.5 = -1, and the crate's half height of 0.25 puts its centre
    // at -0.75.
    EXPECT_NEAR(crate.transform().position().y, -0.75f, 0.02f) << "landed on the floor at its new place";
    EXPECT_EQ(journal.Count("Floor:Enter:Crate"), 1);
    EXPECT_EQ(Story(journal, "Portal"), (std::vector<std::string>{"TriggerEnter:Crate", "TriggerExit:Crate"}));
}

// A pipe that gives way: landing on its top switches off the colliders of the top and of the
// body below it inside the landing's callback. Both contacts end once, and the crate falls
// through both.
TEST(Contacts, CollidersSwitchedOffInsideALandingLetTheBodyFallThrough) {
    Journal journal;
    Scene scene;
    GameObject& top = MakeBox(scene, "Top", {0, 0}, {2, 0.5f});
    // The body reaches from -2.25 to -0.25, exactly up to the underside of the top, so a crate
    // falling through one goes straight into the other's space.
    GameObject& body = MakeBox(scene, "Body", {0, -1.25f}, {1.6f, 2});
    top.AddComponent<Recorder>(journal);
    body.AddComponent<Recorder>(journal);
    GameObject& crate = MakeBox(scene, "Crate", {0, 1}, {0.5f, 0.5f}, true);
    auto& log = crate.AddComponent<Recorder>(journal);
    log.onCollisionEnter = [&](const Collision2D& c) {
        // Without this check a landing on any other object would switch the colliders off too, and
        // the test could pass for the wrong reason.
        if (c.gameObject != &top) return;
        top.GetComponent<Collider2D>()->SetEnabled(false);
        body.GetComponent<Collider2D>()->SetEnabled(false);
    };
    Steps(scene, 80);
    // The body's lower edge is at -2.25, so a centre below -3 means that the crate has left both
    // boxes behind.
    EXPECT_LT(crate.transform().position().y, -3.0f) << "fell through the top and the body";
    EXPECT_EQ(Story(journal, "Top"), (std::vector<std::string>{"Enter:Crate", "Exit:Crate"}));
    EXPECT_EQ(Story(journal, "Crate"), (std::vector<std::string>{"Enter:Top", "Exit:Top"}));
    // The body is switched off before the crate reaches it, so it has neither an enter nor an exit
    // to report.
    EXPECT_EQ(Story(journal, "Body"), (std::vector<std::string>{}));
}

TEST(Contacts, ContactEndedBeforeTheOtherSideHeardOfItReachesThatSideNotAtAll) {
    Landing t;  // the ground entered the world first, so it hears first
    // Seen from the ground, otherCollider is the ground's own, so this ends the contact between
    // the two deliveries. The crate was not told of an enter and so must not be told of an exit
    // either.
    t.groundLog.onCollisionEnter = [&](const Collision2D& c) { c.otherCollider->SetEnabled(false); };
    ASSERT_GT(t.StepsUntil("Ground:Exit:Crate"), 0);
    EXPECT_EQ(Story(t.journal, "Ground"), (std::vector<std::string>{"Enter:Crate", "Exit:Crate"}));
    EXPECT_EQ(Story(t.journal, "Crate"), (std::vector<std::string>{}));
}

TEST(Contacts, ObjectDestroyedOutrightInsideACallbackStillEndsItsContacts) {
    Landing t;
    // The wall's left side is at 0.755 - 0.25 = 0.505, beside the crate's side at 0.5. That gap of
    // 0.005 is expected to count as a contact already, without the wall pushing the crate.
    GameObject& wall = MakeBox(t.scene, "Wall", {0.755f, 1}, {0.5f, 3});  // the crate slides down along it
    wall.AddComponent<Recorder>(t.journal);
    // The crate is gone when this call returns, so the fixture's references to it and to its
    // recorder must not be used from here on.
    t.groundLog.onCollisionEnter = [&](const Collision2D& c) { t.scene.DestroyImmediate(*c.gameObject); };
    ASSERT_GT(t.StepsUntil("Ground:Enter:Crate"), 0);
    EXPECT_EQ(t.scene.Find("Crate"), nullptr);
    EXPECT_EQ(Story(t.journal, "Ground"), (std::vector<std::string>{"Enter:Crate", "Exit:Crate"}));
    // The wall takes no part in the callback that destroys the crate, yet its own contact must be
    // closed just the same.
    EXPECT_EQ(t.journal.Count("Wall:Enter:Crate"), 1);
    EXPECT_EQ(t.journal.Count("Wall:Exit:Crate"), 1);
    Steps(t.scene, 5);
    EXPECT_EQ(Story(t.journal, "Ground"), (std::vector<std::string>{"Enter:Crate", "Exit:Crate"}));
}

TEST(Contacts, ColliderOnAChildReportsToTheChildAndToItsBodyObject) {
    Journal journal;
    Scene scene;
    MakeBox(scene, "Ground", {0, -0.5f}, {10, 1});
    GameObject& player = scene.CreateObject("Player");
    player.transform().SetPosition({0, 1, 0});
    auto& rb = player.AddComponent<Rigidbody2D>();
    player.AddComponent<Recorder>(journal);
    // The foot has no body of its own and hangs under the player. Its position is given in world
    // space: 0.75 under a parent at 1 makes a local offset of -0.25.
    GameObject& foot = MakeBox(scene, "Foot", {0, 0.75f}, {0.5f, 0.5f}, false, RigidbodyType2D::Dynamic, &player.transform());
    foot.AddComponent<Recorder>(journal);
    EXPECT_EQ(foot.GetComponent<Collider2D>()->attachedRigidbody(), &rb);
    Steps(scene, 60);
    EXPECT_EQ(journal.Count("Player:Enter:Ground"), 1);
    EXPECT_EQ(journal.Count("Foot:Enter:Ground"), 1);
    // The foot's centre is 0.25 below the player and its half height is another 0.25, so the
    // player rests at 0.5.
    EXPECT_NEAR(player.transform().position().y, 0.5f, 0.02f) << "the foot holds the body up";
    EXPECT_NEAR(foot.transform().localPosition().y, -0.25f, 1e-4f) << "the child kept its place";
}

TEST(Contacts, EachColliderOfAnObjectHasItsOwnContacts) {
    Journal journal;
    Scene scene;
    auto& world = scene.System<PhysicsWorld>();
    MakeBox(scene, "Ground", {0, -0.5f}, {10, 1});
    GameObject& player = scene.CreateObject("Player");
    player.transform().SetPosition({0, 0.6f, 0});
    auto& rb = player.AddComponent<Rigidbody2D>();
    // Held upright, the player keeps its collider offsets vertical, which the resting heights
    // below depend on.
    rb.freezeRotation = true;
    auto& body = player.AddComponent<BoxCollider2D>();
    body.size = {0.5f, 0.6f};
    body.offset = {0, 0.2f};
    auto& foot = player.AddComponent<CapsuleCollider2D>();
    foot.size = {0.4f, 0.5f};
    // The capsule's lower end is 0.3 + 0.25 = 0.55 below the player, the box's only 0.1 below, so
    // the capsule lands first.
    foot.offset = {0, -0.3f};
    auto& log = player.AddComponent<Recorder>(journal);
    Steps(scene, 40);
    ASSERT_EQ(journal.Count("Player:Enter:Ground"), 1) << "only the foot reaches the ground";
    ASSERT_EQ(log.enters.size(), 1u);
    EXPECT_EQ(log.enters[0].otherCollider, &foot);
    EXPECT_NEAR(player.transform().position().y, 0.55f, 0.02f);
    // The box's top is at about 0.55 + 0.2 + 0.3 = 1.05, above the capsule, so a ray cast down
    // from y = 2 meets the box first.
    RaycastHit2D hit = world.Raycast({0, 2}, {0, -1}, 3.0f);
    EXPECT_EQ(hit.collider, &body);
    EXPECT_EQ(hit.rigidbody, &rb);
    // Dying: the foot is switched off, the body collider lands in its turn.
    foot.SetEnabled(false);
    // The exit is there without another step, as disabling a collider ends its contacts at once.
    EXPECT_EQ(journal.Count("Player:Exit:Ground"), 1);
    Steps(scene, 40);
    // The journal was not cleared, so this is the foot's enter plus the box's. The player then
    // rests at 0.1, the distance from its origin to the box's lower edge.
    EXPECT_EQ(journal.Count("Player:Enter:Ground"), 2);
    EXPECT_EQ(log.enters.back().otherCollider, &body);
    EXPECT_NEAR(player.transform().position().y, 0.1f, 0.02f);
}

// Runs the same drive twice, as a kinematic body with a velocity and as a collider without a body
// whose transform is moved.
struct MachineCase {
    const char* name;
    bool kinematic;   // false: a static trigger moved by code each step
};

class NonDynamic : public ::testing::TestWithParam<MachineCase> {};

// A spike machine's trigger driving through blocks placed in the level: no body is dynamic.
TEST_P(NonDynamic, MovingTriggerMeetsStaticBlocks) {
    Journal journal;
    Scene scene;
    GameObject& machine = MakeBox(scene, "Machine", {0, 0}, {1, 1}, GetParam().kinematic, RigidbodyType2D::Kinematic);
    machine.GetComponent<Collider2D>()->isTrigger = true;
    auto& log = machine.AddComponent<Recorder>(journal);
    // Both ways advance 0.1 per step: a velocity of 5 does so with steps of 0.02 seconds, which
    // fits the 4 units in 40 steps noted below.
    if (GetParam().kinematic) machine.GetComponent<Rigidbody2D>()->velocity = {5, 0};
    else machine.AddComponent<test::Mover>().delta = {0.1f, 0};
    // The machine's front starts at 0.5 and Near spans 1.5 to 2.5, so they meet after about 1 unit
    // and part after about 3. Far begins at 3.5, which the front also reaches after about 3 units.
    GameObject& near = MakeBox(scene, "Near", {2, 0}, {1, 1});
    GameObject& far = MakeBox(scene, "Far", {4, 0.4f}, {1, 1});
    near.AddComponent<Recorder>(journal);
    far.AddComponent<Recorder>(journal);
    // The machine smashes what it meets: the far block is switched off on contact.
    log.onTriggerEnter = [&](Collider2D& other) {
        // Near has to stay active to go through enter, stay and exit, so the handler picks Far by
        // name.
        if (other.gameObject().name == "Far") other.gameObject().SetActive(false);
    };
    Steps(scene, 40);  // 4 units
    EXPECT_EQ(Story(journal, "Near"), (std::vector<std::string>{"TriggerEnter:Machine", "TriggerStay:Machine", "TriggerExit:Machine"}));
    EXPECT_EQ(journal.Count("Machine:TriggerEnter:Far"), 1);
    EXPECT_EQ(journal.Count("Machine:TriggerExit:Far"), 1) << "switched off: the overlap ends at once";
    EXPECT_FALSE(far.activeSelf());
    EXPECT_EQ(Story(journal, "Far"), (std::vector<std::string>{})) << "switched off before it heard of the machine";
}

INSTANTIATE_TEST_SUITE_P(Machines, NonDynamic,
                         ::testing::Values(MachineCase{"tweenedStatic", false}, MachineCase{"kinematic", true}),
                         [](const ::testing::TestParamInfo<MachineCase>& p) { return std::string(p.param.name); });

TEST(Contacts, SolidStaticMovedIntoAStaticTriggerEntersIt) {
    Journal journal;
    Scene scene;
    GameObject& area = MakeBox(scene, "Floor", {0, 0}, {4, 0.5f});
    area.GetComponent<Collider2D>()->isTrigger = true;
    area.AddComponent<Recorder>(journal);
    GameObject& column = MakeBox(scene, "Column", {0, 3}, {1, 1});
    column.AddComponent<Recorder>(journal);
    auto& mover = column.AddComponent<test::Mover>();
    mover.delta = {0, -0.1f};
    // Thirty steps of 0.1 bring the column from y = 3 to 0, the middle of the area, where it
    // stops. The remaining ten steps show that an overlap at rest goes on as stays, without an
    // exit.
    mover.steps = 30;
    Steps(scene, 40);
    EXPECT_EQ(Story(journal, "Column"), (std::vector<std::string>{"TriggerEnter:Floor", "TriggerStay:Floor"}));
    EXPECT_EQ(Story(journal, "Floor"), (std::vector<std::string>{"TriggerEnter:Column", "TriggerStay:Column"}));
}

TEST(Contacts, SleepingBodyMeetsAColliderMovedOntoIt) {
    Journal journal;
    Scene scene;
    GameObject& sleeper = MakeBox(scene, "Sleeper", {0, 0}, {1, 1}, true);
    auto& rb = *sleeper.GetComponent<Rigidbody2D>();
    // Without gravity the box hangs still in empty space and can fall asleep with nothing under
    // it.
    rb.gravityScale = 0.0f;
    rb.sleepMode = RigidbodySleepMode2D::StartAwake;
    sleeper.AddComponent<Recorder>(journal);
    Steps(scene, 100);  // at rest long enough to fall asleep
    ASSERT_TRUE(rb.IsSleeping());
    GameObject& spike = MakeBox(scene, "Spike", {5, 0}, {1, 1});
    spike.GetComponent<Collider2D>()->isTrigger = true;
    Steps(scene, 1);
    // From 0.3 the spike covers -0.2 to 0.8 and so overlaps the sleeper, which has not moved. The
    // overlap must be found although the sleeping body does nothing to look for it.
    spike.transform().SetPosition({0.3f, 0, 0});
    Steps(scene, 1);
    EXPECT_EQ(journal.Count("Sleeper:TriggerEnter:Spike"), 1);
    GameObject& wall = MakeBox(scene, "Wall", {-5, 0}, {1, 1});
    // The body has to be asleep again before the wall moves, this time with the spike's overlap
    // still in place.
    Steps(scene, 100);
    ASSERT_TRUE(rb.IsSleeping());
    // The wall's right side comes to -0.3 and the sleeper's left side is at -0.5, an overlap of
    // 0.2 that can be resolved by moving the sleeper to the right.
    wall.transform().SetPosition({-0.8f, 0, 0});
    Steps(scene, 2);
    EXPECT_EQ(journal.Count("Sleeper:Enter:Wall"), 1);
    EXPECT_GT(sleeper.transform().position().x, 0.0f) << "pushed out of the wall";
}

}  // namespace
}  // namespace jf
