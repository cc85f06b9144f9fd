#pragma once
// Tween shortcuts on values behind a getter and a setter: fades and colours of sprites and
// images, fill amounts, anchored positions of UI rectangles. Each is keyed by the component
// that owns the value, so `Kill(&component)` and friends reach it, and ends silently when that
// component is destroyed.
//
//   DOFade(image, [&] { return image.color; }, [&](Color c) { image.color = c; }, 1.0f, 0.5f);

#include <utility>

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/scene.hpp"
#include "platform/tween/tween_system.hpp"

namespace jf {

/// Tweens any float, Vec2, Vec3 or Color value owned by `owner` towards `end`.
template <class T, class Get, class Set>
Tween DOValue(Component& owner, Get getter, Set setter, T end, float duration) {
    return owner.scene().System<TweenSystem>().To(TweenTarget::Of(owner), std::move(getter), std::move(setter), end,
                                                  duration);
}

/// Fades the alpha of a colour to `endAlpha`; the other channels keep whatever they hold at
/// each step.
template <class Get, class Set>
Tween DOFade(Component& owner, Get getColor, Set setColor, float endAlpha, float duration) {
    return DOValue(
        owner, [getColor] { return getColor().a; },
        [getColor, setColor](float a) {
            Color c = getColor();
            c.a = a;
            setColor(c);
        },
        endAlpha, duration);
}

/// Tweens a whole colour, alpha included, to `end`.
template <class Get, class Set>
Tween DOColor(Component& owner, Get getColor, Set setColor, Color end, float duration) {
    return DOValue(owner, std::move(getColor), std::move(setColor), end, duration);
}

/// Tweens a fill amount (0 empty to 1 full) to `end`.
template <class Get, class Set>
Tween DOFillAmount(Component& owner, Get getFill, Set setFill, float end, float duration) {
    return DOValue(owner, std::move(getFill), std::move(setFill), end, duration);
}

/// Tweens an anchored position to `end`.
template <class Get, class Set>
Tween DOAnchorPos(Component& owner, Get getPos, Set setPos, Vec2 end, float duration) {
    return DOValue(owner, std::move(getPos), std::move(setPos), end, duration);
}

/// Tweens the x of an anchored position to `end`, leaving y as it is at each step.
template <class Get, class Set>
Tween DOAnchorPosX(Component& owner, Get getPos, Set setPos, float end, float duration) {
    return DOValue(
        owner, [getPos] { return getPos().x; },
        [getPos, setPos](float x) {
            Vec2 p = getPos();
            p.x = x;
            setPos(p);
        },
        end, duration);
}

/// Tweens the y of an anchored position to `end`, leaving x as it is at each step.
template <class Get, class Set>
Tween DOAnchorPosY(Component& owner, Get getPos, Set setPos, float end, float duration) {
    return DOValue(
        owner, [getPos] { return getPos().y; },
        [getPos, setPos](float y) {
            Vec2 p = getPos();
            p.y = y;
            setPos(p);
        },
        end, duration);
}

}  // namespace jf
