// Rigid bodies in a real world: force mode, impulses, gravity scale, body type switches, mass.

#include <gtest/gtest.h>

#include "platform/physics/physics_world.hpp"
#include "physics_scene.hpp"

namespace jf {
namespace {

using test::Steps;

struct ForceCase {
    const char* name;
    float mass;
    float gravityScale;
    Vec2 startVelocity;
    std::vector<Vec2> forces;   // added before the step
    bool withCollider;
    Vec2 expected;              // velocity after one step
};

class ForceMode : public ::testing::TestWithParam<ForceCase> {};

TEST_P(ForceMode, VelocityChangesByForceTimesStepOverMass) {
    const ForceCase& c = GetParam();
    Scene scene;
    GameObject& go = scene.CreateObject("body");
    auto& rb = go.AddComponent<Rigidbody2D>();
    rb.mass = c.mass;
    rb.gravityScale = c.gravityScale;
    if (c.withCollider) go.AddComponent<BoxCollider2D>().size = {0.5f, 2.0f};
    rb.velocity = c.startVelocity;
    Steps(scene, 1);  // the body exists and has run one step with the start velocity
    rb.velocity = c.startVelocity;
    for (Vec2 f : c.forces) rb.AddForce(f);
    Steps(scene, 1);
    EXPECT_NEAR(rb.velocity.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(rb.velocity.y, c.expected.y, 1e-4f);
    EXPECT_EQ(rb.pendingForce(), (Vec2{}));
    // The force acted for that step only.
    Steps(scene, 1);
    EXPECT_NEAR(rb.velocity.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(rb.velocity.y, c.expected.y + c.gravityScale * -9.81f * 0.02f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForceMode,
    ::testing::Values(
        ForceCase{"jump", 1.0f, 0.0f, {0, 0}, {{0, 1000}}, true, {0, 20.0f}},
        ForceCase{"heavyWithGravity", 2.0f, 1.0f, {0, 0}, {{0, 600}}, true, {0, 6.0f - 9.81f * 0.02f}},
        ForceCase{"sidewaysLight", 0.5f, 0.0f, {0, 0}, {{300, 0}}, false, {12.0f, 0}},
        ForceCase{"twoForcesAddUp", 1.0f, 0.0f, {0, 0}, {{0, 500}, {0, 500}}, true, {0, 20.0f}},
        ForceCase{"onTopOfVelocity", 1.0f, 0.0f, {3, -4}, {{0, 600}}, true, {3.0f, 8.0f}},
        ForceCase{"invertedGravityPush", 1.0f, -1.0f, {0, 0}, {{0, -600}}, true, {0, -12.0f + 9.81f * 0.02f}}),
    [](const ::testing::TestParamInfo<ForceCase>& p) { return std::string(p.param.name); });

TEST(Rigidbody, ImpulseChangesVelocityAtOnce) {
    Scene scene;
    GameObject& go = scene.CreateObject("body");
    auto& rb = go.AddComponent<Rigidbody2D>();
    go.AddComponent<CircleCollider2D>();
    rb.mass = 2.0f;
    rb.gravityScale = 0.0f;
    rb.AddForce({0, 10}, ForceMode2D::Impulse);
    EXPECT_NEAR(rb.velocity.y, 5.0f, 1e-5f);
    Steps(scene, 2);
    EXPECT_NEAR(rb.velocity.y, 5.0f, 1e-4f);
    EXPECT_NEAR(go.transform().position().y, 0.2f, 1e-4f);
}

TEST(Rigidbody, GravityScaleSignDecidesWhichWayItFalls) {
    for (float scale : {1.0f, -1.0f, 0.5f}) {
        Scene scene;
        GameObject& go = scene.CreateObject("body");
        auto& rb = go.AddComponent<Rigidbody2D>();
        go.AddComponent<BoxCollider2D>();
        rb.gravityScale = scale;
        Steps(scene, 50);  // one second
        EXPECT_NEAR(rb.velocity.y, -9.81f * scale, 1e-3f) << scale;
        // Semi-implicit steps: y = g·s·dt²·n(n+1)/2.
        EXPECT_NEAR(go.transform().position().y, -9.81f * scale * 0.0004f * 1275.0f, 1e-3f) << scale;
    }
}

TEST(Rigidbody, FlippingGravityScaleMidFlightTurnsTheFallAround) {
    Scene scene;
    GameObject& go = scene.CreateObject("body");
    auto& rb = go.AddComponent<Rigidbody2D>();
    go.AddComponent<BoxCollider2D>();
    Steps(scene, 10);
    float vy = rb.velocity.y;
    ASSERT_LT(vy, 0.0f);
    rb.gravityScale = -rb.gravityScale;
    Steps(scene, 1);
    EXPECT_NEAR(rb.velocity.y, vy + 9.81f * 0.02f, 1e-4f);
    Steps(scene, 30);
    EXPECT_GT(rb.velocity.y, 0.0f);
}

TEST(Rigidbody, TurningStaticFreezesInPlaceAndDynamicAgainFalls) {
    Scene scene;
    GameObject& go = scene.CreateObject("enemy");
    auto& rb = go.AddComponent<Rigidbody2D>();
    go.AddComponent<BoxCollider2D>();
    Steps(scene, 10);
    rb.velocity = {0, 0};
    rb.bodyType = RigidbodyType2D::Static;
    float y = go.transform().position().y;
    Steps(scene, 20);
    EXPECT_EQ(go.transform().position().y, y);
    EXPECT_EQ(rb.velocity, (Vec2{}));
    rb.AddForce({0, 1000});  // a static body takes no force
    Steps(scene, 1);
    EXPECT_EQ(go.transform().position().y, y);
    rb.bodyType = RigidbodyType2D::Dynamic;
    Steps(scene, 5);
    EXPECT_LT(go.transform().position().y, y);
}

TEST(Rigidbody, KinematicBodyMovesByItsVelocityOnlyAndWritesBack) {
    Scene scene;
    GameObject& go = scene.CreateObject("bar");
    auto& rb = go.AddComponent<Rigidbody2D>();
    rb.bodyType = RigidbodyType2D::Kinematic;
    go.AddComponent<BoxCollider2D>();
    rb.velocity = {2, 0};
    Steps(scene, 50);
    EXPECT_NEAR(go.transform().position().x, 2.0f, 1e-4f);
    EXPECT_NEAR(go.transform().position().y, 0.0f, 1e-6f);
}

TEST(Rigidbody, AutoMassComesFromAreaAndDensity) {
    Scene scene;
    Rigidbody2D* body = nullptr;
    BoxCollider2D* collider = nullptr;
    {
        Scene::ConstructionScope building(scene);
        GameObject& go = scene.CreateObject("crate");
        body = &go.AddComponent<Rigidbody2D>();
        body->useAutoMass = true;
        collider = &go.AddComponent<BoxCollider2D>();
        collider->size = {2, 1};
        collider->density = 3.0f;
    }
    Rigidbody2D& rb = *body;
    BoxCollider2D& box = *collider;
    EXPECT_NEAR(rb.GetMass(), 6.0f, 1e-4f);
    EXPECT_NEAR(rb.mass, 6.0f, 1e-4f);
    box.density = 1.0f;
    Steps(scene, 1);
    EXPECT_NEAR(rb.GetMass(), 2.0f, 1e-4f);
    rb.useAutoMass = false;
    rb.mass = 5.0f;
    Steps(scene, 1);
    EXPECT_NEAR(rb.GetMass(), 5.0f, 1e-4f);
}

TEST(Rigidbody, FreezeRotationKeepsTheBodyUpright) {
    for (bool freeze : {false, true}) {
        Scene scene;
        GameObject& go = scene.CreateObject("body");
        auto& rb = go.AddComponent<Rigidbody2D>();
        rb.gravityScale = 0.0f;
        rb.freezeRotation = freeze;
        go.AddComponent<BoxCollider2D>();
        rb.angularVelocity = 90.0f;
        Steps(scene, 10);
        if (freeze) EXPECT_EQ(go.transform().rotation(), 0.0f);
        else EXPECT_GT(go.transform().rotation(), 10.0f);
    }
}

TEST(Rigidbody, FrozenAxisDoesNotMove) {
    Scene scene;
    GameObject& go = scene.CreateObject("body");
    auto& rb = go.AddComponent<Rigidbody2D>();
    rb.freezePositionY = true;
    go.AddComponent<BoxCollider2D>();
    rb.velocity = {1, 0};
    Steps(scene, 10);
    EXPECT_EQ(go.transform().position().y, 0.0f);
    EXPECT_NEAR(go.transform().position().x, 0.2f, 1e-4f);
    EXPECT_EQ(rb.velocity.y, 0.0f);
}

TEST(Rigidbody, NotSimulatedBodyStaysAndIsNotFound) {
    Scene scene;
    GameObject& go = scene.CreateObject("body");
    auto& rb = go.AddComponent<Rigidbody2D>();
    go.AddComponent<BoxCollider2D>();
    rb.simulated = false;
    Steps(scene, 10);
    EXPECT_EQ(go.transform().position().y, 0.0f);
    auto& world = scene.System<PhysicsWorld>();
    EXPECT_EQ(world.OverlapPoint({0, 0}), nullptr);
    rb.simulated = true;
    Steps(scene, 1);
    EXPECT_NE(world.OverlapPoint({0, go.transform().position().y}), nullptr);
}

}  // namespace
}  // namespace jf
