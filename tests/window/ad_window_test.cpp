// The house advertisements in a real window: an interstitial closed with Escape, a rewarded
// one closed early with a finger (no reward) and one watched to the end and closed with the
// mouse (reward), each pictured while on the screen. Run under a virtual X server
// (tests/cli.cmake); the pictures go to the folder given in JF_SCREENSHOT_DIR.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/game_content.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "platform/app/app.hpp"
#include "platform/content/json_file.hpp"
#include "platform/prefs/memory_prefs.hpp"
#include "platform/render/render_system.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/house_ad_network.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/ui_manager.hpp"
#include "services/tarnel_bridge.hpp"

namespace jf {
namespace {

// SDL_PushEvent returns 1 when the event is queued, 0 when a filter drops it and a negative number
// on error. The ASSERT ends only this helper, not the test that calls it.
void PushKey(Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// A finger at the centre of `pixels` (from the top left of a screen of `size`), as a touch
// screen's driver reports it.
void PushFinger(Uint32 type, Rect pixels, Vec2 size) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 7;
    // SDL reports fingers as fractions of the window from 0 to 1: pixel 320 on a screen 1280 wide
    // becomes 0.25.
    e.tfinger.x = pixels.center().x / size.x;
    e.tfinger.y = pixels.center().y / size.y;
    e.tfinger.pressure = 1.0f;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void PushClick(Uint32 type, Rect pixels) {
    SDL_Event e{};
    e.type = type;
    // SDL marks mouse events made from touches with SDL_TOUCH_MOUSEID; 0 makes this an ordinary
    // mouse.
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    // Mouse positions are whole pixels, not fractions as for fingers.
    e.button.x = static_cast<int>(pixels.center().x);
    e.button.y = static_cast<int>(pixels.center().y);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

std::string PictureDir() {
    const char* dir = std::getenv("JF_SCREENSHOT_DIR");
    // An empty variable counts as unset; either way the pictures go to the current folder.
    return dir && *dir ? dir : ".";
}

// Plays the whole sequence inside one App::Run. Its callback is a state machine that asks the
// bridge for the next advertisement, waits for the picture, pushes the closing input and then
// waits over later calls for the effect. The input goes through SDL's event queue, so the way from
// event to close button is tested too. The counters are checked after the run.
TEST(AdWindow, InterstitialAndRewardedShowOverTheGameAndClose) {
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

    std::string text, problem;
    ASSERT_TRUE(ReadContentFile(content.contentDir() + "/config/ads.json", text, problem)) << problem;
    std::vector<ContentError> errors;
    AdSettings keys;
    HouseAdSettings house;
    // The same text is parsed twice, once for the ad unit ids and once for the house network's
    // behaviour; && skips the second parse when the first fails.
    ASSERT_TRUE(ParseAdSettings(text, "ads.json", keys, errors) && ParseHouseAdSettings(text, "ads.json", house, errors));
    // The shipped behaviour, but every load filled and shown, so the run always has pictures.
    house.fillRate = 1.0f;
    house.failureRate = 0.0f;
    house.loadDelay = 0.5f;
    // Installed after the overrides above, so that the network gets the changed values, and before
    // the scene loads.
    HouseAdNetwork& network = HouseAdNetwork::Install(scene, keys, house);
    ASSERT_TRUE(content.LoadSceneNow(scene, "game", errors)) << errors.front().What();

    const std::string dir = PictureDir();
    // The values stand in the order of the run, and the failure message after it prints the one
    // reached as a number: 0 is Start, 3 is Rewarded, 7 is Done.
    enum class Step { Start, Interstitial, CloseInterstitial, Rewarded, CloseEarly, Watched, CloseWatched, Done };
    Step step = Step::Start;
    int interClosed = 0, earned = 0;
    double shownAt = 0.0;
    // Limits the closing input to one press per advertisement, because the callback runs again
    // while the advertisement is still up. It has to be false again before the next one.
    bool pressed = false;
    auto ready = [&](AdFormat f) {
        return network.IsReady(f, f == AdFormat::Interstitial ? keys.interstitialAdUnitId : keys.rewardedAdUnitId);
    };
    // Builds a new list for each rewarded showing, but both count into the same `earned`, so a
    // total of 1 means that just one of the two paid.
    auto earn = [&] {
        ListenerList a;
        a.AddListener([&] { ++earned; });
        return a;
    };
    Vec2 size;
    // The callback returns true to stop the run. If a step never gets what it waits for, the limit
    // of 40 seconds ends the run instead, and the check on `end` fails.
    RunEnd end = app->Run(40.0, [&] {
        double now = app->runTime();
        size = scene.System<RenderSystem>().screenSize();
        switch (step) {
            case Step::Start:
                // The steps below reach these objects through static pointers, so nothing starts
                // until the player, the UI manager and the bridge are all there.
                if (!PlayerController::Registered() || !UIManager::Registered() || !TarnelBridge::instance) return false;
                UIManager::Registered()->ingameUI->OnStart();
                MapManager::Instance()->OnStart(0);
                TarnelBridge::instance->SetTimeShowAds(0.0f);
                step = Step::Interstitial;
                return false;
            case Step::Interstitial: {
                if (!ready(AdFormat::Interstitial) || now < 1.5) return false;
                ListenerList closed;
                closed.AddListener([&] { ++interClosed; });
                TarnelBridge::instance->ShowInterstitial(std::move(closed));
                shownAt = now;
                // The next step does nothing while the picture is pending, so the advertisement is
                // still up when it is taken 2.6 s from now.
                app->ScheduleScreenshot(dir + "/ad_interstitial.png", now + 2.6);
                step = Step::CloseInterstitial;
                return false;
            }
            case Step::CloseInterstitial:
                if (app->screenshotPending()) return false;
                // Escape waits until the advertisement can be closed: an earlier key might go
                // unheard, and `pressed` allows no second try.
                if (!pressed && network.showing() && network.closable()) {
                    pressed = true;
                    PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
                    PushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
                }
                // Goes on when the closing action has run, not merely when the key has been
                // pushed.
                if (interClosed == 0) return false;
                pressed = false;
                step = Step::Rewarded;
                return false;
            case Step::Rewarded:
                if (!ready(AdFormat::Rewarded)) return false;
                TarnelBridge::instance->ShowRewarded(earn());
                // At 2.2 s the countdown is still running, so the close that follows the picture
                // comes too early for the reward.
                app->ScheduleScreenshot(dir + "/ad_rewarded_countdown.png", now + 2.2);
                step = Step::CloseEarly;
                return false;
            case Step::CloseEarly:
                if (app->screenshotPending()) return false;
                // After its single tap the step waits here until the advertisement is gone.
                if (network.showing()) {
                    if (!pressed) {
                        pressed = true;
                        PushFinger(SDL_FINGERDOWN, HouseAdNetwork::CloseButtonRect(size), size);
                        PushFinger(SDL_FINGERUP, HouseAdNetwork::CloseButtonRect(size), size);
                    }
                    return false;
                }
                pressed = false;
                step = Step::Watched;
                return false;
            case Step::Watched:
                // The second rewarded showing needs a loaded advertisement again, so this may wait
                // for some calls.
                if (!ready(AdFormat::Rewarded)) return false;
                TarnelBridge::instance->ShowRewarded(earn());
                // By 5.6 s the reward has been earned. The click waits for this picture, which is
                // what sets this close apart from the early one.
                app->ScheduleScreenshot(dir + "/ad_rewarded_earned.png", now + 5.6);
                step = Step::CloseWatched;
                return false;
            case Step::CloseWatched:
                if (app->screenshotPending()) return false;
                if (network.showing()) {
                    if (!pressed) {
                        pressed = true;
                        PushClick(SDL_MOUSEBUTTONDOWN, HouseAdNetwork::CloseButtonRect(size));
                        PushClick(SDL_MOUSEBUTTONUP, HouseAdNetwork::CloseButtonRect(size));
                    }
                    return false;
                }
                step = Step::Done;
                return true;
            case Step::Done: return true;
        }
        return true;
    });
    EXPECT_EQ(end, RunEnd::Stopped) << "the run got stuck before step " << static_cast<int>(step);
    EXPECT_EQ(interClosed, 1) << "Escape closed the interstitial and its action ran once";
    EXPECT_GE(app->runTime() - shownAt, 2.0);
    EXPECT_EQ(earned, 1) << "only the rewarded advertisement watched to the end paid";
    EXPECT_EQ(network.displayedCount(AdFormat::Interstitial), 1);
    // The advertisement closed early counts as displayed as well, though it paid nothing.
    EXPECT_EQ(network.displayedCount(AdFormat::Rewarded), 2);
    EXPECT_TRUE(app->lastError().empty()) << app->lastError();
}

}  // namespace
}  // namespace jf
