/*
 * Turns sprite sizes into atlas pages, prepares and copies the pixels, and writes the JSON index
 * of the result. ParseAtlasSettings reads the groups, AssignGroups turns them and the sprite names
 * into one group number per sprite, and PackGroups packs by those numbers. A sprite is known by
 * its position in the list throughout, so names, sizes, group numbers and placements must stay in
 * the same order. A Placement is the inner box without padding, which is what BlitExtruded takes
 * as x and y and what MakeIndex writes. The functions keep no state between calls, and bad
 * settings, sizes or scales end in std::runtime_error.
 */
#include "atlas_layout.hpp"

#include <stb_rect_pack.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace jf::atlas {

Image Image::Blank(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    // The cast comes first so that the whole product is computed in std::size_t; width * height *
    // 4 in int could overflow for a large picture.
    image.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    return image;
}

namespace {

// Packs the sprites `ids` of `sizes` onto new pages appended to `layout`.
void PackOnNewPages(const std::vector<SpriteSize>& sizes, const std::vector<std::size_t>& ids, int maxSize, int padding,
                    Layout& layout) {
    std::vector<stbrp_rect> pending;
    for (std::size_t i : ids) {
        // The packer knows nothing of padding, so each box is grown on both sides before packing
        // and shrunk again when its placement is stored. With maxSize 100 and padding 2, a sprite
        // 96 wide asks for exactly 100 and fits, while one 97 wide asks for 101 and throws.
        const int w = sizes[i].w + 2 * padding;
        const int h = sizes[i].h + 2 * padding;
        if (sizes[i].w <= 0 || sizes[i].h <= 0 || w > maxSize || h > maxSize) {
            throw std::runtime_error("sprite " + std::to_string(i) + " (" + std::to_string(sizes[i].w) + "x" +
                                     std::to_string(sizes[i].h) + " pixels) does not fit a page of " +
                                     std::to_string(maxSize) + " pixels with padding " + std::to_string(padding));
        }
        // The id carries the sprite's index, because the position in `pending` changes once placed
        // sprites are dropped from it.
        pending.push_back(stbrp_rect{static_cast<int>(i), w, h, 0, 0, 0});
    }

    // With as many nodes as the page is wide, stb_rect_pack can work at full pixel precision and
    // does not run out of nodes. The context only points to this array, so it must outlive the
    // packing; each new page initialises it afresh.
    std::vector<stbrp_node> nodes(static_cast<std::size_t>(maxSize));
    // Each round fills one page and carries what did not fit over to the next. An empty `ids` adds
    // no page at all.
    while (!pending.empty()) {
        stbrp_context context;
        stbrp_init_target(&context, maxSize, maxSize, nodes.data(), maxSize);
        stbrp_setup_heuristic(&context, STBRP_HEURISTIC_Skyline_BL_sortHeight);
        stbrp_pack_rects(&context, pending.data(), static_cast<int>(pending.size()));

        // Taken before this page's size is appended below, so it is the index the page is about to
        // get. Pages of earlier groups are counted too, which keeps numbers unique across the
        // layout.
        const int page = static_cast<int>(layout.pageWidths.size());
        int usedW = 0;
        int usedH = 0;
        std::vector<stbrp_rect> rest;
        for (const stbrp_rect& r : pending) {
            if (!r.was_packed) {
                rest.push_back(r);
                continue;
            }
            layout.placements[static_cast<std::size_t>(r.id)] =
                Placement{page, r.x + padding, r.y + padding, r.w - 2 * padding, r.h - 2 * padding};
            // Measured on the padded box, so the cropped page keeps the padding to the right of
            // and below its outermost sprites.
            usedW = std::max(usedW, r.x + r.w);
            usedH = std::max(usedH, r.y + r.h);
        }
        // Without this check a round that places nothing would leave `pending` unchanged and the
        // loop would never end.
        if (rest.size() == pending.size()) {
            throw std::runtime_error("the packer placed nothing on an empty page");
        }
        layout.pageWidths.push_back(usedW);
        layout.pageHeights.push_back(usedH);
        pending = std::move(rest);
    }
}

}  // namespace

