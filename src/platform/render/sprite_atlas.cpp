/*
 * Turns atlas JSON into sprites and finds them by name. `Open` checks the document, builds each
 * sprite at the main scale, appends one image per variant, then marks opaque pages and gives the
 * sprites one shared `AtlasScales`. Pages are only named here; their pixels are decoded later.
 * `Sprites` opens an atlas when a name in its folder is first asked for, and remembers failures as
 * well as successes. The chosen scale is state shared by a whole atlas: the first `Choose` fixes
 * it, and later calls repeat that answer until `ChooseAgain` clears it.
 */
#include "platform/render/sprite_atlas.hpp"

#include <cmath>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

namespace jf {
namespace {

using nlohmann::json;

// Without a slash the directory is ".", so pages are still looked up beside the file:
// "art/world.json" gives "art", "world.json" gives ".".
std::string DirectoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Reads a number field; false with a message naming the file, the sprite and the field.
bool ReadNumber(const json& obj, const char* field, float& out, bool required, const std::string& where,
                std::string* error) {
    auto it = obj.find(field);
    if (it == obj.end()) {
        // An optional field that is absent leaves `out` untouched, so the value the caller put
        // there beforehand is the default. A field that is present with the wrong type fails even
        // when it is optional.
        if (!required) return true;
        if (error) *error = where + ": missing field \"" + field + "\"";
        return false;
    }
    if (!it->is_number()) {
        if (error) *error = where + ": field \"" + field + "\" must be a number, not " + it->dump();
        return false;
    }
    out = it->get<float>();
    return true;
}

// Reads the page file names of `pages` (relative to `dir`) into textures read on first use.
bool ReadPages(const json& pages, const std::string& dir, const std::string& where, std::vector<TextureRef>& out,
               std::string* error) {
    // A variant without "pages" arrives here as a null value and is turned down by this same test.
    if (!pages.is_array()) {
        if (error) *error = where + ": missing array \"pages\"";
        return false;
    }
    for (const auto& page : pages) {
        if (!page.is_string()) {
            if (error) *error = where + ": \"pages\" must hold file names, not " + page.dump();
            return false;
        }
        // Creating the texture does not touch the disk, so a missing page file shows up when its
        // pixels are first needed, not while the atlas opens.
        out.push_back(Texture::FromFile(dir + "/" + page.get<std::string>()));
    }
    return true;
}

// Reads a sprite's place on its page; false with a message naming `where` and the field.
bool ReadPlace(const json& entry, std::size_t pageCount, const std::string& where, int& page, Rect& area,
               bool& opaque, std::string* error) {
    if (!entry.is_object()) {
        if (error) *error = where + ": must be an object";
        return false;
    }
    float p = 0, x = 0, y = 0, w = 0, h = 0;
    if (!ReadNumber(entry, "page", p, true, where, error) || !ReadNumber(entry, "x", x, true, where, error) ||
        !ReadNumber(entry, "y", y, true, where, error) || !ReadNumber(entry, "w", w, true, where, error) ||
        !ReadNumber(entry, "h", h, true, where, error))
        return false;
    page = static_cast<int>(p);
    // Checked here so that callers can index their page list directly: with 2 pages, 0 and 1 pass.
    // An empty page list makes every sprite fail.
    if (page < 0 || page >= static_cast<int>(pageCount)) {
        if (error) *error = where + ": field \"page\" is " + std::to_string(page) + " but the atlas has " +
                            std::to_string(pageCount) + " page(s)";
        return false;
    }
    if (w <= 0 || h <= 0) {
        if (error) *error = where + ": fields \"w\" and \"h\" must be positive";
        return false;
    }
    area = {x, y, w, h};
    opaque = false;
    if (auto it = entry.find("opaque"); it != entry.end()) {
        if (!it->is_boolean()) {
            if (error) *error = where + ": field \"opaque\" must be true or false, not " + it->dump();
            return false;
        }
        opaque = it->get<bool>();
    }
    return true;
}

}  // namespace

AtlasScales::AtlasScales(std::vector<float> scaleValues, std::vector<std::vector<TextureRef>> scalePages)
    : scales(std::move(scaleValues)), pages(std::move(scalePages)) {}

std::size_t AtlasScales::Nearest(float pixelsPerArtUnit) const {
    // The negated comparison also catches NaN. Zero, negative and infinite requests have no usable
    // ratio to a scale, so they get the main one.
    if (!(pixelsPerArtUnit > 0) || !std::isfinite(pixelsPerArtUnit)) return 0;
    std::size_t best = 0;
    float bestDistance = 0;
    for (std::size_t i = 0; i < scales.size(); ++i) {
        // The logarithm compares ratios, not differences. With scales 1 and 2 and a request of
        // 1.45, the distances are about 0.37 and 0.32, so 2 wins although 1 is nearer by
        // subtraction.
        float distance = std::fabs(std::log(scales[i] / pixelsPerArtUnit));
        // Within a rounding error counts as a tie, which the larger scale wins.
        bool tie = i > 0 && std::fabs(distance - bestDistance) < 1e-5f;
        // The first scale seeds the search. For scales 1 and 4 and a request of 2, both distances
        // are about 0.69, a tie, and 4 is taken.
        if (i == 0 || (tie ? scales[i] > scales[best] : distance < bestDistance)) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

std::size_t AtlasScales::Choose(float pixelsPerArtUnit) const {
    // While a scale is chosen the argument is ignored, so sprites drawn at different sizes still
    // share one set of pages.
    if (current >= 0) return static_cast<std::size_t>(current);
    current = static_cast<int>(Nearest(pixelsPerArtUnit));
    // `previous` outlives `ChooseAgain`, which clears only `current`. Choosing the same scale
    // again therefore keeps its decoded pages, while going from index 0 to 1 evicts those of 0.
    if (previous >= 0 && previous != current)
        for (const TextureRef& page : pages[static_cast<std::size_t>(previous)]) page->Evict();
    previous = current;
    return static_cast<std::size_t>(current);
}

std::unique_ptr<SpriteAtlas> SpriteAtlas::Open(const std::string& jsonPath, std::string* error) {
    std::ifstream in(jsonPath);
    if (!in) {
        if (error) *error = "cannot open atlas " + jsonPath;
        return nullptr;
    }
    json doc;
    try {
        doc = json::parse(in);
    } catch (const json::exception& e) {
        if (error) *error = jsonPath + ": not valid JSON: " + e.what();
        return nullptr;
    }
    if (!doc.is_object() || !doc.contains("pages") || !doc["pages"].is_array()) {
        if (error) *error = jsonPath + ": missing array \"pages\"";
        return nullptr;
    }
    if (!doc.contains("sprites") || !doc["sprites"].is_object()) {
        if (error) *error = jsonPath + ": missing object \"sprites\"";
        return nullptr;
    }
    // The atlas is handed out only at the end; each early return below drops whatever was built so
    // far.
    auto atlas = std::make_unique<SpriteAtlas>();
    atlas->file = jsonPath;
    std::string dir = DirectoryOf(jsonPath);
    if (!ReadPages(doc["pages"], dir, jsonPath, atlas->pageTextures, error)) return nullptr;
    float mainScale = 1.0f;
    if (!ReadNumber(doc, "scale", mainScale, false, jsonPath, error)) return nullptr;
    if (!(mainScale > 0)) {
        if (error) *error = jsonPath + ": field \"scale\" must be positive";
        return nullptr;
    }
    // `scales` and `pages` grow together, so one index names a scale and its pages. Index 0 is the
    // main scale and shares its textures with `pageTextures`.
    std::vector<float> scales{mainScale};
    std::vector<std::vector<TextureRef>> pages{atlas->pageTextures};
    // The sprites stay modifiable in this map until variants and scales are filled in; `byName`
    // exposes them as const.
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> made;
    for (const auto& [name, entry] : doc["sprites"].items()) {
        std::string where = jsonPath + ": sprite \"" + name + "\"";
        int pageIndex = 0;
        Rect area;
        bool opaque = false;
        if (!ReadPlace(entry, atlas->pageTextures.size(), where, pageIndex, area, opaque, error)) return nullptr;
        float unitW = 0, unitH = 0, px = 0.5f, py = 0.5f;
        if (!ReadNumber(entry, "unitW", unitW, false, where, error) || !ReadNumber(entry, "unitH", unitH, false, where, error) ||
            !ReadNumber(entry, "pivotX", px, false, where, error) || !ReadNumber(entry, "pivotY", py, false, where, error))
            return nullptr;
        auto sprite = std::make_shared<Sprite>();
        sprite->name = name;
        sprite->texture = atlas->pageTextures[static_cast<std::size_t>(pageIndex)];
        sprite->area = area;
        // A missing or non-positive unit size falls back to the pixel size: a 64 by 32 area
        // without units measures 64 by 32 art units.
        sprite->unitSize = {unitW > 0 ? unitW : area.width, unitH > 0 ? unitH : area.height};
        sprite->pivot = {px, py};
        sprite->opaque = opaque;
        // `images[0]` must be the main scale, because `ImageFor` indexes this list with the result
        // of `Choose`.
        sprite->images.push_back({sprite->texture.get(), area, mainScale, opaque});
        made.emplace(name, std::move(sprite));
    }
    if (auto variants = doc.find("variants"); variants != doc.end()) {
        if (!variants->is_array()) {
            if (error) *error = jsonPath + ": \"variants\" must be an array";
            return nullptr;
        }
        for (const auto& variant : *variants) {
            // `scales` already holds the main scale, so messages count the variants from 1.
            std::string where = jsonPath + ": variant " + std::to_string(scales.size());
            float scale = 0;
            if (!variant.is_object() || !ReadNumber(variant, "scale", scale, true, where, error)) {
                // For a non-object the test above stops before `ReadNumber`, which would otherwise
                // have set the message, so it is written here.
                if (error && !variant.is_object()) *error = where + ": must be an object";
                return nullptr;
            }
            where = jsonPath + ": variant at scale " + variant["scale"].dump();
            if (!(scale > 0)) {
                if (error) *error = where + ": field \"scale\" must be positive";
                return nullptr;
            }
            std::vector<TextureRef> variantPages;
            if (!ReadPages(variant.contains("pages") ? variant["pages"] : json(), dir, where, variantPages, error)) return nullptr;
            auto placed = variant.find("sprites");
            if (placed == variant.end() || !placed->is_object()) {
                if (error) *error = where + ": missing object \"sprites\"";
                return nullptr;
            }
            // The loop runs over the main sprites, not the variant's, so each of them gains
            // exactly one image per variant and `images[i]` stays in step with `scales[i]`. Names
            // found only in the variant are ignored.
            for (auto& [name, sprite] : made) {
                auto entry = placed->find(name);
                if (entry == placed->end()) {
                    if (error) *error = where + ": sprite \"" + name + "\" is missing";
                    return nullptr;
                }
                int pageIndex = 0;
                Rect area;
                bool opaque = false;
                if (!ReadPlace(*entry, variantPages.size(), where + ": sprite \"" + name + "\"", pageIndex, area, opaque,
                               error))
                    return nullptr;
                // The image holds a plain pointer. Its owner moves into `pages` and from there
                // into the `AtlasScales` that the sprite shares, which keeps the page alive.
                sprite->images.push_back({variantPages[static_cast<std::size_t>(pageIndex)].get(), area, scale, opaque});
            }
            scales.push_back(scale);
            pages.push_back(std::move(variantPages));
        }
    }
    // A page that holds only opaque sprites is opaque wherever it is drawn.
    std::map<const Texture*, bool> pageOpaque;
    // One sprite that is not opaque settles its page: flags true, false, true leave the page
    // false. A page without sprites never enters the map and is not marked.
    for (const auto& [name, sprite] : made)
        for (const SpriteImage& image : sprite->images) {
            auto [it, fresh] = pageOpaque.emplace(image.texture, image.opaque);
            if (!fresh) it->second = it->second && image.opaque;
        }
    for (const std::vector<TextureRef>& scalePages : pages)
        for (const TextureRef& page : scalePages)
            if (auto it = pageOpaque.find(page.get()); it != pageOpaque.end() && it->second) page->MarkOpaque();
    // This has to follow the marking loop above, since it moves `pages` away.
    if (scales.size() > 1) atlas->atlasScales = std::make_shared<AtlasScales>(std::move(scales), std::move(pages));
    for (auto& [name, sprite] : made) {
        // With a single scale there is nothing to choose, and `ImageFor` falls back to `texture`
        // and `area`.
        if (atlas->atlasScales) sprite->scales = atlas->atlasScales;
        else sprite->images.clear();
        atlas->byName.emplace(name, std::move(sprite));
    }
    return atlas;
}

SpriteRef SpriteAtlas::Find(std::string_view name) const {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

// Everything the registry has resolved, guarded by one lock: opened atlases and failure messages
// by folder, and sprites made by code by their full name.
struct Sprites::Cache {
    std::recursive_mutex lock;
    std::map<std::string, std::unique_ptr<SpriteAtlas>, std::less<>> atlases;
    std::map<std::string, std::string, std::less<>> failedAtlases;
    std::map<std::string, SpriteRef, std::less<>> added;
};

Sprites::Sprites(std::string directory) : dir(std::move(directory)), cache(std::make_unique<Cache>()) {}

Sprites::~Sprites() = default;

SpriteRef Sprites::Find(std::string_view name, std::string* error) {
    // Held while an atlas is read too, so two threads asking for the same folder cannot both open
    // it.
    std::lock_guard guard(cache->lock);
    auto& atlases = cache->atlases;
    auto& failedAtlases = cache->failedAtlases;
    auto& added = cache->added;
    // Added sprites come first: they hide an atlas sprite of the same name, and their names need
    // no folder.
    if (auto it = added.find(name); it != added.end()) return it->second;
    auto slash = name.find('/');
    if (slash == std::string_view::npos || slash == 0) {
        if (error) *error = "sprite name \"" + std::string(name) + "\" has no atlas folder (expected \"folder/name\")";
        return nullptr;
    }
    // Only the first slash counts: "world/a/b" belongs to the atlas "world".
    std::string folder(name.substr(0, slash));
    auto it = atlases.find(folder);
    if (it == atlases.end()) {
        // A folder that failed once is not read again during the registry's life; each later
        // request gets the stored message.
        if (auto failed = failedAtlases.find(folder); failed != failedAtlases.end()) {
            if (error) *error = failed->second;
            return nullptr;
        }
        std::string why;
        auto atlas = SpriteAtlas::Open(dir + "/" + folder + ".json", &why);
        if (!atlas) {
            failedAtlases.emplace(folder, why);
            if (error) *error = why;
            return nullptr;
        }
        it = atlases.emplace(folder, std::move(atlas)).first;
    }
    // The atlas is keyed by the full name, folder included, so `name` is passed on whole.
    SpriteRef sprite = it->second->Find(name);
    if (!sprite && error) *error = "no sprite \"" + std::string(name) + "\" in atlas " + it->second->path();
    return sprite;
}

// Only clears the choices. Pages are evicted later, when `Choose` settles on a different scale;
// atlases with one scale have nothing to clear.
void Sprites::ChooseScalesAgain() {
    std::lock_guard guard(cache->lock);
    for (const auto& [folder, atlas] : cache->atlases)
        if (atlas->scales()) atlas->scales()->ChooseAgain();
}

std::vector<const Texture*> Sprites::loadedPages() const {
    std::lock_guard guard(cache->lock);
    std::vector<const Texture*> out;
    auto collect = [&](const std::vector<TextureRef>& pages) {
        for (const TextureRef& page : pages)
            if (page->loaded()) out.push_back(page.get());
    };
    for (const auto& [folder, atlas] : cache->atlases) {
        // `pagesOf(0)` already covers the main pages, so an atlas with several scales is collected
        // through its scales alone and no page is listed twice.
        if (!atlas->scales()) collect(atlas->pages());
        else
            for (std::size_t i = 0; i < atlas->scales()->values().size(); ++i) collect(atlas->scales()->pagesOf(i));
    }
    return out;
}

void Sprites::Add(SpriteRef sprite) {
    std::lock_guard guard(cache->lock);
    if (!sprite) return;
    // The name is copied before the pointer that leads to it is moved away.
    std::string key = sprite->name;
    cache->added[key] = std::move(sprite);
}

}  // namespace jf
