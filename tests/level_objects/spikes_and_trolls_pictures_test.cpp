// Pictures of the spikes and the sky trolls, drawn headless the way the player sees them
// (written to screenshots/ in the build tree): everything at rest, then trolled, with a look at
// the pixels that must show.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>

#include "core/map_manager.hpp"
#include "level_objects/picture_stage.hpp"
#include "level_objects/spikes_and_trolls.hpp"
#include "platform/anim/animation_state.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/virtual_camera.hpp"
#include "platform/render/window.hpp"
#include "platform/ui/ui_system.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/ui_manager.hpp"

namespace jf {
namespace {

using testing::Picture;

// A little level drawn with grass under a sky, with every spike and sky troll in view.
struct Stage : testing::PictureStage {
    // Plain pointers to objects that belong to the scene, kept so that the test can set off each
    // one after the first picture.
    GameObject* sun = nullptr;
    GameObject* dark = nullptr;
    GameObject* thunder = nullptr;
    GameObject* face = nullptr;
    GameObject* board = nullptr;
    GameObject* machine = nullptr;

    Stage() {
        for (float x : {4.0f, 5.0f}) Spawn("punji", {x, 0.5f});
        // The path begins where the spike is placed, so it rises one unit from there without a
        // jump.
        Spawn("punji_move", {-5.0f, 2.2f}).GetComponent<PunjiMove>()->path = {{-5, 2.2f, 0}, {-5, 3.2f, 0}};
        machine = &Spawn("punji_machine", {-2.5f, 1.0f});
        board = &Spawn("punji_anim", {2.0f, 0.5f});
        Spawn("invisible_coat", {6.8f, 0.35f});
        sun = &Spawn("sun", {-6.0f, 7.0f});
        dark = &Spawn("cloud_dark", {-0.5f, 7.4f});
        thunder = &Spawn("cloud_flash", {4.5f, 7.4f});
        face = &Spawn("face_troll", {1.0f, 4.2f});
    }
};

TEST(SpikesAndTrollsPictures, AtRestAndTrolled) {
    Stage s;
    s.StartAt({0.5f, 0});
    s.Seconds(0.3f);
    {
        Picture rest(s.Shoot("spikes_and_trolls_at_rest"));
        // The colour checks below read this picture's pixels, so a failed shot has to end the test
        // here.
        ASSERT_NE(rest.rgba, nullptr);
        const SDL_Point sunDisc = s.Pixel({-6.0f + 0.35f, 7.0f + 0.4f, 0});
        EXPECT_GT(rest.Red(sunDisc), 0xe0) << "the sun is golden";
        EXPECT_GT(rest.Green(sunDisc), 0xa0);
        EXPECT_LT(rest.Blue(sunDisc), 0x80);
        // The same spot on the cloud, (-1.3, 7.5), is read again in the second picture, so the
        // change from white to grey comes from the cloud alone.
        const SDL_Point cloud = s.Pixel({-0.5f - 0.8f, 7.4f + 0.1f, 0});
        EXPECT_GT(rest.Blue(cloud), 0xe0) << "the cloud is white at rest";
        EXPECT_GT(rest.Red(cloud), 0xe0);
    }
    auto& sun = *s.sun->GetComponent<Sun>();
    // Target and duration are set before Troll() starts the move. With a full second to travel,
    // the sun is still on its way when the picture is taken 0.12 s later.
    sun.targetposition = {-3.0f, 4.0f, 0};
    sun.duration = 1.0f;
    sun.Troll();
    // Setting the animation directly changes only the look. The cloud's own Activation() would
    // also kill the player.
    s.dark->GetComponent<CloudDark>()->dark.Get()->state()->SetAnimation(0, "troll 2", true);
    auto& thunder = *s.thunder->GetComponent<CloudFlash>();
    // The bolts start around this point, just below the cloud, so it has to be set before
    // Activation() releases them.
    thunder.posSpawn = {4.0f, 6.6f, 0};
    thunder.Activation();
    s.face->GetComponent<FaceTroll>()->Troll();
    s.board->GetComponent<PunjiAnim>()->skeletonAnimation.Get()->SetAnimationName("animation");
    // Long enough for the new poses to show, short enough to catch the bolts before they have
    // finished falling.
    s.Seconds(0.12f);
    Picture trolled(s.Shoot("spikes_and_trolls_trolled"));
    ASSERT_NE(trolled.rgba, nullptr);
    const SDL_Point cloud = s.Pixel({-0.5f - 0.8f, 7.4f + 0.1f, 0});
    EXPECT_LT(trolled.Blue(cloud), 0x90) << "the dark cloud is slate grey";
    // A point 0.1 below the face's centre. Red and blue must both be high, which tells white from
    // the sun's gold.
    const SDL_Point grin = s.Pixel({1.0f, 4.2f - 0.1f, 0});
    EXPECT_GT(trolled.Red(grin), 0xe0) << "the troll face's white grin shows";
    EXPECT_GT(trolled.Blue(grin), 0xe0);
}

}  // namespace
}  // namespace jf
