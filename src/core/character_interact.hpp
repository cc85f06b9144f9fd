#pragma once
// The character's probes: short rays from marker points that find what the head hits, what
// the feet stand on and what blocks the way ahead.

#include "core/activation.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/sibling.hpp"
#include "platform/physics/layers.hpp"

namespace jf {

class CharacterMovement;
class GameObject;

/// Who runs a face check.
enum class eTypeFaceCheck { Enemy = 0, Mushroom = 1 };

/// The probes of a character (the player, an enemy, a mushroom).
class CharacterInteract final : public Component {
public:
    /// Marker at the top of the head: origin of the head probe.
    ObjectRef headCheck;
    /// Marker under the feet: origin of the foot probe.
    ObjectRef groundCheck;
    /// Marker at the front of the body (right side when unflipped): origin of the face check.
    ObjectRef bodyCheck;
    /// Spacing of the three parallel rays of the head and foot probes.
    float groundCheckRadius = 0.295f;

    /// True when the way ahead is blocked for a character of `type` facing `right`.
    bool FaceCheck(bool right, eTypeFaceCheck type);
    /// Activates what the head hits (each object once); true when a ray hit `obj`.
    bool HeadRaycast(GameObject* obj);
    /// Activates (or, for a giant, switches off) what the feet stand on on `layerMask`; true
    /// when a ray hit `obj`.
    bool FootRaycast(GameObject* obj, LayerMask layerMask);

    /// Length of the head probe's rays.
    static constexpr float kHeadRayLength = 0.1f;
    /// Length of the foot probe's rays at scale 1.
    static constexpr float kFootRayLength = 0.1f;

private:
    CharacterMovement* Movement();
    float GravitySign();
    bool IsGiant() const;

    Sibling<CharacterMovement> movement;
};

}  // namespace jf
