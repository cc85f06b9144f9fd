/*
 * Slides the settings panel in and out, and turns its button presses into changes of the stored
 * switches, a restart of the level or a return to the level selection. OnStart remembers the
 * control selected before, and closing ends in switching the game object off, which is when
 * OnDisable hands the selection back. Tweens and fades outlive the press that began them, so their
 * callbacks hold references that are looked up again when they run.
 */
#include "screens/setting_ui.hpp"

#include "core/end_screens.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "core/sound_and_audio_manager.hpp"
#include "core/user_config.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/tween/tween.hpp"
#include "platform/tween/tween_system.hpp"
#include "platform/tween/value_tweens.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_system.hpp"
#include "screens/animated_button.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/level_select_ui.hpp"
#include "screens/rate_ui.hpp"
#include "screens/screen_change.hpp"
#include "screens/ui_manager.hpp"
#include "services/economy_ui.hpp"

namespace jf {
namespace {

void Show(const ObjectRef& ref, bool shown) {
    if (GameObject* go = ref.Get()) go->SetActive(shown);
}

// The stored switches are on at 1 only; a press turns any other value into 1.
int Flipped(int value) { return value == 1 ? 0 : 1; }

}  // namespace

bool SettingUI::isOpen() const { return gameObject().activeSelf(); }

void SettingUI::OnStart(bool isHome) {
    // The panel's first button takes the keys when it shows; a keyboard player gets back the
    // control of the screen below once it closes.
    if (!isOpen())
        if (UiSystem* ui = scene().FindSystem<UiSystem>()) {
            GameObject* chosen = ui->selected();
            selectedBefore = chosen ? chosen->Self() : ObjectRef{};
        }
    gameObject().SetActive(true);
    if (RectTransform* panel = popup.Get()) {
        // A slide out still running would switch the reopened screen off.
        scene().System<TweenSystem>().Kill(panel);
        // Each opening starts from the same place, even when it interrupts a slide out. The tween
        // below moves y only, from 1500 to 67, so x has to be set here.
        panel->SetAnchoredPosition({kPopupStartX, kPopupOutY});
        Ref<RectTransform> ref = panel->SelfRef(panel);
        DOAnchorPosY(
            *panel, [ref] { return ref ? ref->anchoredPosition : Vec2{}; },
            [ref](Vec2 p) {
                if (RectTransform* r = ref.Get()) r->SetAnchoredPosition(p);
            },
            kPopupShownY, kSlideSeconds)
            .SetEase(Ease::OutBack);
    }
    UpdateSoundIndicators();
    UpdateMusicIndicators();
    // Kept after opening because CloseByKey acts on the in-game variant only.
    homeVariant = isHome;
    Show(home, isHome);
    Show(ingame, !isHome);
}

void SettingUI::OnDisable() {
    GameObject* back = selectedBefore.Get();
    // Cleared before the early returns, so a control remembered for this opening can't be handed
    // back after a later one.
    selectedBefore = {};
    UiSystem* ui = scene().FindSystem<UiSystem>();
    if (!ui || !back || !back->activeInHierarchy()) return;
    // Only a choice inside the panel is handed back: a screen opened since has chosen its own.
    GameObject* chosen = ui->selected();
    if (!chosen || &chosen->transform() == &transform() || chosen->transform().IsChildOf(transform())) ui->Select(back);
}

// Without a UserConfig the switch shows as off, and so does a stored value other than 1.
void SettingUI::UpdateSoundIndicators() {
    UserConfig* config = UserConfig::Instance();
    const bool on = config && config->Sound() == 1;
    Show(soundOn, on);
    Show(soundOff, !on);
}

void SettingUI::UpdateMusicIndicators() {
    UserConfig* config = UserConfig::Instance();
    const bool on = config && config->Music() == 1;
    Show(musicOn, on);
    Show(musicOff, !on);
}

// The new value is stored first: neither the sound manager nor the indicators are passed it, and
// the indicators read it back from the config.
void SettingUI::PressedSoundBtn() {
    if (UserConfig* config = UserConfig::Instance()) config->SetSound(Flipped(config->Sound()));
    if (SoundAndAudioManager* sound = SoundAndAudioManager::Instance()) sound->SetStateSoundFx();
    UpdateSoundIndicators();
}

void SettingUI::PressedMusicBtn() {
    if (UserConfig* config = UserConfig::Instance()) config->SetMusic(Flipped(config->Music()));
    if (SoundAndAudioManager* sound = SoundAndAudioManager::Instance()) sound->SetStateMusic();
    UpdateMusicIndicators();
}

void SettingUI::PressedResume() { gameObject().SetActive(false); }

// The home variant ignores the key. A resume button that is active and enabled gets the press, so
// its own click action runs; without one the screen is switched off directly.
void SettingUI::CloseByKey() {
    if (!isOpen() || homeVariant) return;
    AnimatedButton* button = resumeBtn.Get();
    if (button && button->isActiveAndEnabled()) button->OnClickAction();
    else PressedResume();
}

void SettingUI::PressedRestart() {
    // No advertisement here: the fade starts at once.
    Ref<SettingUI> self = SelfRef(this);
    // The steps wait for full black, so the change from the old run to the new one is hidden.
    FadeThenRun([self] {
        if (SoundAndAudioManager* sound = SoundAndAudioManager::Instance()) sound->PlayIngameMusic();
        UIManager* ui = UIManager::Instance();
        if (InGameUI* hud = ui ? ui->ingameUI.Get() : nullptr) hud->OnStart();
        if (SettingUI* screen = self.Get()) screen->gameObject().SetActive(false);
        UserConfig* config = UserConfig::Instance();
        // The stored level counts from 1 and the map index from 0: level 5 starts map 4.
        if (MapManager* maps = MapManager::Instance(); maps && config) maps->OnStart(config->Level() - 1);
    });
}

void SettingUI::PressedLevel() {
    Ref<SettingUI> self = SelfRef(this);
    // The in-game objects go off and the level selection comes up in one callback at full black.
    // Lookups are checked separately, so a missing screen or manager skips only the steps that
    // need it.
    FadeThenRun([self] {
        if (SoundAndAudioManager* sound = SoundAndAudioManager::Instance()) sound->PlayBGAudioSource(sound->homeBG, true);
        if (PlayerController* player = PlayerController::Registered()) player->gameObject().SetActive(false);
        if (EconomyUI* keys = EconomyUI::Current()) keys->gameObject().SetActive(true);
        UIManager* ui = UIManager::Instance();
        if (InGameUI* hud = ui ? ui->ingameUI.Get() : nullptr) hud->gameObject().SetActive(false);
        if (SettingUI* screen = self.Get()) screen->gameObject().SetActive(false);
        if (LevelSelectUI* select = ui ? ui->levelSelectUI.Get() : nullptr) select->OnStart();
        if (MapManager* maps = MapManager::Instance()) maps->DestroyCurrentMap();
    });
}

// The screen stays on until the slide out has finished, so isOpen is true for that half second.
// Reopening in that time kills this tween before it can switch the screen off, and keeps the
// selection remembered at the first opening.
void SettingUI::PressedBackBtn() {
    RectTransform* panel = popup.Get();
    if (!panel) {
        gameObject().SetActive(false);
        return;
    }
    // Stops a slide in still under way, so that two tweens don't pull on the same y; the new slide
    // starts from wherever the panel is.
    scene().System<TweenSystem>().Kill(panel);
    Ref<RectTransform> ref = panel->SelfRef(panel);
    Ref<SettingUI> self = SelfRef(this);
    DOAnchorPosY(
        *panel, [ref] { return ref ? ref->anchoredPosition : Vec2{}; },
        [ref](Vec2 p) {
            if (RectTransform* r = ref.Get()) r->SetAnchoredPosition(p);
        },
        kPopupOutY, kSlideSeconds)
        .SetEase(Ease::InBack)
        .OnComplete([self] {
            if (SettingUI* screen = self.Get()) screen->gameObject().SetActive(false);
        });
}

void RegisterSettingAndRating(Registry& r) {
    r.Component<SettingUI>("SettingUI")
        .Required("soundOn", &SettingUI::soundOn)
        .Required("soundOff", &SettingUI::soundOff)
        .Required("musicOn", &SettingUI::musicOn)
        .Required("musicOff", &SettingUI::musicOff)
        .Required("home", &SettingUI::home)
        .Required("ingame", &SettingUI::ingame)
        .Required("popup", &SettingUI::popup)
        .Field("resumeBtn", &SettingUI::resumeBtn)
        .Method("PressedSoundBtn", &SettingUI::PressedSoundBtn)
        .Method("PressedMusicBtn", &SettingUI::PressedMusicBtn)
        .Method("PressedResume", &SettingUI::PressedResume)
        .Method("PressedRestart", &SettingUI::PressedRestart)
        .Method("PressedLevel", &SettingUI::PressedLevel)
        .Method("PressedBackBtn", &SettingUI::PressedBackBtn);
    RegisterRateUI(r);
    // A death in the level closes the menus that may be open over it.
    EndScreens::closeMenus = [] {
        // Looked up at each call, because the hook outlives this registration and may run when no
        // screen registry exists. The menus go off at once, without the slide.
        UIManager* ui = UIManager::Registered();
        if (!ui) return;
        if (LevelSelectUI* select = ui->levelSelectUI.Get()) select->gameObject().SetActive(false);
        if (SettingUI* settings = ui->settingUI.Get()) settings->gameObject().SetActive(false);
    };
}

}  // namespace jf
