/*
 * Leads from the home screen to the level selection or the shop, and registers the components of
 * this group. Play switches this object off, then starts the level selection through UIManager. A
 * handle shared by the whole file keeps the home screen that Current returns.
 */
#include "screens/home_ui.hpp"

#include "core/game_registry.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "screens/ask_unlock_level_ui.hpp"
#include "screens/level_select_ui.hpp"
#include "screens/level_ui.hpp"
#include "screens/scroll_center_on_child.hpp"
#include "screens/shop_ui.hpp"
#include "screens/ui_manager.hpp"
#include "services/economy_ui.hpp"

namespace jf {
namespace {
Ref<HomeUI> current;
}

HomeUI* HomeUI::Current() { return current.Get(); }

void HomeUI::Awake() {
    // While the handle holds one home screen, a later one does not replace it.
    if (!current) current = SelfRef(this);
}

void HomeUI::PressedPlayBtn() {
    gameObject().SetActive(false);
    if (UIManager* ui = UIManager::Instance())
        if (LevelSelectUI* select = ui->levelSelectUI.Get()) select->OnStart();
}

void HomeUI::PressedShopBtn() { OpenShop(eTypeShop::Item); }

// One call covers the whole group, with the home screen's own component last.
void RegisterHomeAndLevelSelection(Registry& r) {
    RegisterEconomyUI(r);
    RegisterLevelUi(r);
    RegisterScrollCenterOnChild(r);
    RegisterAskUnlockLevelUI(r);
    RegisterLevelSelectUI(r);
    r.Component<HomeUI>("HomeUI")
        .Method("PressedPlayBtn", &HomeUI::PressedPlayBtn)
        .Method("PressedShopBtn", &HomeUI::PressedShopBtn);
}

}  // namespace jf
