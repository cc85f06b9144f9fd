#pragma once
// Rectangles of the UI: anchors in the parent's rectangle, a pivot, an anchored position and a
// size, kept in step with the object's transform.

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/render/rect.hpp"

namespace jf {

/// The rectangle of a UI object, in canvas units. Anchors are fractions (0 to 1) of the
/// parent's rectangle; the pivot is the rectangle's origin as a fraction of its size. The
/// object's transform holds the pivot's position: the anchored position and the transform's
/// local position are kept in step, so moving either one moves the control (setting the
/// transform's position keeps the anchors and recomputes the anchored position). Local scale
/// and rotation come from the transform.
class RectTransform final : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};        ///< lower-left anchor in the parent's rectangle
    Vec2 anchorMax{0.5f, 0.5f};        ///< upper-right anchor in the parent's rectangle
    Vec2 pivot{0.5f, 0.5f};            ///< origin of this rectangle as a fraction of its size
    Vec2 anchoredPosition{0.0f, 0.0f}; ///< pivot relative to the anchors' reference point
    Vec2 sizeDelta{100.0f, 100.0f};    ///< size minus the distance between the anchors

    /// The rectangle in its own local space (the pivot at the origin).
    Rect rect() const;
    /// The parent's rectangle in the parent's local space (empty when the parent has none).
    Rect parentRect() const;
    /// The parent-local point the anchored position is measured from.
    Vec2 anchorReference() const;
    /// Sets the anchored position and moves the transform at once.
    void SetAnchoredPosition(Vec2 position);
    /// Sets the size with the current anchors (changes `sizeDelta`).
    void SetSize(Vec2 size);
    /// The four corners in world space (screen pixels from the bottom left on an overlay
    /// canvas), counter-clockwise from the lower left.
    void GetWorldCorners(Vec3 corners[4]) const;
    /// True when the world point `p` lies inside the rectangle.
    bool ContainsWorldPoint(Vec2 p) const;

    /// Brings the transform and the anchored position in step: whichever changed since the
    /// last call wins (the anchored position when both did). Called by the UI before routing
    /// and drawing.
    void Sync();

protected:
    void Awake() override;

private:
    Vec2 appliedAnchored;
    Vec3 writtenLocal;
    bool synced = false;
};

}  // namespace jf
