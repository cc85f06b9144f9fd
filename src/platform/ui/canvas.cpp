/*
 * Fits a canvas to the screen and registers it for updating and drawing. For an overlay,
 * UpdateForScreen takes the scale from a CanvasScaler on the same object and writes a matching
 * rectangle and transform; a world-space canvas keeps its own. OnEnable and OnDisable pair the
 * registrations with the UI and render systems.
 */
#include "platform/ui/canvas.hpp"

#include <cmath>

#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_system.hpp"

namespace jf {

bool Canvas::isRootCanvas() const {
    for (Transform* p = transform().parent(); p; p = p->parent())
        if (p->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::UpdateForScreen(Vec2 screen) {
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) rt = &gameObject().AddComponent<RectTransform>();
    if (renderMode == RenderMode::WorldSpace) {
        scale = 1.0f;
        canvasSize = rt->rect().size();
        return;
    }
    const auto* scaler = gameObject().GetComponent<CanvasScaler>();
    scale = scaler ? scaler->ScaleFor(screen) : 1.0f;
    // Keeps the division below from hitting zero or flipping the size.
    if (scale <= 0) scale = 1.0f;
    canvasSize = screen / scale;
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0.5f, 0.5f};
    // A 1920x1080 screen at scale 1.5 gives 1280x720 units, centred on pixel (960, 540).
    rt->sizeDelta = canvasSize;
    rt->anchoredPosition = screen * 0.5f;
    Transform& t = transform();
    if (!(t.localScale() == Vec3{scale, scale, 1})) t.SetLocalScale({scale, scale, 1});
    if (t.localRotation() != 0) t.SetLocalRotation(0);
    rt->Sync();
}

void Canvas::Draw(WorldDrawContext& context) { scene().System<UiSystem>().DrawWorldCanvas(*this, context); }

void Canvas::OnEnable() {
    scene().System<UiSystem>().AddCanvas(*this);
    // Remembered so that OnDisable undoes this registration even if `renderMode` has changed
    // since.
    inWorld = renderMode == RenderMode::WorldSpace;
    if (inWorld) scene().System<RenderSystem>().Add(*this);
}

void Canvas::OnDisable() {
    if (auto* ui = scene().FindSystem<UiSystem>()) ui->RemoveCanvas(*this);
    if (inWorld)
        if (auto* rs = scene().FindSystem<RenderSystem>()) rs->Remove(*this);
    inWorld = false;
}

float CanvasScaler::ScaleFor(Vec2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    float logW = std::log2(screen.x / referenceResolution.x);
    float logH = std::log2(screen.y / referenceResolution.y);
    float m = Mathf::Clamp01(matchWidthOrHeight);
    // Twice the reference width at the same height, matched at 0.5, gives 2^0.5, about 1.41.
    return std::exp2(logW + (logH - logW) * m);
}

}  // namespace jf
