// atlas_packer: rasterises every SVG file under a content art folder at the folder's scale
// (pixels per SVG user unit) and packs the pictures into PNG pages with a JSON index.
//
//   atlas_packer --in content/art/world --out build/content/atlases/world.json
//                [--max-size 2048] [--padding 2] [--scales 0.72,1.08,1.5]
//
// A folder may hold `atlas.json` with {"scale": <pixels per user unit>} (1.0 when absent) and
// "groups": {"hud": ["hud_", "portrait_"], ...}: the sprites whose names inside the folder start
// with one of a group's prefixes are packed on pages of their own (the groups' pages first, in
// the order written, the other sprites' last), so that a screen drawing only those keeps only
// their pages in memory. Sprites are named "<folder>/<path inside the folder without .svg>",
// grouped or not. `--scales` rasterises the folder again at each of those pixels per user unit,
// into pages of their own ("world@0.72_0.png"), listed under "variants" in the same index: the
// game draws the one that matches the window's pixels without stretching it.

#include "atlas_layout.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using jf::atlas::Image;

namespace {

struct Options {
    fs::path in;
    fs::path out;
    int maxSize = 2048;
    int padding = 2;
    std::vector<double> scales;
};

int ParseInt(const std::string& flag, const std::string& text) {
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || text.empty()) {
        throw std::runtime_error(flag + " wants a whole number, got \"" + text + "\"");
    }
    return value;
}

Options ParseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) {
            throw std::runtime_error(flag + " needs a value");
        }
        const std::string value = argv[++i];
        if (flag == "--in") {
            options.in = value;
        } else if (flag == "--out") {
            options.out = value;
        } else if (flag == "--max-size") {
            options.maxSize = ParseInt(flag, value);
        } else if (flag == "--padding") {
            options.padding = ParseInt(flag, value);
        } else if (flag == "--scales") {
            options.scales = jf::atlas::ParseScales(value);
        } else {
            throw std::runtime_error("unknown option " + flag);
        }
    }
    if (options.in.empty() || options.out.empty()) {
        throw std::runtime_error("usage: atlas_packer --in <art folder> --out <atlas.json> [--max-size N] [--padding N] [--scales A,B,...]");
    }
    if (options.maxSize < 16 || options.padding < 0) {
        throw std::runtime_error("--max-size must be at least 16 and --padding not negative");
    }
    return options;
}

jf::atlas::AtlasSettings ReadSettings(const fs::path& folder) {
    const fs::path settings = folder / "atlas.json";
    if (!fs::exists(settings)) {
        return {};
    }
    std::ifstream file(settings);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return jf::atlas::ParseAtlasSettings(text, settings.string());
}

struct Sprite {
    std::string name;
    Image image;
    double unitW = 0;
    double unitH = 0;
};

// Straight-alpha RGBA from cairo's premultiplied native-endian ARGB32.
Image FromCairo(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    Image image = Image::Blank(w, h);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            std::uint8_t* out = image.Pixel(x, y);
            out[3] = static_cast<std::uint8_t>(a);
            if (a == 0) {
                continue;
            }
            const unsigned channels[3] = {(p >> 16) & 0xFFu, (p >> 8) & 0xFFu, p & 0xFFu};
            for (int c = 0; c < 3; ++c) {
                out[c] = static_cast<std::uint8_t>(std::min(255u, (channels[c] * 255u + a / 2) / a));
            }
        }
    }
    return image;
}

Sprite Rasterise(const fs::path& file, const std::string& name, double scale) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(file.c_str(), &error);
    if (handle == nullptr) {
        const std::string message = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error(file.string() + ": cannot read the SVG: " + message);
    }
    gboolean hasWidth = FALSE;
    gboolean hasHeight = FALSE;
    gboolean hasViewBox = FALSE;
    RsvgLength width{};
    RsvgLength height{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &width, &hasHeight, &height, &hasViewBox, &viewBox);
    if (!hasViewBox || viewBox.width <= 0 || viewBox.height <= 0) {
        g_object_unref(handle);
        throw std::runtime_error(file.string() + ": the SVG needs a viewBox with a positive size (100 x 100 per world unit)");
    }

    Sprite sprite;
    sprite.name = name;
    sprite.unitW = viewBox.width;
    sprite.unitH = viewBox.height;
    const int pixelW = std::max(1, static_cast<int>(std::lround(viewBox.width * scale)));
    const int pixelH = std::max(1, static_cast<int>(std::lround(viewBox.height * scale)));

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelW, pixelH);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, pixelW / viewBox.width, pixelH / viewBox.height);
    const RsvgRectangle viewport{0, 0, viewBox.width, viewBox.height};
    const gboolean rendered = rsvg_handle_render_document(handle, cr, &viewport, &error);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!rendered || status != CAIRO_STATUS_SUCCESS) {
        const std::string message = error != nullptr ? error->message : cairo_status_to_string(status);
        g_clear_error(&error);
        cairo_surface_destroy(surface);
        throw std::runtime_error(file.string() + ": cannot render the SVG: " + message);
    }
    sprite.image = FromCairo(surface);
    cairo_surface_destroy(surface);
    return sprite;
}

