// skeleton_preview: poses skeletons with the game's animation runtime and draws them from the
// built atlas into one PNG contact sheet, so a rig and its animations can be looked at.
//
//   skeleton_preview [--out sheet.png] [--skeletons content/skeletons]
//                    [--atlas build/dev/content/atlases/characters.json] [--scale 100]
//                    [--frames 8] [--animations "idle,idle 1,run"] [name ...]
//
// Names are skeleton names ("characters/gorvin"; the four heroes when none is given). Each
// skeleton gets one row per animation: `frames` poses from the animation's start to its end
// (so a seamless loop shows the same first and last picture), then the middle pose mirrored
// (facing left) and the middle pose upside down as under inverted gravity, hanging from the
// ceiling. The ground line is the character's origin; a red tick marks the origin itself.

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/anim/animation_state.hpp"
#include "platform/anim/skeleton.hpp"
#include "platform/anim/skeleton_data.hpp"

namespace {

// The defaults apply when an option is absent. Both content directories are compile-time macros,
// so the paths point at the build's own trees and not at the current directory. An empty
// animations list means that RowsOf picks the rows for each skeleton.
struct Options {
    std::string out = "skeleton_preview.png";
    std::string skeletons = JF_SOURCE_CONTENT_DIR "/skeletons";
    std::string atlas = JF_BUILD_CONTENT_DIR "/atlases/characters.json";
    float scale = 100.0f;
    int frames = 8;
    std::vector<std::string> animations;
    std::vector<std::string> names;
};

// Splits only at commas, so "idle,idle 1,run" keeps "idle 1" whole. Empty pieces are dropped
// ("idle,,run" gives two items), but spaces around a comma stay part of the name.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (!item.empty()) items.push_back(item);
    }
    return items;
}

// Accepts the text only when std::stof consumed it to the end: "12px" stops after 2 of 4
// characters and is rejected. A failed conversion sets the count to 0, so both cases reach the
// same error message.
float ParseNumber(const std::string& flag, const std::string& text) {
    std::size_t used = 0;
    float value = 0.0f;
    try {
        value = std::stof(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // The test for empty text is needed because its size is 0, which would match a count of 0 and
    // pass as a valid number.
    if (text.empty() || used != text.size()) throw std::runtime_error(flag + " wants a number, got \"" + text + "\"");
    return value;
}

// Each option takes exactly one value, and an argument without a leading "--" is a skeleton name
// wherever it stands. A repeated option keeps its last value, while names accumulate in the order
// given. The checks on scale and frames come after the loop, so they cover the final values.
Options ParseArguments(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            o.names.push_back(arg);
            continue;
        }
        // Must run before the ++i below, which would otherwise step past the last argument. The
        // value itself is not inspected, so it may begin with "--" too.
        if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
        const std::string value = argv[++i];
        if (arg == "--out") {
            o.out = value;
        } else if (arg == "--skeletons") {
            o.skeletons = value;
        } else if (arg == "--atlas") {
            o.atlas = value;
        } else if (arg == "--scale") {
            o.scale = ParseNumber(arg, value);
        } else if (arg == "--frames") {
            o.frames = static_cast<int>(ParseNumber(arg, value));
        } else if (arg == "--animations") {
            o.animations = SplitList(value);
        } else {
            throw std::runtime_error("unknown option " + arg);
        }
    }
    if (o.scale < 10.0f || o.scale > 1000.0f) throw std::runtime_error("--scale must be 10 to 1000 pixels per world unit");
    // Run divides by frames - 1 to spread the poses over the animation, so a single frame would
    // divide by zero.
    if (o.frames < 2 || o.frames > 32) throw std::runtime_error("--frames must be 2 to 32");
    if (o.names.empty()) o.names = {"characters/gorvin", "characters/nekoshi", "characters/bruk", "characters/panda"};
    return o;
}

// These deleters let std::unique_ptr release SDL objects through SDL's own functions, also when an
// exception leaves the scope halfway.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

