#pragma once
// The base of everything the UI draws in a rectangle: images and texts.

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/transform.hpp"
#include "platform/render/renderer.hpp"

namespace jf {

class Fonts;
class RectTransform;

/// What a graphic gets to draw with: the renderer, its rectangle's local space to screen
/// pixels, the transparency of its groups and the canvas scale (for sharp text).
struct UiDrawContext {
    Renderer& renderer;
    Affine2D toPixels;        ///< the graphic's local space to screen pixels (y down)
    float alpha = 1.0f;       ///< product of the canvas groups above
    float pixelsPerUnit = 1;  ///< screen pixels per canvas unit
    Fonts& fonts;
};

/// A UI graphic: drawn in its object's `RectTransform`, in hierarchy order (children over
/// parents, later siblings over earlier ones), and hit by pointers when `raycastTarget`.
class Graphic : public Component {
public:
    /// Tint and transparency.
    Color color = Color::White();
    /// True: pointers hit this graphic (and the controls above it get the events).
    bool raycastTarget = true;

    /// The rectangle it draws in (nullptr when the object has none).
    RectTransform* rectTransform() const;
    /// Draws the graphic. Called by the UI.
    virtual void DrawGraphic(UiDrawContext& context) = 0;
};

}  // namespace jf
