// Ray and shape queries against real colliders: layer masks, triggers, order of hits, rays that
// start inside a collider, chains and concave polygons.

#include <gtest/gtest.h>

#include "platform/physics/physics_2d.hpp"
#include "physics_scene.hpp"

namespace jf {
namespace {

using test::MakeBox;
using test::Steps;

// Gives -1 for a name the table does not have, so a misspelt name ends up as an invalid layer on
// the object.
int Layer(Scene& scene, const char* name) { return scene.System<PhysicsWorld>().layers().NameToLayer(name); }

TEST(Queries, CharacterStandingOnGroundIsFoundByTheGroundCircle) {
    Scene scene;
    auto& world = scene.System<PhysicsWorld>();
    // The top is at -1 + 0.5 = -0.5. The capsule is 0.5 from centre to bottom and so comes to rest
    // with its centre at y 0.
    GameObject& ground = MakeBox(scene, "Ground", {0, -1}, {10, 1});
    ground.layer = Layer(scene, "Ground");

    GameObject& player = scene.CreateObject("Player");
    player.layer = Layer(scene, "Player");
    player.transform().SetPosition({0, 1, 0});
    auto& rb = player.AddComponent<Rigidbody2D>();
    rb.freezeRotation = true;
    auto& capsule = player.AddComponent<CapsuleCollider2D>();
    capsule.size = {0.5f, 1.0f};
    capsule.material.friction = 0.0f;
    // As a child of the player it follows the fall: it starts at y 0.5 and ends at -0.5, level
    // with the ground's top.
    GameObject& feet = scene.CreateObject("groundCheck", &player.transform());
    feet.transform().SetLocalPosition({0, -0.5f, 0});

    const LayerMask groundMask = world.GetMask({"Ground"});
    // Reads the feet position anew on each call, so the same check serves before and after the
    // fall. In the air the circle reaches down to 0.5 - 0.24 = 0.26, well above the ground.
    auto check = [&] { return Physics2D::OverlapCircle(scene, feet.transform().position().xy(), 0.24f, groundMask); };
    EXPECT_EQ(check(), nullptr) << "in the air";
    Steps(scene, 80);
    EXPECT_NEAR(player.transform().position().y, 0.0f, 0.02f) << "resting on the ground's top at -0.5";
    EXPECT_EQ(check(), ground.GetComponent<Collider2D>());
    // The circle touches both the ground and the player here, so an empty result can only come
    // from the mask.
    EXPECT_EQ(world.OverlapCircle(feet.transform().position().xy(), 0.24f, world.GetMask({"Enemy"})), nullptr);
    // Without a mask the character's own capsule is found as well, in the order they entered.
    auto all = world.OverlapCircleAll(feet.transform().position().xy(), 0.24f);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], ground.GetComponent<Collider2D>());
    EXPECT_EQ(all[1], &capsule);
}

struct ProbeCase {
    const char* name;
    std::vector<std::pair<float, float>> blocks;   // centre x and width of blocks whose bottom is at y 0.5
    std::vector<int> expectedBlock;                // per ray: index of the block hit, -1 for none
};

// Each case builds its own scene, so the blocks of one layout cannot be hit by the rays of
// another.
class ThreeRays : public ::testing::TestWithParam<ProbeCase> {};

