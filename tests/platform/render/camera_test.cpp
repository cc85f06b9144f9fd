// The camera's view, and the follow camera: target plus offset, clamped to a confiner whose
// shape can be replaced while the level runs.

#include <gtest/gtest.h>

#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/virtual_camera.hpp"

namespace jf {
namespace {

struct CameraScene {
    Scene scene;
    Camera* camera;
    VirtualCamera* follow;
    CameraConfiner* confiner;
    GameObject* player;
    CameraScene() {
        scene.System<RenderSystem>().SetScreenSize({1280, 720});
        GameObject& cam = scene.CreateObject("Main Camera");
        cam.tag = "MainCamera";
        camera = &cam.AddComponent<Camera>();  // half height 5, half width 5 × 16/9
        player = &scene.CreateObject("Player");
        GameObject& vcam = scene.CreateObject("CM vcam");
        follow = &vcam.AddComponent<VirtualCamera>();
        follow->follow = player->Self();
        confiner = &vcam.AddComponent<CameraConfiner>();
    }
    Vec3 After(Vec3 playerAt) {
        player->transform().SetPosition(playerAt);
        scene.Frame(1.0f / 60.0f);
        return camera->transform().position();
    }
};

TEST(Camera, MapsWorldToScreenAndBack) {
    CameraScene s;
    s.camera->transform().SetPosition({2, 1, -10});
    EXPECT_EQ(s.camera->ViewRect(), (Rect{2 - 5 * 16.0f / 9, -4, 10 * 16.0f / 9, 10}));
    Vec3 screen = s.camera->WorldToScreenPoint({3, 2, 0});
    EXPECT_NEAR(screen.x, 640 + 72, 1e-3f);
    EXPECT_NEAR(screen.y, 360 + 72, 1e-3f);
    Vec3 back = s.camera->ScreenToWorldPoint({screen.x, screen.y, 10});
    EXPECT_NEAR(back.x, 3, 1e-5f);
    EXPECT_NEAR(back.y, 2, 1e-5f);
    EXPECT_EQ(Camera::Main(s.scene), s.camera);
}

TEST(VirtualCamera, FollowsWithOffsetInsideTheConfiner) {
    struct Case {
        const char* what;
        Vec3 player;
        Vec3 camera;
    };
    const float halfW = 5 * 16.0f / 9;
    const Case cases[] = {
        {"inside: target plus offset", {10, 8, 0}, {11, 9, -10}},
        {"held at the left edge", {-20, 8, 0}, {halfW, 9, -10}},
        {"held at the bottom", {10, -30, 0}, {11, 5, -10}},
        {"held at the top-right corner", {100, 100, 0}, {40 - halfW, 15, -10}},
    };
    for (const Case& c : cases) {
        CameraScene s;
        s.follow->followOffset = {1, 1, -10};
        s.confiner->SetBoundingShape({{0, 0}, {40, 0}, {40, 20}, {0, 20}});
        Vec3 got = s.After(c.player);
        EXPECT_NEAR(got.x, c.camera.x, 1e-4f) << c.what;
        EXPECT_NEAR(got.y, c.camera.y, 1e-4f) << c.what;
        EXPECT_NEAR(got.z, c.camera.z, 1e-4f) << c.what;
    }
}

TEST(VirtualCamera, ConfinerShapeReplacedAtRunTimeAndMovingWithItsObject) {
    CameraScene s;
    s.follow->followOffset = {0, 0, -10};
    s.confiner->SetBoundingShape({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
    EXPECT_NEAR(s.After({30, 5, 0}).x, 20 - 5 * 16.0f / 9, 1e-4f);
    // A wider camera area opens further to the right.
    s.confiner->SetBoundingShape({{0, 0}, {60, 0}, {60, 10}, {0, 10}});
    EXPECT_NEAR(s.After({30, 5, 0}).x, 30, 1e-4f);
    // A shape smaller than the view centres the view on it.
    s.confiner->SetBoundingShape({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    EXPECT_EQ(s.After({30, 5, 0}).xy(), (Vec2{2, 2}));
    // Points in a level's own space move with the level.
    GameObject& level = s.scene.CreateObject("Level");
    level.transform().SetPosition({100, 0, 0});
    s.confiner->SetBoundingShape({{0, 0}, {20, 0}, {20, 10}, {0, 10}}, level.Self());
    EXPECT_NEAR(s.After({0, 5, 0}).x, 100 + 5 * 16.0f / 9, 1e-4f);
    // Without a target the camera stays and is still kept inside.
    s.follow->follow = {};
    EXPECT_NEAR(s.After({0, 5, 0}).x, 100 + 5 * 16.0f / 9, 1e-4f);
}

}  // namespace
}  // namespace jf
