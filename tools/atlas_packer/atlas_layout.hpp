#pragma once
// Layout of sprite atlases: packing sprite rectangles into pages, copying sprites into a page
// with their edges extruded into the padding, and writing the JSON index the game reads.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jf::atlas {

/// An 8-bit RGBA picture with straight (not premultiplied) alpha, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    /// A fully transparent picture of the given size.
    static Image Blank(int width, int height);
    /// The four channels of one pixel.
    std::uint8_t* Pixel(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    /// The four channels of one pixel (read only).
    const std::uint8_t* Pixel(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

/// Where one sprite landed: its page and its pixel box inside that page (padding excluded).
struct Placement {
    int page = 0;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

/// The pages of a packed atlas and where every sprite went, in the order the sizes were given.
struct Layout {
    std::vector<int> pageWidths;
    std::vector<int> pageHeights;
    std::vector<Placement> placements;
};

/// One sprite's size in pixels, as given to `Pack`.
struct SpriteSize {
    int w = 0;
    int h = 0;
};

/// Packs sprites of the given sizes into as few pages of at most `maxSize` square as the packer
/// finds, keeping `padding` free pixels around each sprite. Each page is cropped to what it uses.
/// Throws std::runtime_error naming the sprite index when a sprite cannot fit on an empty page.
Layout Pack(const std::vector<SpriteSize>& sizes, int maxSize, int padding);

/// Packs like `Pack`, but every group on pages of its own: sprite i belongs to group
/// `groupOf[i]` (0 .. groupCount - 1, or groupCount for the sprites of no group). The pages of
/// group 0 come first, then those of group 1 and so on, the sprites of no group last.
Layout PackGroups(const std::vector<SpriteSize>& sizes, const std::vector<std::size_t>& groupOf, std::size_t groupCount,
                  int maxSize, int padding);

/// Gives every fully transparent pixel the colour of its nearest visible neighbours (alpha stays
/// zero), so that filtering at a sprite's edge blends towards the sprite's own colour, not black.
void BleedColour(Image& image, int passes);

/// Copies `sprite` into `page` with its top-left pixel at (x, y) and repeats its edge pixels
/// outwards over `padding` pixels on every side, so that scaled drawing never samples a neighbour.
void BlitExtruded(Image& page, const Image& sprite, int x, int y, int padding);

/// Sprites packed on pages of their own: those whose names inside the folder start with one of
/// `prefixes`.
struct PageGroup {
    std::string name;
    std::vector<std::string> prefixes;
};

/// What a folder's `atlas.json` asks for:
///   {"scale": 1.0, "groups": {"hud": ["hud_", "portrait_"], "dialogs": ["dialog_"]}}
/// `scale` is the pixels per SVG user unit (1.0 when absent). Each of `groups` is packed on pages
/// of its own, in the order written, so that a screen drawing only its group's sprites keeps only
/// those pages in memory; the sprites of no group share the last pages.
struct AtlasSettings {
    double scale = 1.0;
    std::vector<PageGroup> groups;
};

/// Reads a folder's `atlas.json`. Throws std::runtime_error naming `file` and the field when the
/// settings are bad.
AtlasSettings ParseAtlasSettings(std::string_view text, const std::string& file);

/// The group of every sprite named in `names` (inside the folder, "hud_btn_jump"): an index of
/// `settings.groups`, or its size for a sprite of no group. Throws std::runtime_error naming
/// `file` and the field when a prefix matches no sprite or a sprite matches two groups.
std::vector<std::size_t> AssignGroups(const std::vector<std::string>& names, const AtlasSettings& settings,
                                      const std::string& file);

/// One sprite's entry in the index.
struct IndexEntry {
    std::string name;
    Placement placement;
    double unitW = 0;
    double unitH = 0;
    bool opaque = false;  ///< no pixel lets anything behind show through
};

/// True when every pixel of `image` is fully opaque.
bool IsOpaque(const Image& image);

/// The same sprites rasterised at another scale: its pages and where each sprite went there.
struct ScaledIndex {
    double scale = 1.0;
    std::vector<std::string> pages;
    std::vector<IndexEntry> sprites;  ///< unit sizes are those of the main scale and not repeated
};

/// The JSON index of an atlas: scale, page file names and the sprites sorted by name,
/// one sprite per line; then, under "variants", the same for every other scale the sprites
/// were rasterised at, so the game can draw them at the window's pixels without stretching.
std::string MakeIndex(double scale, const std::vector<std::string>& pages, std::vector<IndexEntry> sprites,
                      std::vector<ScaledIndex> variants = {});

/// The extra scales of `--scales` ("0.72,1.08,1.5"): positive numbers, none given twice.
/// Throws std::runtime_error quoting the bad item.
std::vector<double> ParseScales(std::string_view text);

}  // namespace jf::atlas
