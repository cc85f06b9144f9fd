// Transforms and bodies kept in step: code that moves, turns, scales or re-parents a transform
// moves its body before the next step; bodies write their pose back; riders follow their parent.

#include <gtest/gtest.h>

#include "physics_scene.hpp"

namespace jf {
namespace {

using test::Journal;
using test::MakeBox;
using test::Mover;
using test::Recorder;
using test::Steps;

class Riding : public ::testing::TestWithParam<bool> {};

// A player standing on a bar that code moves every step (as a path tween does), parented to it
// the way a bar carries the player, or not.
TEST_P(Riding, ParentedPlayerRidesTheMovingBar) {
    const bool parented = GetParam();
    Journal journal;
    Scene scene;
    GameObject& bar = MakeBox(scene, "Bar", {0, 0}, {3, 0.5f});
    GameObject& player = MakeBox(scene, "Player", {0, 0.76f}, {0.5f, 1}, true);
    player.GetComponent<Rigidbody2D>()->freezeRotation = true;
    player.AddComponent<Recorder>(journal);
    Steps(scene, 30);
    ASSERT_EQ(journal.Count("Player:Enter:Bar"), 1);
    float startX = player.transform().position().x;
    float startY = player.transform().position().y;
    if (parented) player.transform().SetParent(&bar.transform());
    auto& mover = bar.AddComponent<Mover>();
    mover.delta = {0.02f, 0.01f};
    mover.steps = 50;
    Steps(scene, 60);
    if (parented) {
        EXPECT_NEAR(player.transform().position().x, startX + 1.0f, 0.01f);
        EXPECT_NEAR(player.transform().position().y, startY + 0.5f, 0.02f);
        EXPECT_NEAR(player.transform().localPosition().x, startX, 0.01f) << "still where it stood on the bar";
    } else {
        EXPECT_NEAR(player.transform().position().x, startX, 0.01f) << "the bar slides under a player it does not carry";
        EXPECT_NEAR(player.transform().position().y, startY + 0.5f, 0.03f) << "but lifts it";
    }
    EXPECT_EQ(journal.Count("Player:Exit:Bar"), 0) << "the player never left the bar";
    if (!parented) return;
    // Stepping off: unparented, the player stays while the bar goes on.
    player.transform().SetParent(nullptr);
    float x = player.transform().position().x;
    mover.steps = 20;
    Steps(scene, 20);
    EXPECT_NEAR(player.transform().position().x, x, 0.01f);
    EXPECT_NEAR(bar.transform().position().x, 1.4f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Bars, Riding, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "parented" : "notParented"; });

TEST(TransformSync, StaticBodyMovedByCodePushesWhatItMeets) {
    Journal journal;
    Scene scene;
    MakeBox(scene, "Ground", {0, -0.5f}, {20, 1});
    GameObject& crate = MakeBox(scene, "Crate", {0, 0.5f}, {1, 1}, true);
    crate.GetComponent<Collider2D>()->material.friction = 0.0f;
    crate.AddComponent<Recorder>(journal);
    GameObject& pusher = MakeBox(scene, "Pusher", {-3, 0.6f}, {1, 1});
    pusher.AddComponent<Recorder>(journal);
    auto& mover = pusher.AddComponent<Mover>();
    mover.delta = {0.05f, 0};
    mover.steps = 100;
    Steps(scene, 100);  // the pusher travels 5, from -3 to 2
    EXPECT_EQ(journal.Count("Crate:Enter:Pusher"), 1);
    EXPECT_EQ(journal.Count("Pusher:Enter:Crate"), 1);
    EXPECT_GT(crate.transform().position().x, 2.9f) << "pushed ahead of the pusher";
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
}

TEST(TransformSync, TeleportReachesTheBodyAtTheNextStepOrOnRequest) {
    Scene scene;
    auto& world = scene.System<PhysicsWorld>();
    GameObject& block = MakeBox(scene, "Block", {0, 0}, {1, 1});
    GameObject& ball = MakeBox(scene, "Ball", {0, 5}, {0.5f, 0.5f}, true);
    auto& rb = *ball.GetComponent<Rigidbody2D>();
    rb.gravityScale = 0.0f;
    rb.velocity = {1, 0};
    Steps(scene, 1);
    block.transform().SetPosition({10, 0, 0});
    EXPECT_EQ(world.OverlapPoint({10, 0}), nullptr) << "queries see the last step";
    world.SyncTransforms();
    EXPECT_EQ(world.OverlapPoint({10, 0}), block.GetComponent<Collider2D>());
    EXPECT_EQ(world.OverlapPoint({0, 0}), nullptr);

    ball.transform().SetPosition({-4, 2, 0});
    Steps(scene, 1);
    EXPECT_NEAR(ball.transform().position().x, -4.0f + 0.02f, 1e-4f) << "the teleport keeps the velocity";
    EXPECT_NEAR(ball.transform().position().y, 2.0f, 1e-5f);
    EXPECT_NEAR(rb.velocity.x, 1.0f, 1e-5f);
}

TEST(TransformSync, MovingAParentMovesTheBodiesAndCollidersBelowIt) {
    Scene scene;
    auto& world = scene.System<PhysicsWorld>();
    GameObject& holder = scene.CreateObject("Holder");
    GameObject& rider = MakeBox(scene, "Rider", {0, 0}, {0.5f, 0.5f}, true, RigidbodyType2D::Dynamic, &holder.transform());
    rider.GetComponent<Rigidbody2D>()->gravityScale = 0.0f;
    GameObject& sign = MakeBox(scene, "Sign", {3, 0}, {0.5f, 0.5f}, false, RigidbodyType2D::Static, &holder.transform());
    Steps(scene, 1);
    holder.transform().SetPosition({0, 4, 0});
    holder.transform().SetRotation(90.0f);
    Steps(scene, 1);
    EXPECT_NEAR(rider.transform().position().y, 4.0f, 1e-4f);
    EXPECT_EQ(world.OverlapPoint({0, 7}), sign.GetComponent<Collider2D>()) << "turned a quarter about the holder";
    EXPECT_EQ(world.OverlapPoint({3, 0}), nullptr);
    EXPECT_EQ(world.OverlapPoint({0, 4}), rider.GetComponent<Collider2D>());
}

TEST(TransformSync, ChildColliderFollowsItsLocalMoveAndBelongsToTheNearestBody) {
    Scene scene;
    auto& world = scene.System<PhysicsWorld>();
    GameObject& player = scene.CreateObject("Player");
    auto& rb = player.AddComponent<Rigidbody2D>();
    rb.bodyType = RigidbodyType2D::Kinematic;
    GameObject& head = MakeBox(scene, "Head", {0, 1}, {0.5f, 0.5f}, false, RigidbodyType2D::Static, &player.transform());
    auto* headBox = head.GetComponent<Collider2D>();
    EXPECT_EQ(headBox->attachedRigidbody(), &rb);
    EXPECT_EQ(world.bodyCount(), 1) << "the head is a fixture of the player's body";
    head.transform().SetLocalPosition({0, 2, 0});
    Steps(scene, 1);
    EXPECT_EQ(world.OverlapPoint({0, 2}), headBox);
    EXPECT_EQ(world.OverlapPoint({0, 1}), nullptr);

    // Moved under another body, it belongs to that one.
    GameObject& other = scene.CreateObject("Other");
    other.transform().SetPosition({5, 0, 0});
    auto& otherRb = other.AddComponent<Rigidbody2D>();
    otherRb.bodyType = RigidbodyType2D::Kinematic;
    head.transform().SetParent(&other.transform(), false);
    Steps(scene, 1);
    EXPECT_EQ(headBox->attachedRigidbody(), &otherRb);
    EXPECT_EQ(world.OverlapPoint({5, 2}), headBox);

    // A body added above a collider takes it over; removed, the collider stands on its own.
    GameObject& post = MakeBox(scene, "Post", {-5, 0}, {0.5f, 0.5f});
    auto* postBox = post.GetComponent<Collider2D>();
    EXPECT_EQ(postBox->attachedRigidbody(), nullptr);
    auto& postRb = post.AddComponent<Rigidbody2D>();
    EXPECT_EQ(postBox->attachedRigidbody(), &postRb);
    postRb.SetEnabled(false);
    EXPECT_EQ(postBox->attachedRigidbody(), nullptr);
    EXPECT_EQ(world.OverlapPoint({-5, 0}), postBox);
}

TEST(TransformSync, GrowingCharacterKeepsStandingWithoutNewContacts) {
    Journal journal;
    Scene scene;
    auto& world = scene.System<PhysicsWorld>();
    MakeBox(scene, "Ground", {0, -0.5f}, {10, 1});
    GameObject& player = MakeBox(scene, "Player", {0, 0.5f}, {0.5f, 1}, true);
    player.GetComponent<Rigidbody2D>()->freezeRotation = true;
    player.AddComponent<Recorder>(journal);
    Steps(scene, 20);
    ASSERT_EQ(journal.Count("Player:Enter:Ground"), 1);
    player.transform().SetLocalScale({3, 3, 1});  // a mushroom makes a giant
    Steps(scene, 60);
    EXPECT_EQ(journal.Count("Player:Exit:Ground"), 0);
    EXPECT_EQ(journal.Count("Player:Enter:Ground"), 1);
    EXPECT_NEAR(player.transform().position().y, 1.5f, 0.03f) << "three times as tall, still on the ground";
    EXPECT_EQ(world.OverlapPoint({0.7f, 1.5f}), player.GetComponent<Collider2D>()) << "three times as wide";
}

TEST(TransformSync, ObjectScaledToNothingAndBackLosesAndRegainsItsShapes) {
    Scene scene;
    auto& world = scene.System<PhysicsWorld>();
    GameObject& gift = scene.CreateObject("Gift");
    gift.AddComponent<Rigidbody2D>().gravityScale = 0.0f;
    gift.AddComponent<BoxCollider2D>();
    auto& far = gift.AddComponent<CircleCollider2D>();
    far.offset = {5, 0};
    auto& chain = gift.AddComponent<ChainCollider2D>();
    chain.points = {{-1, -1}, {1, -1}, {1, 1}};
    for (float scale : {1.0f, 0.5f, 1.0e-4f, 0.0f, 1.0e-3f, 1.0f}) {
        gift.transform().SetLocalScale({scale, scale, 1});
        Steps(scene, 2);
        if (scale > 1.0e-4f && scale < 0.5f) continue;  // in between: whatever is still large enough
        bool whole = scale >= 0.5f;
        EXPECT_EQ(world.OverlapPoint({5.0f * scale, 0}) == &far, whole) << scale;
        EXPECT_EQ(world.OverlapPoint({0, 0}) != nullptr, whole) << scale;
    }
    EXPECT_NEAR(gift.GetComponent<Rigidbody2D>()->GetMass(), 1.0f, 1e-5f);
}

TEST(TransformSync, MirroredAndTurnedObjectsCarryTheirCollidersWithThem) {
    Scene scene;
    auto& world = scene.System<PhysicsWorld>();
    GameObject& flag = scene.CreateObject("Flag");
    auto& box = flag.AddComponent<BoxCollider2D>();
    box.size = {0.5f, 0.5f};
    box.offset = {1, 0};
    Steps(scene, 1);
    EXPECT_EQ(world.OverlapPoint({1, 0}), &box);
    flag.transform().SetLocalScale({-1, 1, 1});
    Steps(scene, 1);
    EXPECT_EQ(world.OverlapPoint({-1, 0}), &box) << "mirrored: the offset points left";
    EXPECT_EQ(world.OverlapPoint({1, 0}), nullptr);
    flag.transform().SetLocalScale({1, 1, 1});
    flag.transform().SetRotation(90.0f);
    Steps(scene, 1);
    EXPECT_EQ(world.OverlapPoint({0, 1}), &box);
    EXPECT_EQ(world.OverlapPoint({-1, 0}), nullptr);
}

}  // namespace
}  // namespace jf
