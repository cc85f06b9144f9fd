#pragma once
// The base of every enemy. Its patrol, stomp and death come with the enemies themselves; the
// character components already recognise an enemy by this component.

#include "core/activation.hpp"

namespace jf {

/// An enemy character (its behaviour lands with the enemies).
class EnemyController : public FootActivation {
public:
    /// A boss hit through the HUD's break block (each hit takes one hit point).
    bool isBreakHp = false;
};

}  // namespace jf
