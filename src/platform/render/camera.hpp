#pragma once
// The orthographic camera that draws the world.

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/transform.hpp"
#include "platform/render/rect.hpp"

namespace jf {

/// An orthographic camera looking down the z axis from its object's position. Screen points
/// are in pixels from the bottom-left corner of the screen.
///
/// The world picture keeps the shape `viewAspect` in every window: it is fitted whole into the
/// screen and centred (`PixelRect`), and the bands left over (above and below, or at the
/// sides) are filled with a darker shade of `backgroundColor`. So every window shape shows
/// the same part of the world, and the player is never cut off.
class Camera final : public Component {
public:
    /// Half the height of the view in world units.
    float orthographicSize = 5.0f;
    /// The colour behind the world (the sky).
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    /// Width over height of the world picture; 0 or less: the picture takes the screen's shape.
    float viewAspect = 16.0f / 9.0f;

    /// The main camera of `scene`, or nullptr.
    static Camera* Main(Scene& scene);

    /// The screen size in pixels this camera draws to.
    Vec2 screenSize() const;
    /// Width over height of the world picture (`viewAspect`, or the screen's).
    float aspect() const;
    /// The screen area the world picture fills, in pixels from the bottom left: the whole
    /// screen when it has the picture's shape, else the largest centred area that has it.
    Rect PixelRect() const;
    /// The colour of the bands around the world picture: the sky, darker.
    Color BandColor() const;
    /// The world area the camera shows.
    Rect ViewRect() const;
    /// World units to screen pixels with y down (what renderers draw with).
    Affine2D WorldToPixels() const;
    /// A world point in screen pixels from the bottom left (z: distance in front of the camera).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    /// A screen point (pixels from the bottom left) in the world (z taken as distance).
    Vec3 ScreenToWorldPoint(Vec3 screen) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace jf
