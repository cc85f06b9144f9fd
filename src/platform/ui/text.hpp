#pragma once
// Texts: a string set in a font in its rectangle.

#include <string>

#include "platform/render/font.hpp"
#include "platform/render/texture.hpp"
#include "platform/ui/graphic.hpp"

namespace jf {

/// A text in its rectangle: wrapped at the rectangle's width, aligned, in the text colour
/// with optional `<color=#rrggbb>` tags. Text that does not fit runs over the rectangle.
class Text final : public Graphic {
public:
    /// The text ("\n" breaks lines).
    std::string text;
    /// Font file name in the fonts directory, without extension.
    std::string font = "ComicNeue-Bold";
    /// Size in canvas units.
    int fontSize = 32;
    /// Place in the rectangle.
    TextAnchor alignment = TextAnchor::UpperLeft;
    /// Reads colour tags.
    bool richText = true;
    /// Wraps words at the rectangle's width (else lines only break at "\n").
    bool wrap = true;
    /// Multiple of the font's line height.
    float lineSpacing = 1.0f;

    /// The size the text takes in canvas units (unwrapped width when `wrap` is off).
    Vec2 preferredSize(Fonts& fonts) const;
    void DrawGraphic(UiDrawContext& context) override;

private:
    TextureRef picture;
    std::string renderedKey;
    Vec2 pictureSize;
    float renderedScale = 0;
};

}  // namespace jf
