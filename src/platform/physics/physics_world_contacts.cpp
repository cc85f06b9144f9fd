// Contacts and delivery: the pairs of colliders that touch, the trigger overlaps Box2D leaves
// out, and the enter, stay and exit callbacks collected in a step and delivered after it.

#include "platform/physics/physics_world_impl.hpp"

namespace jf::detail {

// Finds or opens the one pair of two colliders, however many of their fixtures touch. Side a is
// the collider with the lower id: for ids 7 and 3 it is 3, whichever is passed first. The trigger
// flag is fixed when the pair opens, so a pair has to end before it can go on as the other kind.
Pair& PhysicsWorldImpl::Touch(ColliderRecord& x, ColliderRecord& y, bool trigger) {
    std::uint64_t key = PairKey(x.id, y.id);
    auto [it, inserted] = pairs.try_emplace(key);
    Pair& p = it->second;
    if (inserted) {
        p.a = x.id < y.id ? &x : &y;
        p.b = x.id < y.id ? &y : &x;
        p.trigger = trigger;
        // Tells this pair from an earlier one of the same two colliders, which had the same key.
        // DeliverOne drops queued enters and stays whose serial no longer matches.
        p.serial = nextSerial++;
        ++x.pairCount;
        ++y.pairCount;
    }
    p.touching = true;
    return p;
}

// Keeps the relative velocity at the first contact of a pair that has not begun yet. Scan puts it
// into the enter event in place of the velocity it would read itself, which the collision response
// may already have changed. Later calls for the same pair leave the first value alone.
void PhysicsWorldImpl::NoteImpact(b2Contact& contact) {
    ColliderRecord* x = RecordOf(contact.GetFixtureA());
    ColliderRecord* y = RecordOf(contact.GetFixtureB());
    if (x == y) return;
    auto it = pairs.find(PairKey(x->id, y->id));
    if (it != pairs.end() && (it->second.enterQueued || it->second.entered[0] || it->second.entered[1])) return;
    bool trigger = contact.GetFixtureA()->IsSensor() || contact.GetFixtureB()->IsSensor();
    Pair& p = Touch(*x, *y, trigger);
    // An impact alone is not a touch. If Scan finds no touching contact for the pair, it removes
    // the pair without any callback.
    p.touching = false;
    if (!p.hasImpact) {
        p.hasImpact = true;
        p.impact = BodyVelocity(*p.b) - BodyVelocity(*p.a);
    }
}

// Takes a snapshot for later delivery. Components are held by reference objects rather than
// pointers, since handlers may destroy them before the event's turn comes. `sides` matters for
// exits, whose pair is already erased by then. The velocity is that of b relative to a, as side 0
// sees it.
Event PhysicsWorldImpl::MakeEvent(const Pair& p, std::uint64_t key, EventKind kind) const {
    Event e;
    e.kind = kind;
    e.trigger = p.trigger;
    e.key = key;
    e.serial = p.serial;
    e.col[0] = p.a->collider->SelfRef<Collider2D>(p.a->collider);
    e.col[1] = p.b->collider->SelfRef<Collider2D>(p.b->collider);
    if (p.a->body && p.a->body->rb) e.rb[0] = p.a->body->rb->SelfRef<Rigidbody2D>(p.a->body->rb);
    if (p.b->body && p.b->body->rb) e.rb[1] = p.b->body->rb->SelfRef<Rigidbody2D>(p.b->body->rb);
    e.sides[0] = p.entered[0];
    e.sides[1] = p.entered[1];
    e.relVel = BodyVelocity(*p.b) - BodyVelocity(*p.a);
    return e;
}

// Ends every pair of `c`: exits for the sides that saw the enter.
void PhysicsWorldImpl::EndPairs(ColliderRecord& c) {
    // Saves the walk over all pairs for colliders that touch nothing.
    if (c.pairCount == 0) return;
    for (auto it = pairs.begin(); it != pairs.end();) {
        Pair& p = it->second;
        if (p.a != &c && p.b != &c) {
            ++it;
            continue;
        }
        // If the enter is still queued for both sides, no exit is made; the queued enter then
        // finds no pair with its serial and is dropped as well.
        if (p.entered[0] || p.entered[1]) events.push_back(MakeEvent(p, it->first, EventKind::Exit));
        Unlink(p);
        it = pairs.erase(it);
    }
}

// Trigger overlaps between bodies that are not dynamic, which Box2D leaves out.
void PhysicsWorldImpl::ManualOverlaps() {
    for (auto& [key, p] : pairs) {
        if (!p.manual) continue;
        BodyRecord* ba = p.a->body;
        BodyRecord* bb = p.b->body;
        // When neither body is flagged as changed, an overlap found earlier still holds and is
        // kept without a new test. The others stay unmarked and must be found again below.
        if (NonDynamic(ba) && NonDynamic(bb) && !ba->overlapDirty && !bb->overlapDirty) p.touching = true;
    }
    for (const auto& up : bodies) {
        BodyRecord& b = *up;
        if (!b.overlapDirty) continue;
        b.overlapDirty = false;
        // Dynamic bodies get their trigger contacts from Box2D; only the flag is cleared for them.
        if (!NonDynamic(&b)) continue;
        const b2Transform& xf = b.body->GetTransform();
        for (ColliderRecord* c : b.colliders) {
            for (b2Fixture* f : c->fixtures) {
                for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) {
                    b2AABB box;
                    f->GetShape()->ComputeAABB(&box, xf, i);
                    Collect(box);
                    for (const b2FixtureProxy* proxy : proxyScratch) {
                        b2Fixture* g = proxy->fixture;
                        b2Body* other = g->GetBody();
                        if (other == b.body || other->GetType() == b2_dynamicBody) continue;
                        // Two solid colliders on bodies that are not dynamic report nothing, so
                        // one of the two must be a trigger.
                        if (!f->IsSensor() && !g->IsSensor()) continue;
                        ColliderRecord* oc = RecordOf(g);
                        if (oc == c || !layers.Collides(c->builtLayer, oc->builtLayer)) continue;
                        // Collect goes by bounding boxes; this tests the actual shapes, child by
                        // child for chains.
                        if (!b2TestOverlap(f->GetShape(), i, g->GetShape(), proxy->childIndex, xf, other->GetTransform()))
                            continue;
                        Touch(*c, *oc, true).manual = true;
                    }
                }
            }
        }
    }
}

