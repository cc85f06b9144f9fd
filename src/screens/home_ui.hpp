#pragma once
// The home screen: the first screen of the game scene, whose play button opens the level
// selection.

#include "platform/engine/component.hpp"

namespace jf {

/// The home screen.
class HomeUI final : public Component {
public:
    /// The first home screen created.
    static HomeUI* Current();

    /// Switches the home screen off and opens the level selection.
    void PressedPlayBtn();
    /// Opens the shop on its Item tab.
    void PressedShopBtn();

protected:
    void Awake() override;
};

}  // namespace jf