/// One sprite of the atlas: its page and its box on the page in texture coordinates.
struct AtlasSprite {
    int page = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

/// The atlas index and its pages, uploaded to the sheet's renderer.
struct Atlas {
    // The transparent comparator std::less<> lets find() take a key of another string type without
    // first building a std::string.
    std::map<std::string, AtlasSprite, std::less<>> sprites;
    std::vector<TexturePtr> pages;
};

// Loads the page images first, because the sprite boxes are stored in pixels and can be turned
// into texture coordinates only once each page's size is known. The textures belong to the given
// renderer, so the returned atlas must be destroyed before it.
Atlas LoadAtlas(const std::string& path, SDL_Renderer* renderer) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot read the atlas index (build the content first)");
    nlohmann::json index;
    try {
        index = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    // Page files are named relative to the index. "a/b.json" gives "a/"; for a path without a
    // slash, npos + 1 wraps to 0 and the prefix is empty.
    const std::string dir = path.substr(0, path.find_last_of('/') + 1);
    Atlas atlas;
    // Page sizes by page index, parallel to atlas.pages. They are kept here because each surface
    // is freed at the end of its loop pass.
    std::vector<SDL_Point> sizes;
    for (const nlohmann::json& page : index.at("pages")) {
        const std::string file = dir + page.get<std::string>();
        SurfacePtr surface(IMG_Load(file.c_str()));
        if (!surface) throw std::runtime_error(file + ": " + IMG_GetError());
        sizes.push_back({surface->w, surface->h});
        TexturePtr texture(SDL_CreateTextureFromSurface(renderer, surface.get()));
        if (!texture) throw std::runtime_error(file + ": " + SDL_GetError());
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
        atlas.pages.push_back(std::move(texture));
    }
    for (const auto& [name, s] : index.at("sprites").items()) {
        const int page = s.at("page").get<int>();
        // This check covers the two lookups below and also Sheet::Draw, which indexes atlas.pages
        // with the stored number unchecked.
        if (page < 0 || page >= static_cast<int>(sizes.size())) throw std::runtime_error(path + ": sprite " + name + ": page out of range");
        const float w = static_cast<float>(sizes[static_cast<std::size_t>(page)].x);
        const float h = static_cast<float>(sizes[static_cast<std::size_t>(page)].y);
        const float x = s.at("x").get<float>();
        const float y = s.at("y").get<float>();
        // For example, x 256 and w 128 on a page 1024 pixels wide give u0 = 0.25 and u1 = 0.375.
        atlas.sprites[name] = {page, x / w, y / h, (x + s.at("w").get<float>()) / w, (y + s.at("h").get<float>()) / h};
    }
    return atlas;
}

/// The animations to show for a skeleton: the requested ones, else the heroes' six in the
/// order the game numbers them followed by any others.
std::vector<std::string> RowsOf(const jf::SkeletonData& data, const Options& o) {
    // Requested names are returned unchecked, so a skeleton may lack some of them; Run still
    // reserves a row for each and reports it as missing.
    if (!o.animations.empty()) return o.animations;
    std::vector<std::string> rows;
    for (const char* name : {"idle", "idle 1", "run", "jump", "lose", "fall"}) {
        if (data.FindAnimation(name)) rows.emplace_back(name);
    }
    for (const auto& [name, anim] : data.animations()) {
        if (std::find(rows.begin(), rows.end(), name) == rows.end()) rows.push_back(name);
    }
    return rows;
}

// Turns world-space quads into pixels on the sheet. It owns neither the renderer nor the atlas, so
// both must outlive it.
class Sheet final {
public:
    Sheet(SDL_Renderer* r, const Atlas& a, float scale) : renderer(r), atlas(a), pixelsPerUnit(scale) {}

    /// Draws the quads with the world origin at pixel (ox, oy).
    void Draw(const std::vector<jf::SkeletonQuad>& quads, float ox, float oy) const {
        for (const jf::SkeletonQuad& q : quads) {
            const auto found = atlas.sprites.find(q.sprite);
            if (found == atlas.sprites.end()) throw std::runtime_error("sprite " + std::string(q.sprite) + " is not in the atlas");
            const AtlasSprite& s = found->second;
            const SDL_Color c{Channel(q.color.r), Channel(q.color.g), Channel(q.color.b), Channel(q.color.a)};
            // Corners of a unit square centred on zero, each with its texture coordinate. World y
            // points up while v grows down the image, so the upper corners (y = 0.5) take v0.
            const float corners[4][4] = {{-0.5f, 0.5f, s.u0, s.v0}, {0.5f, 0.5f, s.u1, s.v0}, {0.5f, -0.5f, s.u1, s.v1}, {-0.5f, -0.5f, s.u0, s.v1}};
            SDL_Vertex v[4];
            for (int i = 0; i < 4; ++i) {
                const jf::Vec3 p = q.world.Apply({corners[i][0], corners[i][1], 0});
                // Scales to pixels and flips y, since pixel rows count downwards. At 100 pixels
                // per unit with the origin at (85, 130), the point (0.2, 0.5) lands at (105, 80).
                v[i] = SDL_Vertex{{ox + p.x * pixelsPerUnit, oy - p.y * pixelsPerUnit}, c, {corners[i][2], corners[i][3]}};
            }
            // Two triangles that share the diagonal from corner 0 to corner 2 cover the quad.
            const int indices[6] = {0, 1, 2, 0, 2, 3};
            SDL_RenderGeometry(renderer, atlas.pages[static_cast<std::size_t>(s.page)].get(), v, 4, indices, 6);
        }
    }

