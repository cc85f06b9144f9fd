#pragma once
// Axis-aligned rectangles: sprite areas in atlas pages, UI rectangles, screen areas.

#include "platform/engine/math.hpp"

namespace jf {

/// An axis-aligned rectangle given by its minimum corner and its size.
struct Rect {
    float x = 0.0f;       ///< minimum x
    float y = 0.0f;       ///< minimum y (top in screen pixels, bottom in world and canvas units)
    float width = 0.0f;   ///< size along x
    float height = 0.0f;  ///< size along y

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    constexpr bool operator==(const Rect&) const = default;

    /// The maximum x.
    constexpr float xMax() const { return x + width; }
    /// The maximum y.
    constexpr float yMax() const { return y + height; }
    /// The centre.
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    /// The size.
    constexpr Vec2 size() const { return {width, height}; }
    /// True when `p` lies inside or on the border.
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
    /// True when the two rectangles share some area.
    constexpr bool Overlaps(const Rect& o) const {
        return x < o.xMax() && o.x < xMax() && y < o.yMax() && o.y < yMax();
    }
    /// The rectangle spanned by two corners in any order.
    static constexpr Rect MinMax(Vec2 a, Vec2 b) {
        float x0 = a.x < b.x ? a.x : b.x, x1 = a.x < b.x ? b.x : a.x;
        float y0 = a.y < b.y ? a.y : b.y, y1 = a.y < b.y ? b.y : a.y;
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

}  // namespace jf