// Three parallel rays 0.295 apart going up from just under the blocks, as a head probe casts them.
TEST_P(ThreeRays, EachRayReportsTheBlockAboveIt) {
    const ProbeCase& c = GetParam();
    Scene scene;
    auto& world = scene.System<PhysicsWorld>();
    const int interact = Layer(scene, "ObjectInteract");
    std::vector<GameObject*> blocks;
    for (std::size_t i = 0; i < c.blocks.size(); ++i) {
        auto [x, width] = c.blocks[i];
        GameObject& b = MakeBox(scene, "block" + std::to_string(i), {x, 1.0f}, {width, 1.0f});
        b.layer = interact;
        blocks.push_back(&b);
    }
    // A ground block in the same place as the middle ray, but on a layer the mask leaves out.
    MakeBox(scene, "ledge", {0, 0.47f}, {0.1f, 0.01f}).layer = Layer(scene, "Ground");
    Steps(scene, 1);
    // The ledge's underside is at 0.465, so without this mask the middle ray, which starts at
    // 0.45, would meet it after 0.015 and never report the block at 0.05.
    const LayerMask mask = world.GetMask({"ObjectInteract"});
    for (int i = 0; i < 3; ++i) {
        // Gives x -0.295, 0 and 0.295 for i 0, 1 and 2. At length 0.1 a ray ends at y 0.55, just
        // 0.05 inside a block, so a slightly higher block would be missed.
        Vec2 origin{0.295f * static_cast<float>(i - 1), 0.45f};
        RaycastHit2D hit = world.Raycast(origin, {0, 1}, 0.1f, mask);
        int expected = c.expectedBlock[static_cast<std::size_t>(i)];
        if (expected < 0) {
            EXPECT_FALSE(hit) << "ray " << i;
            continue;
        }
        ASSERT_TRUE(hit) << "ray " << i;
        EXPECT_EQ(hit.gameObject, blocks[static_cast<std::size_t>(expected)]) << "ray " << i;
        EXPECT_EQ(hit.collider, blocks[static_cast<std::size_t>(expected)]->GetComponent<Collider2D>());
        EXPECT_NEAR(hit.distance, 0.05f, 1e-4f);
        EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
        EXPECT_NEAR(hit.point.x, origin.x, 1e-5f);
        // The normal points down, out of the block's underside and against the ray.
        EXPECT_NEAR(hit.normal.y, -1.0f, 1e-5f);
    }
}

// A block covers its centre plus and minus half its width. In blockOnTheRightOnly that is 0.2 to
// 0.6, which takes in only the ray at 0.295; the middle block 0.2 wide covers -0.1 to 0.1 and
// leaves both outer rays free.
INSTANTIATE_TEST_SUITE_P(Layouts, ThreeRays,
                         ::testing::Values(ProbeCase{"threeNarrowBlocks", {{-0.295f, 0.25f}, {0.0f, 0.25f}, {0.295f, 0.25f}}, {0, 1, 2}},
                                           ProbeCase{"oneWideBlock", {{0.0f, 1.0f}}, {0, 0, 0}},
                                           ProbeCase{"narrowBlockInTheMiddle", {{0.0f, 0.2f}}, {-1, 0, -1}},
                                           ProbeCase{"blockOnTheRightOnly", {{0.4f, 0.4f}}, {-1, -1, 0}}),
                         [](const ::testing::TestParamInfo<ProbeCase>& p) { return std::string(p.param.name); });

// Blocks at x 5, 2 and 3.5 (made in that order), a horizontal capsule at 7 and a trigger at 9.
struct Row {
    // Must stay before world, whose initializer uses it: members are built in the order they are
    // declared.
    Scene scene;
    PhysicsWorld& world = scene.System<PhysicsWorld>();
    GameObject* at5;
    GameObject* at2;
    GameObject* at35;
    GameObject* capsule;
    GameObject* trigger;
    // The blocks are deliberately not made from left to right, so a query that returned them in
    // creation order would fail the tests on nearest hits.
    Row() {
        at5 = &MakeBox(scene, "at5", {5, 0}, {1, 1});
        at2 = &MakeBox(scene, "at2", {2, 0}, {1, 1});
        at35 = &MakeBox(scene, "at3.5", {3.5f, 0}, {1, 1});
        capsule = &scene.CreateObject("capsule");
        capsule->transform().SetPosition({7, 0, 0});
        auto& cap = capsule->AddComponent<CapsuleCollider2D>();
        // Lying on its side, the capsule reaches from x 6.4 to 7.6, with ends of radius 0.2.
        cap.size = {1.2f, 0.4f};
        cap.direction = CapsuleDirection2D::Horizontal;
        trigger = &MakeBox(scene, "trigger", {9, 0}, {1, 1});
        trigger->GetComponent<Collider2D>()->isTrigger = true;
        trigger->layer = world.layers().NameToLayer("ObjectInteract");
        // One step lets the world take in the sizes, the trigger flag and the layer, which were
        // set after the colliders had been added.
        test::Steps(scene, 1);
    }
    // Reads the object of each hit without a test, so it is meant for the lists of real hits from
    // RaycastAll, not for a single Raycast that may have missed.
    std::vector<std::string> Names(const std::vector<RaycastHit2D>& hits) {
        std::vector<std::string> out;
        for (const auto& h : hits) out.push_back(h.gameObject->name);
        return out;
    }
};

