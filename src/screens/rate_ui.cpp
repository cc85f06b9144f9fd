#include "screens/rate_ui.hpp"

#include <cstddef>

#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/services/link_opener.hpp"
#include "platform/services/store_page.hpp"
#include "platform/tween/transform_tweens.hpp"
#include "platform/tween/tween.hpp"
#include "platform/ui/ui_system.hpp"

namespace jf {

void RateUI::OnStart() {
    closing = false;
    // OK takes the keys when the prompt shows; the win screen gets them back once it closes.
    if (!gameObject().activeSelf())
        if (UiSystem* ui = scene().FindSystem<UiSystem>()) {
            GameObject* chosen = ui->selected();
            selectedBefore = chosen ? chosen->Self() : ObjectRef{};
        }
    gameObject().SetActive(true);
    if (Transform* panel = popup.Get()) {
        // A closing tween still running would switch the reopened prompt off.
        DOKill(*panel);
        DOScale(*panel, Vec3{1, 1, 1}, kScaleSeconds).SetEase(Ease::OutBack);
    }
}

void RateUI::OnDisable() {
    GameObject* back = selectedBefore.Get();
    selectedBefore = {};
    UiSystem* ui = scene().FindSystem<UiSystem>();
    if (!ui || !back || !back->activeInHierarchy()) return;
    GameObject* chosen = ui->selected();
    if (!chosen || &chosen->transform() == &transform() || chosen->transform().IsChildOf(transform())) ui->Select(back);
}

void RateUI::Star(int index) {
    for (std::size_t i = 0; i < stars.size(); ++i)
        if (GameObject* star = stars[i].Get()) star->SetActive(static_cast<int>(i) < index);
}

void RateUI::PressedOk() {
    // A second press while the panel shrinks away would open the page twice.
    if (closing) return;
    // The store page is the build's: a game without one only closes the prompt.
    const StorePage* store = scene().Service<StorePage>();
    LinkOpener* links = scene().Service<LinkOpener>();
    if (store && links && !store->storeUrl.empty()) links->Open(store->storeUrl, "the store page");
    Close();
}

void RateUI::PressNo() { Close(); }

void RateUI::Close() {
    if (closing) return;
    closing = true;
    Transform* panel = popup.Get();
    if (!panel) {
        gameObject().SetActive(false);
        return;
    }
    DOKill(*panel);
    Ref<RateUI> self = SelfRef(this);
    DOScale(*panel, Vec3{0, 0, 0}, kScaleSeconds).SetEase(Ease::InBack).OnComplete([self] {
        if (RateUI* prompt = self.Get()) prompt->gameObject().SetActive(false);
    });
}

void RegisterRateUI(Registry& r) {
    r.Component<RateUI>("RateUI")
        .Required("popup", &RateUI::popup)
        .Required("stars", &RateUI::stars)
        .Method("OnStart", &RateUI::OnStart)
        .Method("Star", &RateUI::Star)
        .Method("PressedOk", &RateUI::PressedOk)
        .Method("PressNo", &RateUI::PressNo);
}

}  // namespace jf