// Compares what touches now with what touched before and queues the step's callbacks.
void PhysicsWorldImpl::Scan() {
    // Every mark is cleared, then set again by ManualOverlaps and the contact list. A pair still
    // unmarked after both has ended.
    for (auto& [key, p] : pairs) p.touching = false;
    ManualOverlaps();
    scanPoints.clear();
    for (b2Contact* contact = world.GetContactList(); contact; contact = contact->GetNext()) {
        if (!contact->IsTouching() || !contact->IsEnabled()) continue;
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        ColliderRecord* ra = RecordOf(fa);
        ColliderRecord* rb = RecordOf(fb);
        if (ra == rb) continue;
        Pair& p = Touch(*ra, *rb, fa->IsSensor() || fb->IsSensor());
        if (p.trigger) continue;
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        // Box2D's normal points from fixture A to B; ours from the other collider to side a.
        b2Vec2 n = p.a == ra ? -wm.normal : wm.normal;
        std::uint64_t key = PairKey(ra->id, rb->id);
        for (int32 i = 0; i < contact->GetManifold()->pointCount; ++i)
            scanPoints.push_back({key, {FromB2(wm.points[i]), FromB2(n), wm.separations[i]}});
    }
    // Contacts come in Box2D's order, while the loop below walks the pairs by ascending key.
    // Sorting the points by key lets one cursor serve the whole loop, and a stable sort keeps the
    // points of a pair in contact order.
    std::stable_sort(scanPoints.begin(), scanPoints.end(),
                     [](const ScanPoint& x, const ScanPoint& y) { return x.key < y.key; });

    std::vector<Event> exits, enters, stays;
    std::size_t cursor = 0;
    for (auto it = pairs.begin(); it != pairs.end();) {
        const std::uint64_t key = it->first;
        Pair& p = it->second;
        // A pair whose enter is still waiting in the queue counts as begun, so it gets a stay and
        // not a second enter.
        bool began = p.enterQueued || p.entered[0] || p.entered[1];
        if (!p.touching) {
            if (p.entered[0] || p.entered[1]) exits.push_back(MakeEvent(p, key, EventKind::Exit));
            Unlink(p);
            it = pairs.erase(it);
            continue;
        }
        Event e = MakeEvent(p, key, began ? EventKind::Stay : EventKind::Enter);
        while (cursor < scanPoints.size() && scanPoints[cursor].key < key) ++cursor;
        // The points are kept as a range of indices, because contactPool may move as it grows.
        // With 4 points already in the pool, a pair with 2 gets firstPoint 4 and pointCount 2.
        e.firstPoint = contactPool.size();
        while (cursor < scanPoints.size() && scanPoints[cursor].key == key) contactPool.push_back(scanPoints[cursor++].point);
        e.pointCount = contactPool.size() - e.firstPoint;
        if (!began) {
            if (p.hasImpact) e.relVel = p.impact;
            p.enterQueued = true;
            enters.push_back(std::move(e));
        } else {
            stays.push_back(std::move(e));
        }
        p.hasImpact = false;
        ++it;
    }
    for (auto* group : {&exits, &enters, &stays})
        for (Event& e : *group) events.push_back(std::move(e));
}