TEST(Queries, RaycastAllReportsEveryColliderOnceNearestFirst) {
    Row row;
    auto hits = row.world.RaycastAll({0, 0}, {1, 0}, 20.0f);
    EXPECT_EQ(row.Names(hits), (std::vector<std::string>{"at2", "at3.5", "at5", "capsule", "trigger"}));
    // Strictly increasing, since the near faces lie at different distances: 1.5, 3.0, 4.5, 6.4 and
    // 8.5.
    for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_LT(hits[i - 1].distance, hits[i].distance);
    EXPECT_NEAR(hits[0].distance, 1.5f, 1e-4f);
    EXPECT_NEAR(hits[3].distance, 6.4f, 1e-4f) << "the capsule's round end";
    // The fraction is the distance divided by the length of the ray asked for, here 1.5 of 20.
    EXPECT_NEAR(hits[0].fraction, 1.5f / 20.0f, 1e-6f);

    QueryOptions2D solidOnly;
    solidOnly.hitTriggers = false;
    EXPECT_EQ(row.Names(row.world.RaycastAll({0, 0}, {1, 0}, 20.0f, LayerMask::Everything(), solidOnly)),
              (std::vector<std::string>{"at2", "at3.5", "at5", "capsule"}));
    EXPECT_EQ(row.Names(row.world.RaycastAll({0, 0}, {1, 0}, 20.0f, row.world.GetMask({"ObjectInteract"}))),
              (std::vector<std::string>{"trigger"}));
    // The near face of at3.5 is at 3.0 and that of at5 at 4.5, so a length of 4 falls between
    // them.
    EXPECT_EQ(row.Names(row.world.RaycastAll({0, 0}, {1, 0}, 4.0f)), (std::vector<std::string>{"at2", "at3.5"}))
        << "the length limits the ray";
    EXPECT_EQ(row.Names(row.world.RaycastAll({0, 0}, {-1, 0}, 20.0f)), (std::vector<std::string>{}));
}

TEST(Queries, RaycastFindsTheNearestWhateverTheOrderTheyWereMade) {
    Row row;
    RaycastHit2D hit = row.world.Raycast({0, 0}, {2, 0}, 20.0f);  // the direction need not be a unit vector
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.gameObject, row.at2);
    // With a direction of length 2 the hit must still be at x 1.5, on the near face.
    EXPECT_NEAR(hit.point.x, 1.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-5f);
    // Starts between the capsule's end at 7.6 and the trigger's edge at 8.5, so the trigger is all
    // that lies ahead, and leaving triggers out must give no hit.
    hit = row.world.Raycast({8.2f, 0}, {1, 0}, 5.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.gameObject, row.trigger) << "rays see triggers";
    QueryOptions2D solidOnly;
    solidOnly.hitTriggers = false;
    EXPECT_FALSE(row.world.Raycast({8.2f, 0}, {1, 0}, 5.0f, LayerMask::Everything(), solidOnly));
}

