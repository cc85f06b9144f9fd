// The newcomer's road through the screens in a real window, every button pressed by a mouse
// click at its place on the screen and the keys pressed through SDL's own event queue: home,
// its settings with the music switched off, the shop (a free key for a video, which also earns
// Nekoshi, put in use on the Heroes tab), Play, the level selection, level 1 played by its
// solution, the win screen, next, level 2 unlocked for a key, a run into its first trick with
// Nekoshi, the lose screen and its replay. Each screen
// is pictured and all its buttons must lie inside the window, on a desktop window and on a
// phone's. Run under a virtual X server (tests/cli.cmake); the pictures go to the folder given
// in JF_SCREENSHOT_DIR.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/character_view.hpp"
#include "core/game_content.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "core/user_config.hpp"
#include "platform/app/app.hpp"
#include "platform/content/json_file.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/input/replay_script.hpp"
#include "platform/input/sdl_input.hpp"
#include "platform/prefs/memory_prefs.hpp"
#include "platform/render/render_system.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/house_ad_network.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_system.hpp"
#include "screens/animated_button.hpp"
#include "support/test_ads.hpp"

namespace jf {
namespace {

std::string PictureDir() {
    const char* dir = std::getenv("JF_SCREENSHOT_DIR");
    return dir && *dir ? dir : ".";
}

// The scancode a keyboard sends for `key`.
SDL_Scancode ScancodeOf(Key key) {
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code)
        if (KeyFromScancode(code) == key) return static_cast<SDL_Scancode>(code);
    return SDL_SCANCODE_UNKNOWN;
}

void PushKey(Uint32 type, Key key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = ScancodeOf(key);
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_NE(e.key.keysym.scancode, SDL_SCANCODE_UNKNOWN);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// The left mouse button at `pixels` (from the bottom left of a window `height` pixels high),
// where the mouse's driver reports it: window coordinates from the top left.
void PushClick(Uint32 type, Vec2 pixels, float height) {
    SDL_Event e{};
    e.type = type;
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<int>(pixels.x);
    e.button.y = static_cast<int>(height - pixels.y);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// Every button on the screen whose rectangle leaves the window, one a line. The buttons of
// level pages out of view lie wholly beyond a side on purpose and are left out.
std::string ButtonsOutside(Scene& scene, Vec2 size) {
    UiSystem& ui = scene.System<UiSystem>();
    std::ostringstream out;
    for (AnimatedButton* button : scene.FindObjectsOfType<AnimatedButton>()) {
        GameObject& control = button->gameObject();
        if (!control.activeInHierarchy()) continue;
        auto* rect = control.GetComponent<RectTransform>();
        if (!rect) continue;
        Vec3 corners[4];
        rect->GetWorldCorners(corners);
        if (corners[0].x >= size.x || corners[2].x <= 0) continue;
        for (const Vec3& c : corners)
            if (c.x < -0.5f || c.y < -0.5f || c.x > size.x + 0.5f || c.y > size.y + 0.5f) {
                out << ui.ControlPath(control) << " reaches (" << c.x << ", " << c.y << ")\n";
                break;
            }
    }
    return out.str();
}

struct WindowSize {
    int width, height;
};

class WalkWindow : public ::testing::TestWithParam<WindowSize> {};

// One stop on the road: the screen is there once `control` can be found; it is pictured and
// `control` is clicked (no click for the stops where the keys play).
struct Stop {
    const char* picture;
    const char* control;
};

TEST_P(WalkWindow, ThroughEveryScreenByMouseClicks) {
    const WindowSize window = GetParam();
    AppSettings settings;
    settings.mute = true;
    settings.width = window.width;
    settings.height = window.height;
    std::string error;
    std::unique_ptr<App> app = App::Open(settings, &error);
    ASSERT_TRUE(app) << error;
    Scene& scene = app->scene();
    auto prefs = std::make_shared<MemoryPrefs>();
    scene.SetService<Prefs>(prefs);
    scene.SetService<AnalyticsService>(std::make_shared<RecordingAnalytics>());
    GameContent content;
    content.Provide(scene);
    ReplayScript solution = ReplayScript::Load(content.contentDir() + "/levels/level_01.replay");
    std::vector<ContentError> errors;
    // The house advertisements in their test mode: each one closes by itself, a rewarded one
    // watched to the end.
    ASSERT_TRUE(testing::InstallTestAds(scene, content));
    ASSERT_TRUE(content.LoadSceneNow(scene, "game", errors)) << errors.front().What();

    const std::vector<Stop> road = {
        {"home", "Home:BtnSetting"},
        {"settings_home", "SettingUI/Popup/Music/Btn"},
        {"settings_home_music_off", "SettingUI/Popup/Home/BtnDone"},
        {"home_after_settings", "Home:BtnShop"},
        {"shop_keys", "ShopUI:ContentItem/FreeKey"},
        {"shop_after_free_key", "ShopUI:Tabs/TabCharacter"},
        {"shop_heroes", "ShopUI:ContentCharacter/Card1/BtnEquip"},
        {"shop_nekoshi_in_use", "ShopUI:BtnBack"},
        {"home_again", "Home:BtnPlay"},
        {"level_select", "LevelSelectUI/Pages/Page0/Level1"},
        {"level_1", nullptr},
        {"win", "WinUI/Popup/BtnNext"},
        {"level_select_after_win", "LevelSelectUI/Pages/Page0/Level2/Locked"},
        {"unlock_dialog", "LevelSelectUI/AskUnlock/Popup/BtnUnlock"},
        {"level_select_unlocked", "LevelSelectUI/Pages/Page0/Level2"},
        {"level_2", nullptr},
        {"lose", "LoseUI/Popup/BtnReplay"},
        {"level_2_again", nullptr},
    };
    auto stopNamed = [&](const char* picture) {
        for (std::size_t i = 0; i < road.size(); ++i)
            if (std::string(road[i].picture) == picture) return i;
        return road.size();
    };
    const std::size_t level1 = stopNamed("level_1"), level2 = stopNamed("level_2"), level2Again = stopNamed("level_2_again");
    const std::string prefix = PictureDir() + "/walk_" + std::to_string(window.width) + "x" +
                               std::to_string(window.height) + "_";
    std::size_t at = 0;
    double seenAt = -1.0, levelStart = -1.0;
    bool pictured = false, clicked = false, holding = false;
    std::size_t nextKey = 0;
    ComponentRef<MapController> lastMap;
    std::vector<std::string> outside;
    const float frameCap = scene.time().maximumDeltaTime;

    RunEnd end = app->Run(150.0, [&] {
        const double now = app->runTime();
        const Vec2 size = scene.System<RenderSystem>().screenSize();
        UiSystem& ui = scene.System<UiSystem>();
        MapManager* maps = MapManager::Registered();
        MapController* map = maps ? maps->currentMap.Get() : nullptr;
        const Stop& stop = road[at];
        auto advance = [&] {
            ++at;
            seenAt = -1.0;
            pictured = clicked = false;
            return at == road.size();
        };

        if (!stop.control) {
            // A level: it starts when a new map is in play.
            if (levelStart < 0.0) {
                // (the replay may start the same map again)
                if (!map || (map == lastMap.Get() && at != level2Again)) return false;
                lastMap = maps->currentMap;
                // One physics step a frame while the level plays, as in a headless run: the
                // solution's steps then land where they do there, however slow the frames are.
                scene.mutableTime().maximumDeltaTime = scene.time().fixedDeltaTime;
                levelStart = scene.time().time;
                nextKey = 0;
            }
            const double t = scene.time().time - levelStart;
            if (!pictured && t > 2.0) {
                app->ScheduleScreenshot(prefix + stop.picture + ".png", now);
                pictured = true;
            }
            if (at == level1) {
                // Level 1 by its solution's key steps, then Right held until the win screen.
                while (nextKey < solution.steps.size() && solution.steps[nextKey].time <= t) {
                    const ReplayStep& step = solution.steps[nextKey++];
                    if (step.action != ReplayStep::Action::KeyUp) PushKey(SDL_KEYDOWN, step.key);
                    if (step.action != ReplayStep::Action::KeyDown) PushKey(SDL_KEYUP, step.key);
                    if (step.key == Key::Right) holding = step.action == ReplayStep::Action::KeyDown;
                }
                if (!ui.FindControl(road[at + 1].control)) return false;
            } else if (at == level2) {
                // Level 2: run right into its first trick until the lose screen comes.
                if (!holding && t > 0.5) {
                    PushKey(SDL_KEYDOWN, Key::Right);
                    holding = true;
                }
                if (!ui.FindControl(road[at + 1].control)) return false;
            } else {
                // The replay started the level again: pictured, the walk is over.
                if (!pictured || app->screenshotPending()) return false;
                return advance();
            }
            if (app->screenshotPending()) return false;
            if (holding) PushKey(SDL_KEYUP, Key::Right);
            holding = false;
            levelStart = -1.0;
            scene.mutableTime().maximumDeltaTime = frameCap;
            return advance();
        }

        if (clicked) {
            // The click is done once the next stop's screen is there, or before a level once
            // the clicked control is gone.
            const Stop& next = road[at + 1];
            bool done = next.control ? ui.FindControl(next.control) != nullptr : ui.FindControl(stop.control) == nullptr;
            return done ? advance() : false;
        }
        GameObject* control = ui.FindControl(stop.control);
        if (!control) {
            seenAt = -1.0;
            return false;
        }
        if (seenAt < 0.0) seenAt = now;
        // A screen takes presses once it has faded in.
        if (now - seenAt < 1.5) return false;
        if (!pictured) {
            app->ScheduleScreenshot(prefix + stop.picture + ".png", now);
            pictured = true;
            ui.Layout();
            std::string far = ButtonsOutside(scene, size);
            if (!far.empty()) outside.push_back(std::string(stop.picture) + ":\n" + far);
            return false;
        }
        if (app->screenshotPending()) return false;
        {
            ui.Layout();
            std::optional<Vec2> point = ui.ScreenPointOf(*control);
            EXPECT_TRUE(point) << stop.control << " has no place on the screen";
            if (!point) return true;
            PushClick(SDL_MOUSEBUTTONDOWN, *point, size.y);
            PushClick(SDL_MOUSEBUTTONUP, *point, size.y);
            clicked = true;
            seenAt = now;
            return false;
        }
        return false;
    });
    ASSERT_EQ(end, RunEnd::Stopped) << "the walk got stuck at " << road[std::min(at, road.size() - 1)].picture;
    for (const std::string& far : outside) ADD_FAILURE() << "buttons outside the " << window.width << "x" << window.height << " window on " << far;
    EXPECT_TRUE(app->lastError().empty()) << app->lastError();

    UserConfig* config = UserConfig::Instance();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->levelWin, std::vector<int>{1}) << "one win, of level 1";
    EXPECT_EQ(config->Key(), 2) << "the free key and the two of the win less the one that unlocked level 2";
    EXPECT_EQ(config->levelUnlock, (std::vector<int>{1, 2}));
    EXPECT_EQ(config->AmountDie(), 1);
    EXPECT_EQ(config->Level(), 2);
    EXPECT_EQ(config->Music(), 0) << "switched off in the home settings";
    EXPECT_EQ(prefs->GetInt("Music"), 0);
    EXPECT_EQ(prefs->GetInt("Key"), 2) << "the keys are stored too";
    EXPECT_EQ(config->SkinUsing(), 1);
    PlayerController* player = PlayerController::Instance();
    ASSERT_TRUE(player);
    const CharacterView& view = *player->gameObject().GetComponent<CharacterView>();
    ASSERT_EQ(view.graphics.size(), 4u);
    for (std::size_t skin = 0; skin < view.graphics.size(); ++skin) {
        EXPECT_EQ(view.graphics[skin]->activeSelf(), skin == 1) << "Nekoshi plays the level, skin " << skin;
    }
}

INSTANTIATE_TEST_SUITE_P(DesktopAndPhone, WalkWindow, ::testing::Values(WindowSize{1280, 720}, WindowSize{2340, 1080}),
                         [](const ::testing::TestParamInfo<WindowSize>& shape) {
                             return std::to_string(shape.param.width) + "x" + std::to_string(shape.param.height);
                         });

}  // namespace
}  // namespace jf
