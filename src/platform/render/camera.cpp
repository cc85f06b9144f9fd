/*
 * Maps between the world and the screen for an orthographic camera, and enters the camera in the
 * scene's RenderSystem while it is enabled. PixelRect fits the picture into the screen, and the
 * three point mappings take their scale and centre from it, so they agree on where the picture
 * lies. Nothing is cached: each call reads the screen size and the transform afresh.
 */
#include "platform/render/camera.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/render/render_system.hpp"

namespace jf {

Camera* Camera::Main(Scene& scene) {
    RenderSystem* rs = scene.FindSystem<RenderSystem>();
    return rs ? rs->mainCamera() : nullptr;
}

Vec2 Camera::screenSize() const { return scene().System<RenderSystem>().screenSize(); }

float Camera::aspect() const {
    if (viewAspect > 0) return viewAspect;
    Vec2 s = screenSize();
    return s.y > 0 ? s.x / s.y : 1.0f;
}

Rect Camera::PixelRect() const {
    Vec2 s = screenSize();
    if (viewAspect <= 0 || s.x <= 0 || s.y <= 0) return {0, 0, s.x, s.y};
    // Whole pixels, so the bands have sharp edges; within half a pixel of the screen's shape
    // the picture takes the whole screen.
    float w = std::min(s.x, std::round(s.y * viewAspect));
    // Taken from the rounded width. A 1920 × 1200 screen at 16:9 limits w to 1920, so h is 1080
    // and a band of 60 pixels is left above and below.
    float h = std::min(s.y, std::round(w / viewAspect));
    if (s.x - w < 1.0f) w = s.x;
    if (s.y - h < 1.0f) h = s.y;
    // Rounding down keeps the corner on a whole pixel; an odd pixel left over goes to the right or
    // the top.
    return {std::floor((s.x - w) * 0.5f), std::floor((s.y - h) * 0.5f), w, h};
}

Color Camera::BandColor() const {
    constexpr float kShade = 0.72f;
    return {backgroundColor.r * kShade, backgroundColor.g * kShade, backgroundColor.b * kShade, 1.0f};
}

Rect Camera::ViewRect() const {
    Vec3 p = transform().position();
    float halfH = orthographicSize, halfW = orthographicSize * aspect();
    return {p.x - halfW, p.y - halfH, 2 * halfW, 2 * halfH};
}

namespace {

// Screen pixels per world unit for a picture `pixelHeight` high showing `orthographicSize` * 2.
float PixelsPerUnit(float pixelHeight, float orthographicSize) {
    // A picture 1080 pixels high with a half height of 5 gives 108 pixels per unit. The fallback
    // avoids dividing by zero.
    return orthographicSize > 0 ? pixelHeight / (2 * orthographicSize) : 1.0f;
}

}  // namespace

Affine2D Camera::WorldToPixels() const {
    Vec2 s = screenSize();
    Rect r = PixelRect();
    Vec3 p = transform().position();
    float ppu = PixelsPerUnit(r.height, orthographicSize);
    // PixelRect counts y from the bottom, so the centre is turned round here, to match the
    // negative y scale.
    float cx = r.x + r.width * 0.5f, cyDown = s.y - (r.y + r.height * 0.5f);
    return Affine2D{ppu, 0, 0, -ppu, cx - p.x * ppu, cyDown + p.y * ppu, 0};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Rect r = PixelRect();
    Vec3 p = transform().position();
    float ppu = PixelsPerUnit(r.height, orthographicSize);
    Vec2 c = r.center();
    // Must stay the inverse of ScreenToWorldPoint: change scale or centre in both.
    return {c.x + (world.x - p.x) * ppu, c.y + (world.y - p.y) * ppu, world.z - p.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Rect r = PixelRect();
    Vec3 p = transform().position();
    float ppu = PixelsPerUnit(r.height, orthographicSize);
    Vec2 c = r.center();
    return {p.x + (screen.x - c.x) / ppu, p.y + (screen.y - c.y) / ppu, p.z + screen.z};
}

void Camera::OnEnable() { scene().System<RenderSystem>().AddCamera(*this); }

void Camera::OnDisable() {
    // Unlike OnEnable, this accepts a scene that has no RenderSystem.
    if (RenderSystem* rs = scene().FindSystem<RenderSystem>()) rs->RemoveCamera(*this);
}

}  // namespace jf
