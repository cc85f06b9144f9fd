#pragma once
// Hazards, projectiles and spawners: what kills, flies and appears during play.

#include "core/activation.hpp"

namespace jf {

/// A deadly area (tag "AreaDie") closing a pit: the player dies on entering it; enemies that
/// enter it die too.
class AreaDie final : public ItemActivation {
public:
    void Activation() override;
};

}  // namespace jf
