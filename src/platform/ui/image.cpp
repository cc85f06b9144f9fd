/*
 * Draws a sprite or plain colour in a rectangle, choosing among four ways: the whole sprite, a
 * plain quad, a cropped bar, or a fan of triangles. FillShape gives the visible outline in the
 * rectangle's local space, and DrawGraphic maps it to screen pixels and to the matching part of
 * the texture. Local y runs up while texture y runs down, hence the flipped vertical fractions.
 */
#include "platform/ui/image.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.hpp"
#include "platform/ui/rect_transform.hpp"

namespace jf {
namespace {

// The point where the ray from the centre of `r` at `deg` leaves the rectangle.
Vec2 RayToBorder(Rect r, float deg) {
    Vec2 c = r.center();
    float rad = deg * Mathf::Deg2Rad;
    float dx = std::cos(rad), dy = std::sin(rad);
    float hw = r.width * 0.5f, hh = r.height * 0.5f;
    // The ray leaves through whichever side it meets first. A ray parallel to a pair of sides
    // never meets them, so it gets a huge distance instead of a division by almost zero.
    float tx = std::fabs(dx) > 1e-7f ? hw / std::fabs(dx) : 1e30f;
    float ty = std::fabs(dy) > 1e-7f ? hh / std::fabs(dy) : 1e30f;
    float t = std::min(tx, ty);
    return {c.x + dx * t, c.y + dy * t};
}

float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    // fmod keeps the sign of its input: -90 stays -90 there and becomes 270 here.
    return a < 0 ? a + 360.0f : a;
}

}  // namespace

