#pragma once
// Pictures in memory: decoded pixels that a renderer uploads on first draw, so pictures can be
// loaded (atlas pages, downloaded banners, rendered texts) before any window exists.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct SDL_Surface;

namespace jf {

/// A picture: straight-alpha RGBA pixels held in memory, decoded from a file on first use.
/// Renderers upload it on first draw and again whenever `version()` changes.
class Texture : public std::enable_shared_from_this<Texture> {
public:
    /// A picture read from an image file (PNG, JPEG...) the first time its pixels are needed.
    static std::shared_ptr<Texture> FromFile(std::string path);
    /// A picture decoded now from encoded bytes (a downloaded PNG or JPEG); nullptr and `error`
    /// set when the bytes are not a picture.
    static std::shared_ptr<Texture> FromEncoded(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    /// A picture of `width` × `height` pixels from RGBA bytes, rows top to bottom.
    static std::shared_ptr<Texture> FromPixels(int width, int height, std::span<const std::uint8_t> rgba);
    /// An empty picture to be filled later with `Replace` (rendered texts).
    static std::shared_ptr<Texture> Blank(std::string name);
    /// Takes ownership of an SDL surface (converted to RGBA). Engine-internal.
    static std::shared_ptr<Texture> FromSurface(SDL_Surface* surface, std::string name);

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();

    /// Decodes the file now if that has not happened; false (with a message naming the file)
    /// when it cannot be read. Drawing a picture that fails to load draws nothing.
    bool Load(std::string* error = nullptr) const;
    /// Width in pixels (0 when the picture cannot be loaded). Known without decoding again once
    /// the picture has been decoded.
    int width() const;
    /// Height in pixels (0 when the picture cannot be loaded).
    int height() const;
    /// The file or name it came from, for messages.
    const std::string& name() const { return label; }
    /// A number unique to this picture for the whole run.
    std::uint64_t id() const { return uid; }
    /// Bumped every time the pixels change (renderers upload again).
    std::uint64_t version() const { return pixelVersion; }
    /// Replaces the pixels with `surface` (taken over). Engine-internal: rendered texts use it.
    void Replace(SDL_Surface* surface);
    /// The decoded pixels (RGBA32), or nullptr when they cannot be loaded. Engine-internal.
    SDL_Surface* surface() const;
    /// True for a picture read from a file: its pixels can be let go of and decoded again.
    bool fromFile() const { return !path.empty(); }
    /// Lets go of the decoded pixels of a picture read from a file once a renderer holds a
    /// copy of them; they are decoded again only if they are needed again. Others keep theirs.
    /// Engine-internal: renderers call it after uploading.
    void ReleaseDecoded() const;
    /// Marks a picture read from a file as no longer needed: its pixels are let go of and
    /// renderers drop their copies at the next `Present`. Drawing it again reads it again.
    void Evict();
    /// True for a picture read from a file whose pixels have not been read yet (or were let go
    /// of): using it now reads the file.
    bool undecoded() const { return fromFile() && !triedLoad; }
    /// True after `Evict` until the picture is decoded again.
    bool evicted() const { return isEvicted; }
    /// True once the pixels have been decoded, until `Evict` (a renderer may hold the only copy).
    bool loaded() const { return knownWidth > 0 && !isEvicted; }
    /// Says that every part of the picture that is ever drawn is opaque (an atlas page holding
    /// only opaque sprites): a renderer may keep it without its alpha, which it copies fastest.
    void MarkOpaque() { allOpaque = true; }
    /// True after `MarkOpaque`.
    bool opaque() const { return allOpaque; }

private:
    Texture() = default;

    std::string label;
    std::string path;
    mutable SDL_Surface* pixels = nullptr;
    mutable bool triedLoad = false;
    mutable bool isEvicted = false;
    bool allOpaque = false;
    mutable int knownWidth = 0;
    mutable int knownHeight = 0;
    mutable std::string loadError;
    std::uint64_t uid = 0;
    std::uint64_t pixelVersion = 1;
};

/// A shared reference to a picture.
using TextureRef = std::shared_ptr<Texture>;

}  // namespace jf
