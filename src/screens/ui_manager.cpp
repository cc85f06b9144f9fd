#include "screens/ui_manager.hpp"

#include "core/game_registry.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/transform.hpp"
#include "screens/animated_button.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/level_select_ui.hpp"
#include "screens/lose_ui.hpp"
#include "screens/shop_ui.hpp"
#include "screens/transition_ui.hpp"
#include "screens/win_ui.hpp"

namespace jf {

void UIManager::OnPointDownBtn(Ref<Transform> tf) {
    if (Transform* t = tf.Get()) t->SetLocalScale(t->localScale() * 0.9f);
}

void UIManager::OnPointUpBtn(Ref<Transform> tf) {
    if (Transform* t = tf.Get()) t->SetLocalScale(t->localScale() / 0.9f);
}

void RegisterScreenRegistryAndHud(Registry& r) {
    // The game core reaches the HUD through the screen registry.
    HudLink::finder = []() -> HudLink* {
        UIManager* ui = UIManager::Registered();
        return ui ? ui->ingameUI.Get() : nullptr;
    };
    // The buttons and the HUD first: the registry's fields name them (the level selection is
    // registered before, with the home screen).
    RegisterAnimatedButton(r);
    RegisterInGameUI(r);
    RegisterTransitionUI(r);
    RegisterWinAndLoseScreens(r);
    RegisterShops(r);
    r.Component<UIManager>("UIManager")
        .Field("canDestroyOnLoad", &UIManager::canDestroyOnLoad)
        .Required("levelSelectUI", &UIManager::levelSelectUI)
        .Required("ingameUI", &UIManager::ingameUI)
        .Required("loseUI", &UIManager::loseUI)
        .Required("winUI", &UIManager::winUI)
        .Required("shopUI", &UIManager::shopUI)
        .Method("OnPointDownBtn", &UIManager::OnPointDownBtn)
        .Method("OnPointUpBtn", &UIManager::OnPointUpBtn);
}

}  // namespace jf
