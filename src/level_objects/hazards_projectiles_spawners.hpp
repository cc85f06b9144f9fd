#pragma once
// Hazards, projectiles and spawners: what kills, flies and appears during play.

#include "core/activation.hpp"
#include "platform/engine/handle.hpp"

namespace jf {

class Collider2D;
class Rigidbody2D;

/// A deadly area (tag "AreaDie") closing a pit: the player dies on entering it; enemies that
/// enter it die too.
class AreaDie final : public ItemActivation {
public:
    void Activation() override;
};

/// A bullet: the player's gun fires it (`OnStart`), or a level places one, which is deadly to
/// the player and flies on without a time limit.
class Bullet final : public Component, public IBullet {
public:
    /// Seconds a player's bullet flies before it goes back to the pool.
    static constexpr float kPlayerBulletLife = 0.25f;

    // Designer-set.
    ComponentRef<Rigidbody2D> rigid2D;

    /// Starts the bullet at `speed` along x (negative: to the left, the picture turned round).
    void OnStart(float speed, bool isPlayer) override;
    /// True for a bullet the player fired.
    bool firedByPlayer() const { return isPlayer; }

protected:
    void OnTriggerEnter2D(Collider2D& other) override;

private:
    void RecycleObj();

    bool isPlayer = false;
};

/// A gun pick-up: the player who walks into it shoots `numBullet` bullets, one a second (0: no
/// limit).
class Gun final : public ItemActivation {
public:
    // Designer-set; a gift box that releases the gun sets it.
    int numBullet = 0;

    void Activation() override;
};

}  // namespace jf