    void Fill(int x, int y, int w, int h, SDL_Color c) const {
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        const SDL_Rect rect{x, y, w, h};
        SDL_RenderFillRect(renderer, &rect);
    }

private:
    // Clamps before scaling, so a colour above 1 saturates at 255 instead of wrapping in the 8-bit
    // cast; 0.5 becomes 128.
    static Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
    SDL_Renderer* renderer;
    const Atlas& atlas;
    float pixelsPerUnit;
};

/// Poses `skeleton` at `time` seconds into `animation` with a fresh animation state.
void Pose(jf::Skeleton& skeleton, const std::string& animation, float time) {
    jf::AnimationState state(skeleton.dataRef());
    // Run reuses one skeleton for all cells of a figure, so it is reset first; otherwise whatever
    // this animation does not set could keep its value from the previous cell.
    skeleton.SetToSetupPose();
    if (!state.SetAnimation(0, animation, false)) throw std::runtime_error("no animation \"" + animation + "\"");
    state.Update(time);
    state.Apply(skeleton);
    skeleton.UpdateWorldTransform();
}

// Works in two passes: the first loads every skeleton and counts rows, because the sheet's size
// must be fixed before drawing; the second poses and draws cell by cell while top moves down. Both
// passes take their rows from RowsOf and must agree, or the drawing would not fit the height.
int Run(const Options& o) {
    std::vector<jf::SkeletonDataRef> figures;
    std::size_t rowCount = 0;
    for (const std::string& name : o.names) {
        figures.push_back(jf::SkeletonData::Load(o.skeletons + "/" + name + ".json"));
        rowCount += RowsOf(*figures.back(), o).size();
    }

    const float cellW = 1.7f * o.scale;
    const float cellH = 1.6f * o.scale;
    const float groundAt = 0.3f * o.scale;   // the ground strip below the feet
    const int gap = static_cast<int>(0.15f * o.scale);
    const int columns = o.frames + 2;
    const int width = static_cast<int>(cellW) * columns + gap;
    // One gap above each figure and one below the last. At scale 100, two figures of six rows need
    // 160 * 12 + 15 * 3 = 1965 pixels.
    const int height = static_cast<int>(cellH * static_cast<float>(rowCount)) + gap * static_cast<int>(figures.size() + 1);

    SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!target) throw std::runtime_error(std::string("cannot make the sheet: ") + SDL_GetError());
    // The declaration order of target, renderer and atlas matters: destruction runs in reverse, so
    // the textures go before their renderer, and the renderer before the surface it draws into.
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer(SDL_CreateSoftwareRenderer(target.get()));
    if (!renderer) throw std::runtime_error(std::string("cannot make the software renderer: ") + SDL_GetError());
    SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
    const Atlas atlas = LoadAtlas(o.atlas, renderer.get());
    const Sheet sheet(renderer.get(), atlas, o.scale);
    sheet.Fill(0, 0, width, height, {70, 70, 80, 255});

