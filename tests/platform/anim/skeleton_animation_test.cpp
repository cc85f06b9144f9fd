// The skeletal-animation component on a scene object: frames advance it, the animation name
// starts, keeps or clears track 0, flip mirrors it, and quads place its pictures in the world.

#include <gtest/gtest.h>

#include "platform/anim/skeleton_animation.hpp"
#include "platform/anim/test_skeleton.hpp"
#include "platform/engine/scene.hpp"
#include "support/test_files.hpp"

namespace jf {
namespace {

// Runs SkeletonAnimation inside a Scene rather than driving its parts by hand. Make sets up a
// figure that wakes as its construction scope closes, scene frames then advance and pose it, and
// CollectQuads turns the posed slots into pictures in world space. The expected positions rest on
// the object's place at (10, 2) and its scale of 2, so changing Make changes the numbers in the
// quad test.
constexpr float kEps = 1e-4f;

class FigureOnStage : public ::testing::Test {
protected:
    SkeletonAnimation& Make(const std::string& skin = "") {
        GameObject& go = scene.CreateObject("figure");
        go.transform().SetPosition({10, 2, 0});
        go.transform().SetLocalScale({2, 2, 1});
        // The scope holds back waking until Make returns, so the fields set after AddComponent are
        // in place when the component builds its skeleton and starts the animation.
        Scene::ConstructionScope scope(scene);
        auto& anim = go.AddComponent<SkeletonAnimation>();
        anim.skeletonData = testing::Figure();
        anim.initialAnimation = "wave";
        anim.initialSkin = skin;
        return anim;
    }
    void Run(float seconds, float dt = 0.05f) {
        // Rounding protects the frame count: a quotient such as 0.25 / 0.05 may fall just under 5,
        // and plain truncation would then lose a frame.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i) scene.Frame(dt);
    }
    std::vector<SkeletonQuad> Quads(const SkeletonAnimation& a) {
        std::vector<SkeletonQuad> out;
        a.CollectQuads(out);
        return out;
    }
    float Arm(SkeletonAnimation& a) { return a.skeleton()->FindBone("arm")->rotation; }

    Scene scene;
};

TEST_F(FigureOnStage, FramesAdvanceTheAnimationStartedWhenTheFigureWakes) {
    SkeletonAnimation& anim = Make();
    ASSERT_TRUE(anim.skeleton());
    EXPECT_EQ(anim.AnimationName(), "wave");
    Run(0.25f);
    EXPECT_NEAR(Arm(anim), 22.5f, kEps);
    anim.timeScale = 2.0f;
    // The arm had 0.25 s of wave and now gains 0.25 * 2, so it stands at 0.75 s, or 67.5 degrees.
    Run(0.25f);
    EXPECT_NEAR(Arm(anim), 67.5f, kEps);
    scene.mutableTime().timeScale = 0.0f;
    Run(0.25f);
    EXPECT_NEAR(Arm(anim), 67.5f, kEps) << "paused game time freezes the figure";
}

TEST_F(FigureOnStage, AnimationNameKeepsTheSameAnimationAndRestartsAfterBeingCleared) {
    SkeletonAnimation& anim = Make();
    Run(0.3f);
    anim.SetAnimationName("wave");
    EXPECT_NEAR(anim.state()->GetCurrent(0)->trackTime(), 0.3f, kEps) << "the same name does not restart";
    anim.SetAnimationName("");
    EXPECT_EQ(anim.AnimationName(), "");
    Run(0.2f);
    EXPECT_NEAR(Arm(anim), 27.0f, kEps) << "cleared: the figure stops where it was";
    anim.SetAnimationName("wave");
    EXPECT_NEAR(anim.state()->GetCurrent(0)->trackTime(), 0.0f, kEps) << "cleared then set: from the beginning";
    EXPECT_TRUE(anim.state()->GetCurrent(0)->loop);
    // This goes before the name because the entry started by the next call takes its loop setting
    // from here.
    anim.loop = false;
    anim.SetAnimationName("run");
    EXPECT_EQ(anim.AnimationName(), "run");
    EXPECT_FALSE(anim.state()->GetCurrent(0)->loop);
    // run has no keys for the arm, which was last seen at 27 degrees, so bones without keys must
    // return to setup while an animation plays. With a cleared track, above, the pose stays.
    scene.Frame(0.02f);
    EXPECT_NEAR(Arm(anim), 0.0f, kEps) << "the arm is back in its setup pose under run";
}

TEST_F(FigureOnStage, QuadsPlaceEachPictureInTheWorldAndFlipMirrorsThem) {
    SkeletonAnimation& anim = Make();
    std::vector<SkeletonQuad> quads = Quads(anim);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].sprite, "test/torso");
    EXPECT_EQ(quads[1].sprite, "test/eyes_open");
    EXPECT_EQ(quads[2].sprite, "test/arm");
    EXPECT_EQ(anim.skeleton()->data().sprites()[static_cast<std::size_t>(quads[2].spriteIndex)], "test/arm");
    // Torso: centred on the body bone at (0, 1), 1 x 2, on an object at (10, 2) scaled 2.
    EXPECT_NEAR(quads[0].world.tx, 10.0f, kEps);
    // The matrix carries the picture's size as well as its place: y is 2 + 1 * 2 = 4, a is width 1
    // * 2 and d is height 2 * 2.
    EXPECT_NEAR(quads[0].world.ty, 4.0f, kEps);
    EXPECT_NEAR(quads[0].world.a, 2.0f, kEps);
    EXPECT_NEAR(quads[0].world.d, 4.0f, kEps);
    // Arm picture: 0.25 along the arm bone at (0.5, 0) of the body, turned 90 degrees.
    EXPECT_NEAR(quads[2].world.tx, 11.5f, kEps);
    EXPECT_NEAR(quads[2].world.ty, 4.0f, kEps);
    const Vec2 length = quads[2].world.ApplyVector({1, 0});
    EXPECT_NEAR(length.x, 0.0f, kEps);
    EXPECT_NEAR(length.y, 1.0f, kEps) << "0.5 wide, scaled 2, pointing up";

