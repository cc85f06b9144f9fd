// The public face of the physics world: gravity, layers, the counters and the hooks through
// which colliders and rigid bodies enter and leave it. The sections of its inside are in the
// physics_world_*.cpp files beside it (see physics_world_impl.hpp).

#include "platform/physics/physics_world.hpp"

#include "platform/log/log.hpp"
#include "platform/physics/physics_world_impl.hpp"

namespace jf {

using detail::PhysicsWorldImpl;

// --- PhysicsWorld ------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& s) : SceneSystem(s), impl(std::make_unique<PhysicsWorldImpl>(s)) {}

// Defined here because destroying the `unique_ptr` needs the complete `PhysicsWorldImpl`.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(float dt) { impl->Step(dt); }

Vec2 PhysicsWorld::gravity() const { return detail::FromB2(impl->world.GetGravity()); }

void PhysicsWorld::SetGravity(Vec2 g) {
    impl->world.SetGravity(detail::ToB2(g));
    // Box2D does not move sleeping bodies, so a resting body would ignore the new gravity until
    // something else woke it. Gravity acts on dynamic bodies only, so the others are left alone.
    for (const auto& b : impl->bodies)
        if (b->body->GetType() == b2_dynamicBody) b->body->SetAwake(true);
}

const Layers& PhysicsWorld::layers() const { return impl->layers; }

void PhysicsWorld::SetLayers(const Layers& table) {
    impl->layers = table;
    for (const auto& c : impl->colliders) {
        // Box2D keeps contacts it has already accepted; refiltering makes it test them against the
        // filter again.
        for (b2Fixture* f : c->fixtures) f->Refilter();
        // A record can be without a body after `RemoveBody` has passed over an inactive collider.
        if (!c->body) continue;
        c->body->overlapDirty = c->body->wakeAround = true;
        impl->MarkChanged(*c->body);
    }
    impl->FinishChanges();
}

bool PhysicsWorld::LoadLayers(const std::string& path) {
    LayersLoadResult result = Layers::Load(path);
    // A bad file leaves the world's current table in place; the fallback table inside `result` is
    // not applied.
    if (!result.ok()) {
        Log::Error(result.error);
        return false;
    }
    SetLayers(result.layers);
    return true;
}

void PhysicsWorld::SyncTransforms() { impl->SyncNow(); }

int PhysicsWorld::bodyCount() const { return static_cast<int>(impl->bodies.size()); }

std::uint64_t PhysicsWorld::stepCount() const { return impl->steps; }

// --- Component hooks ---------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider2D& col) {
    // A collider that already has a record is left as it is, so a repeated call adds no second
    // one.
    if (col.record) return;
    auto rec = std::make_unique<detail::ColliderRecord>();
    detail::ColliderRecord& c = *rec;
    c.collider = &col;
    c.id = impl->nextColliderId++;
    col.record = &c;
    impl->colliders.push_back(std::move(rec));
    detail::BodyRecord& body = impl->BodyFor(col);
    c.body = &body;
    body.colliders.push_back(&c);
    c.sub.Capture(col.transform(), &body.owner->transform());
    impl->Build(c);
    impl->FinishChanges();
    impl->Deliver();
}

void PhysicsWorld::RemoveCollider(Collider2D& col) {
    detail::ColliderRecord* c = col.record;
    if (!c) return;
    // Pairs and fixtures go first, while the record they refer to still exists. Erasing the list
    // entry below frees the record, and `c` must not be used after that.
    impl->EndPairs(*c);
    if (c->body) impl->DestroyFixtures(*c);
    impl->Detach(*c);
    col.record = nullptr;
    auto& list = impl->colliders;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
    impl->FinishChanges();
    impl->Deliver();
}

