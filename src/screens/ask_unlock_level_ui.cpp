/*
 * Runs the dialog that offers to unlock a level: one button tries the unlock through the level
 * selection, the other backs out, and both end in Close. `isClosing` is set there and stays set
 * until the object is enabled again, so further presses do nothing during the shrink.
 */
#include "screens/ask_unlock_level_ui.hpp"

#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/tween/transform_tweens.hpp"
#include "platform/tween/tween.hpp"
#include "platform/ui/ui_system.hpp"
#include "screens/level_select_ui.hpp"
#include "screens/level_ui.hpp"
#include "screens/ui_manager.hpp"

namespace jf {
namespace {
constexpr float kCloseSeconds = 0.2f;
}

void AskUnlockLevelUI::OnEnable() { isClosing = false; }

void AskUnlockLevelUI::PressedUnlock() {
    // A press while the dialog shrinks away would pay a second time.
    if (isClosing) return;
    UIManager* ui = UIManager::Instance();
    LevelSelectUI* select = ui ? ui->levelSelectUI.Get() : nullptr;
    // UnlockLevel reports whether it succeeded; on false, or without a level selection, the dialog
    // stays open.
    if (select && select->UnlockLevel()) Close();
}

void AskUnlockLevelUI::PressedBack() {
    if (!isClosing) Close();
}

void AskUnlockLevelUI::Close() {
    isClosing = true;
    // Enter goes back to the level that was offered.
    if (UIManager* ui = UIManager::Instance())
        if (LevelSelectUI* select = ui->levelSelectUI.Get())
            if (LevelUi* button = select->Button(select->levelUnlock)) scene().System<UiSystem>().Select(&button->Control());
    Transform* panel = popup.Get();
    if (!panel) {
        gameObject().SetActive(false);
        return;
    }
    // An earlier tween on the panel would go on writing the scale against the shrink.
    DOKill(*panel);
    // The dialog may be gone before the 0.2 s are over, so the callback looks it up through a
    // handle.
    Ref<AskUnlockLevelUI> self = SelfRef(this);
    DOScale(*panel, Vec3{0, 0, 0}, kCloseSeconds).SetEase(Ease::InBack).OnComplete([self] {
        if (AskUnlockLevelUI* dialog = self.Get()) dialog->gameObject().SetActive(false);
    });
}

void RegisterAskUnlockLevelUI(Registry& r) {
    r.Component<AskUnlockLevelUI>("AskUnlockLevelUI")
        .Required("popup", &AskUnlockLevelUI::popup)
        .Method("PressedUnlock", &AskUnlockLevelUI::PressedUnlock)
        .Method("PressedBack", &AskUnlockLevelUI::PressedBack);
}

}  // namespace jf
