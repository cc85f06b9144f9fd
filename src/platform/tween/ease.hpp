#pragma once
// Easing curves: how a tween's progress (0 to 1 in time) maps to progress in value.

#include <functional>
#include <optional>
#include <string_view>

namespace jf {

/// The standard easing curves. `OutQuad` is the default of every tween.
enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

/// A custom curve (like a designer-drawn animation curve): progress in time to progress in value.
using EaseFunction = std::function<float(float)>;

/// The overshoot of the Back curves.
inline constexpr float kBackOvershoot = 1.70158f;

/// The value of `ease` at time fraction `t` (0 to 1); 0 at t = 0 and 1 at t = 1 for every curve,
/// in between Back and Elastic overshoot.
float Evaluate(Ease ease, float t);

/// The curve's name as written in templates and maps ("OutQuad").
std::string_view EaseName(Ease ease);
/// The curve named `name`, or nothing for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace jf
