/*
 * Runs the shop screen: it switches between two tabs, moves the shared key counter along with the
 * screen, and pays a key for a rewarded advertisement. Opening and closing both go through
 * PressedTab, which keeps the member eTypeShop in step with the objects shown. The reward arrives
 * later through a callback, apart from the press that asked for it.
 */
#include "screens/shop_ui.hpp"

#include "core/sound_and_audio_manager.hpp"
#include "core/user_config.hpp"
#include "core/watched_ads.hpp"
#include "platform/content/engine_components.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/log/log.hpp"
#include "screens/character_shop_ui.hpp"
#include "screens/level_select_ui.hpp"
#include "screens/ui_manager.hpp"
#include "services/economy_ui.hpp"
#include "services/tarnel_bridge.hpp"

namespace jf {
namespace {

constexpr const char* kFreeKeyEvent = "watch_get_free_key";

void SetShown(const ObjectRef& ref, bool shown) {
    if (GameObject* go = ref.Get()) go->SetActive(shown);
}

}  // namespace

void OpenShop(eTypeShop tab) {
    if (UIManager* ui = UIManager::Registered())
        if (ShopUI* shop = ui->shopUI.Get()) shop->OnStart(tab);
}

// The range is checked before the cast, since a negative index would turn into a huge unsigned
// one. With 5 cards, 4 is the last valid index and 5 gives nullptr.
CharacterShopUI* ShopUI::Card(int skin) const {
    if (skin < 0 || skin >= static_cast<int>(characterShopUIs.size())) return nullptr;
    return characterShopUIs[static_cast<std::size_t>(skin)].Get();
}

SpriteRef ShopUI::CardSprite(int look) const {
    if (look < 0 || look >= static_cast<int>(cardCharacters.size())) return nullptr;
    return cardCharacters[static_cast<std::size_t>(look)];
}

void ShopUI::OnStart(jf::eTypeShop tab) {
    gameObject().SetActive(true);
    if (EconomyUI* keys = EconomyUI::Current()) keys->OnStartShop();
    PressedTab(static_cast<int>(tab));
}

void ShopUI::ShowTab(jf::eTypeShop tab, bool open) {
    bool item = tab == eTypeShop::Item;
    SetShown(item ? tabItemActive : tabCharacterActive, open);
    SetShown(item ? tabItemInactive : tabCharacterInactive, !open);
    SetShown(item ? contentItem : contentCharacter, open);
}

void ShopUI::PressedTab(int id) {
    if (id != static_cast<int>(eTypeShop::Item) && id != static_cast<int>(eTypeShop::Character)) return;
    auto tab = static_cast<jf::eTypeShop>(id);
    if (tab == eTypeShop) return;
    // Closes the old tab while the member still names it; after the assignment the same call opens
    // the new one.
    ShowTab(eTypeShop, false);
    eTypeShop = tab;
    ShowTab(eTypeShop, true);
    // Before a :: the compiler looks for types and namespaces only, so eTypeShop::Character means
    // the enum, while the bare eTypeShop is the member.
    if (eTypeShop == eTypeShop::Character)
        for (auto& ref : characterShopUIs)
            if (CharacterShopUI* card = ref.Get()) card->OnStart();
}

void ShopUI::PressedBuyKey(int id) {
    if (id != 0) return;
    TarnelBridge* facade = TarnelBridge::instance.Get();
    if (!facade) return;
    ListenerList completed;
    // The advertisement completes after this call has returned, so the shop is looked up again
    // then.
    Ref<ShopUI> self = SelfRef(this);
    completed.AddListener([self] {
        if (ShopUI* shop = self.Get()) shop->FreeKeyReward();
    });
    facade->ShowRewarded(std::move(completed));
}

void ShopUI::FreeKeyReward() {
    if (TarnelBridge* facade = TarnelBridge::instance.Get()) facade->LogEvent(kFreeKeyEvent);
    if (UserConfig* config = UserConfig::Instance()) CountWatchedAd(*config);
    if (SoundAndAudioManager* sound = SoundAndAudioManager::Instance())
        sound->PlayAudioEffect(sound->rewardSuccess, 1.0f);
    // The counter takes the key when there is one; otherwise the stored count is raised directly,
    // from 3 to 4 for example.
    if (EconomyUI* keys = EconomyUI::Current()) keys->AddKey(1, false);
    else if (UserConfig* config = UserConfig::Instance()) config->SetKey(config->Key() + 1);
    Log::Diagnostic(kFreeKeyEvent);
}

void ShopUI::PressedBack() {
    UIManager* ui = UIManager::Registered();
    LevelSelectUI* select = ui ? ui->levelSelectUI.Get() : nullptr;
    if (EconomyUI* keys = EconomyUI::Current()) {
        // With the level selection active underneath, the counter moves to its place there; over
        // another screen it is hidden.
        if (select && select->gameObject().activeInHierarchy()) keys->OnStartSelectMap();
        else keys->gameObject().SetActive(false);
    }
    // Going back to Item also makes the next opening on Character a real change of tab. If
    // Character stayed open, PressedTab would return early and the cards would not be refreshed.
    PressedTab(static_cast<int>(eTypeShop::Item));
    gameObject().SetActive(false);
}

void RegisterShops(Registry& r) {
    RegisterCharacterShopUI(r);
    r.Component<ShopUI>("ShopUI")
        .Required("tabItemActive", &ShopUI::tabItemActive)
        .Required("tabItemInactive", &ShopUI::tabItemInactive)
        .Required("contentItem", &ShopUI::contentItem)
        .Required("tabCharacterActive", &ShopUI::tabCharacterActive)
        .Required("tabCharacterInactive", &ShopUI::tabCharacterInactive)
        .Required("contentCharacter", &ShopUI::contentCharacter)
        .Required("characterShopUIs", &ShopUI::characterShopUIs)
        .Required("cardCharacters", &ShopUI::cardCharacters)
        .Method("PressedTab", &ShopUI::PressedTab)
        .Method("PressedBuyKey", &ShopUI::PressedBuyKey)
        .Method("PressedBack", &ShopUI::PressedBack);
}

}  // namespace jf
