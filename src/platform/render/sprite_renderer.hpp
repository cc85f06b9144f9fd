#pragma once
// Sprites drawn in the world at their object's transform.

#include "platform/engine/component.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/sprite.hpp"

namespace jf {

/// Draws a sprite at its object's world matrix, at the sprite's world size around its pivot.
class SpriteRenderer final : public Component, public IWorldDrawable {
public:
    /// The picture; nothing is drawn without one.
    SpriteRef sprite;
    /// Tint and transparency.
    Color color = Color::White();
    /// Mirrors the picture left to right.
    bool flipX = false;
    /// Mirrors the picture upside down.
    bool flipY = false;
    /// Higher orders are drawn in front.
    int sortingOrder = 0;

    /// The world-space box the sprite covers now (empty without a sprite).
    Rect bounds() const;

    int SortingOrder() const override { return sortingOrder; }
    void Draw(WorldDrawContext& context) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace jf
