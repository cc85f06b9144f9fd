// Pictures of the pipes, teleports and switches, of a signpost's message and of the fake error
// scene, drawn headless the way the player sees them (written to screenshots/ in the build
// tree), with a look at the pixels that must show.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>

#include "core/map_manager.hpp"
#include "level_objects/picture_stage.hpp"
#include "level_objects/pipes_and_exits.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/virtual_camera.hpp"
#include "platform/render/window.hpp"
#include "platform/ui/ui_system.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/ui_manager.hpp"

namespace jf {
namespace {

using testing::Picture;
using Stage = testing::PictureStage;

TEST(PipesAndExitsPictures, ThePipesTeleportsAndSwitches) {
    Stage s;
    s.SpawnJson(R"({"objects": [{"template": "pipeline"}]})", {-7, 1.4f});
    GameObject& troll = s.SpawnJson(R"({"objects": [{"template": "pipeline_troll"}]})", {-3.5f, 1.4f});
    GameObject& fake = s.SpawnJson(R"({"objects": [{"template": "pipeline_fake"}]})", {0, 1.4f});
    s.SpawnJson(R"({"objects": [{"template": "teleport"}]})", {2.6f, 0.8f});
    s.SpawnJson(R"({"objects": [{"template": "switch_teleport"}]})", {-7, 5});
    s.SpawnJson(R"({"objects": [{"template": "switch_control"}]})", {0, 5});
    s.SpawnJson(R"({"objects": [{"template": "key"}]})", {4.3f, 3.5f});
    s.SpawnJson(R"({"objects": [{"template": "barrier"}]})", {5.4f, 1.5f});
    s.StartAt({0, 2.9f});
    s.Seconds(0.5f);
    // The fake pipe has taken the player in; the trick pipe's glove is out.
    EXPECT_FALSE(fake.GetComponent<Collider2D>()->enabled());
    SkeletonAnimation& glove = *troll.transform().Find("Pipe/Glove")->gameObject().GetComponent<SkeletonAnimation>();
    glove.gameObject().SetActive(true);
    glove.state()->SetAnimation(0, "action", false);
    s.Seconds(0.4f);
    const std::string path = s.Shoot("pipes_teleports_switches");
    Picture shot(path);
    ASSERT_NE(shot.rgba, nullptr);
    // The glove, red, above the trick pipe's rim.
    const SDL_Point fist = s.Pixel({-3.5f, 1.9f + 1.6f + 0.4f, 0});
    const Uint32 c = shot.At(fist.x, fist.y);
    EXPECT_GT(c & 0xff, 0xc0u) << "red";
    EXPECT_LT((c >> 8) & 0xff, 0x80u);
}

TEST(PipesAndExitsPictures, ATeleportFlashesAtItsEntryAndItsExit) {
    Stage s;
    s.SpawnJson(R"({"objects": [{"template": "teleport"}]})", {0, 0.8f});
    s.StartAt({-2, 0});
    s.Press(Key::Right);
    ASSERT_TRUE(s.RunUntil([&] { return !s.player().gameObject().activeSelf(); }, 3.0f));
    s.Release(Key::Right);
    s.Seconds(0.6f);
    Picture shot(s.Shoot("teleport_flash"));
    ASSERT_NE(shot.rgba, nullptr);
    // The exit's flash, pale violet, over the exit portal's stone ring.
    const SDL_Point ring = s.Pixel({5 + 0.58f, 0.8f, 0});
    const Uint32 c = shot.At(ring.x, ring.y);
    EXPECT_GT((c >> 16) & 0xff, c & 0xff) << "more blue than red";
}

TEST(PipesAndExitsPictures, ASignpostMessageReadsWellOnScreen) {
    Stage s;
    GameObject& sign = s.SpawnJson(R"({"objects": [{"template": "signpost",
        "overrides": {"Message/Text/Text.text": "Not every pipe is\na way out..."}}]})", {1, 0.8f});
    s.StartAt({-2, 0});
    s.Seconds(0.2f);
    const Vec3 board{1 - 1.5f, 0.8f + 2.3f + 0.7f, 0};   // inside the board, left of the words
    const SDL_Point early = s.Pixel(board);
    const Uint32 before = Picture(s.Shoot("signpost_before")).At(early.x, early.y);
    s.Play("0.00 down Right\n0.45 up Right");
    s.Seconds(0.5f);
    const SDL_Point at = s.Pixel(board);
    ASSERT_TRUE(sign.transform().GetChild(0).gameObject().activeSelf());
    Picture shot(s.Shoot("signpost_message"));
    ASSERT_NE(shot.rgba, nullptr);
    EXPECT_NE(shot.At(at.x, at.y), before) << "the board covers the sky";
    EXPECT_EQ(shot.At(at.x, at.y) & 0xffffff, 0xd6f4ffu) << "in the parchment colour";
}

TEST(PipesAndExitsPictures, TheFakeErrorSceneLooksLikeACrash) {
    Stage s;
    s.SpawnJson(R"({"objects": [{"template": "map_error"}]})", {2, 2});
    s.StartAt({-2, 0});
    s.Seconds(0.2f);
    s.Shoot("map_error_before");
    s.Play("0.00 down Right\n0.40 up Right");
    s.Seconds(0.8f);
    Picture shot(s.Shoot("map_error"));
    ASSERT_NE(shot.rgba, nullptr);
    // The error box's face, light grey, where the template's layout puts it.
    const SDL_Point face = s.Pixel({2 + 3 + 2.5f, MapError::kMapErrorY + 17.0f - 0.4f, 0});
    EXPECT_EQ(shot.At(face.x, face.y) & 0xffffff, 0xf0f0f0u);
    // The broken picture behind it, dark, in a corner.
    EXPECT_LT(shot.At(20, 20) & 0xff, 0x40u);
}

}  // namespace
}  // namespace jf
