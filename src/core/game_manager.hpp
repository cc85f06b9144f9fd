#pragma once
// The holder of the two layer masks every character probe uses.

#include "core/singleton.hpp"
#include "platform/physics/layers.hpp"

namespace jf {

/// Layer masks of the game: what characters stand on and turn back from, and what reacts to a
/// hit from below or to being stood on.
class GameManager final : public Singleton<GameManager> {
public:
    /// The grounded test, the face check and a giant enemy's foot probe.
    LayerMask layerGround = LayerMask::Nothing();
    /// The head probe and the player's foot probe.
    LayerMask layerObjectInteract = LayerMask::Nothing();
};

}  // namespace jf
