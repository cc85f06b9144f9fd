#pragma once
// The real game scene, loaded from the shipped content into a headless scene with an in-memory
// settings store: what scenario tests and benchmarks play in.

#include <memory>
#include <string>
#include <vector>

#include "core/game_content.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "core/user_config.hpp"
#include "platform/engine/main_thread_queue.hpp"
#include "platform/engine/scene.hpp"
#include "platform/log/log.hpp"
#include "platform/prefs/memory_prefs.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/remote_config.hpp"
#include "platform/engine/game_object.hpp"
#include "screens/home_ui.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/lose_ui.hpp"
#include "screens/win_ui.hpp"
#include "screens/ui_manager.hpp"
#include "core/sound_and_audio_manager.hpp"

namespace jf::testing {

struct GameFixture {
    GameContent content;
    std::shared_ptr<MemoryPrefs> prefs = std::make_shared<MemoryPrefs>();
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::unique_ptr<Scene> scene;
    std::vector<ContentError> errors;

    /// Loads the game scene of `contentDir`; `skin` is the character in use (stored as after
    /// earlier runs); `remoteConfig`, when given, serves the remote configuration.
    /// `readAhead`: the scene's templates are first read on a thread of their own, as the game
    /// does while its window opens.
    explicit GameFixture(int skin = 0, const std::string& contentDir = JF_SOURCE_CONTENT_DIR,
                         std::shared_ptr<RemoteConfigService> remoteConfig = nullptr, bool readAhead = false)
        : content(contentDir) {
        if (readAhead) content.ReadAhead("game");
        if (skin != 0) {
            prefs->SetInt("IsFirstPlay", 1);
            prefs->SetInt("LevelPlay", 1);
            prefs->SetInt("SkinUsing", skin);
        }
        scene = std::make_unique<Scene>(1);
        scene->SetService<Prefs>(prefs);
        scene->SetService<AnalyticsService>(analytics);
        if (remoteConfig) scene->SetService<RemoteConfigService>(remoteConfig);
        content.Provide(*scene);
        loaded = content.LoadSceneNow(*scene, "game", errors);
        Step(1);
    }
    ~GameFixture() {
        scene.reset();
        Log::SetDiagnosticsEnabled(true);
    }

    /// Loads the game scene on the settings store `stored`, as a new start of the game finds
    /// what an earlier run left there.
    explicit GameFixture(std::shared_ptr<MemoryPrefs> stored) : content(JF_SOURCE_CONTENT_DIR) {
        prefs = std::move(stored);
        scene = std::make_unique<Scene>(1);
        scene->SetService<Prefs>(prefs);
        scene->SetService<AnalyticsService>(analytics);
        content.Provide(*scene);
        loaded = content.LoadSceneNow(*scene, "game", errors);
        Step(1);
    }

    bool loaded = false;

    /// Runs `frames` frames; the work of service threads started in a frame (the analytics
    /// check) is over before the next one, as in a headless run.
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) {
            scene->Frame(0.02f);
            scene->System<MainThreadQueue>().WaitForExpected();
        }
    }
    /// Starts level `number` the way the screens do (the home screen switched off), and runs its
    /// first frame.
    void StartLevel(int number) {
        SoundAndAudioManager::Instance()->PlayIngameMusic();
        UserConfig::Instance()->SetLevel(number);
        if (InGameUI* hud = UIManager::Instance()->ingameUI.Get()) hud->OnStart();
        if (HomeUI* home = HomeUI::Current()) home->gameObject().SetActive(false);
        MapManager::Instance()->OnStart(number - 1);
        Step(1);
    }
    PlayerController& player() { return *PlayerController::Instance(); }
    /// True while the win screen is open.
    static bool WinScreenOpen() {
        UIManager* ui = UIManager::Registered();
        return ui && ui->winUI.Get() && ui->winUI->gameObject().activeSelf();
    }
    /// True while the lose screen is open.
    static bool LoseScreenOpen() {
        UIManager* ui = UIManager::Registered();
        return ui && ui->loseUI.Get() && ui->loseUI->gameObject().activeSelf();
    }
};

}  // namespace jf::testing
