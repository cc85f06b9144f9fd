/*
 * Forwards a body's sleep, mass and registration calls to the scene's physics world, whose pointer
 * is null until the first OnEnable; until then the mass is the plain field and the body counts as
 * awake.
 */
#include "platform/physics/rigidbody_2d.hpp"

#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/physics/physics_world.hpp"

namespace jf {

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    if (mode == ForceMode2D::Force) {
        queuedForce += force;
        return;
    }
    if (bodyType != RigidbodyType2D::Dynamic) return;
    float m = GetMass();
    // An impulse of 6 on a mass of 2 adds 3 to the velocity at once; a mass of zero or less leaves
    // it unchanged.
    if (m > 0.0f) velocity += force / m;
}

Vec2 Rigidbody2D::position() const { return transform().position().xy(); }

float Rigidbody2D::rotation() const { return transform().rotation(); }

bool Rigidbody2D::IsSleeping() const { return world && world->BodySleeping(*this); }

void Rigidbody2D::WakeUp() {
    if (world) world->SetBodyAwake(*this, true);
}

void Rigidbody2D::Sleep() {
    if (world) world->SetBodyAwake(*this, false);
}

float Rigidbody2D::GetMass() const { return world ? world->BodyMass(*this) : mass; }

void Rigidbody2D::OnEnable() {
    world = &scene().System<PhysicsWorld>();
    world->AddBody(*this);
}

void Rigidbody2D::OnDisable() {
    if (world) world->RemoveBody(*this);
}

}  // namespace jf
