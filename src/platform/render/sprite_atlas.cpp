#include "platform/render/sprite_atlas.hpp"

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

namespace jf {
namespace {

using nlohmann::json;

std::string DirectoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Reads a number field; false with a message naming the file, the sprite and the field.
bool ReadNumber(const json& obj, const char* field, float& out, bool required, const std::string& where,
                std::string* error) {
    auto it = obj.find(field);
    if (it == obj.end()) {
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

}  // namespace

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
    auto atlas = std::make_unique<SpriteAtlas>();
    atlas->file = jsonPath;
    std::string dir = DirectoryOf(jsonPath);
    for (const auto& page : doc["pages"]) {
        if (!page.is_string()) {
            if (error) *error = jsonPath + ": \"pages\" must hold file names, not " + page.dump();
            return nullptr;
        }
        atlas->pageTextures.push_back(Texture::FromFile(dir + "/" + page.get<std::string>()));
    }
    for (const auto& [name, entry] : doc["sprites"].items()) {
        std::string where = jsonPath + ": sprite \"" + name + "\"";
        if (!entry.is_object()) {
            if (error) *error = where + ": must be an object";
            return nullptr;
        }
        float page = 0, x = 0, y = 0, w = 0, h = 0, unitW = 0, unitH = 0, px = 0.5f, py = 0.5f;
        if (!ReadNumber(entry, "page", page, true, where, error) || !ReadNumber(entry, "x", x, true, where, error) ||
            !ReadNumber(entry, "y", y, true, where, error) || !ReadNumber(entry, "w", w, true, where, error) ||
            !ReadNumber(entry, "h", h, true, where, error) || !ReadNumber(entry, "unitW", unitW, false, where, error) ||
            !ReadNumber(entry, "unitH", unitH, false, where, error) ||
            !ReadNumber(entry, "pivotX", px, false, where, error) || !ReadNumber(entry, "pivotY", py, false, where, error))
            return nullptr;
        int pageIndex = static_cast<int>(page);
        if (pageIndex < 0 || pageIndex >= static_cast<int>(atlas->pageTextures.size())) {
            if (error) *error = where + ": field \"page\" is " + std::to_string(pageIndex) + " but the atlas has " +
                                std::to_string(atlas->pageTextures.size()) + " page(s)";
            return nullptr;
        }
        if (w <= 0 || h <= 0) {
            if (error) *error = where + ": fields \"w\" and \"h\" must be positive";
            return nullptr;
        }
        auto sprite = std::make_shared<Sprite>();
        sprite->name = name;
        sprite->texture = atlas->pageTextures[static_cast<std::size_t>(pageIndex)];
        sprite->area = {x, y, w, h};
        sprite->unitSize = {unitW > 0 ? unitW : w, unitH > 0 ? unitH : h};
        sprite->pivot = {px, py};
        atlas->byName.emplace(name, std::move(sprite));
    }
    return atlas;
}

SpriteRef SpriteAtlas::Find(std::string_view name) const {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

struct Sprites::Cache {
    std::recursive_mutex lock;
    std::map<std::string, std::unique_ptr<SpriteAtlas>, std::less<>> atlases;
    std::map<std::string, std::string, std::less<>> failedAtlases;
    std::map<std::string, SpriteRef, std::less<>> added;
};

Sprites::Sprites(std::string directory) : dir(std::move(directory)), cache(std::make_unique<Cache>()) {}

Sprites::~Sprites() = default;

SpriteRef Sprites::Find(std::string_view name, std::string* error) {
    std::lock_guard guard(cache->lock);
    auto& atlases = cache->atlases;
    auto& failedAtlases = cache->failedAtlases;
    auto& added = cache->added;
    if (auto it = added.find(name); it != added.end()) return it->second;
    auto slash = name.find('/');
    if (slash == std::string_view::npos || slash == 0) {
        if (error) *error = "sprite name \"" + std::string(name) + "\" has no atlas folder (expected \"folder/name\")";
        return nullptr;
    }
    std::string folder(name.substr(0, slash));
    auto it = atlases.find(folder);
    if (it == atlases.end()) {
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
    SpriteRef sprite = it->second->Find(name);
    if (!sprite && error) *error = "no sprite \"" + std::string(name) + "\" in atlas " + it->second->path();
    return sprite;
}

void Sprites::Add(SpriteRef sprite) {
    std::lock_guard guard(cache->lock);
    if (!sprite) return;
    std::string key = sprite->name;
    cache->added[key] = std::move(sprite);
}

}  // namespace jf
