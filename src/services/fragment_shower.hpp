#pragma once
// The shower of fragments of a breaking block.

#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"

namespace jf {

class SpriteRenderer;

/// The root of a block-break effect. Each time it is switched on (spawned from the pool) its
/// child pieces fly off from where the template placed them, away from the centre and up,
/// spinning, falling and fading; after `lifetime` seconds the effect goes back to the object
/// pool, so effects never pile up, whatever they were attached to.
class FragmentShower final : public Component {
public:
    // Designer-set.
    /// Seconds from the break until the effect returns to the pool.
    float lifetime = 0.8f;
    /// Seconds after which the pieces start to fade out (fully gone at `lifetime`).
    float fadeStart = 0.35f;
    /// Upward speed every piece starts with, in world units per second.
    float kick = 7.0f;
    /// Extra speed away from the centre per world unit of a piece's distance from it.
    float spread = 12.0f;
    /// Downward acceleration of the pieces, in world units per second squared.
    float gravity = 30.0f;
    /// Spin of the pieces in degrees per second (left pieces turn one way, right ones the other).
    float spin = 540.0f;

    /// Seconds since the shower started.
    float elapsed() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    struct Piece {
        ObjectRef object;
        ComponentRef<SpriteRenderer> sprite;
        Vec3 home;
        float homeRotation = 0.0f;
    };
    void Place(float t);

    std::vector<Piece> pieces;
    double startedAt = 0.0;
};

}  // namespace jf
