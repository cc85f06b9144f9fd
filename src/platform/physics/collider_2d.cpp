/*
 * Turns each collider's settings into plain shapes (polygons, circles, chains) in the body's
 * frame, and ties colliders to the scene's `PhysicsWorld`. `AppendShapes` applies the offset first
 * and then `toBody`; capsules and complex polygons come out as several shapes. `Validate` returns
 * an empty string or a message that starts with the offending field, and `AppendShapeKey` lists
 * the numbers that define the shape before `toBody` is applied. The polygon helpers at the top
 * expect counter-clockwise points, which `PolygonCollider2D::AppendShapes` arranges before calling
 * them.
 */
#include "platform/physics/collider_2d.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/scene.hpp"
#include "platform/physics/physics_world.hpp"

namespace jf {
namespace {

Vec2 Map(const Affine2D& m, Vec2 p) { return m.Apply(Vec3(p, 0.0f)).xy(); }

float ColumnLength(float x, float y) { return std::sqrt(x * x + y * y); }

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Shoelace sum, positive for counter-clockwise points and negative for clockwise ones. The modulo
// closes the outline from the last point to the first.
float SignedArea(const std::vector<Vec2>& pts) {
    float area = 0.0f;
    for (std::size_t i = 0; i < pts.size(); ++i) area += Cross(pts[i], pts[(i + 1) % pts.size()]);
    return 0.5f * area;
}

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Comparisons are written as `!(x >= 0)` so that NaN, which fails every comparison, is refused as
// well.
std::string CheckCommon(const Collider2D& c) {
    if (!Finite(c.offset)) return "offset: must be a finite vector";
    if (!(c.density >= 0.0f) || !std::isfinite(c.density)) return "density: must be zero or more";
    if (!(c.material.friction >= 0.0f) || !std::isfinite(c.material.friction)) return "material.friction: must be zero or more";
    if (!(c.material.bounciness >= 0.0f) || !std::isfinite(c.material.bounciness))
        return "material.bounciness: must be zero or more";
    return {};
}

// Density and material stay out of the key because they do not alter the outline.
void AppendCommonKey(const Collider2D& c, std::vector<float>& out) {
    out.push_back(c.offset.x);
    out.push_back(c.offset.y);
}

// True when segments p1-p2 and q1-q2 cross or touch (shared end points excluded by the caller).
bool SegmentsIntersect(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2) {
    // Positive when c lies left of the line from a to b, negative on the right, zero on the line
    // itself.
    auto orient = [](Vec2 a, Vec2 b, Vec2 c) { return Cross(b - a, c - a); };
    // A bounding-box test is enough here, since it is asked only about points already known to lie
    // on the line.
    auto onSegment = [](Vec2 a, Vec2 b, Vec2 c) {
        return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
               c.y <= std::max(a.y, b.y);
    };
    float d1 = orient(q1, q2, p1), d2 = orient(q1, q2, p2), d3 = orient(p1, p2, q1), d4 = orient(p1, p2, q2);
    // A true crossing: each segment has its ends strictly on opposite sides of the other. The zero
    // cases below catch touching and overlapping.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    if (d1 == 0 && onSegment(q1, q2, p1)) return true;
    if (d2 == 0 && onSegment(q1, q2, p2)) return true;
    if (d3 == 0 && onSegment(p1, p2, q1)) return true;
    if (d4 == 0 && onSegment(p1, p2, q2)) return true;
    return false;
}

// Each corner must turn strictly left, so a point in the middle of a straight edge makes the
// outline count as not convex.
bool IsConvex(const std::vector<Vec2>& ccw) {
    for (std::size_t i = 0; i < ccw.size(); ++i) {
        Vec2 a = ccw[i], b = ccw[(i + 1) % ccw.size()], c = ccw[(i + 2) % ccw.size()];
        if (Cross(b - a, c - b) <= 0.0f) return false;
    }
    return true;
}

// Needs a, b, c counter-clockwise. Points on an edge count as inside.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross(b - a, p - a) >= 0.0f && Cross(c - b, p - b) >= 0.0f && Cross(a - c, p - c) >= 0.0f;
}

// Splits a simple counter-clockwise polygon into triangles by clipping ears.
std::vector<std::vector<Vec2>> Triangulate(std::vector<Vec2> poly) {
    std::vector<std::vector<Vec2>> out;
    // Each pass removes exactly one point or returns, so the loop ends. Without straight runs, n
    // points give n - 2 triangles.
    while (poly.size() > 3) {
        bool clipped = false;
        const std::size_t n = poly.size();
        for (std::size_t i = 0; i < n && !clipped; ++i) {
            Vec2 a = poly[(i + n - 1) % n], b = poly[i], c = poly[(i + 1) % n];
            // A corner that turns right or runs straight cannot be an ear.
            if (Cross(b - a, c - b) <= 0.0f) continue;
            bool empty = true;
            for (std::size_t j = 0; j < n && empty; ++j) {
                if (j == i || j == (i + n - 1) % n || j == (i + 1) % n) continue;
                // Another outline point inside or on the triangle means that cutting here could
                // slice through the outline.
                if (InTriangle(poly[j], a, b, c)) empty = false;
            }
            if (!empty) continue;
            out.push_back({a, b, c});
            poly.erase(poly.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        if (clipped) continue;
        // No ear: drop a point on a straight run (or give up on a damaged outline).
        bool dropped = false;
        for (std::size_t i = 0; i < n && !dropped; ++i) {
            Vec2 a = poly[(i + n - 1) % n], b = poly[i], c = poly[(i + 1) % n];
            // Removing a point between two collinear edges leaves the area unchanged and can open
            // up an ear for the next pass.
            if (Cross(b - a, c - b) == 0.0f) {
                poly.erase(poly.begin() + static_cast<std::ptrdiff_t>(i));
                dropped = true;
            }
        }
        if (!dropped) return out;
    }
    // The last three points may have ended up on one line; such a flat triangle is left out.
    if (poly.size() == 3 && SignedArea(poly) > 0.0f) out.push_back(poly);
    return out;
}

}  // namespace

// --- Collider2D ------------------------------------------------------------------------------

Rigidbody2D* Collider2D::attachedRigidbody() const { return world ? world->AttachedBody(*this) : nullptr; }

// False until the collider has been enabled once, since `world` is set only then.
bool Collider2D::IsTouching(const Collider2D& other) const { return world && world->Touching(*this, other); }

// `world` is kept after disabling, so `OnDestroy` can still reach it. A collider that was never
// enabled has nothing to remove or forget.
void Collider2D::OnEnable() {
    world = &scene().System<PhysicsWorld>();
    world->AddCollider(*this);
}

void Collider2D::OnDisable() {
    if (world) world->RemoveCollider(*this);
}

void Collider2D::OnDestroy() {
    if (world) world->ForgetCollider(*this);
}

// --- BoxCollider2D ---------------------------------------------------------------------------

void BoxCollider2D::AppendShapes(const Affine2D& toBody, std::vector<ColliderShape2D>& out) const {
    Vec2 h = size * 0.5f;
    ColliderShape2D s;
    s.kind = ColliderShape2D::Kind::Polygon;
    // Corners are mapped one by one, so a rotated or skewed frame gives the right four-sided
    // shape, not just a scaled box.
    s.points = {Map(toBody, offset + Vec2{-h.x, -h.y}), Map(toBody, offset + Vec2{h.x, -h.y}),
                Map(toBody, offset + Vec2{h.x, h.y}), Map(toBody, offset + Vec2{-h.x, h.y})};
    out.push_back(std::move(s));
}

std::string BoxCollider2D::Validate() const {
    if (!Finite(size) || !(size.x > 0.0f) || !(size.y > 0.0f)) return "size: width and height must be more than 0";
    return CheckCommon(*this);
}

void BoxCollider2D::AppendShapeKey(std::vector<float>& out) const {
    AppendCommonKey(*this, out);
    out.push_back(size.x);
    out.push_back(size.y);
}

// --- CircleCollider2D ------------------------------------------------------------------------

void CircleCollider2D::AppendShapes(const Affine2D& toBody, std::vector<ColliderShape2D>& out) const {
    ColliderShape2D s;
    s.kind = ColliderShape2D::Kind::Circle;
    s.center = Map(toBody, offset);
    // A circle cannot become an ellipse, so the larger axis scale wins: radius 0.5 under a scale
    // of 2 by 3 becomes 1.5.
    s.radius = radius * std::max(ColumnLength(toBody.a, toBody.b), ColumnLength(toBody.c, toBody.d));
    out.push_back(std::move(s));
}

std::string CircleCollider2D::Validate() const {
    if (!std::isfinite(radius) || !(radius > 0.0f)) return "radius: must be more than 0";
    return CheckCommon(*this);
}

void CircleCollider2D::AppendShapeKey(std::vector<float>& out) const {
    AppendCommonKey(*this, out);
    out.push_back(radius);
}

// --- CapsuleCollider2D -----------------------------------------------------------------------

void CapsuleCollider2D::AppendShapes(const Affine2D& toBody, std::vector<ColliderShape2D>& out) const {
    // The matrix columns are the images of the x and y axes; their lengths are the scale along
    // each, and their directions carry the rotation.
    Vec2 ex{toBody.a, toBody.b}, ey{toBody.c, toBody.d};
    float lx = ex.Length(), ly = ey.Length();
    bool vertical = direction == CapsuleDirection2D::Vertical;
    Vec2 across = vertical ? ex : ey;   // the short axis in the body's frame
    Vec2 along = vertical ? ey : ex;    // the long axis
    float acrossLength = vertical ? lx : ly, alongLength = vertical ? ly : lx;
    float width = vertical ? size.x : size.y, length = vertical ? size.y : size.x;
    Vec2 center = Map(toBody, offset);
    float radius = 0.5f * width * acrossLength;
    // Half the distance between the cap centres. A vertical capsule of size 1 by 3 at scale 1 has
    // radius 0.5 and half 1: a box 1 by 2 with circles 1 above and below the centre, 3 high in
    // all.
    float half = 0.5f * length * alongLength - radius;
    Vec2 u = across.Normalized(), v = along.Normalized();

    ColliderShape2D cap;
    cap.kind = ColliderShape2D::Kind::Circle;
    cap.radius = radius;
    // A capsule no longer than it is wide has no straight part and becomes one circle as wide as
    // `width`: vertical 2 by 1 gives radius 1 and half -0.5. This also avoids a box with no
    // height.
    if (!(half > radius * 1e-3f)) {
        cap.center = center;
        out.push_back(std::move(cap));
        return;
    }
    ColliderShape2D box;
    box.kind = ColliderShape2D::Kind::Polygon;
    box.points = {center - u * radius - v * half, center + u * radius - v * half, center + u * radius + v * half,
                  center - u * radius + v * half};
    out.push_back(std::move(box));
    cap.center = center - v * half;
    out.push_back(cap);
    cap.center = center + v * half;
    out.push_back(std::move(cap));
}

std::string CapsuleCollider2D::Validate() const {
    if (!Finite(size) || !(size.x > 0.0f) || !(size.y > 0.0f)) return "size: width and height must be more than 0";
    return CheckCommon(*this);
}

void CapsuleCollider2D::AppendShapeKey(std::vector<float>& out) const {
    AppendCommonKey(*this, out);
    out.push_back(size.x);
    out.push_back(size.y);
    // The direction belongs in the key, as the same size lying down is a different shape.
    out.push_back(direction == CapsuleDirection2D::Vertical ? 0.0f : 1.0f);
}

// --- PolygonCollider2D -----------------------------------------------------------------------

void PolygonCollider2D::AppendShapes(const Affine2D& toBody, std::vector<ColliderShape2D>& out) const {
    std::vector<Vec2> local;
    local.reserve(points.size());
    for (Vec2 p : points) local.push_back(p + offset);
    // `Validate` accepts either winding, but `IsConvex` and `Triangulate` read a clockwise outline
    // as all wrong turns.
    if (SignedArea(local) < 0.0f) std::reverse(local.begin(), local.end());
    std::vector<std::vector<Vec2>> pieces;
    // A convex outline of up to 8 points stays whole. An L of 6 points is not convex and comes out
    // as 4 triangles.
    if (local.size() <= 8 && IsConvex(local)) pieces.push_back(std::move(local));
    else pieces = Triangulate(std::move(local));
    for (auto& piece : pieces) {
        ColliderShape2D s;
        s.kind = ColliderShape2D::Kind::Polygon;
        for (Vec2 p : piece) s.points.push_back(Map(toBody, p));
        out.push_back(std::move(s));
    }
}

std::string PolygonCollider2D::Validate() const {
    if (points.size() < 3) return "points: a polygon needs at least 3 points";
    for (std::size_t i = 0; i < points.size(); ++i)
        if (!Finite(points[i])) return "points[" + std::to_string(i) + "]: must be a finite point";
    // The absolute value lets both windings pass, while points on one line are refused.
    if (!(std::fabs(SignedArea(points)) > 1e-6f)) return "points: the polygon has no area";
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            // Neighbouring edges share a point and would be reported as touching; the first and
            // last edge are neighbours too. A triangle therefore has no pair left to test.
            bool adjacent = j == i + 1 || (i == 0 && j == n - 1);
            if (adjacent) continue;
            // The offset can be ignored here, since moving all points alike cannot make edges
            // cross.
            if (SegmentsIntersect(points[i], points[(i + 1) % n], points[j], points[(j + 1) % n]))
                return "points: the outline crosses itself (edges " + std::to_string(i) + " and " + std::to_string(j) + ")";
        }
    }
    return CheckCommon(*this);
}

