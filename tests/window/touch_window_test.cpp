// Two fingers on a real window: SDL finger events, pushed into SDL's own queue as a touch
// screen's driver would, run and jump the player through the HUD's buttons. Run under a
// virtual X server (tests/cli.cmake).

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/game_content.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "platform/app/app.hpp"
#include "platform/prefs/memory_prefs.hpp"
#include "platform/render/render_system.hpp"
#include "platform/services/analytics.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/engine/game_object.hpp"
#include "screens/home_ui.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/ui_manager.hpp"

namespace jf {
namespace {

// A finger event where a touch screen's driver puts it: positions are fractions of the
// window, from its top left.
void PushFinger(Uint32 type, SDL_FingerID finger, Vec2 screenPoint, Vec2 screen) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    // SDL tells simultaneous touches apart by this id, so the up event must carry the same id as
    // its down event.
    e.tfinger.fingerId = finger;
    e.tfinger.x = screenPoint.x / screen.x;
    // screenPoint counts upwards from the bottom while SDL counts downwards from the top, so y is
    // turned over: a point at three quarters of the height becomes 0.25.
    e.tfinger.y = 1.0f - screenPoint.y / screen.y;
    e.tfinger.pressure = 1.0f;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// The callback passes through three phases marked by the flags: start the level, put both fingers
// down, lift them half a second later. It notes the player's positions on the way, and the checks
// follow after the run.
TEST(TouchWindow, RunAndJumpWithTwoFingersAtOnce) {
    AppSettings settings;
    settings.mute = true;
    std::string error;
    std::unique_ptr<App> app = App::Open(settings, &error);
    ASSERT_TRUE(app) << error;
    Scene& scene = app->scene();
    scene.SetService<Prefs>(std::make_shared<MemoryPrefs>());
    scene.SetService<AnalyticsService>(std::make_shared<RecordingAnalytics>());
    GameContent content;
    content.Provide(scene);
    std::vector<ContentError> errors;
    ASSERT_TRUE(content.LoadSceneNow(scene, "game", errors)) << errors.front().What();

    bool started = false, pressed = false, released = false;
    Vec3 start;
    float top = 0, pressedAt = 0;
    float runWhileHeld = 0;
    RunEnd end = app->Run(20.0, [&] {
        PlayerController* player = PlayerController::Registered();
        if (!started) {
            if (!player || !UIManager::Registered()) return false;
            started = true;
            UIManager::Registered()->ingameUI->OnStart();
            // The level is started directly, without a press on the home screen, so the test hides
            // that screen itself.
            HomeUI::Current()->gameObject().SetActive(false);
            MapManager::Instance()->OnStart(0);
            return false;
        }
        float now = static_cast<float>(scene.time().time);
        Vec3 at = player->transform().position();
        if (!pressed && now > 1.0f) {
            // Landed: one finger on run right, one on jump, in the same frame.
            UiSystem& ui = scene.System<UiSystem>();
            // Lays the controls out first, so that the points asked for below belong to the
            // current layout.
            ui.Layout();
            Vec2 screen = scene.System<RenderSystem>().screenSize();
            // Both controls must exist under these paths: the result of FindControl is
            // dereferenced unchecked, and value() throws when there is no screen point.
            auto point = [&](const char* control) { return ui.ScreenPointOf(*ui.FindControl(control)).value(); };
            PushFinger(SDL_FINGERDOWN, 11, point("Canvas:InGameUI/Controls/BtnRight"), screen);
            PushFinger(SDL_FINGERDOWN, 12, point("Canvas:InGameUI/Controls/BtnJump"), screen);
            pressed = true;
            pressedAt = now;
            // Both results are measured from here: the distance run and the height gained.
            start = at;
            top = at.y;
            return false;
        }
        if (pressed && !released) {
            // Keeps the highest point on every call, since the player may already be falling again
            // when the fingers lift.
            top = std::max(top, at.y);
            if (now - pressedAt < 0.5f) return false;
            // Taken before the fingers lift, so it covers only movement made while the button was
            // held.
            runWhileHeld = at.x - start.x;
            Vec2 screen = scene.System<RenderSystem>().screenSize();
            // {0, 0} is the bottom left corner, which becomes x 0 and y 1 for SDL. The fingers
            // thus lift away from the points they pressed, and the id has to tie the release to
            // the press.
            PushFinger(SDL_FINGERUP, 11, {0, 0}, screen);
            PushFinger(SDL_FINGERUP, 12, {0, 0}, screen);
            released = true;
            return false;
        }
        // Runs on until 0.6 s after the press, so the release events are handled before the run
        // stops.
        return released && now - pressedAt > 0.6f;
    });
    EXPECT_EQ(end, RunEnd::Stopped);
    // Without a release the distance was never measured, so the comparisons below would mean
    // nothing.
    ASSERT_TRUE(released) << "the level never started";
    EXPECT_GT(runWhileHeld, 1.0f) << "the finger on the run button runs";
    EXPECT_GT(top, start.y + 1.0f) << "the other finger's jump jumps";
    EXPECT_TRUE(UIManager::Registered()->ingameUI->controlsShown()) << "touches show the controls";
}

}  // namespace
}  // namespace jf
