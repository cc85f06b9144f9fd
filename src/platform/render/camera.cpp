#include "platform/render/camera.hpp"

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
    Vec2 s = screenSize();
    return s.y > 0 ? s.x / s.y : 1.0f;
}

Rect Camera::ViewRect() const {
    Vec3 p = transform().position();
    float halfH = orthographicSize, halfW = orthographicSize * aspect();
    return {p.x - halfW, p.y - halfH, 2 * halfW, 2 * halfH};
}

Affine2D Camera::WorldToPixels() const {
    Vec2 s = screenSize();
    Vec3 p = transform().position();
    float ppu = orthographicSize > 0 ? s.y / (2 * orthographicSize) : 1.0f;
    return Affine2D{ppu, 0, 0, -ppu, s.x * 0.5f - p.x * ppu, s.y * 0.5f + p.y * ppu, 0};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec2 s = screenSize();
    Vec3 p = transform().position();
    float ppu = orthographicSize > 0 ? s.y / (2 * orthographicSize) : 1.0f;
    return {s.x * 0.5f + (world.x - p.x) * ppu, s.y * 0.5f + (world.y - p.y) * ppu, world.z - p.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec2 s = screenSize();
    Vec3 p = transform().position();
    float ppu = orthographicSize > 0 ? s.y / (2 * orthographicSize) : 1.0f;
    return {p.x + (screen.x - s.x * 0.5f) / ppu, p.y + (screen.y - s.y * 0.5f) / ppu, p.z + screen.z};
}

void Camera::OnEnable() { scene().System<RenderSystem>().AddCamera(*this); }

void Camera::OnDisable() {
    if (RenderSystem* rs = scene().FindSystem<RenderSystem>()) rs->RemoveCamera(*this);
}

}  // namespace jf
