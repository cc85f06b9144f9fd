#include "platform/render/renderer.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <atomic>
#include <optional>
#include <thread>
#include <utility>

#include "platform/render/sdl_support.hpp"

namespace jf {
namespace {

Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
SDL_Color ToSdl(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }
bool Near(float v) { return std::fabs(v) < 1e-6f; }

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer) : handle(renderer) {
    SDL_SetRenderDrawBlendMode(handle, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    software = SDL_GetRendererInfo(handle, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // The software renderer copies a picture onto its frame row by row only when both have the
    // same format; an opaque picture held with alpha goes through a per-pixel loop at half speed.
    if (SDL_Window* window = software ? SDL_RenderGetWindow(handle) : nullptr)
        if (SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888) opaqueFormat = SDL_PIXELFORMAT_RGB888;
}

Renderer::~Renderer() {
    for (auto& [id, up] : uploads)
        if (up.texture) SDL_DestroyTexture(up.texture);
    uploads.clear();
    if (handle) SDL_DestroyRenderer(handle);
}

int Renderer::width() const {
    int w = 0, h = 0;
    SDL_RenderGetLogicalSize(handle, &w, &h);
    if (w <= 0) SDL_GetRendererOutputSize(handle, &w, &h);
    return w;
}

int Renderer::height() const {
    int w = 0, h = 0;
    SDL_RenderGetLogicalSize(handle, &w, &h);
    if (h <= 0) SDL_GetRendererOutputSize(handle, &w, &h);
    return h;
}

std::string Renderer::name() const {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(handle, &info);
    return info.name ? info.name : "";
}

Renderer::Upload* Renderer::Prepare(const Texture& texture) {
    Upload& up = uploads[texture.id()];
    if (up.texture && up.version == texture.version()) return &up;
    if (noting && texture.undecoded()) {
        if (std::none_of(noted.begin(), noted.end(), [&](const auto& t) { return t.get() == &texture; }))
            noted.push_back(texture.shared_from_this());
        return nullptr;
    }
    SDL_Surface* surface = texture.surface();
    if (!surface) return nullptr;
    if (up.texture && (up.w != surface->w || up.h != surface->h)) {
        SDL_DestroyTexture(up.texture);
        up.texture = nullptr;
    }
    // The software renderer blends ARGB pictures onto its ARGB frame with its fast blitter;
    // pictures in another channel order would take the slow general one.
    // An opaque picture in the frame's own format (the same bytes as ARGB, the alpha unused).
    bool keepOpaque = opaqueFormat != 0 && texture.opaque();
    Uint32 format = keepOpaque ? opaqueFormat
                    : software ? Uint32{SDL_PIXELFORMAT_ARGB8888}
                               : Uint32{SDL_PIXELFORMAT_RGBA32};
    if (up.texture && up.opaque != keepOpaque) {
        SDL_DestroyTexture(up.texture);
        up.texture = nullptr;
    }
    if (!up.texture) {
        // An opaque picture in the frame's format is copied onto the frame by the game itself
        // (see `CopyOntoFrame`), which needs its pixels: a streaming texture lends them.
        int access = keepOpaque ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
        up.texture = SDL_CreateTexture(handle, format, access, surface->w, surface->h);
        if (!up.texture) return nullptr;
        SDL_SetTextureBlendMode(up.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(up.texture, SDL_ScaleModeLinear);
        up.w = surface->w;
        up.h = surface->h;
        up.opaque = keepOpaque;
    }
    if (format == surface->format->format) {
        SDL_UpdateTexture(up.texture, nullptr, surface->pixels, surface->pitch);
    } else if (texture.fromFile()) {
        // Its pixels are let go of right after: swap red and blue where they are rather than
        // holding a third copy of a large page for a moment.
        for (int y = 0; y < surface->h; ++y) {
            auto* row = static_cast<Uint8*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
            for (int x = 0; x < surface->w; ++x) std::swap(row[x * 4], row[x * 4 + 2]);
        }
        SDL_UpdateTexture(up.texture, nullptr, surface->pixels, surface->pitch);
        texture.ReleaseDecoded();
    } else {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, format, 0);
        if (!converted) return nullptr;
        SDL_UpdateTexture(up.texture, nullptr, converted->pixels, converted->pitch);
        SDL_FreeSurface(converted);
    }
    up.version = texture.version();
    up.owner = texture.weak_from_this();
    ++frameStats.textureUploads;
    // Pictures from files are read again if ever needed again; one copy in memory is enough.
    texture.ReleaseDecoded();
    return &up;
}

void Renderer::Clear(Color color) {
    // Filled on the next drawing, unless that drawing is an opaque picture over the whole frame
    // (a level's sky): filling a frame only to cover it costs as much as a picture of its size.
    pendingClear = color;
}

void Renderer::FillPendingClear() {
    if (!pendingClear) return;
    SDL_Color c = ToSdl(*pendingClear);
    SDL_SetRenderDrawColor(handle, c.r, c.g, c.b, 255);
    SDL_RenderClear(handle);
    pendingClear.reset();
}

bool Renderer::CoversFrame(float left, float top, float right, float bottom) const {
    if (clipped) return false;
    int lw = 0, lh = 0, w = 0, h = 0;
    SDL_RenderGetLogicalSize(handle, &lw, &lh);
    if (lw > 0 || lh > 0) return false;  // bands around the logical picture are the clear's too
    SDL_GetRendererOutputSize(handle, &w, &h);
    return left <= 0.0f && top <= 0.0f && right >= static_cast<float>(w) && bottom >= static_cast<float>(h);
}

void Renderer::DrawQuad(const Texture& texture, Rect source, const Affine2D& m, Rect local, Color color, bool flipX,
                        bool flipY) {
    Draw(texture, source, m, local, color, flipX, flipY, false, false);
}

void Renderer::Draw(const Texture& texture, Rect source, const Affine2D& m, Rect local, Color color, bool flipX,
                    bool flipY, bool ownSize, bool opaque) {
    if (color.a <= 0.0f || local.width == 0.0f || local.height == 0.0f) return;
    Upload* up = Prepare(texture);
    if (!up) return;
    ++frameStats.drawCalls;
    SDL_Color c = ToSdl(color);
    if (Near(m.b) && Near(m.c)) {
        // Axis-aligned: a plain copy, mirrored where the matrix or the flags mirror it.
        float x0 = m.a * local.x + m.tx, x1 = m.a * local.xMax() + m.tx;
        float y0 = m.d * local.yMax() + m.ty, y1 = m.d * local.y + m.ty;
        bool mirrorX = (x1 < x0) != flipX;
        bool mirrorY = (y1 < y0) != flipY;
        // Edges on whole pixels, so pictures that meet (the cells of a tile map) meet without a
        // gap at any scale, where rounding position and size apart would leave one. The edge is
        // first taken to 1/64 pixel: two cells work out their shared edge with different
        // matrices, and at a scale of half pixels a last-bit difference would round them apart.
        auto snap = [](float v) { return std::floor(std::round(v * 64.0f) / 64.0f + 0.5f); };
        float left = snap(std::min(x0, x1)), right = snap(std::max(x0, x1));
        float top = snap(std::min(y0, y1)), bottom = snap(std::max(y0, y1));
        SDL_Rect src{static_cast<int>(std::lround(source.x)), static_cast<int>(std::lround(source.y)),
                     static_cast<int>(std::lround(source.width)), static_cast<int>(std::lround(source.height))};
        int flip = (mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (mirrorY ? SDL_FLIP_VERTICAL : 0);
        SDL_SetTextureColorMod(up->texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(up->texture, c.a);
        // Nothing shows through an opaque picture: copying beats blending.
        bool replace = (opaque || up->opaque) && c.a == 255;
        if (pendingClear && !(replace && CoversFrame(left, top, right, bottom))) FillPendingClear();
        pendingClear.reset();
        if (replace) SDL_SetTextureBlendMode(up->texture, SDL_BLENDMODE_NONE);
        // At its own size: a plain copy, far cheaper than a stretch and as sharp as the picture.
        // A sprite drawn at the scale it was rasterised at keeps its pixel size as it moves
        // (its true size may be a fraction of a pixel off, from rounding the raster's size).
        if (ownSize || (right - left == static_cast<float>(src.w) && bottom - top == static_cast<float>(src.h))) {
            SDL_Rect dst{static_cast<int>(left), static_cast<int>(top), src.w, src.h};
            ++frameStats.exactCopies;
            bool direct = replace && flip == 0 && up->opaque && c.r == 255 && c.g == 255 && c.b == 255 &&
                          CopyOntoFrame(*up, src, dst);
            if (!direct && flip == 0) SDL_RenderCopy(handle, up->texture, &src, &dst);
            else if (!direct) SDL_RenderCopyEx(handle, up->texture, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
        } else {
            SDL_FRect dst{left, top, right - left, bottom - top};
            SDL_RenderCopyExF(handle, up->texture, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
        }
        if (replace) SDL_SetTextureBlendMode(up->texture, SDL_BLENDMODE_BLEND);
        return;
    }
    FillPendingClear();
    float u0 = source.x / up->w, u1 = source.xMax() / up->w;
    float v0 = source.y / up->h, v1 = source.yMax() / up->h;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    auto corner = [&](float x, float y, float u, float v) {
        Vec3 p = m.Apply({x, y, 0});
        return SDL_Vertex{{p.x, p.y}, c, {u, v}};
    };
    SDL_Vertex quad[4] = {corner(local.x, local.yMax(), u0, v0), corner(local.xMax(), local.yMax(), u1, v0),
                          corner(local.xMax(), local.y, u1, v1), corner(local.x, local.y, u0, v1)};
    static const int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetTextureColorMod(up->texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(up->texture, 255);
    // A picture held without alpha is drawn as one that has it would be, opaque unless faded.
    if (up->opaque && c.a == 255) SDL_SetTextureBlendMode(up->texture, SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(handle, up->texture, quad, 4, kQuadIndices, 6);
    if (up->opaque && c.a == 255) SDL_SetTextureBlendMode(up->texture, SDL_BLENDMODE_BLEND);
}

void Renderer::DrawSprite(const Sprite& sprite, const Affine2D& toPixels, Rect local, Color color, bool flipX,
                          bool flipY, float wantedScale) {
    if (!sprite.texture || sprite.unitSize.x <= 0 || sprite.unitSize.y <= 0) return;
    float sx = std::hypot(toPixels.a, toPixels.b) * std::fabs(local.width) / sprite.unitSize.x;
    float sy = std::hypot(toPixels.c, toPixels.d) * std::fabs(local.height) / sprite.unitSize.y;
    SpriteImage image = sprite.ImageFor(wantedScale > 0 ? wantedScale : sx);
    if (!image.texture) return;
    auto same = [&](float s) { return std::fabs(s - image.scale) <= 1e-3f * image.scale; };
    bool ownSize = Near(toPixels.b) && Near(toPixels.c) && same(sx) && same(sy);
    Draw(*image.texture, image.area, toPixels, local, color, flipX, flipY, ownSize, image.opaque);
}

void Renderer::DrawGeometry(const Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices) {
    if (vertices.empty() || indices.size() < 3) return;
    SDL_Texture* tex = nullptr;
    bool unblended = false;
    if (texture) {
        Upload* up = Prepare(*texture);
        if (!up) return;
        tex = up->texture;
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        unblended = up->opaque && std::all_of(vertices.begin(), vertices.end(), [](const Vertex& v) { return v.color.a >= 1.0f; });
    }
    FillPendingClear();
    scratch.clear();
    scratch.reserve(vertices.size());
    for (const Vertex& v : vertices) scratch.push_back({{v.position.x, v.position.y}, ToSdl(v.color), {v.uv.x, v.uv.y}});
    ++frameStats.drawCalls;
    if (unblended) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(handle, tex, scratch.data(), static_cast<int>(scratch.size()), indices.data(),
                       static_cast<int>(indices.size() / 3 * 3));
    if (unblended) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
}

void Renderer::FillRect(Rect pixels, Color color) {
    if (color.a <= 0.0f) return;
    FillPendingClear();
    SDL_Color c = ToSdl(color);
    SDL_SetRenderDrawColor(handle, c.r, c.g, c.b, c.a);
    SDL_FRect r{pixels.x, pixels.y, pixels.width, pixels.height};
    ++frameStats.drawCalls;
    SDL_RenderFillRectF(handle, &r);
}

void Renderer::SetClip(const Rect* pixels) {
    clipped = pixels != nullptr;
    if (!pixels) {
        SDL_RenderSetClipRect(handle, nullptr);
        return;
    }
    SDL_Rect r{static_cast<int>(std::lround(pixels->x)), static_cast<int>(std::lround(pixels->y)),
               static_cast<int>(std::lround(pixels->width)), static_cast<int>(std::lround(pixels->height))};
    SDL_RenderSetClipRect(handle, &r);
}

void Renderer::DrawTexture(const Texture& texture, Rect pixels, Color color) {
    int w = texture.width(), h = texture.height();
    if (w <= 0 || h <= 0) return;
    // Pixels are y down: a matrix that flips the rectangle's local y onto the screen's.
    Affine2D toPixels{1, 0, 0, -1, 0, pixels.y + pixels.yMax(), 0};
    DrawQuad(texture, Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), toPixels, pixels, color);
}

bool Renderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& w, int& h) {
    FillPendingClear();
    SDL_GetRendererOutputSize(handle, &w, &h);
    rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
    return SDL_RenderReadPixels(handle, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) == 0;
}

bool Renderer::Screenshot(const std::string& path, std::string* error) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadPixels(rgba, w, h)) {
        if (error) *error = std::string("cannot read the frame: ") + SDL_GetError();
        return false;
    }
    detail::ImageLibrary::Ensure();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    bool ok = s && IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok && error) *error = "cannot write screenshot " + path + ": " + IMG_GetError();
    if (s) SDL_FreeSurface(s);
    return ok;
}

std::size_t Renderer::uploadedBytes() const {
    std::size_t bytes = 0;
    for (const auto& [id, up] : uploads)
        if (up.texture) bytes += static_cast<std::size_t>(up.w) * static_cast<std::size_t>(up.h) * 4;
    return bytes;
}

bool Renderer::CopyOntoFrame(Upload& up, const SDL_Rect& src, const SDL_Rect& dst) {
    // SDL copies rows between pictures of one format eight bytes at a time unless both are
    // aligned to sixteen, which a scrolling sky never is; the C library's copy is about twice as
    // fast, and a level's sky and ground are most of the pixels of its frame.
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(handle, &lw, &lh);
    SDL_Window* window = SDL_RenderGetWindow(handle);
    if (lw > 0 || lh > 0 || !window) return false;
    SDL_RenderFlush(handle);  // what was asked before lands first
    SDL_Surface* frame = SDL_GetWindowSurface(window);
    if (!frame || frame->format->format != opaqueFormat) return false;
    SDL_Rect bounds{0, 0, frame->w, frame->h}, visible;
    if (clipped) {
        SDL_Rect clip;
        SDL_RenderGetClipRect(handle, &clip);
        if (!SDL_IntersectRect(&bounds, &clip, &bounds)) return true;
    }
    if (!SDL_IntersectRect(&dst, &bounds, &visible)) return true;  // wholly outside: nothing to copy
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(up.texture, nullptr, &pixels, &pitch) != 0) return false;
    const auto* from = static_cast<const Uint8*>(pixels) + static_cast<std::ptrdiff_t>(src.y + visible.y - dst.y) * pitch +
                       static_cast<std::ptrdiff_t>(src.x + visible.x - dst.x) * 4;
    auto* to = static_cast<Uint8*>(frame->pixels) + static_cast<std::ptrdiff_t>(visible.y) * frame->pitch +
               static_cast<std::ptrdiff_t>(visible.x) * 4;
    for (int row = 0; row < visible.h; ++row) std::memcpy(to + static_cast<std::ptrdiff_t>(row) * frame->pitch,
                                                          from + static_cast<std::ptrdiff_t>(row) * pitch,
                                                          static_cast<std::size_t>(visible.w) * 4);
    SDL_UnlockTexture(up.texture);
    return true;
}

std::size_t Renderer::DecodeNoted() {
    std::vector<std::shared_ptr<const Texture>> batch = std::move(noted);
    noted.clear();
    if (batch.empty()) return 0;
    detail::ImageLibrary::Ensure();  // the image library starts once, here, not on the workers
    // Each picture is its own file and its own pixels: they decode independently.
    std::size_t workers = std::min<std::size_t>(batch.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < batch.size(); i = next++) batch[i]->Load();
    };
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < workers; ++i) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    frameStats = {};  // the frame is drawn again
    return batch.size();
}

void Renderer::Present() {
    FillPendingClear();
    SDL_RenderPresent(handle);
    frameStats = {};
    for (auto it = uploads.begin(); it != uploads.end();) {
        std::shared_ptr<const Texture> owner = it->second.owner.lock();
        if (!owner || owner->evicted()) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = uploads.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace jf
