#pragma once
// The invisibility cloak the player picks up by touching it. It is built with the spike traps
// and visual trolls (src/level_objects/spikes_and_trolls.cpp); the player's collision handler
// knows it by its tag and calls it directly.

#include "platform/content/field_kinds.hpp"
#include "platform/engine/component.hpp"

namespace jf {

/// What the cloak does to whoever picks it up.
enum class eFeatureInvisibleCoat : int { Invisible = 0 };
inline constexpr EnumName<eFeatureInvisibleCoat> eFeatureInvisibleCoatNames[] = {
    {"Invisible", eFeatureInvisibleCoat::Invisible}};

/// The invisibility cloak (tag "InvisibleCoat"): the player who touches it, from any side, is
/// hidden and the cloak is used up.
class InvisibleCoat final : public Component {
public:
    // Designer-set.
    jf::eFeatureInvisibleCoat eFeatureInvisibleCoat = jf::eFeatureInvisibleCoat::Invisible;

    /// Picked up: plays `getItem` and goes back to the pool.
    void BodyActivation();
};

}  // namespace jf
