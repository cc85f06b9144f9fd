#pragma once
// Fonts and text: TrueType/OpenType fonts by name, rich colour tags, word wrap and alignment,
// rendered into pictures for the canvas and the immediate-mode layer.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/content/field_kinds.hpp"
#include "platform/engine/math.hpp"
#include "platform/render/texture.hpp"

typedef struct _TTF_Font TTF_Font;

namespace jf {

/// Where a text sits in its rectangle.
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
/// The names files use for the values.
inline constexpr EnumName<TextAnchor> TextAnchorNames[] = {
    {"UpperLeft", TextAnchor::UpperLeft},
    {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},
    {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter},
    {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},
    {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight},
};

/// 0 for left, 1 for centre, 2 for right.
inline int HorizontalPart(TextAnchor a) { return static_cast<int>(a) % 3; }
/// 0 for upper, 1 for middle, 2 for lower.
inline int VerticalPart(TextAnchor a) { return static_cast<int>(a) / 3; }

/// A stretch of text in one colour.
struct TextRun {
    std::string text;
    Color color;
    bool operator==(const TextRun&) const = default;
};

/// Splits `text` into runs: `<color=#rrggbb>` or `<color=#rrggbbaa>` (or a colour name such
/// as red, green, blue, yellow, white, black) up to `</color>` gets its colour, the rest
/// `base`. Tags nest; a tag that is not understood stays in the text. Without `rich` the whole
/// text is one run.
std::vector<TextRun> ParseRichText(std::string_view text, Color base, bool rich = true);

/// How to set a text.
struct TextSettings {
    std::string font = "ComicNeue-Bold";       ///< font file name without extension
    int pixelSize = 32;                        ///< font size in pixels
    Color color = Color::White();              ///< colour of text outside colour tags
    TextAnchor alignment = TextAnchor::UpperLeft;  ///< line alignment (left, centre, right)
    bool richText = true;                      ///< read colour tags
    float maxWidth = 0.0f;                     ///< > 0: wrap words at this width in pixels
    float lineSpacing = 1.0f;                  ///< multiple of the font's line height
};

/// The fonts of a directory (`<name>.otf` or `<name>.ttf`), opened per size on first use.
class Fonts {
public:
    /// Fonts read from `directory` (by default the game's own fonts).
    explicit Fonts(std::string directory = JF_SOURCE_CONTENT_DIR "/fonts");
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    ~Fonts();

    /// Sets `text` into `target` (replacing its pixels) and returns the text's size in pixels;
    /// false with `error` naming the font when it cannot be opened. An empty text gives a
    /// transparent 1 × 1 picture and a size of 0 × line height.
    bool Render(const TextSettings& settings, std::string_view text, Texture& target, Vec2& size,
                std::string* error = nullptr);
    /// The size in pixels `text` would take.
    bool Measure(const TextSettings& settings, std::string_view text, Vec2& size, std::string* error = nullptr);
    /// The directory fonts are read from.
    const std::string& directory() const { return dir; }

    /// The font `name` at `pixelSize`, or nullptr. Engine-internal.
    TTF_Font* Open(const std::string& name, int pixelSize, std::string* error);

private:
    std::string dir;
    std::map<std::pair<std::string, int>, TTF_Font*> open;
    std::map<std::string, std::string> failed;
};

}  // namespace jf
