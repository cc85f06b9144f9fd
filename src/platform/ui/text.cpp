/*
 * Measures a string in canvas units and draws it as a picture set at screen resolution. Drawing
 * sets the picture again only when its key changes, then scales it back to canvas units and aligns
 * it in the rectangle.
 */
#include "platform/ui/text.hpp"

#include <cmath>

#include "platform/engine/game_object.hpp"
#include "platform/log/log.hpp"
#include "platform/ui/rect_transform.hpp"

namespace jf {

Vec2 Text::preferredSize(Fonts& fonts) const {
    TextSettings s;
    s.font = font;
    s.pixelSize = fontSize;
    s.richText = richText;
    s.lineSpacing = lineSpacing;
    if (wrap)
        if (auto* rt = rectTransform()) s.maxWidth = rt->rect().width;
    Vec2 size;
    fonts.Measure(s, text, size);
    return size;
}

void Text::DrawGraphic(UiDrawContext& ctx) {
    RectTransform* rt = rectTransform();
    if (!rt || text.empty()) return;
    float alpha = color.a * ctx.alpha;
    if (alpha <= 0.0f) return;
    Rect r = rt->rect();
    // Set the text at the size it shows on screen, so it stays sharp at any scale.
    float ppu = std::round(ctx.pixelsPerUnit * 100.0f) / 100.0f;
    if (ppu <= 0) return;
    TextSettings s;
    s.font = font;
    // Size 32 at 1.5 pixels per unit is set at 48 pixels.
    s.pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * ppu)));
    // Opaque here; the fade goes into the quad's colour, so fading needs no new picture.
    s.color = {color.r, color.g, color.b, 1.0f};
    s.alignment = alignment;
    s.richText = richText;
    s.lineSpacing = lineSpacing;
    s.maxWidth = wrap ? r.width * ppu + 0.5f : 0.0f;
    std::string key = text + '\x1f' + font + '\x1f' + std::to_string(s.pixelSize) + '\x1f' +
                      std::to_string(s.color.r) + ',' + std::to_string(s.color.g) + ',' + std::to_string(s.color.b) +
                      '\x1f' + std::to_string(static_cast<int>(alignment)) + (richText ? "r" : "p") +
                      std::to_string(s.maxWidth) + '\x1f' + std::to_string(lineSpacing);
    if (!picture || key != renderedKey) {
        if (!picture) picture = Texture::Blank("text on " + gameObject().name);
        std::string error;
        if (!ctx.fonts.Render(s, text, *picture, pictureSize, &error)) {
            // Keeping the failed key stops a new try and a new warning each frame until something
            // in the key changes.
            if (renderedKey != key) Log::Warning("text on " + gameObject().name + ": " + error);
            renderedKey = key;
            pictureSize = {};
            return;
        }
        renderedKey = key;
        renderedScale = ppu;
    }
    if (pictureSize.y <= 0) return;
    float texW = static_cast<float>(picture->width()), texH = static_cast<float>(picture->height());
    // Divide by the scale the picture was set at, not the current one: unwrapped size 10 gives 10
    // pixels at both 1.00 and 1.04, so the key matches and the old picture stays.
    float bw = texW / renderedScale, bh = texH / renderedScale;
    float tw = pictureSize.x / renderedScale, th = pictureSize.y / renderedScale;
    int hp = HorizontalPart(alignment), vp = VerticalPart(alignment);
    float x = hp == 0 ? r.x : hp == 1 ? r.x + (r.width - tw) * 0.5f : r.xMax() - tw;
    float top = vp == 0 ? r.yMax() : vp == 1 ? r.yMax() - (r.height - th) * 0.5f : r.y + th;
    // Snaps x to the picture's pixels: 10.3 at scale 2 becomes 10.5.
    Rect block{std::round(x * renderedScale) / renderedScale, top - bh, bw, bh};
    ctx.renderer.DrawQuad(*picture, Rect(0, 0, texW, texH), ctx.toPixels, block, Color{1, 1, 1, alpha});
}

}  // namespace jf
