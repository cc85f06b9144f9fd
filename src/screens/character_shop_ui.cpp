/*
 * Keeps one shop card in step with the stored progress. OnStart picks the look from the unlocked
 * list, the won levels or the watch counter. For cards 1 and 2 a finished advertisement raises
 * that counter and emits an event, and UpdateWatchAds on the subscribed cards then shows the
 * progress or unlocks. `unlock` lives on the card and is never set back, while the skin in use is
 * read from UserConfig on demand.
 */
#include "screens/character_shop_ui.hpp"

#include <algorithm>
#include <string>

#include "core/sound_and_audio_manager.hpp"
#include "core/user_config.hpp"
#include "core/watched_ads.hpp"
#include "platform/content/engine_components.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/log/log.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "screens/shop_ui.hpp"
#include "screens/ui_manager.hpp"
#include "services/tarnel_bridge.hpp"

namespace jf {
namespace {

constexpr const char* kNewCharacterEvent = "watch_get_new_character";

void SetShown(const ObjectRef& ref, bool shown) {
    if (GameObject* go = ref.Get()) go->SetActive(shown);
}

bool Holds(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

bool WatchedFor(int id) { return id == 1 || id == 2; }

}  // namespace

ShopUI* CharacterShopUI::Shop() {
    UIManager* ui = UIManager::Registered();
    return ui ? ui->shopUI.Get() : nullptr;
}

// Without a config, or with a stored value outside 0 to 3, such as 4 or -1, the answer is 0, so
// callers can use it as a card index.
int CharacterShopUI::SkinInUse() {
    UserConfig* config = UserConfig::Instance();
    int skin = config ? config->SkinUsing() : 0;
    return skin >= 0 && skin < kCharacters ? skin : 0;
}

// The looks of cards 0 and 3 do not depend on the watch counter, so they do not subscribe.
void CharacterShopUI::Start() {
    if (WatchedFor(id))
        watchSub = scene().System<EventBus>().Subscribe(kUpdateWatchAdsEvent, [this](const EventValue&) { UpdateWatchAds(); });
}

void CharacterShopUI::SetBackground(int look) {
    if (Image* image = baseImg.Get())
        if (ShopUI* shop = Shop()) image->sprite = shop->CardSprite(look);
}

// Sets background, pictures and buttons together, so that one of the three controls is on at a
// time: `buy` for Locked, `equip` for Unlocked, `equiped` for InUse.
void CharacterShopUI::Show(Look look) {
    bool locked = look == Look::Locked;
    SetBackground(locked ? ShopUI::kCardLocked : look == Look::Unlocked ? ShopUI::kCardUnlocked : ShopUI::kCardInUse);
    if (locked || hiddenCharacter) SetShown(hiddenCharacter, locked);
    SetShown(showedCharacter, !locked);
    SetShown(buy, locked);
    SetShown(equip, look == Look::Unlocked);
    SetShown(equiped, look == Look::InUse);
}

// The stored list is asked first, then the condition that belongs to `id`. A card already unlocked
// skips the conditions and so cannot fall back to locked.
void CharacterShopUI::OnStart() {
    UserConfig* config = UserConfig::Instance();
    if (config && Holds(config->skinUnlock, id)) unlock = true;
    Log::Diagnostic(std::string(unlock ? "True" : "False") + " va " + std::to_string(id));
    // A character unlocked by the progress alone (Panda never enters the stored list) is marked
    // as in use just like one from the list, so the player sees what they are wearing.
    auto showUnlocked = [this] { Show(SkinInUse() == id ? Look::InUse : Look::Unlocked); };
    if (unlock) {
        showUnlocked();
        return;
    }
    int watched = config ? config->WatchAds() : 0;
    auto setMission = [this](const std::string& text) {
        if (Text* t = mission.Get()) t->text = text;
    };
    switch (id) {
        case 3: {
            int wins = config ? static_cast<int>(config->levelWin.size()) : 0;
            // The size of `levelWin` is the count: 19 entries leave the card locked, 20 unlock it
            // here without an entry in the stored list.
            if (wins >= kWinsForPanda) {
                unlock = true;
                showUnlocked();
            } else {
                setMission("PASS " + std::to_string(wins) + "/" + std::to_string(kWinsForPanda) + " LEVEL");
                Show(Look::Locked);
            }
            break;
        }
        case 2:
        case 1: {
            int goal = id == 2 ? kWatchedAdsForSkin2 : kWatchedAdsForSkin1;
            if (watched >= goal) {
                unlock = true;
                showUnlocked();
            } else {
                setMission(std::to_string(watched) + "/" + std::to_string(goal));
                Show(Look::Locked);
            }
            break;
        }
        default:
            // An id without a condition of its own, such as 0, can be unlocked through the stored
            // list alone.
            Show(Look::Locked);
    }
}

void CharacterShopUI::PressedBuy() {
    if (!WatchedFor(id)) return;
    TarnelBridge* facade = TarnelBridge::instance.Get();
    if (!facade) return;
    ListenerList completed;
    // The listener may run after the card is gone, so it holds a handle rather than `this`.
    Ref<CharacterShopUI> self = SelfRef(this);
    completed.AddListener([self] {
        if (CharacterShopUI* card = self.Get()) card->WatchReward();
    });
    facade->ShowRewarded(std::move(completed));
}

void CharacterShopUI::WatchReward() {
    if (TarnelBridge* facade = TarnelBridge::instance.Get()) facade->LogEvent(kNewCharacterEvent);
    // The count has to rise before the event goes out, because the listening cards read the
    // counter again in UpdateWatchAds.
    if (UserConfig* config = UserConfig::Instance()) CountWatchedAd(*config);
    scene().System<EventBus>().Emit(kUpdateWatchAdsEvent);
}

// Cards 1 and 2 both get the event, whichever of them showed the advertisement, so one watch can
// advance or unlock either.
void CharacterShopUI::UpdateWatchAds() {
    if (unlock) return;
    UserConfig* config = UserConfig::Instance();
    int watched = config ? config->WatchAds() : 0;
    int goal = id == 2 ? kWatchedAdsForSkin2 : id == 1 ? kWatchedAdsForSkin1 : 0;
    if (goal == 0) return;
    if (watched < goal) {
        if (Text* t = mission.Get()) t->text = std::to_string(watched) + "/" + std::to_string(goal);
        return;
    }
    UnlockCard();
}

// Unlike the unlock in OnStart, this one also hands the skin to the config and plays the sound. It
// ends in the Unlocked look, so wearing the character takes a press of the use button.
void CharacterShopUI::UnlockCard() {
    unlock = true;
    if (UserConfig* config = UserConfig::Instance()) config->UnlockSkin(id);
    if (SoundAndAudioManager* sound = SoundAndAudioManager::Instance())
        sound->PlayAudioEffect(sound->unlockCharacter, 1.0f);
    Show(Look::Unlocked);
}

// SkinInUse has to be read before SetSkinUsing writes the new id, or the lookup would find this
// card and the old one would keep its in-use mark. With 0 worn and card 2 pressed, card 0 is reset
// first, then 2 is stored and marked.
void CharacterShopUI::PressedEquip() {
    ShopUI* shop = Shop();
    // The card of the character in use goes back to its unlocked look first; when it is this
    // card, the in-use look below wins.
    if (CharacterShopUI* wearing = shop ? shop->Card(SkinInUse()) : nullptr) {
        wearing->SetBackground(ShopUI::kCardUnlocked);
        SetShown(wearing->equip, true);
        SetShown(wearing->equiped, false);
    }
    if (UserConfig* config = UserConfig::Instance()) config->SetSkinUsing(id);
    SetBackground(ShopUI::kCardInUse);
    SetShown(buy, false);
    SetShown(equip, false);
    SetShown(equiped, true);
}

namespace {

// Reports an id such as 4, and a missing silhouette on a card other than 0.
void CheckCard(const CharacterShopUI& card, const ContentProblem& problem) {
    if (card.id < 0 || card.id >= CharacterShopUI::kCharacters) problem("id", "is no character (0 to 3)");
    if (card.id != 0 && !card.hiddenCharacter) problem("hiddenCharacter", "is needed on every card that can be locked");
}

}  // namespace

void RegisterCharacterShopUI(Registry& r) {
    r.Component<CharacterShopUI>("CharacterShopUI")
        .Field("id", &CharacterShopUI::id)
        .Required("baseImg", &CharacterShopUI::baseImg)
        .Field("hiddenCharacter", &CharacterShopUI::hiddenCharacter)
        .Required("showedCharacter", &CharacterShopUI::showedCharacter)
        .Required("buy", &CharacterShopUI::buy)
        .Required("equip", &CharacterShopUI::equip)
        .Required("equiped", &CharacterShopUI::equiped)
        .Required("mission", &CharacterShopUI::mission)
        .Method("PressedBuy", &CharacterShopUI::PressedBuy)
        .Method("PressedEquip", &CharacterShopUI::PressedEquip)
        .Check(CheckCard);
}

}  // namespace jf
