#include "platform/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>

#include <box2d/box2d.h>

#include "platform/engine/game_object.hpp"
#include "platform/log/log.hpp"

namespace jf {
namespace detail {
namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kMaxRayLength = 1.0e6f;
// Rays up to this long test the fixtures around them directly instead of walking the tree.
constexpr float kShortRay = 1.0f;
// Points of a chain closer than this are merged (Box2D needs segments longer than its slop).
constexpr float kChainWeld = 1.5f * b2_linearSlop;
// Smallest polygon area and circle radius the world builds (smaller pieces come from a scale
// near 0 and are left out until the scale grows again).
constexpr float kMinPolygonArea = 1.0e-5f;
constexpr float kMinRadius = 1.0e-4f;

b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
Vec2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Dynamic: return b2_dynamicBody;
        case RigidbodyType2D::Kinematic: return b2_kinematicBody;
        case RigidbodyType2D::Static: return b2_staticBody;
    }
    return b2_staticBody;
}

bool Near(float a, float b) { return std::fabs(a - b) <= 1.0e-5f * std::max({1.0f, std::fabs(a), std::fabs(b)}); }

bool NearAffine(const Affine2D& m, const Affine2D& n) {
    return Near(m.a, n.a) && Near(m.b, n.b) && Near(m.c, n.c) && Near(m.d, n.d) && Near(m.tx, n.tx) && Near(m.ty, n.ty);
}

float Cross(b2Vec2 a, b2Vec2 b) { return a.x * b.y - a.y * b.x; }

float SignedArea(const std::vector<b2Vec2>& pts) {
    float area = 0.0f;
    for (std::size_t i = 0; i < pts.size(); ++i) area += Cross(pts[i], pts[(i + 1) % pts.size()]);
    return 0.5f * area;
}

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(a) << 32) | b;
}

}  // namespace

/// The transforms from an object up to (not including) a stopping transform, with the change
/// count each had: if every one still has the same count, nothing in that stretch moved.
struct ChainLinks {
    std::vector<std::pair<const Transform*, unsigned>> links;

    void Capture(const Transform& from, const Transform* stop) {
        links.clear();
        for (const Transform* t = &from; t && t != stop; t = t->parent()) links.emplace_back(t, t->changeCount());
    }
    bool Matches(const Transform& from, const Transform* stop) const {
        std::size_t i = 0;
        const Transform* t = &from;
        for (; t && t != stop; t = t->parent(), ++i)
            if (i >= links.size() || links[i].first != t || links[i].second != t->changeCount()) return false;
        return i == links.size() && t == stop;
    }
};

struct BodyRecord;

/// A collider in the world: its fixtures and what they were built from.
struct ColliderRecord {
    Collider2D* collider = nullptr;
    std::uint32_t id = 0;
    BodyRecord* body = nullptr;
    std::vector<b2Fixture*> fixtures;
    ChainLinks sub;              // from the collider's object up to its body's object
    Affine2D toBody;             // the collider object's local space to the body frame, as built
    std::vector<float> shapeKey;
    bool builtTrigger = false;
    PhysicsMaterial2D builtMaterial;
    float builtDensity = 1.0f;
    int builtLayer = 0;
    bool resolve = false;        // find the owning body again at the next sync
    bool geometryDirty = false;  // recompute `toBody` at the next sync
    bool valid = false;          // the designer fields describe a usable shape
    std::string reported;        // last problem logged, so it is logged once
    int pairCount = 0;
};

/// A Box2D body and the pose and fields it was last synchronised with.
struct BodyRecord {
    Rigidbody2D* rb = nullptr;   // nullptr: the static body of colliders without a rigid body
    GameObject* owner = nullptr;
    b2Body* body = nullptr;
    ChainLinks chain;            // the owner's transform up to the root
    Vec2 pos;                    // the owner's world position at the last sync
    float angle = 0.0f;          // the owner's world rotation (degrees) at the last sync
    Affine2D linear;             // world-aligned linear part of the owner in the body frame
    b2Vec2 simPos{0.0f, 0.0f};   // Box2D pose at the last sync
    float simAngle = 0.0f;
    std::vector<ColliderRecord*> colliders;
    bool overlapDirty = true;    // trigger overlaps with other non-dynamic bodies need a new look
    bool massDirty = true;
    bool wakeAround = false;     // wake sleeping dynamic bodies around the fixtures
    bool listed = false;         // in the list of bodies with pending changes
    bool massReported = false;
    // The Rigidbody2D fields as applied to Box2D.
    RigidbodyType2D type = RigidbodyType2D::Static;
    bool simulated = true;
    float gravityScale = 1.0f;
    float linearDrag = 0.0f;
    float angularDrag = 0.0f;
    bool fixedRotation = false;
    RigidbodySleepMode2D sleepMode = RigidbodySleepMode2D::NeverSleep;
    CollisionDetectionMode2D detection = CollisionDetectionMode2D::Discrete;
    float mass = 1.0f;
    bool autoMass = false;
    Vec2 velocity;
    float angularVelocity = 0.0f;
};