Layout Pack(const std::vector<SpriteSize>& sizes, int maxSize, int padding) {
    // With a group count of 0, group number 0 means "no group", so all sprites are packed together
    // in a single round.
    return PackGroups(sizes, std::vector<std::size_t>(sizes.size(), 0), 0, maxSize, padding);
}

Layout PackGroups(const std::vector<SpriteSize>& sizes, const std::vector<std::size_t>& groupOf, std::size_t groupCount,
                  int maxSize, int padding) {
    if (maxSize <= 0 || padding < 0) {
        throw std::runtime_error("atlas size must be positive and padding not negative");
    }
    // The size check must come first, as PackGroups reads `groupOf[i]` for each sprite. A number
    // equal to `groupCount` is valid and means no group.
    if (groupOf.size() != sizes.size() ||
        std::any_of(groupOf.begin(), groupOf.end(), [&](std::size_t g) { return g > groupCount; })) {
        throw std::runtime_error("every sprite needs a group of the " + std::to_string(groupCount) + " or none");
    }
    Layout layout;
    layout.placements.resize(sizes.size());
    // The bound is inclusive so that the last round takes the sprites of no group. A group without
    // sprites leaves no empty page behind.
    for (std::size_t group = 0; group <= groupCount; ++group) {
        std::vector<std::size_t> ids;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            if (groupOf[i] == group) {
                ids.push_back(i);
            }
        }
        PackOnNewPages(sizes, ids, maxSize, padding, layout);
    }
    return layout;
}

void BleedColour(Image& image, int passes) {
    // Marks the pixels whose colour may be spread: at first those with any alpha above zero, later
    // also those filled by earlier passes.
    std::vector<std::uint8_t> known(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            known[static_cast<std::size_t>(y) * image.width + x] = image.Pixel(x, y)[3] > 0 ? 1 : 0;
        }
    }
    for (int pass = 0; pass < passes; ++pass) {
        // New pixels are marked in a copy, so a pass reads only colours known before it began.
        // Colour therefore spreads by one pixel a pass, diagonals included, and the result does
        // not depend on the scan direction.
        std::vector<std::uint8_t> next = known;
        bool changed = false;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                if (known[static_cast<std::size_t>(y) * image.width + x]) {
                    continue;
                }
                int sum[3] = {0, 0, 0};
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= image.width || ny >= image.height ||
                            !known[static_cast<std::size_t>(ny) * image.width + nx]) {
                            continue;
                        }
                        const std::uint8_t* p = image.Pixel(nx, ny);
                        sum[0] += p[0];
                        sum[1] += p[1];
                        sum[2] += p[2];
                        ++count;
                    }
                }
                if (count == 0) {
                    continue;
                }
                std::uint8_t* p = image.Pixel(x, y);
                for (int c = 0; c < 3; ++c) {
                    // Adding half the count rounds the average to nearest: 10 and 13 give (23 + 1)
                    // / 2 = 12, where plain division would give 11. The fourth channel is left
                    // alone, so the pixel stays transparent.
                    p[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
                }
                next[static_cast<std::size_t>(y) * image.width + x] = 1;
                changed = true;
            }
        }
        known = std::move(next);
        // Nothing changed means that no unknown pixel touches a known one, so further passes would
        // do nothing. This also ends a wholly transparent picture after one pass.
        if (!changed) {
            break;
        }
    }
}

void BlitExtruded(Image& page, const Image& sprite, int x, int y, int padding) {
    for (int py = y - padding; py < y + sprite.height + padding; ++py) {
        for (int px = x - padding; px < x + sprite.width + padding; ++px) {
            // Padding that reaches over the page's border is cut off instead of being written
            // outside the buffer.
            if (px < 0 || py < 0 || px >= page.width || py >= page.height) {
                continue;
            }
            // Clamping turns a position in the padding into the nearest edge pixel. For a sprite
            // 10 wide at x = 5 with padding 2, px runs from 3 to 16: px 3 gives -2, clamped to 0,
            // and px 16 gives 11, clamped to 9. The sprite must have at least one pixel each way,
            // or the upper bound would fall below the lower.
            const int sx = std::clamp(px - x, 0, sprite.width - 1);
            const int sy = std::clamp(py - y, 0, sprite.height - 1);
            std::copy_n(sprite.Pixel(sx, sy), 4, page.Pixel(px, py));
        }
    }
}

