/*
 * Registers a scene's drawables, cameras and overlays by plain pointer and turns them into a
 * frame. Render stores the screen size, picks the main camera, sorts the drawables and passes each
 * a WorldDrawContext, then draws the overlays. The context skips most geometry outside the
 * camera's view and multiplies the view matrix onto the rest before handing it to the Renderer.
 * Registered objects must be removed before they are destroyed, since the lists don't own them.
 */
#include "platform/render/render_system.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite_atlas.hpp"

namespace jf {
namespace {

// The world box of `local` mapped by `m`.
Rect MappedBounds(const Affine2D& m, Rect local) {
    // All four corners are mapped because a rotation can make any of them the extreme one: a unit
    // square turned 45 degrees gets a box about 1.41 wide.
    Vec3 p0 = m.Apply({local.x, local.y, 0}), p1 = m.Apply({local.xMax(), local.y, 0});
    Vec3 p2 = m.Apply({local.xMax(), local.yMax(), 0}), p3 = m.Apply({local.x, local.yMax(), 0});
    float x0 = std::min({p0.x, p1.x, p2.x, p3.x}), x1 = std::max({p0.x, p1.x, p2.x, p3.x});
    float y0 = std::min({p0.y, p1.y, p2.y, p3.y}), y1 = std::max({p0.y, p1.y, p2.y, p3.y});
    return {x0, y0, x1 - x0, y1 - y0};
}

template <class T>
void EraseValue(std::vector<T*>& v, T* value) {
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

}  // namespace

void WorldDrawContext::DrawSprite(const Sprite& sprite, const Affine2D& world, Color color, bool flipX, bool flipY) {
    if (!sprite.texture) return;
    Rect local = sprite.worldRect();
    Rect box = MappedBounds(world, local);
    // Overlaps is strict, so a box of zero width lying exactly on the view's edge fails it;
    // Contains counts the border and lets it through.
    if (!box.Overlaps(visible) && !(box.width == 0 && visible.Contains(box.center()))) return;
    target.DrawSprite(sprite, worldToPixels * world, local, color, flipX, flipY, artScale());
}

void WorldDrawContext::DrawSpriteOnto(const Sprite& sprite, const Affine2D& world, Rect local, Color color) {
    if (!sprite.texture || !MappedBounds(world, local).Overlaps(visible)) return;
    SpriteImage image = sprite.ImageFor(artScale());
    if (image.texture) target.DrawQuad(*image.texture, image.area, worldToPixels * world, local, color);
}

float WorldDrawContext::artScale() const {
    // The length of the mapped x axis, so a rotated view gives the same scale as an upright one.
    return std::hypot(worldToPixels.a, worldToPixels.b) / kArtUnitsPerWorldUnit;
}

void WorldDrawContext::DrawQuad(const Texture& texture, Rect source, const Affine2D& world, Rect local, Color color,
                                bool flipX, bool flipY) {
    if (!MappedBounds(world, local).Overlaps(visible)) return;
    target.DrawQuad(texture, source, worldToPixels * world, local, color, flipX, flipY);
}

void WorldDrawContext::DrawTriangles(const Texture* texture, std::span<const Vertex> worldVertices,
                                     std::span<const int> indices) {
    // The caller's vertices are read-only, so a copy is moved to pixels; its order is unchanged,
    // which keeps the indices valid.
    scratch.assign(worldVertices.begin(), worldVertices.end());
    for (Vertex& v : scratch) {
        Vec3 p = worldToPixels.Apply({v.position.x, v.position.y, 0});
        v.position = {p.x, p.y};
    }
    target.DrawGeometry(texture, scratch, indices);
}

void RenderSystem::Add(IWorldDrawable& drawable) {
    if (drawableIndex.count(&drawable)) return;
    // Zero means never registered. The number survives Remove, so a drawable hidden and shown
    // again returns to its old place among equal orders.
    if (drawable.drawSequence == 0) drawable.drawSequence = nextSequence++;
    drawableIndex[&drawable] = drawables.size();
    drawables.push_back(&drawable);
}

void RenderSystem::Remove(IWorldDrawable& drawable) {
    auto it = drawableIndex.find(&drawable);
    if (it == drawableIndex.end()) return;
    std::size_t index = it->second;
    drawableIndex.erase(it);
    // The last entry fills the gap: removing A from A, B, C leaves C, B with C's index now 0. For
    // the last entry itself this is skipped, as it would put the erased index back.
    if (index + 1 != drawables.size()) {
        drawables[index] = drawables.back();
        drawableIndex[drawables[index]] = index;
    }
    drawables.pop_back();
}

void RenderSystem::AddCamera(Camera& camera) {
    if (std::find(cameras.begin(), cameras.end(), &camera) == cameras.end()) cameras.push_back(&camera);
}

void RenderSystem::RemoveCamera(Camera& camera) { EraseValue(cameras, &camera); }

Camera* RenderSystem::mainCamera() const {
    for (Camera* c : cameras)
        if (c->gameObject().CompareTag("MainCamera")) return c;
    return cameras.empty() ? nullptr : cameras.front();
}

void RenderSystem::AddOverlay(IScreenOverlay& overlay) {
    if (std::find(overlays.begin(), overlays.end(), &overlay) == overlays.end()) overlays.push_back(&overlay);
}

void RenderSystem::RemoveOverlay(IScreenOverlay& overlay) { EraseValue(overlays, &overlay); }

void RenderSystem::Render(Renderer& renderer) {
    screen = {static_cast<float>(renderer.width()), static_cast<float>(renderer.height())};
    if (screen != drawnScreen) {
        // Another window size wants pictures rasterised for it.
        Sprites* sprites = drawnScreen != Vec2{} ? scene().Service<Sprites>() : nullptr;
        if (sprites) sprites->ChooseScalesAgain();
        drawnScreen = screen;
    }
    Camera* camera = mainCamera();
    if (!camera) renderer.Clear(Color::Black());
    if (camera) {
        // The world picture keeps its shape: bands around it, the world clipped to it.
        Rect picture = camera->PixelRect();
        bool banded = picture.width < screen.x || picture.height < screen.y;
        // PixelRect counts y upwards, the clip downwards: on a 720-pixel-high screen, a picture
        // from y 100 to 500 starts at 220.
        Rect clip{picture.x, screen.y - picture.yMax(), picture.width, picture.height};
        if (banded) {
            renderer.Clear(camera->BandColor());
            renderer.FillRect(clip, camera->backgroundColor);
            renderer.SetClip(&clip);
        } else {
            renderer.Clear(camera->backgroundColor);
        }
        // Iterating a copy keeps the loop valid if a Draw call registers or unregisters drawables.
        sorted = drawables;
        std::sort(sorted.begin(), sorted.end(), [](IWorldDrawable* a, IWorldDrawable* b) {
            int oa = a->SortingOrder(), ob = b->SortingOrder();
            return oa != ob ? oa < ob : a->drawSequence < b->drawSequence;
        });
        WorldDrawContext context(renderer, camera->WorldToPixels(), camera->ViewRect());
        for (IWorldDrawable* d : sorted) d->Draw(context);
        // Lifted before the overlays, which may draw over the bands.
        if (banded) renderer.SetClip(nullptr);
    }
    std::vector<IScreenOverlay*> layers = overlays;
    // Stable, so overlays of equal order stay in registration order.
    std::stable_sort(layers.begin(), layers.end(),
                     [](IScreenOverlay* a, IScreenOverlay* b) { return a->OverlayOrder() < b->OverlayOrder(); });
    for (IScreenOverlay* layer : layers) layer->DrawOverlay(renderer);
}

}  // namespace jf
