#pragma once
// The in-game HUD as the game core reaches it. The HUD is a screen, above the core: the core
// holds only this view of it, and the screens say how the running HUD is found.

namespace jf {

class Collider2D;
class EnemyController;

/// What enemies, level objects and the map manager ask of the in-game HUD: the boss bar, the one
/// enemy the HUD's jump button or boss bar follows, and the two context buttons of the pipes.
class HudLink {
public:
    /// The HUD of the running game, or null when there is none.
    static HudLink* Find() { return finder ? finder() : nullptr; }
    /// How `Find` reaches the HUD; the screens set it when they register.
    static inline HudLink* (*finder)() = nullptr;

    /// Builds and shows the boss bar for a boss with `hp` hit points.
    virtual void ShowBossUI(int hp) = 0;
    virtual void HideBossUI() = 0;
    /// Destroys the boss bar's markers.
    virtual void DestroyLineHpBoss() = 0;
    /// The block a break-block boss is hit through (the collider holding the boss fill), or null.
    virtual Collider2D* BreakBlock() = 0;
    /// Arms the break block for a break-block boss and makes it solid.
    virtual void ArmBreakBlock() = 0;
    /// The enemy the HUD follows, or null.
    virtual EnemyController* FollowedEnemy() = 0;
    /// Follows `enemy` (null: none).
    virtual void Follow(EnemyController* enemy) = 0;
    /// Whether the jump button also makes the followed enemy jump.
    virtual void SetJumpAlong(bool jumpAlong) = 0;
    /// Shows or hides the open-door button (a goal pipe that asks for no coins).
    virtual void ShowOpenDoorBtn(bool shown) = 0;
    /// Shows or hides the troll button (a trick pipe that waits for it).
    virtual void ShowTrollBtn(bool shown) = 0;

protected:
    HudLink() = default;
    ~HudLink() = default;
};

}  // namespace jf
