// The step: moves bodies to transforms changed by code, steps Box2D, writes poses back and
// delivers the step's callbacks.

#include "platform/physics/physics_world_impl.hpp"

namespace jf::detail {
namespace {

// Keeps engine components and Box2D bodies in agreement around each step. Every `BodyRecord` holds
// the values both sides last agreed on, which lets `Sync` pick out changes made by code and
// `WriteBack` those made by the simulation. `stepping` is set while the two sides are being
// matched and cleared before `Deliver`, so callbacks run with the flag off.
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

}  // namespace

// Bodies go first because their loop sets `resolve` and `geometryDirty`, which the collider loop
// uses up in the same pass.
void PhysicsWorldImpl::Sync() {
    // Bodies: fields, then poses moved by code.
    for (const auto& up : bodies) {
        BodyRecord& b = *up;
        if (b.rb) ApplyFields(b, false);
        // Its own velocity may have moved it in the last step, so its overlaps need a new look
        // even when the chain matches.
        if (b.body->GetType() == b2_kinematicBody) b.overlapDirty = true;
        const Transform& t = b.owner->transform();
        if (b.chain.Matches(t, nullptr)) continue;
        Vec2 oldPos = b.pos;
        float oldAngle = b.angle;
        ReadPose(b);
        // A reparented owner also fails the chain match, and its colliders may now belong to a
        // rigid body.
        if (!b.rb)
            for (ColliderRecord* c : b.colliders) c->resolve = true;
        Affine2D linear = LinearPart(b);
        // A Box2D body has no scale, so a change of scale must go into the fixtures.
        if (!NearAffine(linear, b.linear)) {
            b.linear = linear;
            for (ColliderRecord* c : b.colliders) c->geometryDirty = true;
        }
        if (b.pos != oldPos || b.angle != oldAngle) {
            b.body->SetTransform(ToB2(b.pos), b.angle * Mathf::Deg2Rad);
            // Reads the pose back from Box2D so that `WriteBack` compares like with like and sees
            // no movement in a body that stayed put.
            b.simPos = b.body->GetPosition();
            b.simAngle = b.body->GetAngle();
            b.overlapDirty = b.wakeAround = true;
            MarkChanged(b);
        }
    }
    // Colliders: owner, layer, trigger flag, shape and material.
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        ColliderRecord& c = *colliders[i];
        Collider2D& col = *c.collider;
        if (!c.body || c.resolve || !c.sub.Matches(col.transform(), &c.body->owner->transform())) {
            c.resolve = false;
            BodyRecord& target = BodyFor(col);
            if (&target != c.body) {
                Attach(c, target);
                continue;
            }
            c.sub.Capture(col.transform(), &target.owner->transform());
            c.geometryDirty = true;
        }
        if (col.gameObject().layer != c.builtLayer) {
            // `LayerFilter` reads `builtLayer`, so it must be updated or the contacts would be
            // filtered by the old layer.
            c.builtLayer = col.gameObject().layer;
            for (b2Fixture* f : c.fixtures) f->Refilter();
            c.body->overlapDirty = c.body->wakeAround = true;
            MarkChanged(*c.body);
        }
        if (col.isTrigger != c.builtTrigger) {
            Rebuild(c);
            continue;
        }
        keyScratch.clear();
        col.AppendShapeKey(keyScratch);
        bool keyChanged = keyScratch != c.shapeKey;
        if (keyChanged) c.shapeKey = keyScratch;
        if (keyChanged || c.geometryDirty) Refresh(c, keyChanged);
        // A negative density counts as 0, so -2 against a built 0 is no change.
        if (!(col.material == c.builtMaterial) || std::max(0.0f, col.density) != c.builtDensity) ApplyMaterial(c);
    }
    FinishChanges();
}

void PhysicsWorldImpl::WriteBack() {
    for (const auto& up : bodies) {
        BodyRecord& b = *up;
        if (!b.rb || !b.body->IsEnabled()) continue;
        Rigidbody2D& rb = *b.rb;
        if (b.body->GetType() == b2_staticBody) {
            // A static body does not move: its velocity reads 0.
            rb.velocity = b.velocity = {};
            rb.angularVelocity = b.angularVelocity = 0.0f;
            continue;
        }
        b2Vec2 p = b.body->GetPosition();
        // Box2D cannot lock a single axis, so the step may move the body and this undoes it: with
        // `simPos.x` at 2 and a stepped x of 2.3, x returns to 2 and its velocity to 0, while y is
        // kept.
        if (rb.freezePositionX || rb.freezePositionY) {
            b2Vec2 v = b.body->GetLinearVelocity();
            if (rb.freezePositionX) {
                p.x = b.simPos.x;
                v.x = 0.0f;
            }
            if (rb.freezePositionY) {
                p.y = b.simPos.y;
                v.y = 0.0f;
            }
            b.body->SetTransform(p, b.body->GetAngle());
            b.body->SetLinearVelocity(v);
        }
        float a = b.body->GetAngle();
        if (p != b.simPos || a != b.simAngle) {
            Transform& t = b.owner->transform();
            t.SetPosition(Vec3(p.x, p.y, t.position().z));
            if (a != b.simAngle) t.SetRotation(a * Mathf::Rad2Deg);
            b.simPos = p;
            b.simAngle = a;
            // Records the pose just written, so the next `Sync` does not take it for a move made
            // by code.
            ReadPose(b);
        }
        rb.velocity = b.velocity = FromB2(b.body->GetLinearVelocity());
        rb.angularVelocity = b.angularVelocity = b.body->GetAngularVelocity() * Mathf::Rad2Deg;
    }
}

void PhysicsWorldImpl::Step(float dt) {
    stepping = true;
    Sync();
    world.Step(dt, kVelocityIterations, kPositionIterations);
    ++steps;
    WriteBack();
    Scan();
    stepping = false;
    Deliver();
}

void PhysicsWorldImpl::SyncNow() {
    stepping = true;
    Sync();
    stepping = false;
    Deliver();
}

}  // namespace jf::detail