void PolygonCollider2D::AppendShapeKey(std::vector<float>& out) const {
    AppendCommonKey(*this, out);
    for (Vec2 p : points) {
        out.push_back(p.x);
        out.push_back(p.y);
    }
}

// --- ChainCollider2D -------------------------------------------------------------------------

void ChainCollider2D::AppendShapes(const Affine2D& toBody, std::vector<ColliderShape2D>& out) const {
    ColliderShape2D s;
    s.kind = ColliderShape2D::Kind::Chain;
    s.loop = loop;
    s.points.reserve(points.size());
    // Point order is kept because it decides which side is solid.
    for (Vec2 p : points) s.points.push_back(Map(toBody, p + offset));
    // A mirroring scale turns the chain's direction round; keep the same side solid.
    if (!loop && toBody.a * toBody.d - toBody.b * toBody.c < 0.0f) std::reverse(s.points.begin(), s.points.end());
    out.push_back(std::move(s));
}

std::string ChainCollider2D::Validate() const {
    std::size_t least = loop ? 3 : 2;
    if (points.size() < least)
        return "points: " + std::string(loop ? "a loop needs at least 3 points" : "a chain needs at least 2 points");
    for (std::size_t i = 0; i < points.size(); ++i)
        if (!Finite(points[i])) return "points[" + std::to_string(i) + "]: must be a finite point";
    return CheckCommon(*this);
}

void ChainCollider2D::AppendShapeKey(std::vector<float>& out) const {
    AppendCommonKey(*this, out);
    // The same points, open or closed, make different shapes, so the flag goes in as well.
    out.push_back(loop ? 1.0f : 0.0f);
    for (Vec2 p : points) {
        out.push_back(p.x);
        out.push_back(p.y);
    }
}

}  // namespace jf