    const jf::Affine2D upright;
    // A half turn combined with a mirrored x leaves x as it was and negates y: (0.3, 1.2) becomes
    // (0.3, -1.2). The figure hangs from its origin but still faces the same way.
    const jf::Affine2D upsideDown = jf::Affine2D::TRS({0, 0, 0}, 180.0f, {-1, 1, 1});
    int top = gap;
    std::vector<jf::SkeletonQuad> quads;
    for (std::size_t f = 0; f < figures.size(); ++f) {
        jf::Skeleton skeleton(figures[f]);
        skeleton.UpdateWorldTransform();
        quads.clear();
        skeleton.CollectQuads(upright, quads);
        // The bounds start inside out, so the first corner replaces them all. Every quad
        // contributes its four transformed corners, because a rotated quad can have its extreme at
        // any of them.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const jf::SkeletonQuad& q : quads) {
            for (const float cx : {-0.5f, 0.5f}) {
                for (const float cy : {-0.5f, 0.5f}) {
                    const jf::Vec3 p = q.world.Apply({cx, cy, 0});
                    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
                }
            }
        }
        std::printf("%s: setup pose %.3f x %.3f world units, x %.3f to %.3f, y %.3f to %.3f\n", o.names[f].c_str(), x1 - x0, y1 - y0,
                    x0, x1, y0, y1);

        for (const std::string& animation : RowsOf(*figures[f], o)) {
            const jf::Animation* anim = figures[f]->FindAnimation(animation);
            std::printf("  row %-8s", ("\"" + animation + "\"").c_str());
            if (!anim) {
                std::printf(" missing\n");
                // The missing row was counted in the height, so its space is skipped and shows
                // only the sheet's background.
                top += static_cast<int>(cellH);
                continue;
            }
            std::printf(" %.3f s:", anim->duration);
            for (int c = 0; c < columns; ++c) {
                const int left = gap / 2 + static_cast<int>(cellW * static_cast<float>(c));
                const bool flipped = c == o.frames;
                const bool inverted = c == o.frames + 1;
                // Dividing by frames - 1 puts the last pose exactly at the end: 8 frames of a 1.4
                // s animation are 0.2 s apart, from 0 to 1.4. The two extra columns use the
                // middle, 0.7 s.
                const float t = c < o.frames ? anim->duration * static_cast<float>(c) / static_cast<float>(o.frames - 1) : anim->duration * 0.5f;
                if (c < o.frames) std::printf(" %.2f", t);
                const SDL_Color sky = flipped ? SDL_Color{176, 214, 240, 255} : inverted ? SDL_Color{196, 186, 236, 255} : SDL_Color{191, 230, 255, 255};
                sheet.Fill(left + 2, top + 2, static_cast<int>(cellW) - 4, static_cast<int>(cellH) - 4, sky);
                // At scale 100 a cell is 160 pixels high and the ground 30, so the origin lies 130
                // pixels below the cell's top, or 30 when inverted, where the strip becomes a
                // ceiling ending at the origin.
                const float originY = inverted ? static_cast<float>(top) + groundAt : static_cast<float>(top) + cellH - groundAt;
                const int groundTop = inverted ? top + 2 : static_cast<int>(originY);
                sheet.Fill(left + 2, groundTop, static_cast<int>(cellW) - 4, static_cast<int>(groundAt) - 2, {124, 196, 90, 255});
                const float originX = static_cast<float>(left) + cellW * 0.5f;

                // Set before Pose, which finishes by updating the world transform that the quads
                // are then collected from.
                skeleton.flipX = flipped;
                Pose(skeleton, animation, t);
                quads.clear();
                skeleton.CollectQuads(inverted ? upsideDown : upright, quads);
                sheet.Draw(quads, originX, originY);
                // Drawn after the quads so the figure cannot cover it; the offset of one pixel
                // centres the 3 by 3 mark on the origin.
                sheet.Fill(static_cast<int>(originX) - 1, static_cast<int>(originY) - 1, 3, 3, {220, 30, 30, 255});
            }
            skeleton.flipX = false;
            std::printf("\n");
            top += static_cast<int>(cellH);
        }
        top += gap;
    }
    // The sheet is written only after every row is drawn, so an earlier error leaves no new
    // picture behind.
    if (IMG_SavePNG(target.get(), o.out.c_str()) != 0) throw std::runtime_error(o.out + ": " + IMG_GetError());
    std::printf("wrote %s (%d x %d)\n", o.out.c_str(), width, height);
    return 0;
}

}  // namespace

// Errors thrown while parsing, loading or drawing end up here as one line on stderr and exit code
// 1.
int main(int argc, char** argv) {
    try {
        return Run(ParseArguments(argc, argv));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skeleton_preview: %s\n", e.what());
        return 1;
    }
}
