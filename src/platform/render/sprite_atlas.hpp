#pragma once
// Texture atlases built by the art pipeline, and the registry that finds sprites by name.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/sprite.hpp"

namespace jf {

/// One atlas: `<folder>.json` with its pages `<folder>_<n>.png`, and under "variants" the same
/// sprites rasterised at other scales on pages of their own. The JSON is read when the atlas is
/// opened; page pixels are decoded on first draw, only for the scale the drawing chose.
class SpriteAtlas {
public:
    /// Reads the atlas description at `jsonPath`; nullptr with `error` naming the file and the
    /// bad field when it cannot be read.
    static std::unique_ptr<SpriteAtlas> Open(const std::string& jsonPath, std::string* error);

    /// The sprite named `name` ("world/box_gift"), or nullptr.
    SpriteRef Find(std::string_view name) const;
    /// Every sprite by name.
    const std::map<std::string, SpriteRef, std::less<>>& sprites() const { return byName; }
    /// The pages in order.
    const std::vector<TextureRef>& pages() const { return pageTextures; }
    /// The file it was read from.
    const std::string& path() const { return file; }
    /// The scales it was rasterised at, or nullptr when it has only its main one.
    const std::shared_ptr<const AtlasScales>& scales() const { return atlasScales; }

private:
    std::string file;
    std::vector<TextureRef> pageTextures;
    std::shared_ptr<const AtlasScales> atlasScales;
    std::map<std::string, SpriteRef, std::less<>> byName;
};

/// The sprite registry: opens atlases of a directory on first use and finds sprites by name.
/// A sprite "world/box_gift" lives in the atlas "world" (`<directory>/world.json`). Share one
/// registry between scenes as a scene service.
class Sprites {
public:
    /// A registry over `directory` (by default the atlases the build made).
    explicit Sprites(std::string directory = JF_BUILD_CONTENT_DIR "/atlases");
    ~Sprites();
    Sprites(const Sprites&) = delete;
    Sprites& operator=(const Sprites&) = delete;

    /// The sprite named `name`, or nullptr with `error` saying which atlas or sprite is missing.
    SpriteRef Find(std::string_view name, std::string* error = nullptr);
    /// Adds a sprite made by code (tests, generated pictures); replaces one of the same name.
    void Add(SpriteRef sprite);
    /// Lets every atlas choose its scale again at its next draw (the window's size changed);
    /// the pages of a scale no longer chosen are let go of.
    void ChooseScalesAgain();
    /// The atlas pages whose pixels are in memory now (decoded and not let go of).
    std::vector<const Texture*> loadedPages() const;
    /// The directory atlases are read from.
    const std::string& directory() const { return dir; }

private:
    struct Cache;   // atlases opened so far; level files resolve sprites on the loading thread

    std::string dir;
    std::unique_ptr<Cache> cache;
};

}  // namespace jf
