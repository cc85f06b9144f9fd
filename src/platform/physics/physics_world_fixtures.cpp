// Fixtures: the Box2D shapes of each collider, built from its designer fields in its body's
// frame, refreshed in place when the layout allows, rebuilt when it does not.

#include "platform/log/log.hpp"
#include "platform/physics/physics_world_impl.hpp"

namespace jf::detail {
namespace {

// Points of a chain closer than this are merged (Box2D needs segments longer than its slop).
constexpr float kChainWeld = 1.5f * b2_linearSlop;
// Smallest polygon area and circle radius the world builds (smaller pieces come from a scale
// near 0 and are left out until the scale grows again).
constexpr float kMinPolygonArea = 1.0e-5f;
constexpr float kMinRadius = 1.0e-4f;

float Cross(b2Vec2 a, b2Vec2 b) { return a.x * b.y - a.y * b.x; }

// Positive for points that run counterclockwise. The square (0,0), (1,0), (1,1), (0,1) sums to 2
// and gives 1; the same points reversed give -1. Prepare uses the size to reject flat polygons and
// the sign to orient loops.
float SignedArea(const std::vector<b2Vec2>& pts) {
    float area = 0.0f;
    for (std::size_t i = 0; i < pts.size(); ++i) area += Cross(pts[i], pts[(i + 1) % pts.size()]);
    return 0.5f * area;
}

}  // namespace

// Searches from the collider's own object upwards, so the nearest rigid body wins. A Rigidbody2D
// without a record is passed over, and the search goes on to the parents.
BodyRecord* PhysicsWorldImpl::FindRigidBody(const Collider2D& col) {
    for (const Transform* t = &col.transform(); t; t = t->parent())
        for (const auto& comp : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get()); rb && rb->record) return rb->record;
    return nullptr;
}

// Creates a static body only if there is neither a rigid body above nor a static body for this
// object yet; colliders on one object thus share it.
BodyRecord& PhysicsWorldImpl::BodyFor(Collider2D& col) {
    if (BodyRecord* b = FindRigidBody(col)) return *b;
    auto it = ownBodies.find(&col.gameObject());
    if (it != ownBodies.end()) return *it->second;
    return CreateBody(col.gameObject(), nullptr);
}

// Collects the local transforms from the collider up to the body's object, leaving that one out,
// and then applies the owner's scale through `linear`. Example: with an owner scaled by 2, a child
// at local (1, 0) puts its shape around (2, 0) in the body's frame.
Affine2D PhysicsWorldImpl::ToBody(const ColliderRecord& c) {
    const Transform* stop = &c.body->owner->transform();
    Affine2D local;
    for (const Transform* t = &c.collider->transform(); t && t != stop; t = t->parent())
        local = Affine2D::TRS(t->localPosition(), t->localRotation(), t->localScale()) * local;
    return c.body->linear * local;
}

// The same problem is logged once. Build and Refresh clear the stored text when the collider is
// valid again, so a later relapse is logged anew.
void PhysicsWorldImpl::Report(ColliderRecord& c, const std::string& problem) {
    if (problem == c.reported) return;
    c.reported = problem;
    Log::Warning("physics: object '" + c.collider->gameObject().name + "': " + std::string(c.collider->typeName()) +
                 "." + problem + "; the collider is left out");
}

