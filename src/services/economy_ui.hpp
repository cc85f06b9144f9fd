#pragma once
// The key counter: shows the keys owned, counts visibly when keys are added while it is shown,
// and shakes when the player tries to spend a key that is not there.

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/routine.hpp"

namespace jf {

class RectTransform;
class Registry;
class Text;

/// Registers EconomyUI (called by `RegisterHomeAndLevelSelection`).
void RegisterEconomyUI(Registry& registry);

/// The on-screen key counter and the only writer of the stored key count.
class EconomyUI final : public Component {
public:
    /// The first counter created.
    static EconomyUI* Current();

    // Designer-set.
    /// Shows the key count.
    ComponentRef<Text> coinTxt;
    /// The counter's own rectangle, placed and shaken here.
    ComponentRef<RectTransform> rectTransform;

    /// Shows the counter at its place on the level selection.
    void OnStartSelectMap();
    /// Shows the counter at its place in the key shop.
    void OnStartShop();
    /// Shows `coin` as a plain number.
    void SetCoinTxt(int coin);
    /// Changes the stored count by `keyAdd` at once; counts the text there when the counter
    /// is shown, else shows the new count at once. `isSound` plays nothing.
    void AddKey(int keyAdd, bool isSound);
    /// The counting effect: stores the new count first, then steps the text towards it every
    /// 0.02 s (one key a step up to nine keys, else ten steps).
    Routine EffectCoinMoneyPanel(int keyAdd, bool isSound);
    /// The refusal shake: grows to 1.1 and back in 0.4 s, always from the counter's normal size.
    void NoticeNotEnoughKey();
    /// Opens the shop on its Item tab.
    void PressedCoinBtn();

    /// Where `OnStartSelectMap` puts the counter.
    static constexpr Vec2 kSelectMapPosition{-356.0f, -81.0f};
    /// Where `OnStartShop` puts the counter.
    static constexpr Vec2 kShopPosition{-194.0f, -64.0f};

protected:
    void Awake() override;
    void Start() override;

private:
    friend void RegisterEconomyUI(Registry& registry);

    void Place(Vec2 position);
    static int StoredKeys();
    static void StoreKeys(int keys);

    Vec3 normalScale{1.0f, 1.0f, 1.0f};
};

}  // namespace jf
