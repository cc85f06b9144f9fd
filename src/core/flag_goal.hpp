#pragma once
// The goal flag: touching it from any side wins the level.

#include "core/activation.hpp"

namespace jf {

/// Wins the level when the player enters its trigger.
class FlagGoal final : public ItemActivation {
public:
    void Activation() override;
};

}  // namespace jf
