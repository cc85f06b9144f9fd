#pragma once
// One card of the shop's Character tab: its character locked (with the progress towards it),
// unlocked, or in use; the watch button towards the characters earned by watching and the
// use button.

#include <string_view>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/events/event_bus.hpp"

namespace jf {

class Image;
class Registry;
class ShopUI;
class Text;

/// Registers CharacterShopUI (called by `RegisterShops`).
void RegisterCharacterShopUI(Registry& registry);

/// One character card; the card of character i is element i of the shop's cards.
class CharacterShopUI final : public Component {
public:
    /// Named event after an advertisement watched from a card paid.
    static constexpr std::string_view kUpdateWatchAdsEvent = "Update_WatchAds";
    /// Playable characters: 0 Gorvin, 1 Nekoshi, 2 Bruk, 3 Panda.
    static constexpr int kCharacters = 4;
    /// Won levels that unlock Panda.
    static constexpr int kWinsForPanda = 20;

    // Designer-set.
    /// The character of this card (0 to 3).
    int id = 0;
    /// The card background: one of the shop's card sprites.
    ComponentRef<Image> baseImg;
    /// The character's silhouette, shown while locked (the never-locked card 0 may go without).
    ObjectRef hiddenCharacter;
    /// The character's picture, shown once unlocked.
    ObjectRef showedCharacter;
    /// The watch button, shown while locked.
    ObjectRef buy;
    /// The use button, shown when unlocked and not in use.
    ObjectRef equip;
    /// The in-use mark.
    ObjectRef equiped;
    /// The progress text of a locked card: "0/1", "3/10", "PASS 7/20 LEVEL".
    ComponentRef<Text> mission;

    /// Decides the card's look from the stored progress (each time the Character tab opens).
    void OnStart();
    /// Cards 1 and 2: a rewarded advertisement towards the characters earned by watching.
    void PressedBuy();
    /// Puts this card's character in use (stored; the player wears it from the next level on).
    void PressedEquip();
    /// Cards 1 and 2, after an advertisement watched from a card: unlocks the card once the
    /// counter has reached its goal, else shows the new progress.
    void UpdateWatchAds();

    /// Whether the card shows its character as unlocked; never cleared once set.
    bool unlocked() const { return unlock; }
    /// The character in use; a stored value that is no character (a damaged store) is Gorvin.
    static int SkinInUse();

    enum class Look { Locked, Unlocked, InUse };

protected:
    void Start() override;

private:
    friend void RegisterCharacterShopUI(Registry& registry);

    void Show(Look look);
    void SetBackground(int look);
    void WatchReward();
    void UnlockCard();
    static ShopUI* Shop();

    bool unlock = false;
    Subscription watchSub;
};

}  // namespace jf
