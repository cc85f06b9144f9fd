#pragma once
// The dialog that offers a locked level for one key.

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"

namespace jf {

class Registry;
class Transform;

/// Registers AskUnlockLevelUI (called by `RegisterHomeAndLevelSelection`).
void RegisterAskUnlockLevelUI(Registry& registry);

/// The unlock dialog, opened by the level selection's `AskUnlockLevel`.
class AskUnlockLevelUI final : public Component {
public:
    // Designer-set.
    /// The dialog's panel (the level selection's `askPopup`).
    Ref<Transform> popup;

    /// Pays a key for the level offered and closes; stays open without a key.
    void PressedUnlock();
    /// Closes without unlocking.
    void PressedBack();
    /// True from the moment the dialog starts to close until it is switched off.
    bool closing() const { return isClosing; }

protected:
    void OnEnable() override;

private:
    friend void RegisterAskUnlockLevelUI(Registry& registry);

    void Close();

    bool isClosing = false;
};

}  // namespace jf
