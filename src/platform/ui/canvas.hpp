#pragma once
// The canvas: the root of a UI tree, its scaler and group transparency.

#include <cstdint>

#include "platform/content/field_kinds.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/render/render_system.hpp"

namespace jf {

class UiSystem;

/// The root of a UI tree. An overlay canvas covers the screen: its rectangle is the screen
/// divided by the scale factor (see `CanvasScaler`), its world space is screen pixels from the
/// bottom left, and it is drawn over the world. A world-space canvas keeps the transform and
/// size it is given (in world units) and is drawn among the world's sprites.
class Canvas final : public Component, public IWorldDrawable {
public:
    enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
    /// The names files use for the values.
    static constexpr EnumName<RenderMode> RenderModeNames[] = {
        {"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
        {"WorldSpace", RenderMode::WorldSpace},
    };

    /// Overlay (default) or world space. Read when the canvas is enabled.
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    /// Higher orders are drawn over lower ones (and among sprites for world-space canvases).
    int sortingOrder = 0;

    /// Canvas units to screen pixels (1 without a scaler). Updated by the UI each frame.
    float scaleFactor() const { return scale; }
    /// The canvas's size in canvas units. Updated by the UI each frame.
    Vec2 size() const { return canvasSize; }
    /// True for a canvas that is not inside another canvas.
    bool isRootCanvas() const;

    /// Lays out the canvas for a screen of `screen` pixels. Called by the UI.
    void UpdateForScreen(Vec2 screen);

    int SortingOrder() const override { return sortingOrder; }
    void Draw(WorldDrawContext& context) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiSystem;
    float scale = 1.0f;
    Vec2 canvasSize{1280, 720};
    bool inWorld = false;
    std::uint64_t sequence = 0;
};

/// Scales an overlay canvas with the screen.
class CanvasScaler final : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    /// The names files use for the values.
    static constexpr EnumName<ScaleMode> ScaleModeNames[] = {
        {"ConstantPixelSize", ScaleMode::ConstantPixelSize},
        {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize},
    };

    /// How the scale factor is chosen.
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    /// The screen size the layout was made for.
    Vec2 referenceResolution{1280, 720};
    /// 0 matches the width, 1 the height, in between blends the two (on a log scale).
    float matchWidthOrHeight = 0.0f;
    /// The scale factor in constant-pixel-size mode.
    float scaleFactor = 1.0f;

    /// The factor for a screen of `screen` pixels.
    float ScaleFor(Vec2 screen) const;
};

/// Fades and switches off the raycasts of everything below its object.
class CanvasGroup final : public Component {
public:
    /// Multiplies the transparency of every graphic below.
    float alpha = 1.0f;
    /// False: the graphics below are not hit by pointers.
    bool blocksRaycasts = true;
    /// False: the controls below get no pointer events (they still block pointers).
    bool interactable = true;
};

}  // namespace jf
