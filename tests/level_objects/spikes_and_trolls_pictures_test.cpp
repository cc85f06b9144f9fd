// Pictures of the spikes and the sky trolls, drawn headless the way the player sees them
// (written to screenshots/ in the build tree): everything at rest, then trolled, with a look at
// the pixels that must show.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>

#include "core/map_manager.hpp"
#include "level_objects/block_world.hpp"
#include "level_objects/spikes_and_trolls.hpp"
#include "platform/anim/animation_state.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/virtual_camera.hpp"
#include "platform/render/window.hpp"
#include "platform/ui/ui_system.hpp"
#include "screens/home_ui.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/ui_manager.hpp"

namespace jf {
namespace {

using testing::BlockWorld;

constexpr int kWidth = 960, kHeight = 540;

struct Picture {
    SDL_Surface* rgba = nullptr;
    explicit Picture(const std::string& path) {
        if (SDL_Surface* shot = IMG_Load(path.c_str())) {
            rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(shot);
        }
    }
    ~Picture() { SDL_FreeSurface(rgba); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    /// The colour at pixel (x, y) from the top left, as 0xAABBGGRR.
    Uint32 At(int x, int y) const { return static_cast<const Uint32*>(rgba->pixels)[y * (rgba->pitch / 4) + x]; }
    int Red(SDL_Point p) const { return static_cast<int>(At(p.x, p.y) & 0xff); }
    int Green(SDL_Point p) const { return static_cast<int>((At(p.x, p.y) >> 8) & 0xff); }
    int Blue(SDL_Point p) const { return static_cast<int>((At(p.x, p.y) >> 16) & 0xff); }
};

// A little level drawn with grass under a sky, with every spike and sky troll in view.
struct Stage : BlockWorld {
    std::unique_ptr<Window> window;
    std::string dir = std::string(JF_TEST_BINARY_DIR) + "/screenshots";
    GameObject* sun = nullptr;
    GameObject* dark = nullptr;
    GameObject* thunder = nullptr;
    GameObject* face = nullptr;
    GameObject* board = nullptr;
    GameObject* machine = nullptr;

    Stage() {
        std::string error;
        window = Window::Open(WindowSettings::HeadlessPictures(kWidth, kHeight), &error);
        if (!window) throw std::runtime_error(error);
        std::filesystem::create_directories(dir);
        Ground({0, -0.5f}, {24, 1});
        for (int x = -12; x < 12; ++x)
            for (int row = 0; row < 2; ++row)
                SpawnJson(std::string(R"({"objects": [{"name": "Tile", "components": [{"type": "SpriteRenderer", "sprite": "world/)") +
                              (row == 0 ? "ground_grass" : "ground_dirt") + R"(", "sortingOrder": 10}]}]})",
                          {x + 0.5f, -0.5f - static_cast<float>(row)});
        SpawnJson(R"({"objects": [{"name": "Sky", "scale": [30, 14], "components": [{"type": "SpriteRenderer", "sprite": "world/background_sky", "sortingOrder": -100}]}]})",
                  {0, 4});
        for (float x : {4.0f, 5.0f}) Spawn("punji", {x, 0.5f});
        Spawn("punji_move", {-5.0f, 2.2f}).GetComponent<PunjiMove>()->path = {{-5, 2.2f, 0}, {-5, 3.2f, 0}};
        machine = &Spawn("punji_machine", {-2.5f, 1.0f});
        board = &Spawn("punji_anim", {2.0f, 0.5f});
        Spawn("invisible_coat", {6.8f, 0.35f});
        sun = &Spawn("sun", {-6.0f, 7.0f});
        dark = &Spawn("cloud_dark", {-0.5f, 7.4f});
        thunder = &Spawn("cloud_flash", {4.5f, 7.4f});
        face = &Spawn("face_troll", {1.0f, 4.2f});
        if (VirtualCamera* camera = MapManager::Instance()->camVirtual.Get()) camera->followOffset = {0, 4.0f, -10};
        UIManager::Instance()->ingameUI->OnStart();
        // Played, not on the home screen.
        if (HomeUI* home = HomeUI::Current()) home->gameObject().SetActive(false);
    }
    std::string Shoot(const std::string& name) {
        const std::string path = dir + "/" + name + ".png";
        DrawScene(*scene, window->renderer());
        std::string error;
        if (!window->Screenshot(path, &error)) throw std::runtime_error(error);
        window->Present();
        return path;
    }
    SDL_Point Pixel(Vec3 p) {
        const Vec3 s = Camera::Main(*scene)->WorldToScreenPoint(p);
        return {static_cast<int>(s.x), kHeight - static_cast<int>(s.y)};
    }
};

TEST(SpikesAndTrollsPictures, AtRestAndTrolled) {
    Stage s;
    s.StartAt({0.5f, 0});
    s.Seconds(0.3f);
    {
        Picture rest(s.Shoot("spikes_and_trolls_at_rest"));
        ASSERT_NE(rest.rgba, nullptr);
        const SDL_Point sunDisc = s.Pixel({-6.0f + 0.35f, 7.0f + 0.4f, 0});
        EXPECT_GT(rest.Red(sunDisc), 0xe0) << "the sun is golden";
        EXPECT_GT(rest.Green(sunDisc), 0xa0);
        EXPECT_LT(rest.Blue(sunDisc), 0x80);
        const SDL_Point cloud = s.Pixel({-0.5f - 0.8f, 7.4f + 0.1f, 0});
        EXPECT_GT(rest.Blue(cloud), 0xe0) << "the cloud is white at rest";
        EXPECT_GT(rest.Red(cloud), 0xe0);
    }
    auto& sun = *s.sun->GetComponent<Sun>();
    sun.targetposition = {-3.0f, 4.0f, 0};
    sun.duration = 1.0f;
    sun.Troll();
    s.dark->GetComponent<CloudDark>()->dark.Get()->state()->SetAnimation(0, "troll 2", true);
    auto& thunder = *s.thunder->GetComponent<CloudFlash>();
    thunder.posSpawn = {4.0f, 6.6f, 0};
    thunder.Activation();
    s.face->GetComponent<FaceTroll>()->Troll();
    s.board->GetComponent<PunjiAnim>()->skeletonAnimation.Get()->SetAnimationName("animation");
    s.Seconds(0.12f);
    Picture trolled(s.Shoot("spikes_and_trolls_trolled"));
    ASSERT_NE(trolled.rgba, nullptr);
    const SDL_Point cloud = s.Pixel({-0.5f - 0.8f, 7.4f + 0.1f, 0});
    EXPECT_LT(trolled.Blue(cloud), 0x90) << "the dark cloud is slate grey";
    const SDL_Point grin = s.Pixel({1.0f, 4.2f - 0.1f, 0});
    EXPECT_GT(trolled.Red(grin), 0xe0) << "the troll face's white grin shows";
    EXPECT_GT(trolled.Blue(grin), 0xe0);
}

}  // namespace
}  // namespace jf