namespace {

nlohmann::json Number(double value) {
    // Whole values become integers, so 64.0 is written as 64 and not 64.0. The limit keeps the
    // cast within range; larger and infinite values stay doubles.
    if (std::floor(value) == value && std::abs(value) < 1e9) {
        return static_cast<long long>(value);
    }
    return value;
}

}  // namespace

AtlasSettings ParseAtlasSettings(std::string_view text, const std::string& file) {
    // Ordered: the groups are packed in the order they are written.
    nlohmann::ordered_json json;
    try {
        json = nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(file + ": not valid JSON: " + e.what());
    }
    if (!json.is_object()) {
        throw std::runtime_error(file + ": expected an object like {\"scale\": 1.0}");
    }
    AtlasSettings settings;
    for (const auto& [key, value] : json.items()) {
        if (key == "scale") {
            // The type is tested first because get<double>() on a string or an object would throw
            // the JSON library's own exception, without the file and field.
            if (!value.is_number() || value.get<double>() <= 0) {
                throw std::runtime_error(file + ": field \"scale\" must be a positive number");
            }
            settings.scale = value.get<double>();
        } else if (key == "groups") {
            if (!value.is_object()) {
                throw std::runtime_error(file + ": field \"groups\" must be an object of group names and name prefixes, "
                                                "like {\"hud\": [\"hud_\"]}");
            }
            for (const auto& [name, prefixes] : value.items()) {
                const std::string where = file + ": field \"groups\", group \"" + name + "\"";
                if (!prefixes.is_array() || prefixes.empty()) {
                    throw std::runtime_error(where + ": must list name prefixes, like [\"hud_\"]");
                }
                PageGroup group{name, {}};
                for (const auto& prefix : prefixes) {
                    // An empty prefix would match every sprite name in AssignGroups, so it is
                    // refused here.
                    if (!prefix.is_string() || prefix.get<std::string>().empty()) {
                        throw std::runtime_error(where + ": name prefixes must be non-empty strings, not " + prefix.dump());
                    }
                    group.prefixes.push_back(prefix.get<std::string>());
                }
                settings.groups.push_back(std::move(group));
            }
        } else {
            // A misspelt field stops the parse instead of silently leaving a default in place.
            throw std::runtime_error(file + ": unknown field \"" + key + "\"");
        }
    }
    return settings;
}

std::vector<std::size_t> AssignGroups(const std::vector<std::string>& names, const AtlasSettings& settings,
                                      const std::string& file) {
    // One past the last group, the same number PackGroups takes for "no group" when given
    // settings.groups.size() as its count.
    const std::size_t none = settings.groups.size();
    std::vector<std::size_t> groupOf(names.size(), none);
    std::vector<std::string> matchedBy(names.size());
    for (std::size_t g = 0; g < settings.groups.size(); ++g) {
        const PageGroup& group = settings.groups[g];
        for (const std::string& prefix : group.prefixes) {
            bool used = false;
            for (std::size_t i = 0; i < names.size(); ++i) {
                // Searching backwards from position 0 can match only at the start, so this is a
                // "starts with" test.
                if (names[i].rfind(prefix, 0) != 0) {
                    continue;
                }
                used = true;
                // Overlapping prefixes within one group are fine: "hud_" and "hud_btn_" may both
                // match a sprite. Only a match from a different group is an error.
                if (groupOf[i] != none && groupOf[i] != g) {
                    throw std::runtime_error(file + ": field \"groups\": sprite \"" + names[i] + "\" is in group \"" +
                                             settings.groups[groupOf[i]].name + "\" (\"" + matchedBy[i] +
                                             "\") and in group \"" + group.name + "\" (\"" + prefix + "\")");
                }
                groupOf[i] = g;
                matchedBy[i] = prefix;
            }
            if (!used) {
                throw std::runtime_error(file + ": field \"groups\", group \"" + group.name + "\": prefix \"" + prefix +
                                         "\" starts no sprite's name");
            }
        }
    }
    return groupOf;
}