void PhysicsWorld::ForgetCollider(Collider2D& col) {
    // Exits still queued for this collider go out now, while it and its object still exist.
    auto& events = impl->events;
    for (std::size_t i = impl->nextEvent; i < events.size(); ++i) {
        if (events[i].done) continue;
        if (events[i].col[0].Get() != &col && events[i].col[1].Get() != &col) continue;
        // Marked before delivery so that the event cannot go out twice if a callback leads back
        // here. The copy keeps the event valid should the queue grow and reallocate during the
        // callback, and the loop reads the size anew each round for the same reason.
        events[i].done = true;
        detail::Event e = events[i];
        impl->DeliverOne(e);
    }
}

void PhysicsWorld::AddBody(Rigidbody2D& rb) {
    if (rb.record) return;
    detail::BodyRecord& b = impl->CreateBody(rb.gameObject(), &rb);
    rb.record = &b;
    for (Collider2D* col : rb.gameObject().GetComponentsInChildren<Collider2D>(true)) {
        detail::ColliderRecord* c = col->record;
        if (!c || c->body == &b) continue;
        // Takes over only colliders whose nearest body is now this one; those below a deeper
        // `Rigidbody2D` stay with it.
        if (PhysicsWorldImpl::FindRigidBody(*col) == &b) impl->Attach(*c, b);
    }
    impl->FinishChanges();
    impl->Deliver();
}

void PhysicsWorld::RemoveBody(Rigidbody2D& rb) {
    detail::BodyRecord* b = rb.record;
    if (!b) return;
    rb.record = nullptr;
    // A copy, because the body's own list is cleared and its record destroyed before the colliders
    // find new bodies.
    std::vector<detail::ColliderRecord*> orphans = b->colliders;
    for (detail::ColliderRecord* c : orphans) {
        impl->EndPairs(*c);
        // Must come before `DestroyBody`: Box2D frees a body's fixtures along with it, which would
        // leave the collider records with dangling pointers.
        impl->DestroyFixtures(*c);
        c->body = nullptr;
    }
    b->colliders.clear();
    impl->DestroyBody(*b);
    for (detail::ColliderRecord* c : orphans) {
        Collider2D& col = *c->collider;
        // Such a collider keeps its record but has no body, which is why other methods test `body`
        // for null.
        if (!col.gameObject().activeInHierarchy() || !col.isActiveAndEnabled()) continue;
        detail::BodyRecord& target = impl->BodyFor(col);
        c->body = &target;
        target.colliders.push_back(c);
        c->sub.Capture(col.transform(), &target.owner->transform());
        impl->Build(*c);
    }
    impl->FinishChanges();
    impl->Deliver();
}

Rigidbody2D* PhysicsWorld::AttachedBody(const Collider2D& c) const {
    return (c.record && c.record->body) ? c.record->body->rb : nullptr;
}

bool PhysicsWorld::Touching(const Collider2D& a, const Collider2D& b) const {
    if (!a.record || !b.record) return false;
    const detail::Pair* p = impl->FindPair(detail::PairKey(a.record->id, b.record->id));
    // A pair can exist before its enter callback has gone out, so its presence alone is not
    // enough; one side having entered is.
    return p && (p->entered[0] || p->entered[1]);
}

bool PhysicsWorld::BodySleeping(const Rigidbody2D& rb) const { return rb.record && !rb.record->body->IsAwake(); }

void PhysicsWorld::SetBodyAwake(Rigidbody2D& rb, bool awake) {
    if (rb.record) rb.record->body->SetAwake(awake);
}

float PhysicsWorld::BodyMass(const Rigidbody2D& rb) const {
    detail::BodyRecord* b = rb.record;
    if (!b) return rb.mass;
    // Fields set since the last step count already (a mass set right after adding the body).
    impl->ApplyFields(*b, false);
    impl->FinishChanges();
    // Box2D reports a mass of 0 for static and kinematic bodies, so for those the designer field
    // is returned instead.
    return b->body->GetType() == b2_dynamicBody ? b->body->GetMass() : rb.mass;
}

}  // namespace jf