// Checks a shape before Box2D sees it, as Box2D asserts on degenerate input. A false result leaves
// out this piece alone; PrepareAll keeps the collider's other pieces.
bool PhysicsWorldImpl::Prepare(const ColliderShape2D& s, Prepared& out) {
    out.kind = s.kind;
    switch (s.kind) {
        case ColliderShape2D::Kind::Circle: {
            // Written as a negated comparison so that NaN is rejected too.
            if (!(s.radius > kMinRadius) || !std::isfinite(s.radius)) return false;
            out.circle.m_p = ToB2(s.center);
            out.circle.m_radius = s.radius;
            return true;
        }
        case ColliderShape2D::Kind::Polygon: {
            std::vector<b2Vec2> pts;
            for (Vec2 p : s.points) {
                b2Vec2 v = ToB2(p);
                if (!v.IsValid()) return false;
                // Near duplicates are dropped before the count is checked, so four points of which
                // two coincide pass as a triangle, and three such points fail.
                bool close = false;
                for (const b2Vec2& q : pts)
                    if (b2DistanceSquared(v, q) <= b2_linearSlop * b2_linearSlop) close = true;
                if (!close) pts.push_back(v);
            }
            if (pts.size() < 3 || pts.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) return false;
            if (!(std::fabs(SignedArea(pts)) > kMinPolygonArea)) return false;
            // Set builds the convex hull, so the winding of the points does not matter here.
            out.polygon.Set(pts.data(), static_cast<int32>(pts.size()));
            return true;
        }
        case ColliderShape2D::Kind::Chain: {
            std::vector<b2Vec2>& pts = out.chain;
            pts.clear();
            for (Vec2 p : s.points) {
                b2Vec2 v = ToB2(p);
                if (!v.IsValid()) return false;
                // Measured from the last point kept, not the last one given, so a run of tiny
                // steps still yields a point once it has gone far enough.
                if (!pts.empty() && b2Distance(v, pts.back()) <= kChainWeld) continue;
                pts.push_back(v);
            }
            out.loop = s.loop;
            if (s.loop) {
                while (pts.size() > 1 && b2Distance(pts.front(), pts.back()) <= kChainWeld) pts.pop_back();
                if (pts.size() < 3) return false;
                // Loops are made counterclockwise, which puts Box2D's solid right side on the
                // outside.
                if (SignedArea(pts) < 0.0f) std::reverse(pts.begin(), pts.end());
            } else {
                if (pts.size() < 2) return false;
                // Box2D makes the right side of a chain's direction solid; ours is the left.
                std::reverse(pts.begin(), pts.end());
            }
            return true;
        }
    }
    return false;
}

void PhysicsWorldImpl::Assign(b2ChainShape& shape, const Prepared& p) {
    // Box2D fills only an empty chain shape, and Refresh passes one that is already in use.
    shape.Clear();
    const auto n = static_cast<int32>(p.chain.size());
    if (p.loop) {
        shape.CreateLoop(p.chain.data(), n);
    } else {
        // An open chain needs a neighbour point beyond each end. Each end segment is continued
        // straight on: (0,0), (1,0) gets (-1,0) and (2,0), so the ends do not act as corners.
        // Prepare guarantees the two points this reads.
        b2Vec2 prev = p.chain[0] + (p.chain[0] - p.chain[1]);
        b2Vec2 next = p.chain[p.chain.size() - 1] + (p.chain[p.chain.size() - 1] - p.chain[p.chain.size() - 2]);
        shape.CreateChain(p.chain.data(), n, prev, next);
    }
}

void PhysicsWorldImpl::CreateFixture(ColliderRecord& c, const Prepared& p) {
    b2ChainShape chain;
    b2FixtureDef def;
    switch (p.kind) {
        case ColliderShape2D::Kind::Circle: def.shape = &p.circle; break;
        case ColliderShape2D::Kind::Polygon: def.shape = &p.polygon; break;
        case ColliderShape2D::Kind::Chain:
            Assign(chain, p);
            def.shape = &chain;
            break;
    }
    def.density = 0.0f;  // masses are the world's own (UpdateMass)
    def.friction = c.builtMaterial.friction;
    def.restitution = c.builtMaterial.bounciness;
    def.isSensor = c.builtTrigger;
    // Leads from a fixture that Box2D reports back to its collider.
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    // Box2D clones the shape, so the local chain may go out of scope.
    c.fixtures.push_back(c.body->body->CreateFixture(&def));
}

