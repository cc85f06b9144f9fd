// Bodies and mass: the Box2D body behind each rigid body (and the static body of colliders
// without one), its fields, its mass from the colliders' shapes, and waking what it touches.

#include "platform/log/log.hpp"
#include "platform/physics/physics_world_impl.hpp"

namespace jf::detail {

// Sets the pose the body starts from. CreateBody runs it before LinearPart, which turns the matrix
// back by the angle stored here.
void PhysicsWorldImpl::ReadPose(BodyRecord& b) {
    const Transform& t = b.owner->transform();
    b.pos = t.position().xy();
    b.angle = t.rotation();
    b.chain.Capture(t, nullptr);
}

// The owner's world matrix with the body's rotation taken out. What remains is scale and skew,
// which a Box2D body cannot hold, so ToBody multiplies it into the shapes instead. Example: at 90
// degrees with a = 0 and b = 2, cs is 0 and sn is -1, which gives k.a = 2 and k.b = 0, a plain
// scale of 2 along x.
Affine2D PhysicsWorldImpl::LinearPart(const BodyRecord& b) {
    Affine2D w = b.owner->transform().LocalToWorld();
    float r = -b.angle * Mathf::Deg2Rad;
    float cs = std::cos(r), sn = std::sin(r);
    Affine2D k;
    k.a = cs * w.a - sn * w.b;
    k.b = sn * w.a + cs * w.b;
    k.c = cs * w.c - sn * w.d;
    k.d = sn * w.c + cs * w.d;
    return k;
}

// Without a rigid body the result is a static body, filed in ownBodies under its object so that
// BodyFor hands the same one to the object's next collider.
BodyRecord& PhysicsWorldImpl::CreateBody(GameObject& owner, Rigidbody2D* rb) {
    auto rec = std::make_unique<BodyRecord>();
    BodyRecord& b = *rec;
    b.rb = rb;
    b.owner = &owner;
    ReadPose(b);
    b.linear = LinearPart(b);
    b2BodyDef def;
    def.type = rb ? ToB2(rb->bodyType) : b2_staticBody;
    def.position = ToB2(b.pos);
    def.angle = b.angle * Mathf::Deg2Rad;
    // The record lives on the heap, so this address stays good when `bodies` grows or DestroyBody
    // swaps its entries.
    def.userData.pointer = reinterpret_cast<uintptr_t>(&b);
    b.body = world.CreateBody(&def);
    b.simPos = b.body->GetPosition();
    b.simAngle = b.body->GetAngle();
    bodies.push_back(std::move(rec));
    if (rb) ApplyFields(b, true);
    else ownBodies[&owner] = &b;
    MarkChanged(b);
    return b;
}

// Frees the record as well: `b` dangles once this returns. The two lookups that need b.owner and
// &b therefore come before the entry is popped. Swapping with the last entry avoids shifting the
// vector, but changes the order of `bodies`.
void PhysicsWorldImpl::DestroyBody(BodyRecord& b) {
    world.DestroyBody(b.body);
    if (!b.rb) ownBodies.erase(b.owner);
    // FinishChanges works on raw pointers, so a freed record must not stay in the list.
    if (b.listed) changedBodies.erase(std::remove(changedBodies.begin(), changedBodies.end(), &b), changedBodies.end());
    auto it = std::find_if(bodies.begin(), bodies.end(), [&](const auto& p) { return p.get() == &b; });
    if (it != bodies.end()) {
        std::swap(*it, bodies.back());
        bodies.pop_back();
    }
}

// Warns once per body, whatever the problem. `problem` starts with the field's name, so "mass:
// must be..." is logged as "Rigidbody2D.mass: must be...".
void PhysicsWorldImpl::ReportBody(BodyRecord& b, const std::string& problem) {
    if (b.massReported) return;
    b.massReported = true;
    Log::Warning("physics: object '" + b.owner->name + "': Rigidbody2D." + problem);
}

// Brings the Box2D body in line with the Rigidbody2D fields that changed.
void PhysicsWorldImpl::ApplyFields(BodyRecord& b, bool initial) {
    Rigidbody2D& rb = *b.rb;
    b2Body& body = *b.body;
    // Each field is compared with the value last applied, so only real changes reach Box2D; the
    // initial call writes them regardless.
    if (initial || rb.bodyType != b.type) {
        b.type = rb.bodyType;
        if (body.GetType() != ToB2(b.type)) body.SetType(ToB2(b.type));
        // SetType makes Box2D recompute the mass from the fixtures, whose density is 0 here, so
        // UpdateMass has to run again. Trigger overlaps also depend on the type, as ManualOverlaps
        // covers only bodies that are not dynamic.
        b.overlapDirty = b.massDirty = b.wakeAround = true;
        MarkChanged(b);
    }
    if (initial || rb.simulated != b.simulated) {
        b.simulated = rb.simulated;
        body.SetEnabled(b.simulated);
        b.overlapDirty = b.wakeAround = true;
        MarkChanged(b);
    }
    if (initial || rb.gravityScale != b.gravityScale) {
        b.gravityScale = rb.gravityScale;
        body.SetGravityScale(b.gravityScale);
        // A sleeping body is not integrated and would not react to the new gravity.
        if (!initial) body.SetAwake(true);
    }
    if (initial || rb.linearDrag != b.linearDrag) {
        b.linearDrag = rb.linearDrag;
        // A negative drag would speed the body up, so it counts as 0. The record keeps the raw
        // value, otherwise the comparison above would fail on every call.
        body.SetLinearDamping(std::max(0.0f, b.linearDrag));
    }
    if (initial || rb.angularDrag != b.angularDrag) {
        b.angularDrag = rb.angularDrag;
        body.SetAngularDamping(std::max(0.0f, b.angularDrag));
    }
    if (initial || rb.freezeRotation != b.fixedRotation) {
        b.fixedRotation = rb.freezeRotation;
        body.SetFixedRotation(b.fixedRotation);
        // SetFixedRotation resets the mass data too, so the mass must be set again.
        b.massDirty = true;
        MarkChanged(b);
    }
    if (initial || rb.sleepMode != b.sleepMode) {
        b.sleepMode = rb.sleepMode;
        body.SetSleepingAllowed(b.sleepMode != RigidbodySleepMode2D::NeverSleep);
        if (initial && b.sleepMode == RigidbodySleepMode2D::StartAsleep) body.SetAwake(false);
    }
    if (initial || rb.collisionDetection != b.detection) {
        b.detection = rb.collisionDetection;
        // Box2D already sweeps dynamic bodies against those that are not dynamic; the bullet flag
        // adds sweeps against other dynamic bodies.
        body.SetBullet(b.detection == CollisionDetectionMode2D::Continuous);
    }
    if (initial || rb.mass != b.mass || rb.useAutoMass != b.autoMass) {
        b.mass = rb.mass;
        b.autoMass = rb.useAutoMass;
        b.massDirty = true;
        MarkChanged(b);
    }
    // Frozen axes are cleared in the component itself, before the comparison below. With
    // freezePositionX, a velocity of (3, 2) set by code becomes (0, 2) and only that reaches the
    // body.
    if (rb.freezeRotation) rb.angularVelocity = 0.0f;
    if (rb.freezePositionX) rb.velocity.x = 0.0f;
    if (rb.freezePositionY) rb.velocity.y = 0.0f;
    if (initial || rb.velocity != b.velocity) {
        b.velocity = rb.velocity;
        body.SetLinearVelocity(ToB2(b.velocity));
    }
    if (initial || rb.angularVelocity != b.angularVelocity) {
        b.angularVelocity = rb.angularVelocity;
        body.SetAngularVelocity(b.angularVelocity * Mathf::Deg2Rad);
    }
    if (rb.queuedForce != Vec2{}) {
        if (body.GetType() == b2_dynamicBody && body.IsEnabled()) body.ApplyForceToCenter(ToB2(rb.queuedForce), true);
        // The queue is emptied even if the body could not take the force: a push on a disabled or
        // non-dynamic body is lost, not saved for later.
        rb.queuedForce = {};
    }
}

// The body's mass from its colliders' shapes and densities (or the designer's mass spread
// over them). Box2D never computes masses itself here: every fixture has density 0, so
// shapes that are tiny next to their distance from the body's origin cannot trip its checks.
void PhysicsWorldImpl::UpdateMass(BodyRecord& b) {
    b.massDirty = false;
    // Clearing the flag first is fine for other body types, since a later switch to dynamic sets
    // massDirty again.
    if (!b.rb || b.body->GetType() != b2_dynamicBody) return;
    double total = 0.0, cx = 0.0, cy = 0.0, inertia = 0.0;
    for (ColliderRecord* c : b.colliders) {
        if (!(c->builtDensity > 0.0f)) continue;
        for (b2Fixture* f : c->fixtures) {
            b2MassData md;
            f->GetShape()->ComputeMass(&md, c->builtDensity);
            total += md.mass;
            cx += static_cast<double>(md.mass) * md.center.x;
            cy += static_cast<double>(md.mass) * md.center.y;
            // ComputeMass gives the inertia about the body's origin, not the shape's own centre,
            // so the values of all shapes can simply be added.
            inertia += md.I;
        }
    }
    Rigidbody2D& rb = *b.rb;
    double target = total > 0.0 ? total : 1.0;
    if (!rb.useAutoMass) {
        target = rb.mass;
        if (!(rb.mass > 0.0f) || !std::isfinite(rb.mass)) {
            ReportBody(b, "mass: must be more than 0; the body weighs 1");
            target = 1.0;
        }
    }
    b2MassData out;
    out.mass = static_cast<float>(target);
    out.center.SetZero();
    out.I = 0.0f;
    if (total > 0.0) {
        double ux = cx / total, uy = cy / total;
        double d2 = ux * ux + uy * uy;
        // Moves the inertia to the centre of mass, then scales it to the wanted mass. Example:
        // total 2, centre 3 away from the origin (d2 = 9), inertia 19: 19 - 18 = 1 about the
        // centre, doubled to 2 for a target of 4. SetMassData expects it about the origin, so
        // out.I becomes 2 + 4 * 9 = 38.
        double central = (inertia - total * d2) * (target / total);
        out.center.Set(static_cast<float>(ux), static_cast<float>(uy));
        // Box2D subtracts the offset part again in single precision: leave a shape that would
        // not survive that without turning inertia (it does not spin).
        if (central > 0.0 && central > 1.0e-5 * target * d2) out.I = static_cast<float>(central + target * d2);
    }
    b.body->SetMassData(&out);
    // Written to the component and the record together, so ApplyFields does not take the computed
    // mass for a change made by code.
    if (rb.useAutoMass) rb.mass = b.mass = out.mass;
}

// A dynamic body only needs waking itself. For a static or kinematic one, sleeping dynamic bodies
// near its fixtures are woken, because a crate asleep on a platform would otherwise stay put when
// the platform's shape changes. The search goes by bounding boxes, so a near neighbour that does
// not touch may wake too.
void PhysicsWorldImpl::WakeAround(BodyRecord& b) {
    b.wakeAround = false;
    if (!b.body->IsEnabled()) return;
    if (b.body->GetType() == b2_dynamicBody) {
        b.body->SetAwake(true);
        return;
    }
    for (ColliderRecord* c : b.colliders) {
        for (b2Fixture* f : c->fixtures) {
            for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) {
                b2AABB box;
                f->GetShape()->ComputeAABB(&box, b.body->GetTransform(), i);
                Collect(box);
                for (const b2FixtureProxy* p : proxyScratch) {
                    b2Body* other = p->fixture->GetBody();
                    if (other->GetType() == b2_dynamicBody && !other->IsAwake()) other->SetAwake(true);
                }
            }
        }
    }
}

// Mass and waking for every body changed since the last call.
void PhysicsWorldImpl::FinishChanges() {
    while (!changedBodies.empty()) {
        std::vector<BodyRecord*> list;
        // The list is taken out before the loop, so a body marked during the work lands in the
        // emptied list and gets another round.
        list.swap(changedBodies);
        for (BodyRecord* b : list) {
            // Cleared before the work, so that MarkChanged can list the body again.
            b->listed = false;
            if (b->massDirty) UpdateMass(*b);
            if (b->wakeAround) WakeAround(*b);
        }
    }
}

}  // namespace jf::detail
