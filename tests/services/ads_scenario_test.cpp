// The shipped game scene with the house-ad network in test mode: a level change through the
// facade shows an interstitial only once more than 45 s of game time have passed.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/game_content.hpp"
#include "core/map_manager.hpp"
#include "core/sound_and_audio_manager.hpp"
#include "core/user_config.hpp"
#include "platform/content/json_file.hpp"
#include "platform/log/log.hpp"
#include "platform/prefs/memory_prefs.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/house_ad_network.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/ui_manager.hpp"
#include "services/tarnel_bridge.hpp"
#include "support/test_ads.hpp"

namespace jf {
namespace {

// The shipped scene ready to play level 1, with settings in memory, recorded analytics and the
// test ad network. The services are set before the scene loads, so they are in place for its
// objects.
struct AdGame {
    GameContent content;
    std::shared_ptr<MemoryPrefs> prefs = std::make_shared<MemoryPrefs>();
    std::unique_ptr<Scene> scene = std::make_unique<Scene>(1);
    HouseAdNetwork* network = nullptr;

    AdGame() {
        scene->SetService<Prefs>(prefs);
        scene->SetService<AnalyticsService>(std::make_shared<RecordingAnalytics>());
        content.Provide(*scene);
        network = testing::InstallTestAds(*scene, content);
        std::vector<ContentError> errors;
        EXPECT_TRUE(content.LoadSceneNow(*scene, "game", errors)) << JoinErrors(errors);
        StartLevel(1);
    }
    // The scene goes first, so the process-wide log switch is turned back on only after its
    // teardown, and later tests start with diagnostics enabled.
    ~AdGame() {
        scene.reset();
        Log::SetDiagnosticsEnabled(true);
    }

    // `number` counts from 1, as the stored level does, while the map manager takes an index from
    // 0: level 2 is stored as 2 and started with `OnStart(1)`.
    void StartLevel(int number) {
        SoundAndAudioManager::Instance()->PlayIngameMusic();
        UserConfig::Instance()->SetLevel(number);
        if (InGameUI* hud = UIManager::Instance()->ingameUI.Get()) hud->OnStart();
        MapManager::Instance()->OnStart(number - 1);
    }
    // Stops at the first frame at or past `seconds`, so it can overshoot by a part of one 0.02 s
    // frame.
    void RunTo(double seconds) {
        while (scene->time().time < seconds) scene->Frame(0.02f);
    }
    /// Asks for the next level as the screens do: the interstitial first, the change in its
    /// completion action.
    void NextLevelThroughTheFacade(int& changes) {
        ListenerList action;
        // The action can run in a later frame, so the caller's counter and this object must
        // outlive it.
        action.AddListener([this, &changes] {
            ++changes;
            StartLevel(2);
        });
        TarnelBridge::instance->ShowInterstitial(std::move(action));
    }
};

struct LevelChangeCase {
    const char* title;
    double at;
    // Advertisements displayed by the end; 0 also means that the level must change inside the call
    // itself.
    int interstitials;
};

class LevelChangeThroughTheFacade : public ::testing::TestWithParam<LevelChangeCase> {};

TEST_P(LevelChangeThroughTheFacade, ShowsAnInterstitialOnlyAfterTheInterval) {
    const LevelChangeCase& c = GetParam();
    AdGame game;
    ASSERT_TRUE(TarnelBridge::instance) << "the game scene holds the facade";
    game.RunTo(c.at);
    ASSERT_TRUE(game.network->IsReady(AdFormat::Interstitial, game.scene->Service<AdSettings>()->interstitialAdUnitId))
        << "the ad manager keeps an interstitial loaded";
    int changes = 0;
    game.NextLevelThroughTheFacade(changes);
    // No frame has run since the call: at 30 s the counter is already 1, at 46 s it is still 0
    // because the advertisement holds the action back.
    EXPECT_EQ(changes, c.interstitials == 0 ? 1 : 0) << "without an advertisement the level changes at once";
    // Within this second the advertisement of the 46 s case must open, close and run the action.
    game.RunTo(c.at + 1.0);
    EXPECT_EQ(game.network->displayedCount(AdFormat::Interstitial), c.interstitials);
    EXPECT_EQ(changes, 1) << "the level changes exactly once";
    EXPECT_EQ(UserConfig::Instance()->Level(), 2);
    EXPECT_FALSE(game.network->showing());
}

INSTANTIATE_TEST_SUITE_P(Scenario, LevelChangeThroughTheFacade,
                         ::testing::Values(LevelChangeCase{"Before45Seconds", 30.0, 0},
                                           LevelChangeCase{"After45Seconds", 46.0, 1}),
                         [](const ::testing::TestParamInfo<LevelChangeCase>& row) { return std::string(row.param.title); });

}  // namespace
}  // namespace jf