namespace {

void AppendSprites(std::string& out, std::vector<IndexEntry> sprites, bool withUnits, const char* indent) {
    // `sprites` is a copy of its own, so sorting leaves the caller's order alone. Sorted names
    // make the text independent of the order in which sprites were given.
    std::sort(sprites.begin(), sprites.end(), [](const IndexEntry& a, const IndexEntry& b) { return a.name < b.name; });
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const IndexEntry& s = sprites[i];
        // The ordered type keeps the fields as inserted; plain nlohmann::json would sort them by
        // key.
        nlohmann::ordered_json entry;
        entry["page"] = s.placement.page;
        entry["x"] = s.placement.x;
        entry["y"] = s.placement.y;
        entry["w"] = s.placement.w;
        entry["h"] = s.placement.h;
        if (withUnits) {
            entry["unitW"] = Number(s.unitW);
            entry["unitH"] = Number(s.unitH);
        }
        if (s.opaque) {
            entry["opaque"] = true;
        }
        // The separator goes before each entry, so no comma trails the last one. Dumping the name
        // as JSON adds the quotes and escapes special characters.
        out += (i == 0 ? "\n" : ",\n") + std::string(indent) + nlohmann::json(s.name).dump() + ": " + entry.dump();
    }
}

}  // namespace

std::string MakeIndex(double scale, const std::vector<std::string>& pages, std::vector<IndexEntry> sprites,
                      std::vector<ScaledIndex> variants) {
    // Must be read before `sprites` is moved from below; it decides whether the closing brace
    // follows at once, as in {}, or on a line of its own. `none` does the same for each variant.
    const bool empty = sprites.empty();
    std::string out = "{ \"scale\": " + nlohmann::json(scale).dump() + ",\n  \"pages\": " + nlohmann::json(pages).dump() +
                      ",\n  \"sprites\": {";
    AppendSprites(out, std::move(sprites), true, "    ");
    out += empty ? "}" : "\n  }";
    if (!variants.empty()) {
        std::sort(variants.begin(), variants.end(), [](const ScaledIndex& a, const ScaledIndex& b) { return a.scale < b.scale; });
        out += ",\n  \"variants\": [";
        for (std::size_t v = 0; v < variants.size(); ++v) {
            ScaledIndex& variant = variants[v];
            const bool none = variant.sprites.empty();
            out += (v == 0 ? "\n    " : ",\n    ") + std::string("{ \"scale\": ") + nlohmann::json(variant.scale).dump() +
                   ", \"pages\": " + nlohmann::json(variant.pages).dump() + ", \"sprites\": {";
            AppendSprites(out, std::move(variant.sprites), false, "      ");
            out += none ? "} }" : "\n    } }";
        }
        out += "\n  ]";
    }
    out += " }\n";
    return out;
}

bool IsOpaque(const Image& image) {
    // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4. A picture
    // without pixels counts as not opaque.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
        if (image.rgba[i] != 255) {
            return false;
        }
    }
    return !image.rgba.empty();
}

std::vector<double> ParseScales(std::string_view text) {
    std::vector<double> scales;
    std::size_t start = 0;
    // Empty text yields no scales. Otherwise `start` may equal the size, so a trailing comma as in
    // "1.5," produces an empty last item, which is refused below.
    while (start <= text.size() && !text.empty()) {
        std::size_t comma = text.find(',', start);
        std::string item(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        std::size_t used = 0;
        double value = 0;
        try {
            value = std::stod(item, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // std::stod stops at the first character it cannot use, so "1.5x" gives 1.5 with `used` 3
        // of 4 and is refused. Writing !(value > 0) also catches NaN, which value <= 0 would let
        // through.
        if (item.empty() || used != item.size() || !(value > 0) || !std::isfinite(value)) {
            throw std::runtime_error("--scales wants positive numbers separated by commas, not \"" + item + "\"");
        }
        // Compares the numbers, not their spelling, so "1.5,1.50" is a repeat.
        if (std::find(scales.begin(), scales.end(), value) != scales.end()) {
            throw std::runtime_error("--scales names " + item + " twice");
        }
        scales.push_back(value);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return scales;
}

}  // namespace jf::atlas
