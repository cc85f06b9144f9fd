/*
 * Connects a sprite to the scene's `RenderSystem`: the component registers when enabled, leaves
 * when disabled, and in between passes its sprite, matrix, tint and flips to the drawing context.
 */
#include "platform/render/sprite_renderer.hpp"

#include <algorithm>

#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"

namespace jf {

Rect SpriteRenderer::bounds() const {
    if (!sprite) return {};
    Affine2D m = transform().LocalToWorld();
    Rect local = sprite->worldRect();
    Vec3 p[4] = {m.Apply({local.x, local.y, 0}), m.Apply({local.xMax(), local.y, 0}),
                 m.Apply({local.xMax(), local.yMax(), 0}), m.Apply({local.x, local.yMax(), 0})};
    // Rotation can make any corner the outermost, so all four count: a 2 by 2 square turned 45
    // degrees gives a box about 2.83 wide.
    Vec2 lo{p[0].x, p[0].y}, hi = lo;
    for (const Vec3& q : p) {
        lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
        hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
    }
    return Rect::MinMax(lo, hi);
}

void SpriteRenderer::Draw(WorldDrawContext& context) {
    if (!sprite) return;
    context.DrawSprite(*sprite, transform().LocalToWorld(), color, flipX, flipY);
}

void SpriteRenderer::OnEnable() { scene().System<RenderSystem>().Add(*this); }

void SpriteRenderer::OnDisable() {
    if (RenderSystem* rs = scene().FindSystem<RenderSystem>()) rs->Remove(*this);
}

}  // namespace jf
