#pragma once
// Images: a sprite (or a plain colour) in a rectangle, whole or partly filled.

#include <vector>

#include "platform/content/field_kinds.hpp"
#include "platform/render/rect.hpp"
#include "platform/render/sprite.hpp"
#include "platform/ui/graphic.hpp"

namespace jf {

/// Draws a sprite stretched over its rectangle, or the plain colour without a sprite.
/// A filled image shows only `fillAmount` of itself: a bar from one side, or a pie slice.
class Image final : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    /// The names files use for the values.
    static constexpr EnumName<Type> TypeNames[] = {{"Simple", Type::Simple}, {"Filled", Type::Filled}};
    /// The names files use for the values.
    static constexpr EnumName<FillMethod> FillMethodNames[] = {
        {"Horizontal", FillMethod::Horizontal},
        {"Vertical", FillMethod::Vertical},
        {"Radial360", FillMethod::Radial360},
    };

    /// The picture; without one the rectangle is filled with `color`.
    SpriteRef sprite;
    /// Simple draws the whole image; Filled draws `fillAmount` of it.
    Type type = Type::Simple;
    /// How a filled image fills.
    FillMethod fillMethod = FillMethod::Horizontal;
    /// Where the fill starts: horizontal 0 left, 1 right; vertical 0 bottom, 1 top; radial
    /// 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    /// Radial fills turn clockwise (else counter-clockwise).
    bool fillClockwise = true;
    /// 0 (empty) to 1 (full).
    float fillAmount = 1.0f;
    /// Keeps the sprite's proportions inside the rectangle (centred).
    bool preserveAspect = false;

    /// Resizes the rectangle to the sprite's size in canvas units.
    void SetNativeSize();
    void DrawGraphic(UiDrawContext& context) override;
};

/// The part of `r` a filled image shows: a convex polygon, counter-clockwise for horizontal
/// and vertical fills, a fan around the first point (the centre) for radial ones. Empty when
/// nothing shows.
std::vector<Vec2> FillShape(Rect r, Image::FillMethod method, int origin, bool clockwise, float amount);

}  // namespace jf