// Whether the fixtures can take the new shapes in place (same kinds, same chain lengths).
bool PhysicsWorldImpl::SameLayout(const ColliderRecord& c, const std::vector<Prepared>& shapes) {
    if (c.fixtures.size() != shapes.size()) return false;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const b2Shape* s = c.fixtures[i]->GetShape();
        switch (shapes[i].kind) {
            case ColliderShape2D::Kind::Circle:
                if (s->GetType() != b2Shape::e_circle) return false;
                break;
            case ColliderShape2D::Kind::Polygon:
                if (s->GetType() != b2Shape::e_polygon) return false;
                break;
            case ColliderShape2D::Kind::Chain: {
                if (s->GetType() != b2Shape::e_chain) return false;
                const auto* chain = static_cast<const b2ChainShape*>(s);
                // CreateLoop stores the first point again at the end, so a loop of 4 points has a
                // count of 5.
                int32 expected = static_cast<int32>(shapes[i].chain.size()) + (shapes[i].loop ? 1 : 0);
                if (chain->m_count != expected) return false;
                break;
            }
        }
    }
    return true;
}

// Shapes that fail Prepare are missing from the result, which may even be empty. When a scale near
// 0 removes a piece, the count changes, and SameLayout makes Refresh build new fixtures.
std::vector<PhysicsWorldImpl::Prepared> PhysicsWorldImpl::PrepareAll(ColliderRecord& c, const Affine2D& toBody) {
    shapeScratch.clear();
    c.collider->AppendShapes(toBody, shapeScratch);
    std::vector<Prepared> out;
    out.reserve(shapeScratch.size());
    for (const ColliderShape2D& s : shapeScratch) {
        Prepared p;
        if (Prepare(s, p)) out.push_back(std::move(p));
    }
    return out;
}

// Needs c.body, so it must run before Detach clears it. A collider without fixtures returns early
// and leaves its body unmarked.
void PhysicsWorldImpl::DestroyFixtures(ColliderRecord& c) {
    if (c.fixtures.empty()) return;
    for (b2Fixture* f : c.fixtures) c.body->body->DestroyFixture(f);
    c.fixtures.clear();
    c.body->massDirty = true;
    c.body->overlapDirty = true;
    MarkChanged(*c.body);
}

// Builds the fixtures from the collider's current fields.
void PhysicsWorldImpl::Build(ColliderRecord& c) {
    DestroyFixtures(c);
    Collider2D& col = *c.collider;
    // The values built from are stored, so that later changes can be told by comparison.
    // ManualOverlaps filters by this stored layer too.
    c.builtTrigger = col.isTrigger;
    c.builtMaterial = col.material;
    c.builtDensity = std::max(0.0f, col.density);
    c.builtLayer = col.gameObject().layer;
    c.shapeKey.clear();
    col.AppendShapeKey(c.shapeKey);
    c.geometryDirty = false;
    std::string problem = col.Validate();
    c.valid = problem.empty();
    // An invalid collider stays attached to its body without fixtures; Refresh validates it again
    // and builds it once its fields are right.
    if (!c.valid) {
        Report(c, problem);
        return;
    }
    c.reported.clear();
    c.toBody = ToBody(c);
    for (const Prepared& p : PrepareAll(c, c.toBody)) CreateFixture(c, p);
    c.body->overlapDirty = c.body->massDirty = c.body->wakeAround = true;
    MarkChanged(*c.body);
}

// Pairs end first, so the next scan opens new ones with the current trigger flag.
void PhysicsWorldImpl::Rebuild(ColliderRecord& c) {
    EndPairs(c);
    Build(c);
}

