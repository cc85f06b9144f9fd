#pragma once
// The in-game HUD: the on-screen controls, the settings and context buttons, and the boss bar.

#include <vector>

#include "core/hud_link.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/events/event_bus.hpp"
#include "platform/render/sprite.hpp"

namespace jf {

class AnimatedButton;
class EnemyController;
class Image;
class Registry;

/// Registers InGameUI (called by `RegisterScreenRegistryAndHud`).
void RegisterInGameUI(Registry& registry);

/// The screen shown while a level is played. It forwards the controls to the player's input and
/// to level objects, and keeps only the enemy registered for jump-along and break-block fights.
class InGameUI final : public Component, public HudLink {
public:
    /// The boss bar's width in canvas units, across which the markers are spread.
    static constexpr float kBarWidth = 568.0f;

    // Designer-set.
    /// Context button: win at a goal pipe that asks for no coins.
    ObjectRef openDoorBtn;
    /// Context button: work the level's troll pipe.
    ObjectRef trollBtn;
    /// The boss bar group, hidden at every level start.
    ObjectRef bossUI;
    /// The portrait of the character in use.
    ComponentRef<Image> avtCharImg;
    /// Portraits by skin number.
    std::vector<SpriteRef> avtChars;
    /// The player's health fill.
    ComponentRef<Image> hpPlayer;
    /// The boss's health fill; its children are the markers, its parent is the break block.
    ComponentRef<Image> hpBoss;
    /// The second boss fill, which follows the boss only in break-block fights.
    ComponentRef<Image> HpBossPr;
    /// One marker of the boss bar.
    PrefabRef prefabLine;
    /// The on-screen move and jump buttons, shown whenever the device is touched.
    ObjectRef controls;
    /// The settings button, which Escape and the controller's Start press (and, with the settings
    /// open, close them again).
    ComponentRef<AnimatedButton> settingBtn;

    // Written by enemies when they start.
    /// True: the jump button also makes `enemyController` jump.
    bool enemyCanJumpAlong = false;
    /// The enemy that registered itself: a jump-along enemy or a break-block boss.
    ComponentRef<EnemyController> enemyController;

    /// Shows the HUD at a level start and clears what the last level left in it.
    void OnStart();
    /// Builds and shows the boss bar for a boss with `hp` hit points.
    void ShowBossUI(int hp) override;
    void HideBossUI() override;
    /// Destroys the boss bar's markers.
    void DestroyLineHpBoss() override;
    Collider2D* BreakBlock() override;
    void ArmBreakBlock() override;
    EnemyController* FollowedEnemy() override { return enemyController.Get(); }
    void Follow(EnemyController* enemy) override;
    void SetJumpAlong(bool jumpAlong) override { enemyCanJumpAlong = jumpAlong; }
    void ShowOpenDoorBtn(bool shown) override;
    void ShowTrollBtn(bool shown) override;

    void PressedMoveLeftBtn();
    void PressedMoveRightBtn();
    void PressedCancelMove();
    void PressedJump();
    void PressedCancelJump();
    void PressedOpenDoorBtn();
    void PressedTrollBtn();
    void PressedSettingBtn();

    /// True while the on-screen controls are shown.
    bool controlsShown() const;

protected:
    void Start() override;
    void Update() override;

private:
    friend void RegisterInGameUI(Registry& registry);

    void UpdateHpPlayer();
    void UpdateHpBoss();
    void FillTo(Image& image, float value);
    void ShowControls();
    static bool PlayerAlive();
    static void ClickSound();

    Subscription hpPlayerSub;
    Subscription hpBossSub;
    bool touched = false;
};

}  // namespace jf