std::vector<fs::path> FindSvgFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".svg") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string SpriteName(const fs::path& folder, const fs::path& file) {
    fs::path relative = fs::relative(file, folder);
    relative.replace_extension();
    return folder.filename().string() + "/" + relative.generic_string();
}

void WriteText(const fs::path& path, const std::string& text) {
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << text;
        if (!out) {
            throw std::runtime_error(temporary.string() + ": cannot write");
        }
    }
    fs::rename(temporary, path);
}

// One rasterisation of the whole folder: its pages written next to the index as
// `<pagePrefix>_<n>.png`, and where every sprite went.
struct Packed {
    std::vector<std::string> pages;
    std::vector<jf::atlas::IndexEntry> entries;
};

Packed PackAt(const Options& options, const std::vector<fs::path>& files, const fs::path& folder,
              const std::vector<std::size_t>& groupOf, std::size_t groupCount, double scale, double mainScale,
              const std::string& pagePrefix) {
    std::vector<Sprite> sprites;
    std::vector<jf::atlas::SpriteSize> sizes;
    for (const fs::path& file : files) {
        Sprite sprite = Rasterise(file, SpriteName(folder, file), scale);
        jf::atlas::BleedColour(sprite.image, options.padding + 2);
        sizes.push_back({sprite.image.width, sprite.image.height});
        sprites.push_back(std::move(sprite));
    }

    jf::atlas::Layout layout;
    try {
        // Pages grow with the scale, so what fits a page at the main scale fits one at any.
        const int maxSize = static_cast<int>(std::ceil(options.maxSize * std::max(1.0, scale / mainScale)));
        layout = jf::atlas::PackGroups(sizes, groupOf, groupCount, maxSize, options.padding);
    } catch (const std::runtime_error& e) {
        // The layout names sprites by index; say which file it was.
        std::string message = e.what();
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (message.rfind("sprite " + std::to_string(i) + " ", 0) == 0) {
                message = files[i].string() + ": " + message;
            }
        }
        throw std::runtime_error(message);
    }

    const fs::path outDir = options.out.parent_path();
    Packed packed;
    for (std::size_t page = 0; page < layout.pageWidths.size(); ++page) {
        Image image = Image::Blank(layout.pageWidths[page], layout.pageHeights[page]);
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            const jf::atlas::Placement& p = layout.placements[i];
            if (static_cast<std::size_t>(p.page) == page) {
                jf::atlas::BlitExtruded(image, sprites[i].image, p.x, p.y, options.padding);
            }
        }
        const std::string name = pagePrefix + "_" + std::to_string(page) + ".png";
        const fs::path path = outDir / name;
        if (stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) == 0) {
            throw std::runtime_error(path.string() + ": cannot write the atlas page");
        }
        packed.pages.push_back(name);
    }
    // Pages left over from an earlier, larger atlas of the same name would only confuse.
    for (std::size_t page = packed.pages.size();; ++page) {
        const fs::path stale = outDir / (pagePrefix + "_" + std::to_string(page) + ".png");
        if (!fs::remove(stale)) {
            break;
        }
    }
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        packed.entries.push_back({sprites[i].name, layout.placements[i], sprites[i].unitW, sprites[i].unitH,
                                  jf::atlas::IsOpaque(sprites[i].image)});
    }
    return packed;
}

// "0.72", "1.5": the scale as page files name it.
std::string ScaleName(double scale) {
    std::ostringstream text;
    text << scale;
    return text.str();
}

void Run(const Options& options) {
    if (!fs::is_directory(options.in)) {
        throw std::runtime_error(options.in.string() + ": not an art folder");
    }
    const fs::path folder = fs::canonical(options.in);
    const jf::atlas::AtlasSettings settings = ReadSettings(folder);
    const double scale = settings.scale;
    const std::vector<fs::path> files = FindSvgFiles(folder);
    if (files.empty()) {
        throw std::runtime_error(folder.string() + ": holds no SVG file");
    }
    std::vector<std::string> names;
    for (const fs::path& file : files) {
        names.push_back(SpriteName(folder, file).substr(folder.filename().string().size() + 1));
    }
    const std::vector<std::size_t> groupOf = jf::atlas::AssignGroups(names, settings, (folder / "atlas.json").string());
    const std::size_t groupCount = settings.groups.size();
    fs::create_directories(options.out.parent_path().empty() ? fs::path(".") : options.out.parent_path());
    const std::string stem = options.out.stem().string();

    Packed main = PackAt(options, files, folder, groupOf, groupCount, scale, scale, stem);
    std::vector<jf::atlas::ScaledIndex> variants;
    for (double extra : options.scales) {
        if (extra == scale) {
            continue;
        }
        Packed packed = PackAt(options, files, folder, groupOf, groupCount, extra, scale, stem + "@" + ScaleName(extra));
        variants.push_back({extra, std::move(packed.pages), std::move(packed.entries)});
    }
    WriteText(options.out, jf::atlas::MakeIndex(scale, main.pages, std::move(main.entries), std::move(variants)));
}

}  // namespace

int main(int argc, char** argv) {
    try {
        Run(ParseArguments(argc, argv));
    } catch (const std::exception& e) {
        std::cerr << "atlas_packer: error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
