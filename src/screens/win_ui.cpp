/*
 * Runs the end of a won level. The hook set at registration opens the screen through OnStart,
 * which refuses when another ending already stands, then sets up the bonus panel and pays keys if
 * the level was not won before. The bonus panel moves from ShowBonus through a rewarded
 * advertisement to Reward and the claim, with `num` carrying the offered character between them.
 * The three leave buttons hand their work to ChangeScreenAfterInterstitial as a callback that
 * hides this screen again, which OnStart needs before it will open it for another win.
 */
#include "screens/win_ui.hpp"

#include <algorithm>
#include <string>

#include "core/end_screens.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "core/sound_and_audio_manager.hpp"
#include "core/user_config.hpp"
#include "core/watched_ads.hpp"
#include "platform/content/engine_components.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/listener_list.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "screens/end_screen_common.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/level_select_ui.hpp"
#include "screens/lose_ui.hpp"
#include "screens/rate_ui.hpp"
#include "screens/screen_change.hpp"
#include "screens/setting_ui.hpp"
#include "screens/ui_manager.hpp"
#include "services/economy_ui.hpp"
#include "services/tarnel_bridge.hpp"

namespace jf {
namespace {

// A reference that resolves to nothing is skipped here and in the two helpers below, so callers
// set up the panel without testing each part.
void Show(const ObjectRef& ref, bool shown) {
    if (GameObject* go = ref.Get()) go->SetActive(shown);
}

void SetText(const ComponentRef<Text>& ref, const std::string& text) {
    if (Text* t = ref.Get()) t->text = text;
}

void SetFill(const ComponentRef<Image>& ref, float fill) {
    if (Image* image = ref.Get()) image->fillAmount = fill;
}

bool Holds(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

// A null screen counts as closed, so a lose screen that cannot be found does not block the win.
bool IsOpen(Component* screen) { return screen && screen->gameObject().activeSelf(); }

void HideHud() {
    if (UIManager* ui = UIManager::Instance())
        if (InGameUI* hud = ui->ingameUI.Get()) hud->gameObject().SetActive(false);
}

void OpenLevelSelection() {
    if (UIManager* ui = UIManager::Instance())
        if (LevelSelectUI* select = ui->levelSelectUI.Get()) select->OnStart();
}

void DestroyCurrentMap() {
    if (MapManager* maps = MapManager::Instance()) maps->DestroyCurrentMap();
}

}  // namespace

void WinUI::OnStart() {
    // One win opens the screen once: a second call while it is open pays nothing more and
    // leaves the jingle playing.
    if (gameObject().activeSelf()) return;
    // These tests come before the music is stopped and anything is paid, so a refused win leaves
    // sound, keys and won levels untouched.
    if (PlayerController* player = PlayerController::Registered(); player && player->dead()) return;
    if (UIManager* ui = UIManager::Registered(); ui && IsOpen(ui->loseUI.Get())) return;
    if (SoundAndAudioManager* sound = SoundAndAudioManager::Instance()) {
        sound->StopBGAudioSource();
        sound->PlayMediumAudioSource(sound->win, false);
    }
    // Settings left open while the level played on would restart or leave the level under this
    // screen.
    if (UIManager* ui = UIManager::Registered())
        if (SettingUI* settings = ui->settingUI.Get()) settings->gameObject().SetActive(false);
    gameObject().SetActive(true);
    // Needed at every opening: an earlier Reward or PressedClaim may have left the lock, the
    // buttons or the whole panel hidden.
    ShowBonus();
    DropPopup(popup.Get(), glow.Get());
    UserConfig* config = UserConfig::Instance();
    // Without a config the screen is still open and can be left, but nothing is paid and the key
    // text stays as it was.
    if (!config) return;
    int level = config->Level();
    // The test has to precede WinLevel, which records this level; after it every win would look
    // like a repeat. A repeat shows "0" and skips the rating prompt as well as the keys.
    if (Holds(config->levelWin, level)) {
        SetText(keyGotTxt, "0");
        return;
    }
    config->WinLevel(level);
    // Only a first win reaches here, so the list grows by one distinct level a win and reaches
    // ten once.
    if (config->levelWin.size() == static_cast<std::size_t>(kWinsForRating))
        if (UIManager* ui = UIManager::Instance())
            if (RateUI* rate = ui->rateUI.Get()) rate->OnStart();
    SetText(keyGotTxt, std::to_string(kKeysForFirstWin));
    // The counter comes first because AddKey updates both the stored total and the number on show.
    // With no counter alive, the total is written straight to the config.
    if (EconomyUI* keys = EconomyUI::Current()) keys->AddKey(kKeysForFirstWin, false);
    else config->SetKey(config->Key() + kKeysForFirstWin);
}

// `index` must not be negative; the callers pass 0 or 1. An index past the end keeps the sprite
// already shown, and the image is then sized to whichever sprite it has.
void WinUI::ShowPortrait(const std::vector<SpriteRef>& sprites, int index) {
    Image* image = avtImg.Get();
    if (!image) return;
    if (index < static_cast<int>(sprites.size())) image->sprite = sprites[static_cast<std::size_t>(index)];
    image->SetNativeSize();
}

void WinUI::ShowBonus() {
    UserConfig* config = UserConfig::Instance();
    // The offer is worked out afresh from the unlocked skins: none gives 1, {1} gives 2 and {1, 2}
    // gives 3. Other skin numbers change nothing, and a missing config offers character 1 with no
    // advertisements watched.
    num = 1;
    if (config)
        for (int skin : config->skinUnlock) {
            if (skin == 1) num = 2;
            if (skin == 2) num = 3;
        }
    // 3 means nothing is left to offer. Returning here also keeps `num - 1` below within 0 and 1,
    // the two portraits that CheckPortraits asks for.
    if (num == 3) {
        Show(bonus, false);
        return;
    }
    int watched = config ? config->WatchAds() : 0;
    Show(bonus, true);
    if (num == 1) {
        SetText(progressTxt, std::to_string(watched) + "/" + std::to_string(kWatchedAdsForSkin1));
        SetFill(progressImg, static_cast<float>(watched));
    } else {
        SetText(progressTxt, std::to_string(watched) + "/" + std::to_string(kWatchedAdsForSkin2));
        SetFill(progressImg, static_cast<float>(watched) / static_cast<float>(kWatchedAdsForSkin2));
    }
    Show(lockObj, true);
    Show(watchAdsBtn, true);
    Show(claimBtn, false);
    // Characters count from 1 and portraits from 0, so character 2 takes element 1.
    ShowPortrait(avtLocks, num - 1);
}

void WinUI::PressedWatchAds() {
    TarnelBridge* facade = TarnelBridge::instance.Get();
    if (!facade) return;
    ListenerList completed;
    // The reward arrives through a callback that may run after this screen is gone, so it holds a
    // reference it resolves then, not `this`. If the screen no longer exists, Reward does not run.
    Ref<WinUI> self = SelfRef(this);
    completed.AddListener([self] {
        if (WinUI* screen = self.Get()) screen->Reward();
    });
    facade->ShowRewarded(std::move(completed));
}

void WinUI::Reward() {
    UserConfig* config = UserConfig::Instance();
    if (!config) return;
    // The count returned after adding this advertisement selects the branch below. Both goals are
    // matched exactly, so the claim button appears on the advertisement that reaches a goal, and
    // other counts show progress towards the second goal.
    int watched = CountWatchedAd(*config);
    // Switches the panel from watching to claiming. `index` is the portrait element, one less than
    // the character; the text shows the goal as met, so a goal of 10 reads "10/10" with a full
    // bar.
    auto unlocked = [&](int index, int goal) {
        Show(watchAdsBtn, false);
        Show(claimBtn, true);
        ShowPortrait(avtUnlocks, index);
        Show(lockObj, false);
        SetText(progressTxt, std::to_string(goal) + "/" + std::to_string(goal));
        SetFill(progressImg, 1.0f);
    };
    if (watched == kWatchedAdsForSkin2) unlocked(1, kWatchedAdsForSkin2);
    else if (watched == kWatchedAdsForSkin1) unlocked(0, kWatchedAdsForSkin1);
    else {
        SetText(progressTxt, std::to_string(watched) + "/" + std::to_string(kWatchedAdsForSkin2));
        SetFill(progressImg, static_cast<float>(watched) / static_cast<float>(kWatchedAdsForSkin2));
    }
    // Logged for each advertisement counted, whether or not it unlocked a character.
    LogScreenEvent(scene(), "watch_get_new_character");
}

void WinUI::PressedClaim() {
    Show(bonus, false);
    // `num` is still the character ShowBonus chose, because Reward does not change it.
    if (UserConfig* config = UserConfig::Instance()) config->SetSkinUsing(num);
}

void WinUI::PressedLevelBtn() {
    Ref<WinUI> self = SelfRef(this);
    // The managers are looked up inside the callback, when it runs, and the screen is resolved
    // from `self`; any that is missing then is skipped while the other steps still happen.
    ChangeScreenAfterInterstitial([self] {
        if (SoundAndAudioManager* sound = SoundAndAudioManager::Instance())
            sound->PlayBGAudioSource(sound->homeBG, true);
        if (EconomyUI* keys = EconomyUI::Current()) keys->gameObject().SetActive(true);
        HideHud();
        if (WinUI* screen = self.Get()) screen->gameObject().SetActive(false);
        DestroyCurrentMap();
        OpenLevelSelection();
    });
}

void WinUI::PressedReplayBtn() {
    Ref<WinUI> self = SelfRef(this);
    ChangeScreenAfterInterstitial([self] {
        if (SoundAndAudioManager* sound = SoundAndAudioManager::Instance()) sound->PlayIngameMusic();
        if (UIManager* ui = UIManager::Instance())
            if (InGameUI* hud = ui->ingameUI.Get()) hud->OnStart();
        // Hiding the screen lets OnStart open it again when the replayed level is won; that second
        // win pays nothing, as the level is already in the won list.
        if (WinUI* screen = self.Get()) screen->gameObject().SetActive(false);
        UserConfig* config = UserConfig::Instance();
        // The map manager is given the stored level less one: level 5 is started as 4.
        if (MapManager* maps = MapManager::Instance(); maps && config) maps->OnStart(config->Level() - 1);
    });
}

void WinUI::PressedNextBtn() {
    // Back to the level selection, which brings the home music with it: no in-game track
    // starts (nor is the next one used up) for a screen that plays none.
    Ref<WinUI> self = SelfRef(this);
    ChangeScreenAfterInterstitial([self] {
        if (WinUI* screen = self.Get()) screen->gameObject().SetActive(false);
        HideHud();
        OpenLevelSelection();
        DestroyCurrentMap();
    });
}

namespace {

// ShowPortrait reads elements 0 and 1 of both lists, so shorter lists are reported as content
// problems.
void CheckPortraits(const WinUI& screen, const ContentProblem& problem) {
    if (screen.avtLocks.size() < 2) problem("avtLocks", "needs the locked portraits of characters 1 and 2");
    if (screen.avtUnlocks.size() < 2) problem("avtUnlocks", "needs the unlocked portraits of characters 1 and 2");
}

}  // namespace

void RegisterWinAndLoseScreens(Registry& r) {
    r.Component<WinUI>("WinUI")
        .Required("keyGotTxt", &WinUI::keyGotTxt)
        .Required("popup", &WinUI::popup)
        .Required("glow", &WinUI::glow)
        .Required("bonus", &WinUI::bonus)
        .Required("progressTxt", &WinUI::progressTxt)
        .Required("progressImg", &WinUI::progressImg)
        .Required("avtImg", &WinUI::avtImg)
        .Required("avtLocks", &WinUI::avtLocks)
        .Required("avtUnlocks", &WinUI::avtUnlocks)
        .Required("lockObj", &WinUI::lockObj)
        .Required("watchAdsBtn", &WinUI::watchAdsBtn)
        .Required("claimBtn", &WinUI::claimBtn)
        .Method("PressedLevelBtn", &WinUI::PressedLevelBtn)
        .Method("PressedReplayBtn", &WinUI::PressedReplayBtn)
        .Method("PressedNextBtn", &WinUI::PressedNextBtn)
        .Method("PressedWatchAds", &WinUI::PressedWatchAds)
        .Method("PressedClaim", &WinUI::PressedClaim)
        .Check(CheckPortraits);
    RegisterLoseUI(r);
    // Both hooks look the screen up at each call and keep no pointer, so they do nothing while no
    // registry or screen exists.
    EndScreens::openWin = [] {
        if (UIManager* ui = UIManager::Registered())
            if (WinUI* screen = ui->winUI.Get()) screen->OnStart();
    };
    EndScreens::openLose = [] {
        if (UIManager* ui = UIManager::Registered())
            if (LoseUI* screen = ui->loseUI.Get()) screen->OnStart();
    };
}

}  // namespace jf