TEST(Queries, RayStartingInsideAColliderHitsItAtDistanceZero) {
    Row row;
    // at2 covers x 1.5 to 2.5, so this origin is inside it.
    RaycastHit2D hit = row.world.Raycast({2.1f, 0}, {1, 0}, 20.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.gameObject, row.at2);
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.point, (Vec2{2.1f, 0}));
    // There is no face to take a normal from inside the block, so the expected one is the reverse
    // of the ray's direction.
    EXPECT_EQ(hit.normal, (Vec2{-1, 0}));
    auto all = row.world.RaycastAll({2.1f, 0}, {1, 0}, 20.0f);
    // Starting inside at2 does not end the search: it comes first at distance 0 and the others
    // follow in order.
    EXPECT_EQ(row.Names(all), (std::vector<std::string>{"at2", "at3.5", "at5", "capsule", "trigger"}));
    QueryOptions2D fromOutside;
    fromOutside.startInColliders = false;
    hit = row.world.Raycast({2.1f, 0}, {1, 0}, 20.0f, LayerMask::Everything(), fromOutside);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.gameObject, row.at35);
    // Short rays (probes) take another path through the world; they must agree.
    hit = row.world.Raycast({2.1f, 0}, {1, 0}, 0.5f);
    EXPECT_EQ(hit.gameObject, row.at2);
    EXPECT_EQ(hit.distance, 0.0f);
    // The ray ends at 2.6, in the gap between at2's edge at 2.5 and at3.5's edge at 3.0, so
    // nothing is left once the block around the origin is ignored.
    EXPECT_FALSE(row.world.Raycast({2.1f, 0}, {1, 0}, 0.5f, LayerMask::Everything(), fromOutside));
    // A length of 0.95 ends at 3.05, just past the near face of at3.5 at 3.0, which is 0.9 from
    // the origin.
    EXPECT_EQ(row.Names(row.world.RaycastAll({2.1f, 0}, {1, 0}, 0.95f)), (std::vector<std::string>{"at2", "at3.5"}));
    EXPECT_NEAR(row.world.RaycastAll({2.1f, 0}, {1, 0}, 0.95f)[1].distance, 0.9f, 1e-4f);
    // Inside a trigger counts too, unless triggers are left out.
    hit = row.world.Raycast({9, 0}, {0, 1}, 0.1f);
    // The ray ends 0.1 above the centre of a trigger that reaches 0.5 up, so it crosses no edge;
    // only the start inside can make this a hit.
    EXPECT_EQ(hit.gameObject, row.trigger);
    QueryOptions2D solidOnly;
    solidOnly.hitTriggers = false;
    EXPECT_FALSE(row.world.Raycast({9, 0}, {0, 1}, 0.1f, LayerMask::Everything(), solidOnly));
}

TEST(Queries, OverlapQueriesSeeTriggersAndReportACapsuleOnce) {
    Row row;
    // The trigger ends at 9.5 and the circle reaches back to 9.4, so they overlap although the
    // circle's centre is outside.
    EXPECT_EQ(row.world.OverlapCircle({9.6f, 0}, 0.2f), row.trigger->GetComponent<Collider2D>());
    QueryOptions2D solidOnly;
    solidOnly.hitTriggers = false;
    EXPECT_EQ(row.world.OverlapCircle({9.6f, 0}, 0.2f, LayerMask::Everything(), solidOnly), nullptr);
    // The box spans 6.4 to 7.6, the capsule's whole length, so it touches the straight middle and
    // both round ends.
    auto atCapsule = row.world.OverlapBoxAll({7, 0}, {1.2f, 0.2f}, 0.0f);
    ASSERT_EQ(atCapsule.size(), 1u) << "box and both round ends are one collider";
    EXPECT_EQ(atCapsule[0], row.capsule->GetComponent<Collider2D>());
    // Turned by 45 degrees, the box reaches half its diagonal, about 0.14, to each side: 2.61 to
    // 2.89, within the gap from 2.5 to 3.0.
    EXPECT_EQ(row.world.OverlapBox({2.75f, 0}, {0.2f, 0.2f}, 45.0f), nullptr) << "between at2 and at3.5";
    EXPECT_EQ(row.world.OverlapBox({2.4f, 0}, {0.3f, 0.3f}, 0.0f), row.at2->GetComponent<Collider2D>());
    // The block's top is at 0.5, so the two points lie 0.1 below and 0.1 above it.
    EXPECT_EQ(row.world.OverlapPoint({3.5f, 0.4f}), row.at35->GetComponent<Collider2D>());
    EXPECT_EQ(row.world.OverlapPoint({3.5f, 0.6f}), nullptr);
}

