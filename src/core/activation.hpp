#pragma once
// The activation contract: how level objects and enemies react to the player's probes and
// contacts, to enemies, to troll areas and to gift boxes.

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"

namespace jf {

/// Anything a probe or a contact can set off.
class ICollisionActivation {
public:
    virtual ~ICollisionActivation() = default;
    /// Sets the object off.
    virtual void Activation() = 0;
};

/// Body contact: a collision with the player that is not a landing on the object.
class IBodyActivation {
public:
    virtual ~IBodyActivation() = default;
    virtual void BodyActivation() = 0;
};

/// Enemy contact: a box-breaking hatted enemy, a boss or a spike machine meets the object.
class IEnemyCollision {
public:
    virtual ~IEnemyCollision() = default;
    virtual void EnemyActivation() = 0;
};

/// Released by a gift box.
class IGift {
public:
    virtual ~IGift() = default;
    virtual void Init() = 0;
};

/// A bullet as the player's gun sends it off.
class IBullet {
public:
    virtual ~IBullet() = default;
    /// Flies off at `speed` along x (negative: to the left); `isPlayer`: the player fired it.
    virtual void OnStart(float speed, bool isPlayer) = 0;
};

/// A platform that carries the player while it is stood on (the rider is its child). When the
/// player's collision with it ends, the player steps off and calls `Pause`.
class ICarrier {
public:
    virtual ~ICarrier() = default;
    /// The rider has stepped off.
    virtual void Pause() = 0;
};

/// Set off when the player enters the object's trigger; `Troll` when a troll area fires it.
class ItemActivation : public Component, public ICollisionActivation {
public:
    void Activation() override {}
    virtual void Troll() {}
};

/// Set off when the player's head probe hits the object from below; the base activation
/// bounces the block up and back down.
class HeadActivation : public Component, public ICollisionActivation {
public:
    /// The block's local position before its first frame, where every bounce starts from.
    Vec3 originPosition;

    void Activation() override;

protected:
    void Start() override;
};

/// Set off when a character's foot probe finds the object under its feet.
class FootActivation : public Component, public ICollisionActivation {
public:
    void Activation() override {}
};

}  // namespace jf
