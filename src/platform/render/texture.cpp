/*
 * Holds pictures as RGBA surfaces that are decoded when first needed. File textures start as a
 * path, and `Load` fills in the pixels; the other kinds start with `triedLoad` set, so `Load`
 * never goes to the disk for them. File pixels can be dropped and read again, while the last known
 * size stays available. `pixelVersion` rises when pixels are evicted or replaced.
 */
#include "platform/render/texture.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>

#include "platform/render/sdl_support.hpp"

namespace jf {
namespace {

// The counter is atomic, so textures made on different threads still get distinct ids.
std::uint64_t NextTextureId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

// Converts to the one pixel layout every renderer uploads; frees the input.
SDL_Surface* ToRgba(SDL_Surface* in) {
    // Null passes through, so callers can hand over the result of a load without testing it first.
    if (!in) return nullptr;
    if (in->format->format == SDL_PIXELFORMAT_RGBA32) return in;
    SDL_Surface* out = SDL_ConvertSurfaceFormat(in, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(in);
    return out;
}

}  // namespace

std::shared_ptr<Texture> Texture::FromFile(std::string file) {
    std::shared_ptr<Texture> t(new Texture());
    t->label = file;
    t->path = std::move(file);
    t->uid = NextTextureId();
    return t;
}

std::shared_ptr<Texture> Texture::FromEncoded(std::span<const std::uint8_t> bytes, std::string* error) {
    detail::ImageLibrary::Ensure();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_image close the stream, whether or not decoding succeeds.
    SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!s) {
        if (error) *error = std::string("not a picture: ") + IMG_GetError();
        return nullptr;
    }
    return FromSurface(s, "downloaded picture");
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::span<const std::uint8_t> rgba) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (s && rgba.size() >= static_cast<std::size_t>(width) * height * 4) {
        SDL_LockSurface(s);
        // Rows are copied singly because the surface's pitch may be larger than `width * 4`.
        for (int y = 0; y < height; ++y)
            SDL_memcpy(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch, rgba.data() + y * width * 4, width * 4);
        SDL_UnlockSurface(s);
    }
    return FromSurface(s, "pixels");
}

std::shared_ptr<Texture> Texture::Blank(std::string name) {
    std::shared_ptr<Texture> t(new Texture());
    t->label = std::move(name);
    t->triedLoad = true;
    t->uid = NextTextureId();
    return t;
}

std::shared_ptr<Texture> Texture::FromSurface(SDL_Surface* surface, std::string name) {
    std::shared_ptr<Texture> t(new Texture());
    t->label = std::move(name);
    t->pixels = ToRgba(surface);
    t->triedLoad = true;
    t->uid = NextTextureId();
    return t;
}

Texture::~Texture() {
    if (pixels) SDL_FreeSurface(pixels);
}

bool Texture::Load(std::string* error) const {
    // A failed read is not repeated on each call; `Evict` clears the flag and allows another try.
    if (!triedLoad) {
        triedLoad = true;
        detail::ImageLibrary::Ensure();
        pixels = ToRgba(IMG_Load(path.c_str()));
        if (!pixels) loadError = "cannot read picture " + path + ": " + IMG_GetError();
        isEvicted = false;
    }
    if (pixels) {
        knownWidth = pixels->w;
        knownHeight = pixels->h;
    }
    if (!pixels && error) *error = loadError.empty() ? "picture " + label + " has no pixels" : loadError;
    return pixels != nullptr;
}

// The remembered size answers without decoding a released picture again; 0 means it could not be
// loaded.
int Texture::width() const { return knownWidth > 0 && !pixels ? knownWidth : (Load() ? pixels->w : 0); }
int Texture::height() const { return knownHeight > 0 && !pixels ? knownHeight : (Load() ? pixels->h : 0); }

SDL_Surface* Texture::surface() const { return Load() ? pixels : nullptr; }

void Texture::ReleaseDecoded() const {
    // Pixels that did not come from a file could not be read back, so they are kept.
    if (!fromFile() || !pixels) return;
    SDL_FreeSurface(pixels);
    pixels = nullptr;
    triedLoad = false;
}

void Texture::Evict() {
    if (!fromFile()) return;
    ReleaseDecoded();
    // `ReleaseDecoded` returns early when there are no pixels, so the flag is cleared here as
    // well.
    triedLoad = false;
    isEvicted = true;
    ++pixelVersion;
}

// Takes ownership of `surface`; null leaves the texture without pixels and with size 0.
void Texture::Replace(SDL_Surface* surface) {
    if (pixels) SDL_FreeSurface(pixels);
    pixels = ToRgba(surface);
    triedLoad = true;
    isEvicted = false;
    knownWidth = pixels ? pixels->w : 0;
    knownHeight = pixels ? pixels->h : 0;
    ++pixelVersion;
}

}  // namespace jf
