#pragma once
// The screen registry: the one place code reaches the game's screens through.

#include "core/singleton.hpp"
#include "platform/engine/handle.hpp"

namespace jf {

class InGameUI;
class LevelSelectUI;
class LoseUI;
class ShopUI;
class Transform;
class WinUI;

/// Holds the screens of the game scene; the scene must name each of them.
class UIManager final : public Singleton<UIManager> {
public:
    // Designer-set.
    /// The level selection.
    ComponentRef<LevelSelectUI> levelSelectUI;
    /// The in-game HUD and on-screen controls.
    ComponentRef<InGameUI> ingameUI;
    /// The lose screen.
    ComponentRef<LoseUI> loseUI;
    /// The win screen.
    ComponentRef<WinUI> winUI;
    /// The shop: free keys and the character cards.
    ComponentRef<ShopUI> shopUI;

    /// Press feedback for controls that are no AnimatedButton: shrinks `tf` to 0.9.
    void OnPointDownBtn(Ref<Transform> tf);
    /// Release feedback: undoes one `OnPointDownBtn`.
    void OnPointUpBtn(Ref<Transform> tf);
};

}  // namespace jf