std::vector<Vec2> FillShape(Rect r, Image::FillMethod method, int origin, bool clockwise, float amount) {
    amount = Mathf::Clamp01(amount);
    if (amount <= 0.0f || r.width <= 0 || r.height <= 0) return {};
    using M = Image::FillMethod;
    if (method == M::Horizontal) {
        float w = r.width * amount;
        // From the right, a quarter of a 200 wide rectangle is the 50 units before xMax. The
        // corners start at the lower left with the upper right third, an order DrawGraphic relies
        // on.
        float x0 = origin == 1 ? r.xMax() - w : r.x;
        return {{x0, r.y}, {x0 + w, r.y}, {x0 + w, r.yMax()}, {x0, r.yMax()}};
    }
    if (method == M::Vertical) {
        float h = r.height * amount;
        float y0 = origin == 1 ? r.yMax() - h : r.y;
        return {{r.x, y0}, {r.xMax(), y0}, {r.xMax(), y0 + h}, {r.x, y0 + h}};
    }
    // Radial: a fan from the centre, from the origin's direction round by amount × 360°,
    // measured in the rectangle's own proportions (a square stretched over it), so that the
    // shown share of the area is the fill amount.
    static const float kStart[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
    float start = kStart[std::clamp(origin, 0, 3)];
    float sweep = amount * 360.0f;
    float dir = clockwise ? -1.0f : 1.0f;
    const Rect unit{-1, -1, 2, 2};
    std::vector<std::pair<float, Vec2>> border;  // (angle travelled, point on the unit square)
    // Collects the corners the sweep passes. From the bottom, clockwise by half, the sweep is 180
    // degrees: the lower left corner lies at 45 and the upper left at 135, so both are kept, while
    // the right-hand corners at 225 and 315 are left out.
    for (Vec2 k : {Vec2{-1, -1}, Vec2{1, -1}, Vec2{1, 1}, Vec2{-1, 1}}) {
        float angle = std::atan2(k.y, k.x) * Mathf::Rad2Deg;
        float travelled = Wrap360((angle - start) * dir);
        // Corners right at either end are dropped, since the two end rays add those points
        // themselves and a double would make an empty triangle.
        if (travelled > 1e-4f && travelled < sweep - 1e-4f) border.push_back({travelled, k});
    }
    // The corners were visited counter-clockwise from the lower left; the outline needs them in
    // the order the sweep meets them.
    std::sort(border.begin(), border.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Vec2> fan{{0, 0}, RayToBorder(unit, start)};
    for (const auto& [t, p] : border) fan.push_back(p);
    fan.push_back(RayToBorder(unit, start + dir * sweep));
    Vec2 c = r.center();
    for (Vec2& p : fan) p = {c.x + p.x * r.width * 0.5f, c.y + p.y * r.height * 0.5f};
    return fan;
}

void Image::SetNativeSize() {
    if (!sprite) return;
    if (auto* rt = rectTransform()) rt->SetSize(sprite->unitSize);
}

void Image::DrawGraphic(UiDrawContext& ctx) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Color tint = color;
    tint.a *= ctx.alpha;
    if (tint.a <= 0.0f) return;
    Rect r = rt->rect();
    if (sprite && preserveAspect && sprite->unitSize.x > 0 && sprite->unitSize.y > 0 && r.width > 0 && r.height > 0) {
        float spriteAspect = sprite->unitSize.x / sprite->unitSize.y;
        Vec2 c = r.center();
        // The side that is too long shrinks about the centre: a square sprite in a 200 by 100
        // rectangle is drawn 100 by 100, with 50 free on each side.
        if (r.width / r.height > spriteAspect) r = {c.x - r.height * spriteAspect * 0.5f, r.y, r.height * spriteAspect, r.height};
        else r = {r.x, c.y - r.width / spriteAspect * 0.5f, r.width, r.width / spriteAspect};
    }
    // A full bar is the same as the whole image. A full radial fill still goes through the fan.
    if (type == Type::Simple || (fillMethod != FillMethod::Radial360 && fillAmount >= 1.0f)) {
        if (sprite && sprite->texture) {
            ctx.renderer.DrawSprite(*sprite, ctx.toPixels, r, tint, false, false, ctx.pixelsPerUnit);
        } else {
            Vertex v[4];
            Vec2 k[4] = {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
            for (int i = 0; i < 4; ++i) {
                Vec3 p = ctx.toPixels.Apply({k[i].x, k[i].y, 0});
                v[i] = {{p.x, p.y}, tint, {0, 0}};
            }
            static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
            ctx.renderer.DrawGeometry(nullptr, v, kQuad);
        }
        return;
    }
    std::vector<Vec2> shape = FillShape(r, fillMethod, fillOrigin, fillClockwise, fillAmount);
    if (shape.size() < 3) return;
    if (fillMethod != FillMethod::Radial360 && sprite && sprite->texture) {
        // A bar: the matching part of the sprite on the filled part of the rectangle.
        Rect sub = Rect::MinMax(shape[0], shape[2]);
        float fx0 = (sub.x - r.x) / r.width, fx1 = (sub.xMax() - r.x) / r.width;
        float fy0 = (sub.y - r.y) / r.height, fy1 = (sub.yMax() - r.y) / r.height;
        SpriteImage picture = sprite->ImageFor(ctx.pixelsPerUnit);
        if (!picture.texture) return;
        const Rect& a = picture.area;
        // The flip in numbers: a bar showing the bottom quarter has fy0 0 and fy1 0.25, so it
        // reads the source from three quarters of the way down to its end.
        Rect source{a.x + fx0 * a.width, a.y + (1 - fy1) * a.height, (fx1 - fx0) * a.width, (fy1 - fy0) * a.height};
        ctx.renderer.DrawQuad(*picture.texture, source, ctx.toPixels, sub, tint);
        return;
    }
    // Radial fills get here, and so do bars without a texture, which are drawn in the plain tint.
    SpriteImage picture = sprite ? sprite->ImageFor(ctx.pixelsPerUnit) : SpriteImage{};
    const Texture* tex = picture.texture;
    float texW = tex ? static_cast<float>(tex->width()) : 1.0f, texH = tex ? static_cast<float>(tex->height()) : 1.0f;
    if (tex && (texW <= 0 || texH <= 0)) return;
    std::vector<Vertex> verts;
    verts.reserve(shape.size());
    for (Vec2 s : shape) {
        float fx = (s.x - r.x) / r.width, fy = (s.y - r.y) / r.height;
        Vec2 uv;
        // The area is in texels of the whole texture, so dividing by the texture's size gives
        // coordinates from 0 to 1.
        if (tex) uv = {(picture.area.x + fx * picture.area.width) / texW, (picture.area.y + (1 - fy) * picture.area.height) / texH};
        Vec3 p = ctx.toPixels.Apply({s.x, s.y, 0});
        verts.push_back({{p.x, p.y}, tint, uv});
    }
    std::vector<int> indices;
    // Triangles share point 0, which is the centre in a radial fill; a shape of 5 points gives 3
    // triangles.
    for (std::size_t i = 1; i + 1 < verts.size(); ++i) {
        indices.push_back(0);
        indices.push_back(static_cast<int>(i));
        indices.push_back(static_cast<int>(i + 1));
    }
    ctx.renderer.DrawGeometry(tex, verts, indices);
}

}  // namespace jf
