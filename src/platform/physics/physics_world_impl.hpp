#pragma once
// The inside of the physics world, shared by its sources and by nothing else: the records that
// tie colliders and rigid bodies to Box2D, the touching pairs and the callbacks waiting to be
// delivered, and the implementation object. Its parts live beside it: bodies and mass
// (physics_world_bodies.cpp), fixtures (physics_world_fixtures.cpp), contacts and delivery
// (physics_world_contacts.cpp), the step (physics_world_step.cpp) and queries
// (physics_world_queries.cpp); physics_world.cpp holds the public face.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <box2d/box2d.h>

#include "platform/engine/game_object.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/scene.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/collision_2d.hpp"
#include "platform/physics/layers.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace jf::detail {

inline b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

inline b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Dynamic: return b2_dynamicBody;
        case RigidbodyType2D::Kinematic: return b2_kinematicBody;
        case RigidbodyType2D::Static: return b2_staticBody;
    }
    return b2_staticBody;
}

inline bool Near(float a, float b) { return std::fabs(a - b) <= 1.0e-5f * std::max({1.0f, std::fabs(a), std::fabs(b)}); }

inline bool NearAffine(const Affine2D& m, const Affine2D& n) {
    return Near(m.a, n.a) && Near(m.b, n.b) && Near(m.c, n.c) && Near(m.d, n.d) && Near(m.tx, n.tx) && Near(m.ty, n.ty);
}

inline std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(a) << 32) | b;
}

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
inline ColliderRecord* RecordOf(const b2Fixture* f) {
    return reinterpret_cast<ColliderRecord*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

/// The world of one scene: Box2D's world and the records of every body and collider in it.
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

    // --- Bodies and mass (physics_world_bodies.cpp) -----------------------------------------

    const b2BroadPhase& broadPhase() const { return world.GetContactManager().m_broadPhase; }

    // Every fixture proxy whose fattened box meets `box`, into `proxyScratch`.
    void Collect(const b2AABB& box) const {
        proxyScratch.clear();
        ProxyCollector collector{&broadPhase(), &proxyScratch};
        broadPhase().Query(&collector, box);
    }

    void MarkChanged(BodyRecord& b) {
        if (b.listed) return;
        b.listed = true;
        changedBodies.push_back(&b);
    }

    static void ReadPose(BodyRecord& b);
    static Affine2D LinearPart(const BodyRecord& b);
    BodyRecord& CreateBody(GameObject& owner, Rigidbody2D* rb);
    void DestroyBody(BodyRecord& b);
    void ReportBody(BodyRecord& b, const std::string& problem);
    void ApplyFields(BodyRecord& b, bool initial);
    void UpdateMass(BodyRecord& b);
    void WakeAround(BodyRecord& b);
    void FinishChanges();

    // --- Fixtures (physics_world_fixtures.cpp) ----------------------------------------------

    // A shape ready for Box2D, or nothing when it is too small to build.
    struct Prepared {
        ColliderShape2D::Kind kind = ColliderShape2D::Kind::Circle;
        b2CircleShape circle;
        b2PolygonShape polygon;
        std::vector<b2Vec2> chain;
        bool loop = false;
    };

    static BodyRecord* FindRigidBody(const Collider2D& col);
    BodyRecord& BodyFor(Collider2D& col);
    static Affine2D ToBody(const ColliderRecord& c);
    void Report(ColliderRecord& c, const std::string& problem);
    static bool Prepare(const ColliderShape2D& s, Prepared& out);
    static void Assign(b2ChainShape& shape, const Prepared& p);
    void CreateFixture(ColliderRecord& c, const Prepared& p);
    static bool SameLayout(const ColliderRecord& c, const std::vector<Prepared>& shapes);
    std::vector<Prepared> PrepareAll(ColliderRecord& c, const Affine2D& toBody);
    void DestroyFixtures(ColliderRecord& c);
    void Build(ColliderRecord& c);
    void Rebuild(ColliderRecord& c);
    void Refresh(ColliderRecord& c, bool keyChanged);
    void ApplyMaterial(ColliderRecord& c);
    void Detach(ColliderRecord& c);
    void Attach(ColliderRecord& c, BodyRecord& target);

    // --- Contacts and delivery (physics_world_contacts.cpp) ---------------------------------

    Pair* FindPair(std::uint64_t key) {
        auto it = pairs.find(key);
        return it == pairs.end() ? nullptr : &it->second;
    }

    Vec2 BodyVelocity(const ColliderRecord& c) const {
        return c.body ? FromB2(c.body->body->GetLinearVelocity()) : Vec2{};
    }

    void Unlink(Pair& p) {
        --p.a->pairCount;
        --p.b->pairCount;
    }

    bool NonDynamic(const BodyRecord* b) const {
        return b && b->body->IsEnabled() && b->body->GetType() != b2_dynamicBody;
    }

    Pair& Touch(ColliderRecord& x, ColliderRecord& y, bool trigger);
    void NoteImpact(b2Contact& contact);
    Event MakeEvent(const Pair& p, std::uint64_t key, EventKind kind) const;
    void EndPairs(ColliderRecord& c);
    void ManualOverlaps();
    void Scan();
    template <class Call>
    static void ForComponents(const ObjectRef& target, const ComponentRef<Collider2D>& other, Call&& call);
    void DeliverOne(const Event& e);
    void Deliver();

    // --- The step (physics_world_step.cpp) --------------------------------------------------

    void Sync();
    void WriteBack();
    void Step(float dt);
    void SyncNow();

    // --- Queries (physics_world_queries.cpp) ------------------------------------------------

    struct RayCollector;

    static bool Accept(const b2Fixture& f, LayerMask mask, const QueryOptions2D& options);
    static RaycastHit2D MakeHit(const ColliderRecord& c, Vec2 point, Vec2 normal, float fraction, float length);
    void Inside(Vec2 point, Vec2 direction, LayerMask mask, const QueryOptions2D& options, std::vector<RayHit>& out) const;
    bool CastRaw(Vec2 origin, Vec2 direction, float distance, LayerMask mask, const QueryOptions2D& options, bool all,
                 float& length) const;
    static bool Before(const RayHit& x, const RayHit& y);
    const RayHit* CastFirst(Vec2 origin, Vec2 direction, float distance, LayerMask mask, const QueryOptions2D& options,
                            float& length) const;
    std::vector<RayHit> CastAll(Vec2 origin, Vec2 direction, float distance, LayerMask mask,
                                const QueryOptions2D& options, float& length) const;
    std::vector<Collider2D*> Overlap(const b2Shape& shape, const b2Transform& xf, LayerMask mask,
                                     const QueryOptions2D& options) const;
    static std::vector<Collider2D*> Sorted(std::vector<const ColliderRecord*>& found);
};

}  // namespace jf::detail