    anim.skeleton()->flipX = true;
    // A frame of zero length recomputes the world transforms with the flip and leaves the
    // animation where it was.
    scene.Frame(0.0f);
    quads = Quads(anim);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_NEAR(quads[0].world.tx, 10.0f, kEps);
    EXPECT_NEAR(quads[2].world.tx, 8.5f, kEps) << "the arm is mirrored to the other side";
    EXPECT_NEAR(quads[2].world.ty, 4.0f, kEps);
    // A reflection makes the determinant negative; a half turn would negate a as well but keep the
    // determinant positive.
    EXPECT_LT(quads[0].world.a * quads[0].world.d - quads[0].world.b * quads[0].world.c, 0.0f) << "pictures are mirrored too";

    Run(0.9f);
    quads = Quads(anim);
    // An empty slot yields no quad instead of a blank one, so the arm moves up from index 2 to 1.
    ASSERT_EQ(quads.size(), 2u) << "the eyes are hidden by the animation at 0.8 s";
    EXPECT_EQ(quads[1].sprite, "test/arm");
}

TEST_F(FigureOnStage, SkinsReplaceTheirPicturesAndFallBackToTheDefaultSkin) {
    SkeletonAnimation& anim = Make("blue");
    std::vector<SkeletonQuad> quads = Quads(anim);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].sprite, "test/torso_blue");
    EXPECT_EQ(quads[1].sprite, "test/eyes_open");
    EXPECT_FALSE(anim.skeleton()->SetSkin("green"));
    EXPECT_EQ(anim.skeleton()->skinName(), "blue");
    EXPECT_TRUE(anim.skeleton()->SetSkin(""));
    // No frame runs between SetSkin and CollectQuads, so a skin change has to show at once.
    EXPECT_EQ(Quads(anim)[0].sprite, "test/torso");
}

TEST_F(FigureOnStage, SkeletonDataComesFromTheLibraryByName) {
    testing::TempDir dir("library");
    testing::WriteFile(dir.path / "figure.json", testing::kFigureJson);
    scene.SetService(std::make_shared<SkeletonLibrary>(dir.path.string()));
    testing::LogCatcher log;
    auto build = [&](const char* object, const char* data) -> SkeletonAnimation& {
        GameObject& go = scene.CreateObject(object);
        Scene::ConstructionScope scope(scene);
        auto& anim = go.AddComponent<SkeletonAnimation>();
        anim.skeletonDataName = data;
        anim.SetAnimationName("run");
        return anim;
    };
    SkeletonAnimation& found = build("bird", "figure");
    ASSERT_TRUE(found.skeleton());
    EXPECT_EQ(found.AnimationName(), "run") << "a name set before waking starts when it wakes";
    EXPECT_TRUE(log.lines.empty());

    SkeletonAnimation& missing = build("ghost", "ghost_figure");
    EXPECT_EQ(missing.skeleton(), nullptr);
    EXPECT_EQ(missing.AnimationName(), "");
    // One line comes from the library, which cannot read the file, and the second from the
    // component, which names the object and field that asked for it.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[1].find("ghost: SkeletonAnimation.skeletonDataName \"ghost_figure\""), std::string::npos) << log.lines[1];
    Run(0.1f);
    EXPECT_TRUE(Quads(missing).empty()) << "an empty figure draws nothing and does not fail";
}

}  // namespace
}  // namespace jf