TEST(Queries, DisabledColliderLeavesQueriesAtOnce) {
    Row row;
    // No step or sync runs in this test, so each change must already be visible to the very next
    // ray. Switching off the collider and switching off the whole object are tried in turn, then
    // the collider is brought back.
    row.at2->GetComponent<Collider2D>()->SetEnabled(false);
    EXPECT_EQ(row.world.Raycast({0, 0}, {1, 0}, 20.0f).gameObject, row.at35);
    row.at35->SetActive(false);
    EXPECT_EQ(row.world.Raycast({0, 0}, {1, 0}, 20.0f).gameObject, row.at5);
    row.at2->GetComponent<Collider2D>()->SetEnabled(true);
    EXPECT_EQ(row.world.Raycast({0, 0}, {1, 0}, 20.0f).gameObject, row.at2);
}

TEST(Queries, OpenChainCarriesWhatLandsOnItAndIsFoundByQueries) {
    Scene scene;
    auto& world = scene.System<PhysicsWorld>();
    GameObject& ground = scene.CreateObject("Tilemap");
    auto& chain = ground.AddComponent<ChainCollider2D>();
    chain.points = {{-5, 0}, {0, 0}, {0, 0}, {5, 0}};  // a repeated point is merged
    world.SyncTransforms();  // fields changed after the collider entered the world count from here
    RaycastHit2D down = world.Raycast({1, 1}, {0, -1}, 2.0f);
    ASSERT_TRUE(down);
    EXPECT_NEAR(down.point.y, 0.0f, 1e-5f);
    // The normal faces the side the ray comes from: up for this ray, down for the one cast from
    // below.
    EXPECT_NEAR(down.normal.y, 1.0f, 1e-5f);
    RaycastHit2D up = world.Raycast({1, -1}, {0, 1}, 2.0f);
    ASSERT_TRUE(up) << "rays find a chain from either side";
    EXPECT_NEAR(up.normal.y, -1.0f, 1e-5f);
    EXPECT_EQ(world.OverlapCircle({1, 0.1f}, 0.2f), &chain);
    GameObject& box = MakeBox(scene, "crate", {0.5f, 2}, {1, 1}, true);
    Steps(scene, 100);
    // The crate is 0.5 from centre to bottom and the chain lies at y 0.
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
    // From below a chain does not hold: a box pushed up through it passes.
    GameObject& riser = MakeBox(scene, "riser", {-3, -1}, {0.5f, 0.5f}, true);
    auto* rb = riser.GetComponent<Rigidbody2D>();
    // Without gravity the riser keeps its upward speed, so only the chain could stop it. At x -3
    // it is also clear of the crate.
    rb->gravityScale = 0.0f;
    rb->velocity = {0, 2};
    Steps(scene, 50);
    // The riser is 0.25 from centre to bottom, so above 0.5 it has left the chain completely and
    // is not caught halfway.
    EXPECT_GT(riser.transform().position().y, 0.5f);
}

TEST(Queries, ConcavePolygonHasNoFillInItsNotch) {
    Scene scene;
    auto& world = scene.System<PhysicsWorld>();
    GameObject& go = scene.CreateObject("L");
    auto& poly = go.AddComponent<PolygonCollider2D>();
    poly.points = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};  // an L
    Steps(scene, 1);
    EXPECT_EQ(world.OverlapPoint({2.5f, 0.5f}), &poly);
    EXPECT_EQ(world.OverlapPoint({0.5f, 2.5f}), &poly);
    EXPECT_EQ(world.OverlapPoint({2, 2}), nullptr);
    // If the notch were filled straight across from (3, 1) to (1, 3), this ray at x 2 would stop
    // at y 2 instead of 1.
    RaycastHit2D hit = world.Raycast({2, 3}, {0, -1}, 5.0f);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-5f) << "the ray falls into the notch down to the short arm";
}

}  // namespace
}  // namespace jf
