#pragma once
// Drawing a scene: the world through the main camera in sorting order, then the screen
// overlays (the canvas, the immediate-mode layer) on top.

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/engine/scene.hpp"
#include "platform/engine/transform.hpp"
#include "platform/render/rect.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/sprite.hpp"

namespace jf {

class Camera;
class RenderSystem;

/// What a world drawable sees while it draws: the renderer and the camera's view, with
/// primitives that take world-unit geometry.
class WorldDrawContext {
public:
    /// A context drawing with `renderer` through `view` (world units to screen pixels).
    WorldDrawContext(Renderer& renderer, const Affine2D& view, Rect visibleWorld)
        : target(renderer), worldToPixels(view), visible(visibleWorld) {}

    /// The renderer.
    Renderer& renderer() const { return target; }
    /// World units to screen pixels (y down).
    const Affine2D& view() const { return worldToPixels; }
    /// The world area the camera shows.
    Rect visibleArea() const { return visible; }
    /// Screen pixels per art unit of a sprite at its natural size (world units × 100).
    float artScale() const;

    /// Draws `sprite` at its world size around its pivot, placed by `world` (the sprite's
    /// local space to the world), tinted by `color`, mirrored by the flip flags. Sprites
    /// wholly outside the view are skipped. The picture comes from the rasterisation nearest
    /// to the camera's `artScale`; at its natural size and not rotated it is copied pixel for
    /// pixel (see `Renderer::DrawSprite`).
    void DrawSprite(const Sprite& sprite, const Affine2D& world, Color color, bool flipX = false, bool flipY = false);
    /// Draws `sprite` stretched onto the rectangle `local` placed by `world` (skeleton
    /// attachments), from the rasterisation nearest to the camera's `artScale`.
    void DrawSpriteOnto(const Sprite& sprite, const Affine2D& world, Rect local, Color color);
    /// Draws the `source` area of `texture` onto the rectangle `local` placed by `world`.
    void DrawQuad(const Texture& texture, Rect source, const Affine2D& world, Rect local, Color color,
                  bool flipX = false, bool flipY = false);
    /// Draws triangles whose vertex positions are in world units.
    void DrawTriangles(const Texture* texture, std::span<const Vertex> worldVertices, std::span<const int> indices);

private:
    Renderer& target;
    Affine2D worldToPixels;
    Rect visible;
    std::vector<Vertex> scratch;
};

/// Anything drawn in the world: sprite renderers, skeletons, world-space canvases. Register
/// with `RenderSystem::Add` while visible (usually from `OnEnable` to `OnDisable`).
class IWorldDrawable {
public:
    virtual ~IWorldDrawable() = default;
    /// Lower orders are drawn first (further back); equal orders keep the order in which the
    /// drawables were first registered.
    virtual int SortingOrder() const = 0;
    /// Draws the drawable; called once per rendered frame.
    virtual void Draw(WorldDrawContext& context) = 0;

private:
    friend class RenderSystem;
    std::uint64_t drawSequence = 0;
};

/// A layer drawn over the world in screen pixels (the canvas, the immediate-mode layer).
class IScreenOverlay {
public:
    virtual ~IScreenOverlay() = default;
    /// Lower orders are drawn first.
    virtual int OverlayOrder() const = 0;
    /// Draws the layer.
    virtual void DrawOverlay(Renderer& renderer) = 0;
};

/// The scene's drawing: cameras, world drawables and overlays, and the screen size that the
/// camera and the canvas lay themselves out for.
class RenderSystem final : public SceneSystem {
public:
    explicit RenderSystem(Scene& scene) : SceneSystem(scene) {}

    /// Registers a world drawable (again is harmless).
    void Add(IWorldDrawable& drawable);
    /// Unregisters a world drawable.
    void Remove(IWorldDrawable& drawable);
    /// Registers a camera.
    void AddCamera(Camera& camera);
    /// Unregisters a camera.
    void RemoveCamera(Camera& camera);
    /// The camera that draws the world: the first registered one tagged "MainCamera", else the
    /// first registered one; nullptr when there is none.
    Camera* mainCamera() const;
    /// Registers a screen overlay.
    void AddOverlay(IScreenOverlay& overlay);
    /// Unregisters a screen overlay.
    void RemoveOverlay(IScreenOverlay& overlay);

    /// The screen size in pixels that cameras and canvases use (set by `Render`, 1280 × 720
    /// until the first frame is drawn).
    Vec2 screenSize() const { return screen; }
    /// Sets the screen size without drawing (scenes that run without a window).
    void SetScreenSize(Vec2 size) { screen = size; }

    /// Draws the frame: clears to the main camera's background (with bands around the world
    /// picture where the screen has another shape, see `Camera`), draws the world drawables in
    /// sorting order through the main camera inside its picture, then the overlays over the
    /// whole screen. When the screen's size has changed since the last frame, the atlases of
    /// the scene's `Sprites` choose their rasterisation again.
    void Render(Renderer& renderer);
    /// Number of world drawables registered.
    std::size_t drawableCount() const { return drawables.size(); }

private:
    std::vector<IWorldDrawable*> drawables;
    std::unordered_map<IWorldDrawable*, std::size_t> drawableIndex;
    std::vector<IWorldDrawable*> sorted;
    std::vector<Camera*> cameras;
    std::vector<IScreenOverlay*> overlays;
    std::uint64_t nextSequence = 1;
    Vec2 screen{1280, 720};
    Vec2 drawnScreen;  // the size of the last frame drawn
};

}  // namespace jf
