/*
 * Gives one level button its look from the stored progress and handles its two presses. OnStart
 * can be repeated at any time: it reads the unlocked levels and the stored level afresh, then sets
 * the number, the look and the tutorial hand. A press on an unlocked button starts the level
 * through a deferred screen change, and a press on a locked one goes to the level selection's
 * dialog. The button keeps a level index from 0, while the stored progress and the dialog use
 * numbers from 1.
 */
#include "screens/level_ui.hpp"

#include <algorithm>
#include <string>

#include "core/map_manager.hpp"
#include "core/sound_and_audio_manager.hpp"
#include "core/user_config.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/tween/transform_tweens.hpp"
#include "platform/tween/tween.hpp"
#include "platform/ui/text.hpp"
#include "screens/animated_button.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/level_select_ui.hpp"
#include "screens/screen_change.hpp"
#include "screens/ui_manager.hpp"
#include "services/economy_ui.hpp"

namespace jf {
namespace {

void Show(ObjectRef& ref, bool shown) {
    if (GameObject* go = ref.Get()) go->SetActive(shown);
}

// How far and how fast the tutorial hand taps towards its button.
constexpr Vec3 kHandTap{-8.0f, 8.0f, 0.0f};
constexpr float kHandTapSeconds = 0.45f;

bool Holds(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

}  // namespace

void LevelUi::OnStart(int number, int tut) {
    if (Text* text = levelTxt.Get()) text->text = std::to_string(number);
    level = number - 1;
    // Step 3 points at level 1 and step 1 at level 2; step 2 points at every other level, so level
    // 7 shows the hand then and levels 1 and 2 do not.
    Show(handObj, (tut == 3 && number == 1) || (tut == 2 && number != 1 && number != 2) || (tut == 1 && number == 2));
    // Must come after the hand is shown or hidden, because the tap starts only on an active hand.
    PointHand();
    UserConfig* config = UserConfig::Instance();
    bool unlocked = config && Holds(config->levelUnlock, number);
    if (Text* text = levelTxt.Get()) text->gameObject().SetActive(unlocked);
    Show(lockedObj, !unlocked);
    // Without a config, unlocked is false and config is not read here. Of the three looks, exactly
    // one is chosen: locked, playing or played.
    bool playing = unlocked && config->Level() == number;
    Show(playingObj, playing);
    Show(playedObj, unlocked && !playing);
    // A locked level takes its presses (and Enter) only through the locked look over it.
    if (auto* button = gameObject().GetComponent<AnimatedButton>()) button->SetEnabled(unlocked);
}

void LevelUi::PointHand() {
    GameObject* hand = handObj.Get();
    if (!hand) return;
    Transform& t = hand->transform();
    // Stored once, before the first tap moves the hand. Reading it again at a later refresh could
    // catch the hand in mid-tap and shift its resting place.
    if (!handRest) handRest = t.localPosition();
    // The hand taps towards the button, restarted from its place at every refresh.
    DOKill(t);
    t.SetLocalPosition(*handRest);
    if (hand->activeSelf())
        DOLocalMove(t, *handRest + kHandTap, kHandTapSeconds).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
}

GameObject& LevelUi::Control() {
    GameObject* locked = lockedObj.Get();
    return locked && locked->activeSelf() ? *locked : gameObject();
}

void LevelUi::PressedPlay() {
    // The screen change may run its callback later, so the callback holds a copy of the index and
    // not a pointer to this button.
    int index = level;
    ChangeScreenAfterInterstitial([index] {
        if (SoundAndAudioManager* sound = SoundAndAudioManager::Instance()) sound->PlayIngameMusic();
        // The config takes a number and the map manager an index: for index 4, level 5 is stored
        // and map 4 is started.
        if (UserConfig* config = UserConfig::Instance()) config->SetLevel(index + 1);
        if (EconomyUI* keys = EconomyUI::Current()) keys->gameObject().SetActive(false);
        UIManager* ui = UIManager::Instance();
        if (ui)
            if (InGameUI* hud = ui->ingameUI.Get()) hud->OnStart();
        if (ui)
            if (LevelSelectUI* select = ui->levelSelectUI.Get()) select->gameObject().SetActive(false);
        if (MapManager* maps = MapManager::Instance()) maps->OnStart(index);
    });
}

void LevelUi::PressedUnlock() {
    if (UIManager* ui = UIManager::Instance())
        if (LevelSelectUI* select = ui->levelSelectUI.Get()) select->AskUnlockLevel(level + 1);
}

void RegisterLevelUi(Registry& r) {
    r.Component<LevelUi>("LevelUi")
        .Required("levelTxt", &LevelUi::levelTxt)
        .Required("lockedObj", &LevelUi::lockedObj)
        .Required("playingObj", &LevelUi::playingObj)
        .Required("playedObj", &LevelUi::playedObj)
        .Required("handObj", &LevelUi::handObj)
        .Method("PressedPlay", &LevelUi::PressedPlay)
        .Method("PressedUnlock", &LevelUi::PressedUnlock);
}

}  // namespace jf
