#pragma once
// The root of every level map: applies the level's camera bounds and start point and starts
// the player before the map's first frame.

#include "core/context_buttons.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/math.hpp"

namespace jf {

class PolygonCollider2D;

/// Sits on the root of a level map; all fields are set per level.
class MapController final : public Component {
public:
    /// The level's camera bounds.
    ComponentRef<PolygonCollider2D> boxMap;
    /// The camera's follow offset in this level.
    Vec3 offsetCam{0, 0, -10};
    /// The player's start position in world units.
    Vec3 pointCharacter;
    /// The level's trick pipe, which the HUD's troll button works (empty: none).
    ComponentRef<ITrollButtonPipe> pipelineTroll;
    /// Coins to collect before the goal pipe accepts the player (0 or less: none).
    int coinMustCollected = 0;

protected:
    void Start() override;
};

}  // namespace jf
