// Queries: rays, shapes and points against layer masks, on the world as of the last step.

#include "platform/physics/physics_world_impl.hpp"

namespace jf {
namespace detail {
namespace {

// Answers ray, shape and point queries in two stages: Box2D's tree supplies candidate fixtures,
// then exact shape tests and `Accept` thin them out. The public methods at the end check and
// convert their arguments, call the implementation and turn collider records into engine types.
// Results are per collider, not per fixture, and ties are settled by collider id, so the order
// does not depend on the tree. The casts and overlap tests work in the shared `proxyScratch` and
// `rayScratch`, which each new query may overwrite.
constexpr float kMaxRayLength = 1.0e6f;
// Rays up to this long test the fixtures around them directly instead of walking the tree.
constexpr float kShortRay = 1.0f;

}  // namespace

struct PhysicsWorldImpl::RayCollector final : b2RayCastCallback {
    LayerMask mask;
    QueryOptions2D options;
    bool all = false;
    std::vector<RayHit>* hits = nullptr;
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        // Returning -1 tells Box2D to ignore this fixture and carry on with the ray unclipped, so
        // a filtered collider never hides one behind it.
        if (!Accept(*f, mask, options)) return -1.0f;
        hits->push_back({RecordOf(f), FromB2(point), FromB2(normal), fraction});
        // Returning the fraction clips the ray there: after a hit at 0.4 of a 10 unit ray, only
        // the first 4 units are still searched. Returning 1 keeps the full length, so farther
        // fixtures are reported too.
        return all ? 1.0f : fraction;
    }
};

// The layer is read live from the game object, so a new layer counts here even before a sync
// copies it to `builtLayer`; the trigger test uses the flag on the built fixture.
bool PhysicsWorldImpl::Accept(const b2Fixture& f, LayerMask mask, const QueryOptions2D& options) {
    const ColliderRecord* c = RecordOf(&f);
    if (!options.hitTriggers && f.IsSensor()) return false;
    return mask.Contains(c->collider->gameObject().layer);
}

RaycastHit2D PhysicsWorldImpl::MakeHit(const ColliderRecord& c, Vec2 point, Vec2 normal, float fraction, float length) {
    RaycastHit2D h;
    h.collider = c.collider;
    h.gameObject = &c.collider->gameObject();
    h.rigidbody = c.body ? c.body->rb : nullptr;
    h.point = point;
    h.normal = normal;
    h.fraction = fraction;
    // The fraction is relative to the clamped length from `CastRaw`: 0.25 of a length of 8 gives a
    // distance of 2.
    h.distance = fraction * length;
    return h;
}

// Fixtures containing `point`, as hits at fraction 0.
void PhysicsWorldImpl::Inside(Vec2 point, Vec2 direction, LayerMask mask, const QueryOptions2D& options,
                              std::vector<RayHit>& out) const {
    b2Vec2 p = ToB2(point);
    b2AABB box;
    box.lowerBound = p - b2Vec2(b2_linearSlop, b2_linearSlop);
    box.upperBound = p + b2Vec2(b2_linearSlop, b2_linearSlop);
    // The tree's boxes are fattened, so this yields only candidates and `TestPoint` decides. Chain
    // shapes have no interior and never pass it.
    Collect(box);
    for (const b2FixtureProxy* proxy : proxyScratch) {
        const b2Fixture& f = *proxy->fixture;
        if (!Accept(f, mask, options)) continue;
        if (!f.TestPoint(p)) continue;
        out.push_back({RecordOf(&f), point, -direction, 0.0f});
    }
}

// Every fixture the ray meets, into `rayScratch`, unsorted (a collider may appear more than once).
bool PhysicsWorldImpl::CastRaw(Vec2 origin, Vec2 direction, float distance, LayerMask mask,
                               const QueryOptions2D& options, bool all, float& length) const {
    rayScratch.clear();
    Vec2 d = direction.Normalized();
    length = 0.0f;
    if (d == Vec2{} || !std::isfinite(origin.x) || !std::isfinite(origin.y)) return false;
    // NaN and negative distances become 0 and infinity becomes `kMaxRayLength`. The caller gets
    // the clamped value back because the hit fractions refer to it.
    length = std::isnan(distance) ? 0.0f : std::clamp(distance, 0.0f, kMaxRayLength);
    const b2Vec2 p1 = ToB2(origin), p2 = ToB2(origin + d * length);
    // A ray of length 0 must not take this branch, since Box2D's tree ray cast asserts on a
    // zero-length ray.
    if (length > kShortRay) {
        RayCollector collector;
        collector.mask = mask;
        collector.options = options;
        collector.all = all;
        collector.hits = &rayScratch;
        world.RayCast(&collector, p1, p2);
        // Box2D reports no hit for a circle or polygon that contains the start of the ray, so
        // those are added separately.
        if (options.startInColliders) Inside(origin, d, mask, options, rayScratch);
        return true;
    }
    // A short ray (a probe): one look at the few fixtures around it does both tests.
    b2AABB box;
    box.lowerBound = b2Min(p1, p2) - b2Vec2(b2_linearSlop, b2_linearSlop);
    box.upperBound = b2Max(p1, p2) + b2Vec2(b2_linearSlop, b2_linearSlop);
    // This path ignores `all` and gathers every hit; `CastFirst` and `CastAll` do the reducing.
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
        // With length 0 only the start test above can hit. `childIndex` selects the one edge of a
        // chain that this proxy stands for.
        if (length > 0.0f && f.GetShape()->RayCast(&out, input, xf, proxy->childIndex))
            rayScratch.push_back({RecordOf(&f), FromB2(p1 + out.fraction * (p2 - p1)), FromB2(out.normal), out.fraction});
    }
    return true;
}

