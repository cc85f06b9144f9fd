#pragma once
// The drawing surface of a window: textured quads and triangles in screen pixels, read-back
// of the frame and PNG screenshots.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/engine/transform.hpp"
#include "platform/render/rect.hpp"
#include "platform/render/sprite.hpp"
#include "platform/render/texture.hpp"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace jf {

/// A corner of a triangle: a position in screen pixels (y down), a colour and a texture
/// coordinate (0 to 1 across the texture).
struct Vertex {
    Vec2 position;
    Color color;
    Vec2 uv;
};

/// Counters of the frame being drawn, reset by `Present`.
struct RenderStats {
    int drawCalls = 0;       ///< quads, triangle lists and rectangles queued
    int textureUploads = 0;  ///< pictures sent to the renderer
    int exactCopies = 0;     ///< quads copied pixel for pixel onto whole pixels, without stretching
};

/// Draws into the window's back buffer in screen pixels (origin at the top left). Pictures are
/// uploaded on first use and dropped once no one holds them. Made by `Window`.
class Renderer {
public:
    /// Takes over an SDL renderer. Engine-internal: `Window` makes the one renderer.
    explicit Renderer(SDL_Renderer* renderer);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    /// Width of the drawing surface in pixels (the logical width when one is set).
    int width() const;
    /// Height of the drawing surface in pixels.
    int height() const;
    /// The back end's name ("software", "opengl"...).
    std::string name() const;

    /// Fills the whole frame with `color` (when the next drawing is an opaque picture that covers
    /// the frame, the fill is left out: nothing of it would show).
    void Clear(Color color);
    /// Draws the `source` area (pixels, y down) of `texture` onto the rectangle `local` (y up)
    /// mapped to screen pixels by `toPixels`, tinted by `color`; `flipX` and `flipY` mirror the
    /// picture inside the rectangle. Axis-aligned rectangles have their edges on whole pixels;
    /// one that comes out the size of `source` is copied pixel for pixel, without stretching.
    void DrawQuad(const Texture& texture, Rect source, const Affine2D& toPixels, Rect local, Color color,
                  bool flipX = false, bool flipY = false);
    /// Draws `sprite` onto `local` (see `DrawQuad`) from the rasterisation its atlas chose
    /// (see `AtlasScales`): the one nearest `wantedScale` pixels per art unit, or when that is
    /// 0 nearest to the size the sprite comes out at. A sprite that comes out at the size it
    /// was rasterised at, not rotated, is copied pixel for pixel with its top-left corner on a
    /// whole pixel: sharp, cheap, and the same size wherever it moves. Opaque sprites (see
    /// `SpriteImage::opaque`) drawn untinted and unrotated replace what is behind them without
    /// blending.
    void DrawSprite(const Sprite& sprite, const Affine2D& toPixels, Rect local, Color color, bool flipX = false,
                    bool flipY = false, float wantedScale = 0.0f);
    /// Draws triangles (three indices each) of `vertices` in screen pixels, textured when
    /// `texture` is given, else in the vertices' colours.
    void DrawGeometry(const Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices);
    /// Fills a rectangle in screen pixels.
    void FillRect(Rect pixels, Color color);
    /// Limits drawing to a rectangle in screen pixels (whole pixels); nullptr: the whole frame.
    void SetClip(const Rect* pixels);
    /// Draws the whole of `texture` stretched over a rectangle in screen pixels.
    void DrawTexture(const Texture& texture, Rect pixels, Color color = Color::White());

    /// Reads the frame drawn so far (call before `Present`) as RGBA rows from the top.
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& w, int& h);
    /// Writes the frame drawn so far (call before `Present`) as a PNG; false with `error` set
    /// when the file cannot be written.
    bool Screenshot(const std::string& path, std::string* error = nullptr);
    /// Shows the frame, resets the counters and drops pictures no one holds any more.
    void Present();
    /// While on, a picture read from a file that is not decoded yet is not drawn but noted:
    /// a frame drawn this way finds the pictures it needs, `DecodeNoted` reads them all side by
    /// side, and the frame is drawn again, whole. Off by default.
    void SetNotingUndecoded(bool on) { noting = on; }
    /// Decodes the pictures noted since the last call, several files at once on worker threads;
    /// returns how many there were (0: the frame drawn was whole). The frame's counters start
    /// again when there were any, as the frame is to be drawn again.
    std::size_t DecodeNoted();
    /// Counters of the frame being drawn.
    const RenderStats& stats() const { return frameStats; }
    /// Bytes of the pictures held by the renderer now (four per pixel).
    std::size_t uploadedBytes() const;

    /// The SDL renderer. Engine-internal.
    SDL_Renderer* sdl() const { return handle; }

private:
    struct Upload {
        SDL_Texture* texture = nullptr;
        std::uint64_t version = 0;
        std::weak_ptr<const Texture> owner;
        int w = 0, h = 0;
        bool opaque = false;  ///< held without alpha: drawn without blending unless faded
    };
    Upload* Prepare(const Texture& texture);
    void FillPendingClear();
    /// Copies `src` of an opaque picture held in the frame's format onto `dst` of the frame
    /// (same size), clipped; false when it cannot, and SDL is to copy it.
    bool CopyOntoFrame(Upload& up, const SDL_Rect& src, const SDL_Rect& dst);
    bool CoversFrame(float left, float top, float right, float bottom) const;
    void Draw(const Texture& texture, Rect source, const Affine2D& toPixels, Rect local, Color color, bool flipX,
              bool flipY, bool ownSize, bool opaque);

    SDL_Renderer* handle;
    bool software = false;
    /// The frame's own pixel format when it has no alpha and opaque pictures can be held in it
    /// (copied onto the frame row by row); 0 when they cannot.
    std::uint32_t opaqueFormat = 0;
    std::unordered_map<std::uint64_t, Upload> uploads;
    RenderStats frameStats;
    std::vector<SDL_Vertex> scratch;
    std::optional<Color> pendingClear;  ///< asked for, not yet filled
    bool noting = false;
    std::vector<std::shared_ptr<const Texture>> noted;
    bool clipped = false;
};

}  // namespace jf