// The shape or the pose in the body changed: update the fixtures, in place when the layout
// allows (running contacts go on), otherwise anew (running contacts end).
void PhysicsWorldImpl::Refresh(ColliderRecord& c, bool keyChanged) {
    c.geometryDirty = false;
    if (keyChanged || !c.valid) {
        std::string problem = c.collider->Validate();
        bool wasValid = c.valid;
        c.valid = problem.empty();
        if (!c.valid) {
            EndPairs(c);
            DestroyFixtures(c);
            Report(c, problem);
            return;
        }
        c.reported.clear();
        // An invalid collider has no fixtures to update, and its other stored fields may be out of
        // date, so it is built from scratch.
        if (!wasValid) {
            Build(c);
            return;
        }
    }
    Affine2D m = ToBody(c);
    // The stored matrix is left as it is, so slow drift adds up against the last built pose until
    // it is large enough to count.
    if (!keyChanged && NearAffine(m, c.toBody)) return;
    c.toBody = m;
    std::vector<Prepared> shapes = PrepareAll(c, m);
    if (!SameLayout(c, shapes)) {
        EndPairs(c);
        DestroyFixtures(c);
        for (const Prepared& p : shapes) CreateFixture(c, p);
    } else {
        // The fixtures stay the same objects and only their shapes are overwritten, which is what
        // keeps the running contacts.
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            b2Shape* s = c.fixtures[i]->GetShape();
            switch (shapes[i].kind) {
                case ColliderShape2D::Kind::Circle:
                    *static_cast<b2CircleShape*>(s) = shapes[i].circle;
                    break;
                case ColliderShape2D::Kind::Polygon:
                    *static_cast<b2PolygonShape*>(s) = shapes[i].polygon;
                    break;
                case ColliderShape2D::Kind::Chain:
                    Assign(*static_cast<b2ChainShape*>(s), shapes[i]);
                    break;
            }
        }
        // Setting the same pose again refreshes the fixtures' bounds in the broad phase.
        c.body->body->SetTransform(c.body->body->GetPosition(), c.body->body->GetAngle());
    }
    c.body->overlapDirty = c.body->massDirty = c.body->wakeAround = true;
    MarkChanged(*c.body);
}

// A new density only affects the mass. New friction or bounciness goes to the fixtures without
// rebuilding them, so contacts go on.
void PhysicsWorldImpl::ApplyMaterial(ColliderRecord& c) {
    Collider2D& col = *c.collider;
    bool frictionChanged = !(col.material == c.builtMaterial);
    c.builtMaterial = col.material;
    float density = std::max(0.0f, col.density);
    if (density != c.builtDensity) {
        c.builtDensity = density;
        c.body->massDirty = true;
        MarkChanged(*c.body);
    }
    if (!frictionChanged) return;
    for (b2Fixture* f : c.fixtures) {
        f->SetFriction(c.builtMaterial.friction);
        f->SetRestitution(c.builtMaterial.bounciness);
    }
    // A contact keeps the mixed friction and restitution from when it was made, so the existing
    // ones have to be told to mix again.
    for (b2ContactEdge* e = c.body->body->GetContactList(); e; e = e->next) {
        e->contact->ResetFriction();
        e->contact->ResetRestitution();
    }
}

// A static body made for colliders alone goes with its last collider, and its record is freed
// here; a rigid body stays and only has its mass computed again. The fixtures are not touched, so
// Attach destroys them beforehand.
void PhysicsWorldImpl::Detach(ColliderRecord& c) {
    BodyRecord* b = c.body;
    if (!b) return;
    c.body = nullptr;
    b->colliders.erase(std::remove(b->colliders.begin(), b->colliders.end(), &c), b->colliders.end());
    if (!b->rb && b->colliders.empty()) DestroyBody(*b);
    else {
        b->massDirty = true;
        MarkChanged(*b);
    }
}

// The order matters: pairs end and fixtures go while c.body is still the old body, then Detach
// lets go of it, then Build makes fixtures on the new one. `target` must not be a static body that
// holds only this collider, since Detach would free it.
void PhysicsWorldImpl::Attach(ColliderRecord& c, BodyRecord& target) {
    EndPairs(c);
    if (c.body) {
        DestroyFixtures(c);
        Detach(c);
    }
    c.body = &target;
    target.colliders.push_back(&c);
    c.sub.Capture(c.collider->transform(), &target.owner->transform());
    Build(c);
}

}  // namespace jf::detail