/// Two colliders that touch (or overlap, for a trigger pair).
struct Pair {
    ColliderRecord* a = nullptr;  // the one with the lower id
    ColliderRecord* b = nullptr;
    bool trigger = false;
    bool manual = false;          // found by the world's own overlap test, not by Box2D
    std::uint64_t serial = 0;
    bool touching = false;        // touching in the step being scanned
    bool enterQueued = false;
    bool entered[2] = {false, false};
    bool hasImpact = false;
    Vec2 impact;                  // velocity of b's body relative to a's at the first touch
};

enum class EventKind { Enter, Stay, Exit };

/// A callback waiting to be delivered.
struct Event {
    EventKind kind = EventKind::Enter;
    bool trigger = false;
    std::uint64_t key = 0;
    std::uint64_t serial = 0;
    ComponentRef<Collider2D> col[2];
    ComponentRef<Rigidbody2D> rb[2];
    bool sides[2] = {true, true};
    std::size_t firstPoint = 0;
    std::size_t pointCount = 0;
    Vec2 relVel;                  // of side 1 relative to side 0
    bool done = false;
};

// Box2D gives fixture user data only through a non-const accessor; reading it changes nothing.
ColliderRecord* RecordOf(const b2Fixture* f) {
    return reinterpret_cast<ColliderRecord*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

struct PhysicsWorldImpl {
    struct LayerFilter final : b2ContactFilter {
        PhysicsWorldImpl* impl = nullptr;
        bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
            return impl->layers.Collides(RecordOf(fa)->builtLayer, RecordOf(fb)->builtLayer);
        }
    };
    struct Listener final : b2ContactListener {
        PhysicsWorldImpl* impl = nullptr;
        // Only notes the velocities at the first touch; nothing in Box2D is touched here.
        void BeginContact(b2Contact* contact) override { impl->NoteImpact(*contact); }
    };
    struct ProxyCollector {
        const b2BroadPhase* broadPhase = nullptr;
        std::vector<const b2FixtureProxy*>* out = nullptr;
        bool QueryCallback(int32 proxyId) {
            out->push_back(static_cast<const b2FixtureProxy*>(broadPhase->GetUserData(proxyId)));
            return true;
        }
    };
    struct RayHit {
        const ColliderRecord* collider;
        Vec2 point;
        Vec2 normal;
        float fraction;
    };
    struct ScanPoint {
        std::uint64_t key;
        ContactPoint2D point;
    };

    explicit PhysicsWorldImpl(Scene& s) : scene(s), world(b2Vec2(0.0f, -9.81f)) {
        filter.impl = this;
        listener.impl = this;
        world.SetContactFilter(&filter);
        world.SetContactListener(&listener);
    }

    Scene& scene;
    b2World world;
    Layers layers;
    LayerFilter filter;
    Listener listener;
    std::vector<std::unique_ptr<BodyRecord>> bodies;
    std::vector<std::unique_ptr<ColliderRecord>> colliders;
    std::unordered_map<const GameObject*, BodyRecord*> ownBodies;
    std::vector<BodyRecord*> changedBodies;
    std::map<std::uint64_t, Pair> pairs;
    std::vector<Event> events;
    std::size_t nextEvent = 0;
    std::vector<ContactPoint2D> contactPool;
    std::vector<ScanPoint> scanPoints;
    std::vector<float> keyScratch;
    std::vector<ColliderShape2D> shapeScratch;
    mutable std::vector<const b2FixtureProxy*> proxyScratch;
    mutable std::vector<RayHit> rayScratch;
    std::uint32_t nextColliderId = 1;
    std::uint64_t nextSerial = 1;
    std::uint64_t steps = 0;
    bool stepping = false;
    bool delivering = false;

    // --- Bodies ----------------------------------------------------------------------------

    const b2BroadPhase& broadPhase() const { return world.GetContactManager().m_broadPhase; }

    void Collect(const b2AABB& box) const {
        proxyScratch.clear();
        ProxyCollector collector{&broadPhase(), &proxyScratch};
        broadPhase().Query(&collector, box);
    }

    static void ReadPose(BodyRecord& b) {
        const Transform& t = b.owner->transform();
        b.pos = t.position().xy();
        b.angle = t.rotation();
        b.chain.Capture(t, nullptr);
    }

    static Affine2D LinearPart(const BodyRecord& b) {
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

    void MarkChanged(BodyRecord& b) {
        if (b.listed) return;
        b.listed = true;
        changedBodies.push_back(&b);
    }

    BodyRecord& CreateBody(GameObject& owner, Rigidbody2D* rb) {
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

    void DestroyBody(BodyRecord& b) {
        world.DestroyBody(b.body);
        if (!b.rb) ownBodies.erase(b.owner);
        if (b.listed) changedBodies.erase(std::remove(changedBodies.begin(), changedBodies.end(), &b), changedBodies.end());
        auto it = std::find_if(bodies.begin(), bodies.end(), [&](const auto& p) { return p.get() == &b; });
        if (it != bodies.end()) {
            std::swap(*it, bodies.back());
            bodies.pop_back();
        }
    }

    void ReportBody(BodyRecord& b, const std::string& problem) {
        if (b.massReported) return;
        b.massReported = true;
        Log::Warning("physics: object '" + b.owner->name + "': Rigidbody2D." + problem);
    }

    // Brings the Box2D body in line with the Rigidbody2D fields that changed.
    void ApplyFields(BodyRecord& b, bool initial) {
        Rigidbody2D& rb = *b.rb;
        b2Body& body = *b.body;
        if (initial || rb.bodyType != b.type) {
            b.type = rb.bodyType;
            if (body.GetType() != ToB2(b.type)) body.SetType(ToB2(b.type));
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
            if (!initial) body.SetAwake(true);
        }
        if (initial || rb.linearDrag != b.linearDrag) {
            b.linearDrag = rb.linearDrag;
            body.SetLinearDamping(std::max(0.0f, b.linearDrag));
        }
        if (initial || rb.angularDrag != b.angularDrag) {
            b.angularDrag = rb.angularDrag;
            body.SetAngularDamping(std::max(0.0f, b.angularDrag));
        }
        if (initial || rb.freezeRotation != b.fixedRotation) {
            b.fixedRotation = rb.freezeRotation;
            body.SetFixedRotation(b.fixedRotation);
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
            body.SetBullet(b.detection == CollisionDetectionMode2D::Continuous);
        }
        if (initial || rb.mass != b.mass || rb.useAutoMass != b.autoMass) {
            b.mass = rb.mass;
            b.autoMass = rb.useAutoMass;
            b.massDirty = true;
            MarkChanged(b);
        }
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
            rb.queuedForce = {};
        }
    }

    // The body's mass from its colliders' shapes and densities (or the designer's mass spread
    // over them). Box2D never computes masses itself here: every fixture has density 0, so
    // shapes that are tiny next to their distance from the body's origin cannot trip its checks.
    void UpdateMass(BodyRecord& b) {
        b.massDirty = false;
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
            double central = (inertia - total * d2) * (target / total);
            out.center.Set(static_cast<float>(ux), static_cast<float>(uy));
            // Box2D subtracts the offset part again in single precision: leave a shape that would
            // not survive that without turning inertia (it does not spin).
            if (central > 0.0 && central > 1.0e-5 * target * d2) out.I = static_cast<float>(central + target * d2);
        }
        b.body->SetMassData(&out);
        if (rb.useAutoMass) rb.mass = b.mass = out.mass;
    }

    void WakeAround(BodyRecord& b) {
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
    void FinishChanges() {
        while (!changedBodies.empty()) {
            std::vector<BodyRecord*> list;
            list.swap(changedBodies);
            for (BodyRecord* b : list) {
                b->listed = false;
                if (b->massDirty) UpdateMass(*b);
                if (b->wakeAround) WakeAround(*b);
            }
        }
    }

    // --- Colliders -------------------------------------------------------------------------

    static BodyRecord* FindRigidBody(const Collider2D& col) {
        for (const Transform* t = &col.transform(); t; t = t->parent())
            for (const auto& comp : t->gameObject().components())
                if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get()); rb && rb->record) return rb->record;
        return nullptr;
    }

    BodyRecord& BodyFor(Collider2D& col) {
        if (BodyRecord* b = FindRigidBody(col)) return *b;
        auto it = ownBodies.find(&col.gameObject());
        if (it != ownBodies.end()) return *it->second;
        return CreateBody(col.gameObject(), nullptr);
    }

    static Affine2D ToBody(const ColliderRecord& c) {
        const Transform* stop = &c.body->owner->transform();
        Affine2D local;
        for (const Transform* t = &c.collider->transform(); t && t != stop; t = t->parent())
            local = Affine2D::TRS(t->localPosition(), t->localRotation(), t->localScale()) * local;
        return c.body->linear * local;
    }

    void Report(ColliderRecord& c, const std::string& problem) {
        if (problem == c.reported) return;
        c.reported = problem;
        Log::Warning("physics: object '" + c.collider->gameObject().name + "': " + std::string(c.collider->typeName()) +
                     "." + problem + "; the collider is left out");
    }

    // A shape ready for Box2D, or nothing when it is too small to build.
    struct Prepared {
        ColliderShape2D::Kind kind = ColliderShape2D::Kind::Circle;
        b2CircleShape circle;
        b2PolygonShape polygon;
        std::vector<b2Vec2> chain;
        bool loop = false;
    };

    static bool Prepare(const ColliderShape2D& s, Prepared& out) {
        out.kind = s.kind;
        switch (s.kind) {
            case ColliderShape2D::Kind::Circle: {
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
                    bool close = false;
                    for (const b2Vec2& q : pts)
                        if (b2DistanceSquared(v, q) <= b2_linearSlop * b2_linearSlop) close = true;
                    if (!close) pts.push_back(v);
                }
                if (pts.size() < 3 || pts.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) return false;
                if (!(std::fabs(SignedArea(pts)) > kMinPolygonArea)) return false;
                out.polygon.Set(pts.data(), static_cast<int32>(pts.size()));
                return true;
            }
            case ColliderShape2D::Kind::Chain: {
                std::vector<b2Vec2>& pts = out.chain;
                pts.clear();
                for (Vec2 p : s.points) {
                    b2Vec2 v = ToB2(p);
                    if (!v.IsValid()) return false;
                    if (!pts.empty() && b2Distance(v, pts.back()) <= kChainWeld) continue;
                    pts.push_back(v);
                }
                out.loop = s.loop;
                if (s.loop) {
                    while (pts.size() > 1 && b2Distance(pts.front(), pts.back()) <= kChainWeld) pts.pop_back();
                    if (pts.size() < 3) return false;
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

    static void Assign(b2ChainShape& shape, const Prepared& p) {
        shape.Clear();
        const auto n = static_cast<int32>(p.chain.size());
        if (p.loop) {
            shape.CreateLoop(p.chain.data(), n);
        } else {
            b2Vec2 prev = p.chain[0] + (p.chain[0] - p.chain[1]);
            b2Vec2 next = p.chain[p.chain.size() - 1] + (p.chain[p.chain.size() - 1] - p.chain[p.chain.size() - 2]);
            shape.CreateChain(p.chain.data(), n, prev, next);
        }
    }

    void CreateFixture(ColliderRecord& c, const Prepared& p) {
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
        def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
        c.fixtures.push_back(c.body->body->CreateFixture(&def));
    }

    // Whether the fixtures can take the new shapes in place (same kinds, same chain lengths).
    static bool SameLayout(const ColliderRecord& c, const std::vector<Prepared>& shapes) {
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
                    int32 expected = static_cast<int32>(shapes[i].chain.size()) + (shapes[i].loop ? 1 : 0);
                    if (chain->m_count != expected) return false;
                    break;
                }
            }
        }
        return true;
    }

    std::vector<Prepared> PrepareAll(ColliderRecord& c, const Affine2D& toBody) {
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

    void DestroyFixtures(ColliderRecord& c) {
        if (c.fixtures.empty()) return;
        for (b2Fixture* f : c.fixtures) c.body->body->DestroyFixture(f);
        c.fixtures.clear();
        c.body->massDirty = true;
        c.body->overlapDirty = true;
        MarkChanged(*c.body);
    }

    // Builds the fixtures from the collider's current fields.
    void Build(ColliderRecord& c) {
        DestroyFixtures(c);
        Collider2D& col = *c.collider;
        c.builtTrigger = col.isTrigger;
        c.builtMaterial = col.material;
        c.builtDensity = std::max(0.0f, col.density);
        c.builtLayer = col.gameObject().layer;
        c.shapeKey.clear();
        col.AppendShapeKey(c.shapeKey);
        c.geometryDirty = false;
        std::string problem = col.Validate();
        c.valid = problem.empty();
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

    void Rebuild(ColliderRecord& c) {
        EndPairs(c);
        Build(c);
    }

    // The shape or the pose in the body changed: update the fixtures, in place when the layout
    // allows (running contacts go on), otherwise anew (running contacts end).
    void Refresh(ColliderRecord& c, bool keyChanged) {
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
            if (!wasValid) {
                Build(c);
                return;
            }
        }
        Affine2D m = ToBody(c);
        if (!keyChanged && NearAffine(m, c.toBody)) return;
        c.toBody = m;
        std::vector<Prepared> shapes = PrepareAll(c, m);
        if (!SameLayout(c, shapes)) {
            EndPairs(c);
            DestroyFixtures(c);
            for (const Prepared& p : shapes) CreateFixture(c, p);
        } else {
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

    void ApplyMaterial(ColliderRecord& c) {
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
        for (b2ContactEdge* e = c.body->body->GetContactList(); e; e = e->next) {
            e->contact->ResetFriction();
            e->contact->ResetRestitution();
        }
    }

    void Detach(ColliderRecord& c) {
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

    void Attach(ColliderRecord& c, BodyRecord& target) {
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

    // --- Pairs and events ------------------------------------------------------------------

    Pair* FindPair(std::uint64_t key) {
        auto it = pairs.find(key);
        return it == pairs.end() ? nullptr : &it->second;
    }

    Pair& Touch(ColliderRecord& x, ColliderRecord& y, bool trigger) {
        std::uint64_t key = PairKey(x.id, y.id);
        auto [it, inserted] = pairs.try_emplace(key);
        Pair& p = it->second;
        if (inserted) {
            p.a = x.id < y.id ? &x : &y;
            p.b = x.id < y.id ? &y : &x;
            p.trigger = trigger;
            p.serial = nextSerial++;
            ++x.pairCount;
            ++y.pairCount;
        }
        p.touching = true;
        return p;
    }

    Vec2 BodyVelocity(const ColliderRecord& c) const {
        return c.body ? FromB2(c.body->body->GetLinearVelocity()) : Vec2{};
    }

    void NoteImpact(b2Contact& contact) {
        ColliderRecord* x = RecordOf(contact.GetFixtureA());
        ColliderRecord* y = RecordOf(contact.GetFixtureB());
        if (x == y) return;
        auto it = pairs.find(PairKey(x->id, y->id));
        if (it != pairs.end() && (it->second.enterQueued || it->second.entered[0] || it->second.entered[1])) return;
        bool trigger = contact.GetFixtureA()->IsSensor() || contact.GetFixtureB()->IsSensor();
        Pair& p = Touch(*x, *y, trigger);
        p.touching = false;
        if (!p.hasImpact) {
            p.hasImpact = true;
            p.impact = BodyVelocity(*p.b) - BodyVelocity(*p.a);
        }
    }

    Event MakeEvent(const Pair& p, std::uint64_t key, EventKind kind) const {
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

    void Unlink(Pair& p) {
        --p.a->pairCount;
        --p.b->pairCount;
    }

    // Ends every pair of `c`: exits for the sides that saw the enter.
    void EndPairs(ColliderRecord& c) {
        if (c.pairCount == 0) return;
        for (auto it = pairs.begin(); it != pairs.end();) {
            Pair& p = it->second;
            if (p.a != &c && p.b != &c) {
                ++it;
                continue;
            }
            if (p.entered[0] || p.entered[1]) events.push_back(MakeEvent(p, it->first, EventKind::Exit));
            Unlink(p);
            it = pairs.erase(it);
        }
    }

    bool NonDynamic(const BodyRecord* b) const {
        return b && b->body->IsEnabled() && b->body->GetType() != b2_dynamicBody;
    }

    // Trigger overlaps between bodies that are not dynamic, which Box2D leaves out.
    void ManualOverlaps() {
        for (auto& [key, p] : pairs) {
            if (!p.manual) continue;
            BodyRecord* ba = p.a->body;
            BodyRecord* bb = p.b->body;
            if (NonDynamic(ba) && NonDynamic(bb) && !ba->overlapDirty && !bb->overlapDirty) p.touching = true;
        }
        for (const auto& up : bodies) {
            BodyRecord& b = *up;
            if (!b.overlapDirty) continue;
            b.overlapDirty = false;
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
                            if (!f->IsSensor() && !g->IsSensor()) continue;
                            ColliderRecord* oc = RecordOf(g);
                            if (oc == c || !layers.Collides(c->builtLayer, oc->builtLayer)) continue;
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
    void Scan() {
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
        std::stable_sort(scanPoints.begin(), scanPoints.end(),
                         [](const ScanPoint& x, const ScanPoint& y) { return x.key < y.key; });

        std::vector<Event> exits, enters, stays;
        std::size_t cursor = 0;
        for (auto it = pairs.begin(); it != pairs.end();) {
            const std::uint64_t key = it->first;
            Pair& p = it->second;
            bool began = p.enterQueued || p.entered[0] || p.entered[1];
            if (!p.touching) {
                if (p.entered[0] || p.entered[1]) exits.push_back(MakeEvent(p, key, EventKind::Exit));
                Unlink(p);
                it = pairs.erase(it);
                continue;
            }
            Event e = MakeEvent(p, key, began ? EventKind::Stay : EventKind::Enter);
            while (cursor < scanPoints.size() && scanPoints[cursor].key < key) ++cursor;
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

    template <class Call>
    static void ForComponents(const ObjectRef& target, const ComponentRef<Collider2D>& other, Call&& call) {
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

    void DeliverOne(const Event& e) {
        for (int s = 0; s < 2; ++s) {
            const int o = 1 - s;
            if (e.kind == EventKind::Exit) {
                if (!e.sides[s]) continue;
            } else {
                Pair* p = FindPair(e.key);
                if (!p || p->serial != e.serial) return;
                if (e.kind == EventKind::Enter) p->entered[s] = true;
                else if (!p->entered[s]) continue;
            }
            Collider2D* self = e.col[s].Get();
            if (!self || !e.col[o]) continue;
            ObjectRef targets[2] = {self->gameObject().Self(), ObjectRef()};
            if (Rigidbody2D* body = e.rb[s].Get(); body && &body->gameObject() != &self->gameObject())
                targets[1] = body->gameObject().Self();

            std::vector<ContactPoint2D> flipped;
            std::span<const ContactPoint2D> points;
            if (e.pointCount > 0) {
                points = std::span<const ContactPoint2D>(contactPool.data() + e.firstPoint, e.pointCount);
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
    void Deliver() {
        if (delivering || stepping) return;
        delivering = true;
        while (nextEvent < events.size()) {
            std::size_t index = nextEvent++;
            if (events[index].done) continue;
            events[index].done = true;
            Event e = events[index];
            DeliverOne(e);
        }
        events.clear();
        nextEvent = 0;
        contactPool.clear();
        delivering = false;
    }

    // --- The step --------------------------------------------------------------------------

    void Sync() {
        // Bodies: fields, then poses moved by code.
        for (const auto& up : bodies) {
            BodyRecord& b = *up;
            if (b.rb) ApplyFields(b, false);
            if (b.body->GetType() == b2_kinematicBody) b.overlapDirty = true;
            const Transform& t = b.owner->transform();
            if (b.chain.Matches(t, nullptr)) continue;
            Vec2 oldPos = b.pos;
            float oldAngle = b.angle;
            ReadPose(b);
            if (!b.rb)
                for (ColliderRecord* c : b.colliders) c->resolve = true;
            Affine2D linear = LinearPart(b);
            if (!NearAffine(linear, b.linear)) {
                b.linear = linear;
                for (ColliderRecord* c : b.colliders) c->geometryDirty = true;
            }
            if (b.pos != oldPos || b.angle != oldAngle) {
                b.body->SetTransform(ToB2(b.pos), b.angle * Mathf::Deg2Rad);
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
            if (!(col.material == c.builtMaterial) || std::max(0.0f, col.density) != c.builtDensity) ApplyMaterial(c);
        }
        FinishChanges();
    }

    void WriteBack() {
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
                ReadPose(b);
            }
            rb.velocity = b.velocity = FromB2(b.body->GetLinearVelocity());
            rb.angularVelocity = b.angularVelocity = b.body->GetAngularVelocity() * Mathf::Rad2Deg;
        }
    }

    void Step(float dt) {
        stepping = true;
        Sync();
        world.Step(dt, kVelocityIterations, kPositionIterations);
        ++steps;
        WriteBack();
        Scan();
        stepping = false;
        Deliver();
    }

    void SyncNow() {
        stepping = true;
        Sync();
        stepping = false;
        Deliver();
    }

    // --- Queries ---------------------------------------------------------------------------

    static bool Accept(const b2Fixture& f, LayerMask mask, const QueryOptions2D& options) {
        const ColliderRecord* c = RecordOf(&f);
        if (!options.hitTriggers && f.IsSensor()) return false;
        return mask.Contains(c->collider->gameObject().layer);
    }

    static RaycastHit2D MakeHit(const ColliderRecord& c, Vec2 point, Vec2 normal, float fraction, float length) {
        RaycastHit2D h;
        h.collider = c.collider;
        h.gameObject = &c.collider->gameObject();
        h.rigidbody = c.body ? c.body->rb : nullptr;
        h.point = point;
        h.normal = normal;
        h.fraction = fraction;
        h.distance = fraction * length;
        return h;
    }

    struct RayCollector final : b2RayCastCallback {
        LayerMask mask;
        QueryOptions2D options;
        bool all = false;
        std::vector<RayHit>* hits = nullptr;
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
            if (!Accept(*f, mask, options)) return -1.0f;
            hits->push_back({RecordOf(f), FromB2(point), FromB2(normal), fraction});
            return all ? 1.0f : fraction;
        }
    };

    // Fixtures containing `point`, as hits at fraction 0.
    void Inside(Vec2 point, Vec2 direction, LayerMask mask, const QueryOptions2D& options, std::vector<RayHit>& out) const {
        b2Vec2 p = ToB2(point);
        b2AABB box;
        box.lowerBound = p - b2Vec2(b2_linearSlop, b2_linearSlop);
        box.upperBound = p + b2Vec2(b2_linearSlop, b2_linearSlop);
        Collect(box);
        for (const b2FixtureProxy* proxy : proxyScratch) {
            const b2Fixture& f = *proxy->fixture;
            if (!Accept(f, mask, options)) continue;
            if (!f.TestPoint(p)) continue;
            out.push_back({RecordOf(&f), point, -direction, 0.0f});
        }
    }

    // Every fixture the ray meets, into `rayScratch`, unsorted (a collider may appear more than once).
    bool CastRaw(Vec2 origin, Vec2 direction, float distance, LayerMask mask, const QueryOptions2D& options, bool all,
                 float& length) const {
        rayScratch.clear();
        Vec2 d = direction.Normalized();
        length = 0.0f;
        if (d == Vec2{} || !std::isfinite(origin.x) || !std::isfinite(origin.y)) return false;
        length = std::isnan(distance) ? 0.0f : std::clamp(distance, 0.0f, kMaxRayLength);
        const b2Vec2 p1 = ToB2(origin), p2 = ToB2(origin + d * length);
        if (length > kShortRay) {
            RayCollector collector;
            collector.mask = mask;
            collector.options = options;
            collector.all = all;
            collector.hits = &rayScratch;
            world.RayCast(&collector, p1, p2);
            if (options.startInColliders) Inside(origin, d, mask, options, rayScratch);
            return true;
        }
        // A short ray (a probe): one look at the few fixtures around it does both tests.
        b2AABB box;
        box.lowerBound = b2Min(p1, p2) - b2Vec2(b2_linearSlop, b2_linearSlop);
        box.upperBound = b2Max(p1, p2) + b2Vec2(b2_linearSlop, b2_linearSlop);
        Collect(box);
        b2RayCastInput input;
        input.p1 = p1;
        input.p2 = p2;
        input.maxFraction = 1.0f;
        for (const b2FixtureProxy* proxy : proxyScratch) {
            const b2Fixture& f = *proxy->fixture;
            if (!Accept(f, mask, options)) continue;
            const b2Transform& xf = f.GetBody()->GetTransform();
            if (options.startInColliders && f.GetShape()->TestPoint(xf, p1)) {
                rayScratch.push_back({RecordOf(&f), origin, -d, 0.0f});
                continue;
            }
            b2RayCastOutput out;
            if (length > 0.0f && f.GetShape()->RayCast(&out, input, xf, proxy->childIndex))
                rayScratch.push_back({RecordOf(&f), FromB2(p1 + out.fraction * (p2 - p1)), FromB2(out.normal), out.fraction});
        }
        return true;
    }

    static bool Before(const RayHit& x, const RayHit& y) {
        if (x.fraction != y.fraction) return x.fraction < y.fraction;
        return x.collider->id < y.collider->id;
    }

    // The nearest hit (among equally near ones, the collider that entered the world first).
    const RayHit* CastFirst(Vec2 origin, Vec2 direction, float distance, LayerMask mask, const QueryOptions2D& options,
                            float& length) const {
        if (!CastRaw(origin, direction, distance, mask, options, false, length)) return nullptr;
        const RayHit* best = nullptr;
        for (const RayHit& h : rayScratch)
            if (!best || Before(h, *best)) best = &h;
        return best;
    }

    // One hit per collider (its nearest), nearest first.
    std::vector<RayHit> CastAll(Vec2 origin, Vec2 direction, float distance, LayerMask mask,
                                const QueryOptions2D& options, float& length) const {
        if (!CastRaw(origin, direction, distance, mask, options, true, length)) return {};
        std::vector<RayHit> hits = rayScratch;
        std::sort(hits.begin(), hits.end(), [](const RayHit& x, const RayHit& y) {
            if (x.collider->id != y.collider->id) return x.collider->id < y.collider->id;
            return x.fraction < y.fraction;
        });
        hits.erase(std::unique(hits.begin(), hits.end(), [](const RayHit& x, const RayHit& y) { return x.collider == y.collider; }),
                   hits.end());
        std::sort(hits.begin(), hits.end(), Before);
        return hits;
    }

    std::vector<Collider2D*> Overlap(const b2Shape& shape, const b2Transform& xf, LayerMask mask,
                                     const QueryOptions2D& options) const {
        b2AABB box;
        shape.ComputeAABB(&box, xf, 0);
        Collect(box);
        std::vector<const ColliderRecord*> found;
        for (const b2FixtureProxy* proxy : proxyScratch) {
            const b2Fixture& f = *proxy->fixture;
            if (!Accept(f, mask, options)) continue;
            if (!b2TestOverlap(&shape, 0, f.GetShape(), proxy->childIndex, xf, f.GetBody()->GetTransform())) continue;
            found.push_back(RecordOf(&f));
        }
        return Sorted(found);
    }

    static std::vector<Collider2D*> Sorted(std::vector<const ColliderRecord*>& found) {
        std::sort(found.begin(), found.end(), [](const ColliderRecord* x, const ColliderRecord* y) { return x->id < y->id; });
        found.erase(std::unique(found.begin(), found.end()), found.end());
        std::vector<Collider2D*> out;
        out.reserve(found.size());
        for (const ColliderRecord* c : found) out.push_back(c->collider);
        return out;
    }
};

}  // namespace detail

using detail::PhysicsWorldImpl;

// --- PhysicsWorld ------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& s) : SceneSystem(s), impl(std::make_unique<PhysicsWorldImpl>(s)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(float dt) { impl->Step(dt); }

Vec2 PhysicsWorld::gravity() const { return detail::FromB2(impl->world.GetGravity()); }

void PhysicsWorld::SetGravity(Vec2 g) {
    impl->world.SetGravity(detail::ToB2(g));
    for (const auto& b : impl->bodies)
        if (b->body->GetType() == b2_dynamicBody) b->body->SetAwake(true);
}

const Layers& PhysicsWorld::layers() const { return impl->layers; }

void PhysicsWorld::SetLayers(const Layers& table) {
    impl->layers = table;
    for (const auto& c : impl->colliders) {
        for (b2Fixture* f : c->fixtures) f->Refilter();
        if (!c->body) continue;
        c->body->overlapDirty = c->body->wakeAround = true;
        impl->MarkChanged(*c->body);
    }
    impl->FinishChanges();
}

bool PhysicsWorld::LoadLayers(const std::string& path) {
    LayersLoadResult result = Layers::Load(path);
    if (!result.ok()) {
        Log::Error(result.error);
        return false;
    }
    SetLayers(result.layers);
    return true;
}

RaycastHit2D PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask,
                                   QueryOptions2D options) const {
    float length = 0.0f;
    const PhysicsWorldImpl::RayHit* h = impl->CastFirst(origin, direction, distance, mask, options, length);
    if (!h) return {};
    return PhysicsWorldImpl::MakeHit(*h->collider, h->point, h->normal, h->fraction, length);
}

std::vector<RaycastHit2D> PhysicsWorld::RaycastAll(Vec2 origin, Vec2 direction, float distance, LayerMask mask,
                                                   QueryOptions2D options) const {
    float length = 0.0f;
    auto hits = impl->CastAll(origin, direction, distance, mask, options, length);
    std::vector<RaycastHit2D> out;
    out.reserve(hits.size());
    for (const auto& h : hits) out.push_back(PhysicsWorldImpl::MakeHit(*h.collider, h.point, h.normal, h.fraction, length));
    return out;
}

std::vector<Collider2D*> PhysicsWorld::OverlapCircleAll(Vec2 center, float radius, LayerMask mask,
                                                        QueryOptions2D options) const {
    if (!(radius > 0.0f) || !std::isfinite(radius)) return {};
    b2CircleShape circle;
    circle.m_radius = radius;
    b2Transform xf(detail::ToB2(center), b2Rot(0.0f));
    return impl->Overlap(circle, xf, mask, options);
}

Collider2D* PhysicsWorld::OverlapCircle(Vec2 center, float radius, LayerMask mask, QueryOptions2D options) const {
    auto all = OverlapCircleAll(center, radius, mask, options);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> PhysicsWorld::OverlapBoxAll(Vec2 center, Vec2 size, float angle, LayerMask mask,
                                                     QueryOptions2D options) const {
    if (!(size.x > 0.0f) || !(size.y > 0.0f) || !std::isfinite(size.x) || !std::isfinite(size.y)) return {};
    b2PolygonShape box;
    box.SetAsBox(0.5f * size.x, 0.5f * size.y);
    b2Transform xf(detail::ToB2(center), b2Rot(angle * Mathf::Deg2Rad));
    return impl->Overlap(box, xf, mask, options);
}

Collider2D* PhysicsWorld::OverlapBox(Vec2 center, Vec2 size, float angle, LayerMask mask, QueryOptions2D options) const {
    auto all = OverlapBoxAll(center, size, angle, mask, options);
    return all.empty() ? nullptr : all.front();
}

Collider2D* PhysicsWorld::OverlapPoint(Vec2 point, LayerMask mask, QueryOptions2D options) const {
    std::vector<PhysicsWorldImpl::RayHit> hits;
    impl->Inside(point, Vec2{}, mask, options, hits);
    std::vector<const detail::ColliderRecord*> found;
    for (const auto& h : hits) found.push_back(h.collider);
    auto sorted = PhysicsWorldImpl::Sorted(found);
    return sorted.empty() ? nullptr : sorted.front();
}

void PhysicsWorld::SyncTransforms() { impl->SyncNow(); }

int PhysicsWorld::bodyCount() const { return static_cast<int>(impl->bodies.size()); }

std::uint64_t PhysicsWorld::stepCount() const { return impl->steps; }

// --- Component hooks ---------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider2D& col) {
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
        if (PhysicsWorldImpl::FindRigidBody(*col) == &b) impl->Attach(*c, b);
    }
    impl->FinishChanges();
    impl->Deliver();
}

void PhysicsWorld::RemoveBody(Rigidbody2D& rb) {
    detail::BodyRecord* b = rb.record;
    if (!b) return;
    rb.record = nullptr;
    std::vector<detail::ColliderRecord*> orphans = b->colliders;
    for (detail::ColliderRecord* c : orphans) {
        impl->EndPairs(*c);
        impl->DestroyFixtures(*c);
        c->body = nullptr;
    }
    b->colliders.clear();
    impl->DestroyBody(*b);
    for (detail::ColliderRecord* c : orphans) {
        Collider2D& col = *c->collider;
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
    return b->body->GetType() == b2_dynamicBody ? b->body->GetMass() : rb.mass;
}

}  // namespace jf
