/*
 * Keeps the on-screen key counter in step with the total stored in UserConfig. The stored total is
 * the one that counts; the text only follows it, at once while the counter is hidden or step by
 * step in a routine while it shows. Start hides the counter, and the level selection and the shop
 * bring it back, each at its own position.
 */
#include "services/economy_ui.hpp"

#include <cstdlib>
#include <string>

#include "core/user_config.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/tween/transform_tweens.hpp"
#include "platform/tween/tween.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "screens/shop_ui.hpp"

namespace jf {
namespace {

Ref<EconomyUI> current;

constexpr float kStepSeconds = 0.02f;
constexpr float kShakeScale = 1.1f;
constexpr float kShakeSeconds = 0.2f;

}  // namespace

EconomyUI* EconomyUI::Current() { return current.Get(); }

void EconomyUI::Awake() {
    // The first counter stays current while it lives; later ones do not replace it.
    if (!current) current = SelfRef(this);
}

void EconomyUI::Start() {
    // Taken before any shake can change the scale, since NoticeNotEnoughKey returns to this size.
    if (RectTransform* rt = rectTransform.Get()) normalScale = rt->transform().localScale();
    gameObject().SetActive(false);
    SetCoinTxt(StoredKeys());
}

int EconomyUI::StoredKeys() {
    UserConfig* config = UserConfig::Instance();
    return config ? config->Key() : 0;
}

void EconomyUI::StoreKeys(int keys) {
    if (UserConfig* config = UserConfig::Instance()) config->SetKey(keys);
}

void EconomyUI::Place(Vec2 position) {
    gameObject().SetActive(true);
    if (RectTransform* rt = rectTransform.Get()) rt->SetAnchoredPosition(position);
}

void EconomyUI::OnStartSelectMap() { Place(kSelectMapPosition); }

void EconomyUI::OnStartShop() { Place(kShopPosition); }

void EconomyUI::SetCoinTxt(int coin) {
    if (Text* text = coinTxt.Get()) text->text = std::to_string(coin);
}

void EconomyUI::AddKey(int keyAdd, bool isSound) {
    // A routine needs an active object, so a hidden counter stores and shows the new total
    // directly.
    if (gameObject().activeInHierarchy()) {
        StartRoutine(EffectCoinMoneyPanel(keyAdd, isSound));
        return;
    }
    StoreKeys(StoredKeys() + keyAdd);
    SetCoinTxt(StoredKeys());
}

Routine EconomyUI::EffectCoinMoneyPanel(int keyAdd, bool) {
    auto step = wait(kStepSeconds);
    int key = StoredKeys();
    // The total is stored before the first wait, so hiding the counter mid-count loses no key.
    StoreKeys(key + keyAdd);
    // Larger changes take ten steps, about 0.2 seconds, whatever their size. Below 10, `keyAdd /
    // 10` would be 0, so those count one key at a time.
    if (std::abs(keyAdd) > 9) {
        for (int i = 0; i < 10; ++i) {
            co_await step;
            // The last step adds what integer division dropped: 25 goes up by 2 nine times, then
            // by 7.
            key += i < 9 ? keyAdd / 10 : keyAdd - 9 * (keyAdd / 10);
            SetCoinTxt(key);
        }
    } else {
        int sign = keyAdd < 0 ? -1 : 1;
        for (int i = 0; i < std::abs(keyAdd); ++i) {
            co_await step;
            key += sign;
            SetCoinTxt(key);
        }
    }
}

void EconomyUI::NoticeNotEnoughKey() {
    RectTransform* rt = rectTransform.Get();
    if (!rt) return;
    Transform& t = rt->transform();
    // A shake still running is cut off at its normal size, so shakes never add up.
    DOKill(t);
    t.SetLocalScale(normalScale);
    // Two yoyo loops grow to 1.1 times the size and return, 0.2 seconds each way, ending at the
    // normal scale.
    DOScale(t, normalScale * kShakeScale, kShakeSeconds).SetEase(Ease::InOutBounce).SetLoops(2, LoopType::Yoyo);
}

void EconomyUI::PressedCoinBtn() { OpenShop(eTypeShop::Item); }

void RegisterEconomyUI(Registry& r) {
    r.Component<EconomyUI>("EconomyUI")
        .Required("coinTxt", &EconomyUI::coinTxt)
        .Required("rectTransform", &EconomyUI::rectTransform)
        .Method("PressedCoinBtn", &EconomyUI::PressedCoinBtn);
}

}  // namespace jf
