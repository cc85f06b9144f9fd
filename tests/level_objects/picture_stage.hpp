#pragma once
// Pictures of level objects drawn headless the way the player sees them (written to
// screenshots/ in the build tree): a little level with grass under a sky, and a look at pixels.

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/map_manager.hpp"
#include "level_objects/block_world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/virtual_camera.hpp"
#include "platform/render/window.hpp"
#include "platform/ui/ui_system.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/ui_manager.hpp"

namespace jf::testing {

/// A PNG read back as RGBA pixels.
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

/// A little level drawn with grass: a floor whose top is at y = 0 from x = -12 to 12, a sky,
/// the camera 4 units above the player, and the HUD as in play.
struct PictureStage : BlockWorld {
    static constexpr int kWidth = 960, kHeight = 540;
    std::unique_ptr<Window> window;
    std::string dir = std::string(JF_TEST_BINARY_DIR) + "/screenshots";

    PictureStage() {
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
        if (VirtualCamera* camera = MapManager::Instance()->camVirtual.Get()) camera->followOffset = {0, 4.0f, -10};
        UIManager::Instance()->ingameUI->OnStart();
    }
    /// Draws what the player sees now into screenshots/`name`.png and returns its path.
    std::string Shoot(const std::string& name) {
        const std::string path = dir + "/" + name + ".png";
        DrawScene(*scene, window->renderer());
        std::string error;
        if (!window->Screenshot(path, &error)) throw std::runtime_error(error);
        window->Present();
        return path;
    }
    /// Where world point `p` is drawn, in pixels from the top left.
    SDL_Point Pixel(Vec3 p) {
        const Vec3 s = Camera::Main(*scene)->WorldToScreenPoint(p);
        return {static_cast<int>(s.x), kHeight - static_cast<int>(s.y)};
    }
};

}  // namespace jf::testing
