#include "core/activation.hpp"

#include "platform/engine/transform.hpp"
#include "platform/tween/transform_tweens.hpp"

namespace jf {

void HeadActivation::Start() { originPosition = transform().localPosition(); }

void HeadActivation::Activation() {
    // Stopping and resetting first makes a repeated hit restart the bounce from rest.
    DOKill(transform());
    transform().SetLocalPosition(originPosition);
    DOLocalMoveY(transform(), originPosition.y + 0.2f, 0.02f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
}

}  // namespace jf