bool PhysicsWorldImpl::Before(const RayHit& x, const RayHit& y) {
    // At equal fractions the lower id wins: ids 3 and 7 both at 0.5 give 3 first.
    if (x.fraction != y.fraction) return x.fraction < y.fraction;
    return x.collider->id < y.collider->id;
}

// The nearest hit (among equally near ones, the collider that entered the world first).
const PhysicsWorldImpl::RayHit* PhysicsWorldImpl::CastFirst(Vec2 origin, Vec2 direction, float distance, LayerMask mask,
                                                           const QueryOptions2D& options, float& length) const {
    if (!CastRaw(origin, direction, distance, mask, options, false, length)) return nullptr;
    const RayHit* best = nullptr;
    for (const RayHit& h : rayScratch)
        if (!best || Before(h, *best)) best = &h;
    // Points into `rayScratch`, so it must be used before the next cast clears that vector.
    return best;
}

// One hit per collider (its nearest), nearest first.
std::vector<PhysicsWorldImpl::RayHit> PhysicsWorldImpl::CastAll(Vec2 origin, Vec2 direction, float distance,
                                                                LayerMask mask, const QueryOptions2D& options,
                                                                float& length) const {
    if (!CastRaw(origin, direction, distance, mask, options, true, length)) return {};
    std::vector<RayHit> hits = rayScratch;
    // `std::unique` drops only neighbours, so hits are first grouped by collider, nearest first.
    // Hits (id 2, 0.6), (id 1, 0.5), (id 2, 0.3) sort to (1, 0.5), (2, 0.3), (2, 0.6); the last is
    // dropped, and the final sort by `Before` puts id 2 ahead of id 1.
    std::sort(hits.begin(), hits.end(), [](const RayHit& x, const RayHit& y) {
        if (x.collider->id != y.collider->id) return x.collider->id < y.collider->id;
        return x.fraction < y.fraction;
    });
    hits.erase(std::unique(hits.begin(), hits.end(), [](const RayHit& x, const RayHit& y) { return x.collider == y.collider; }),
               hits.end());
    std::sort(hits.begin(), hits.end(), Before);
    return hits;
}

std::vector<Collider2D*> PhysicsWorldImpl::Overlap(const b2Shape& shape, const b2Transform& xf, LayerMask mask,
                                                   const QueryOptions2D& options) const {
    b2AABB box;
    // Only child 0 of the query shape is used, here and in the overlap test, so the shape must
    // have a single child, as circles and polygons do.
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

std::vector<Collider2D*> PhysicsWorldImpl::Sorted(std::vector<const ColliderRecord*>& found) {
    // A collider with several fixtures, or a chain with several edges, can be found more than
    // once; sorting by id makes its entries neighbours so that they can be dropped. This reorders
    // the caller's vector.
    std::sort(found.begin(), found.end(), [](const ColliderRecord* x, const ColliderRecord* y) { return x->id < y->id; });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<Collider2D*> out;
    out.reserve(found.size());
    for (const ColliderRecord* c : found) out.push_back(c->collider);
    return out;
}

}  // namespace detail

using detail::PhysicsWorldImpl;

RaycastHit2D PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask,
                                   QueryOptions2D options) const {
    float length = 0.0f;
    const PhysicsWorldImpl::RayHit* h = impl->CastFirst(origin, direction, distance, mask, options, length);
    if (!h) return {};
    // Uses `length`, not `distance`: with an infinite distance, a hit at 0.5 lies at 500000
    // instead of infinity.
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
    // Written as a negated comparison so that NaN is rejected along with zero and negative radii.
    if (!(radius > 0.0f) || !std::isfinite(radius)) return {};
    b2CircleShape circle;
    circle.m_radius = radius;
    b2Transform xf(detail::ToB2(center), b2Rot(0.0f));
    return impl->Overlap(circle, xf, mask, options);
}

Collider2D* PhysicsWorld::OverlapCircle(Vec2 center, float radius, LayerMask mask, QueryOptions2D options) const {
    auto all = OverlapCircleAll(center, radius, mask, options);
    // The front is the collider with the lowest id, not the one nearest to the centre.
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> PhysicsWorld::OverlapBoxAll(Vec2 center, Vec2 size, float angle, LayerMask mask,
                                                     QueryOptions2D options) const {
    if (!(size.x > 0.0f) || !(size.y > 0.0f) || !std::isfinite(size.x) || !std::isfinite(size.y)) return {};
    b2PolygonShape box;
    // `SetAsBox` takes half extents: a size of 2 by 1 passes 1 and 0.5.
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
    // The direction only feeds the hit normal, which is not used here, so zero will do.
    impl->Inside(point, Vec2{}, mask, options, hits);
    std::vector<const detail::ColliderRecord*> found;
    for (const auto& h : hits) found.push_back(h.collider);
    auto sorted = PhysicsWorldImpl::Sorted(found);
    return sorted.empty() ? nullptr : sorted.front();
}

}  // namespace jf
