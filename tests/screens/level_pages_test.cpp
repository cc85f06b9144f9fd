// The atlas pages a level keeps in memory: its HUD and world, and none of the pages that only the
// menus or the level's dialogs draw, so a level pays for no menu background; and the home screen,
// which a player sees before every level, reads none of the pages of the level's dialogs.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/render/render_system.hpp"
#include "platform/render/sprite_atlas.hpp"
#include "platform/render/window.hpp"
#include "platform/ui/ui_system.hpp"
#include "support/game_fixture.hpp"

namespace jf::testing {
namespace {

// True when a page holding `name` (at any of its atlas's scales) is in memory.
bool OnALoadedPage(Sprites& sprites, const std::string& name) {
    SpriteRef sprite = sprites.Find(name);
    EXPECT_TRUE(sprite) << name;
    if (!sprite) return false;
    const std::vector<const Texture*> loaded = sprites.loadedPages();
    auto isLoaded = [&](const Texture* page) { return std::find(loaded.begin(), loaded.end(), page) != loaded.end(); };
    if (isLoaded(sprite->texture.get())) return true;
    return std::any_of(sprite->images.begin(), sprite->images.end(),
                       [&](const SpriteImage& image) { return isLoaded(image.texture); });
}

// Plays and draws `frames` frames of `game` in a 1280 x 720 window.
void DrawFrames(GameFixture& game, Window& window, int frames) {
    for (int i = 0; i < frames; ++i) {
        game.scene->System<RenderSystem>().SetScreenSize({1280, 720});
        game.Step(1);
        DrawScene(*game.scene, window.renderer());
        window.Present();
    }
}

TEST(LevelAtlasPages, ALevelKeepsOnlyThePagesOfWhatItDraws) {
    GameFixture game;
    ASSERT_TRUE(game.loaded) << JoinErrors(game.errors);
    std::string error;
    auto window = Window::Open(WindowSettings::HeadlessPictures(1280, 720), &error);
    ASSERT_TRUE(window) << error;
    game.StartLevel(1);  // the home screen hidden before anything was drawn
    DrawFrames(game, *window, 5);
    Sprites& sprites = *game.scene->Service<Sprites>();

    // What the level shows: the HUD's buttons and bars, the key counter, the world.
    for (const char* shown : {"ui/hud_btn_jump", "ui/hud_btn_setting", "ui/key_counter", "ui/icon_key"})
        EXPECT_TRUE(OnALoadedPage(sprites, shown)) << shown;
    // Art of the home screen, the level selection and the shop, and of the dialogs a level opens
    // only at its end or on a button.
    const char* notShown[] = {"ui/home_bg",      "ui/home_sun",      "ui/btn_play",     "ui/select_bg",
                              "ui/level_tile",   "ui/card_hero_panda", "ui/tab_active", "ui/free_key_panel",
                              "ui/coming_soon",  "ui/glow_rays",     "ui/dialog_panel", "ui/settings_panel"};
    for (const char* hidden : notShown) EXPECT_FALSE(OnALoadedPage(sprites, hidden)) << hidden;
}

TEST(LevelAtlasPages, TheHomeScreenReadsNeitherTheMenusNorTheDialogsPages) {
    GameFixture game;
    ASSERT_TRUE(game.loaded) << JoinErrors(game.errors);
    std::string error;
    auto window = Window::Open(WindowSettings::HeadlessPictures(1280, 720), &error);
    ASSERT_TRUE(window) << error;
    DrawFrames(game, *window, 3);
    Sprites& sprites = *game.scene->Service<Sprites>();
    for (const char* shown : {"ui/home_bg", "ui/btn_play", "ui/btn_pill_purple", "ui/hud_btn_setting"})
        EXPECT_TRUE(OnALoadedPage(sprites, shown)) << shown;
    for (const char* hidden : {"ui/select_bg", "ui/card_hero_panda", "ui/glow_rays", "ui/dialog_panel", "ui/settings_panel"})
        EXPECT_FALSE(OnALoadedPage(sprites, hidden)) << hidden;
}

}  // namespace
}  // namespace jf::testing
