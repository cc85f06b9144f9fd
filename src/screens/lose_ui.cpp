/*
 * Shows the lose screen and handles the two ways out of it. Replay goes through an interstitial,
 * and skipping goes through a rewarded advertisement and a fade. Both end in StartStoredLevel,
 * which reads the level from the config, so a skip has to store the new number first. The
 * callbacks hold a handle to the screen and look it up again when they run.
 */
#include "screens/lose_ui.hpp"

#include <algorithm>
#include <string>

#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "core/sound_and_audio_manager.hpp"
#include "core/user_config.hpp"
#include "core/watched_ads.hpp"
#include "platform/content/engine_components.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/listener_list.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "screens/end_screen_common.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/screen_change.hpp"
#include "screens/ui_manager.hpp"
#include "screens/win_ui.hpp"
#include "services/tarnel_bridge.hpp"

namespace jf {
namespace {

// The start of a level from this screen, at full black: the in-game music, the HUD, this
// screen off, the map of the stored level.
void StartStoredLevel(Ref<LoseUI> screen) {
    if (SoundAndAudioManager* sound = SoundAndAudioManager::Instance()) sound->PlayIngameMusic();
    UIManager* ui = UIManager::Instance();
    if (ui)
        if (InGameUI* hud = ui->ingameUI.Get()) hud->OnStart();
    if (LoseUI* lose = screen.Get()) lose->gameObject().SetActive(false);
    UserConfig* config = UserConfig::Instance();
    // The stored level counts from 1 and the map index from 0, so level 5 starts map 4.
    if (MapManager* maps = MapManager::Instance(); maps && config) maps->OnStart(config->Level() - 1);
}

}  // namespace

// With 15 levels, stored level 14 gives true and 15 gives false. A missing config or map manager
// also gives false.
bool LoseUI::HasNextLevel() {
    UserConfig* config = UserConfig::Instance();
    MapManager* maps = MapManager::Registered();
    return config && maps && config->Level() < maps->levelCount();
}

void LoseUI::OnStart() {
    // A second call while the screen is up does nothing, so the sound and the popup's drop are not
    // repeated.
    if (gameObject().activeSelf()) return;
    // A win takes precedence: neither a player who has won nor an open win screen lets the lose
    // screen appear.
    if (PlayerController* player = PlayerController::Registered(); player && player->won()) return;
    if (UIManager* ui = UIManager::Registered())
        if (WinUI* win = ui->winUI.Get(); win && win->gameObject().activeSelf()) return;
    if (SoundAndAudioManager* sound = SoundAndAudioManager::Instance()) {
        sound->StopBGAudioSource();
        sound->PlayMediumAudioSource(sound->lose, false);
    }
    // Before the screen shows, so that a hidden skip never takes the first choice of the keys.
    if (GameObject* skip = nextBtn.Get()) skip->SetActive(HasNextLevel());
    gameObject().SetActive(true);
    DropPopup(popup.Get(), glow.Get());
    if (Text* text = amountDie.Get()) {
        UserConfig* config = UserConfig::Instance();
        text->text = std::to_string(config ? config->AmountDie() : 0);
    }
}

void LoseUI::PressedNextBtn() {
    // The last level has nothing to skip to: no advertisement is asked for.
    if (!HasNextLevel()) return;
    TarnelBridge* facade = TarnelBridge::instance.Get();
    if (!facade) return;
    Ref<LoseUI> self = SelfRef(this);
    ListenerList completed;
    completed.AddListener([self] {
        FadeThenRun([self] {
            LoseUI* screen = self.Get();
            // Checked again because the advertisement and the fade lie between the press and this
            // point, and the screen or the stored level may have changed.
            if (!screen || !HasNextLevel()) return;
            LogScreenEvent(screen->scene(), "watch_next_level");
            UserConfig* config = UserConfig::Instance();
            // HasNextLevel has just returned true, which requires a config, so the pointer is used
            // without a test.
            CountWatchedAd(*config);
            // Has to come before StartStoredLevel: from level 4 this stores 5, and the map with
            // index 4 starts.
            config->SetLevel(config->Level() + 1);
            StartStoredLevel(self);
            int level = config->Level();
            // Adds the level only when the list lacks it, so that it is not stored twice.
            if (std::find(config->levelUnlock.begin(), config->levelUnlock.end(), level) == config->levelUnlock.end())
                config->UnlockLevel(level);
        });
    });
    facade->ShowRewarded(std::move(completed));
}

// The stored level stays as it is, so the same map starts again.
void LoseUI::PressedReplayBtn() {
    Ref<LoseUI> self = SelfRef(this);
    ChangeScreenAfterInterstitial([self] { StartStoredLevel(self); });
}

void RegisterLoseUI(Registry& r) {
    r.Component<LoseUI>("LoseUI")
        .Required("amountDie", &LoseUI::amountDie)
        .Required("popup", &LoseUI::popup)
        .Required("glow", &LoseUI::glow)
        .Required("nextBtn", &LoseUI::nextBtn)
        .Method("PressedNextBtn", &LoseUI::PressedNextBtn)
        .Method("PressedReplayBtn", &LoseUI::PressedReplayBtn);
}

}  // namespace jf
