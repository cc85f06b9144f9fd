#pragma once
// The shop: an Item tab, where a rewarded advertisement pays a free key, and a Character tab
// with one card per playable character. While it is open the key counter stands in its shop
// place.

#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/render/sprite.hpp"

namespace jf {

class CharacterShopUI;
class Registry;

/// Registers ShopUI and CharacterShopUI (called by `RegisterScreenRegistryAndHud`, before the
/// screen registry that names the shop).
void RegisterShops(Registry& registry);

/// The shop's tabs.
enum class eTypeShop { Item = 0, Character = 1 };

/// Opens the shop of the screen registry on `tab` (what the home, level-selection and key
/// counter buttons do).
void OpenShop(eTypeShop tab);

/// The shop screen, reached through the screen registry.
class ShopUI final : public Component {
public:
    /// Card backgrounds by card look.
    enum CardBackground { kCardLocked = 0, kCardUnlocked = 1, kCardInUse = 2 };

    // Designer-set.
    /// The Item tab button's look while its tab is open.
    ObjectRef tabItemActive;
    /// The Item tab button's look while the other tab is open.
    ObjectRef tabItemInactive;
    /// The Item tab's content: the free-key entry.
    ObjectRef contentItem;
    /// The Character tab button's look while its tab is open.
    ObjectRef tabCharacterActive;
    /// The Character tab button's look while the other tab is open.
    ObjectRef tabCharacterInactive;
    /// The Character tab's content: the cards.
    ObjectRef contentCharacter;
    /// The character cards: element i is the card of character i.
    std::vector<ComponentRef<CharacterShopUI>> characterShopUIs;
    /// Card backgrounds: element 0 locked, 1 unlocked, 2 in use.
    std::vector<SpriteRef> cardCharacters;

    /// Opens the shop on `tab`, with the key counter in its shop place.
    void OnStart(jf::eTypeShop tab);
    /// Switches to tab `id` (an `eTypeShop` value); opening the Character tab refreshes every
    /// card from the stored progress. The tab already open changes nothing.
    void PressedTab(int id);
    /// The free-key entry (`id` 0): a rewarded advertisement that, once it pays, counts one more
    /// watched advertisement and adds one key with the counting effect.
    void PressedBuyKey(int id);
    /// Closes the shop, putting the key counter back where the screen underneath needs it; the
    /// shop opens on Item next time.
    void PressedBack();

    /// The open tab.
    jf::eTypeShop openTab() const { return eTypeShop; }
    /// The card of character `skin`, or nullptr.
    CharacterShopUI* Card(int skin) const;
    /// The background `look` (an element of `cardCharacters`), or none.
    SpriteRef CardSprite(int look) const;

private:
    void ShowTab(jf::eTypeShop tab, bool open);
    void FreeKeyReward();

    /// The open tab (the type's name is spelled out: this member shares it).
    jf::eTypeShop eTypeShop = jf::eTypeShop::Item;
};

}  // namespace jf