// Calls every active component of `target`. A handler may destroy or deactivate either side, so
// the object, the other collider and the active state are looked up again before each call. The
// count is taken once, so components added by a handler do not hear this event.
template <class Call>
void PhysicsWorldImpl::ForComponents(const ObjectRef& target, const ComponentRef<Collider2D>& other, Call&& call) {
    GameObject* go = target.Get();
    if (!go) return;
    const std::size_t n = go->components().size();
    for (std::size_t i = 0; i < n; ++i) {
        go = target.Get();
        if (!go || !other || i >= go->components().size()) return;
        Component* c = go->components()[i].get();
        if (!go->activeInHierarchy() || !c->isActiveAndEnabled()) continue;
        call(*c);
    }
}

// Delivers one event to side 0, then to side 1. Exits go to the sides that had seen the enter. For
// enters and stays the pair is looked up again for each side, since a handler of side 0 may have
// ended it; side 1 then hears nothing.
void PhysicsWorldImpl::DeliverOne(const Event& e) {
    for (int s = 0; s < 2; ++s) {
        const int o = 1 - s;
        if (e.kind == EventKind::Exit) {
            if (!e.sides[s]) continue;
        } else {
            Pair* p = FindPair(e.key);
            if (!p || p->serial != e.serial) return;
            // Marked before the handlers run. If one of them disables its collider, EndPairs sees
            // that this side has entered and queues an exit for it, while a side not reached yet
            // gets neither enter nor exit.
            if (e.kind == EventKind::Enter) p->entered[s] = true;
            else if (!p->entered[s]) continue;
        }
        Collider2D* self = e.col[s].Get();
        if (!self || !e.col[o]) continue;
        ObjectRef targets[2] = {self->gameObject().Self(), ObjectRef()};
        // A collider on a child also informs the body's object. If both are the same object, the
        // second target stays empty and nobody is called twice.
        if (Rigidbody2D* body = e.rb[s].Get(); body && &body->gameObject() != &self->gameObject())
            targets[1] = body->gameObject().Self();

        std::vector<ContactPoint2D> flipped;
        std::span<const ContactPoint2D> points;
        if (e.pointCount > 0) {
            points = std::span<const ContactPoint2D>(contactPool.data() + e.firstPoint, e.pointCount);
            // Stored normals are meant for side 0. Side 1 gets a copy with each one turned round,
            // so (0, 1) becomes (0, -1), and the pool keeps its values.
            if (s == 1) {
                flipped.assign(points.begin(), points.end());
                for (ContactPoint2D& cp : flipped) cp.normal = -cp.normal;
                points = flipped;
            }
        }
        for (const ObjectRef& target : targets) {
            ForComponents(target, e.col[o], [&](Component& c) {
                Collider2D& other = *e.col[o].Get();
                if (e.trigger) {
                    switch (e.kind) {
                        case EventKind::Enter: c.OnTriggerEnter2D(other); break;
                        case EventKind::Stay: c.OnTriggerStay2D(other); break;
                        case EventKind::Exit: c.OnTriggerExit2D(other); break;
                    }
                    return;
                }
                Collision2D info;
                info.collider = &other;
                info.otherCollider = e.col[s].Get();
                info.gameObject = &other.gameObject();
                info.rigidbody = e.rb[o].Get();
                info.otherRigidbody = e.rb[s].Get();
                info.contacts = points;
                info.relativeVelocity = s == 0 ? e.relVel : -e.relVel;
                if (!info.otherCollider) return;
                switch (e.kind) {
                    case EventKind::Enter: c.OnCollisionEnter2D(info); break;
                    case EventKind::Stay: c.OnCollisionStay2D(info); break;
                    case EventKind::Exit: c.OnCollisionExit2D(info); break;
                }
            });
        }
    }
}

// Delivers every queued callback; callbacks raised meanwhile join the end of the queue.
void PhysicsWorldImpl::Deliver() {
    // A call from inside a handler returns at once; the loop already running rereads events.size()
    // and reaches the new events itself.
    if (delivering || stepping) return;
    delivering = true;
    while (nextEvent < events.size()) {
        std::size_t index = nextEvent++;
        if (events[index].done) continue;
        events[index].done = true;
        // A copy, because handlers can append to `events` and move its storage.
        Event e = events[index];
        DeliverOne(e);
    }
    // Events refer to contactPool by index, so both are cleared together, once the queue has run
    // out.
    events.clear();
    nextEvent = 0;
    contactPool.clear();
    delivering = false;
}

}  // namespace jf::detail
