#pragma once
// Tween shortcuts on transforms: move, scale, rotate, jump, path and punch. Each starts a tween
// in the scene that owns the transform, keyed by the transform, with the default ease OutQuad,
// and returns its handle for further settings.

#include <vector>

#include "platform/engine/math.hpp"
#include "platform/tween/tween.hpp"

namespace jf {

class Transform;
class TweenSystem;

/// How a rotation tween reaches its end angle.
enum class RotateMode {
    Fast,           ///< the shortest way (at most 180°), ending at the same orientation
    FastBeyond360,  ///< the full difference of the angles, turning more than once if needed
};

/// The shape of a path between its points.
enum class PathType {
    Linear,  ///< straight segments, run at constant speed
};

/// The tween system of the scene that owns `t`.
TweenSystem& TweensFor(Transform& t);

/// Moves the world position to `end` over `duration` seconds.
Tween DOMove(Transform& t, Vec3 end, float duration);
/// Moves the world x to `end`, leaving y and z as they are at every step.
Tween DOMoveX(Transform& t, float end, float duration);
/// Moves the world y to `end`.
Tween DOMoveY(Transform& t, float end, float duration);
/// Moves the local position to `end`.
Tween DOLocalMove(Transform& t, Vec3 end, float duration);
/// Moves the local x to `end`.
Tween DOLocalMoveX(Transform& t, float end, float duration);
/// Moves the local y to `end`.
Tween DOLocalMoveY(Transform& t, float end, float duration);

/// Scales the local scale to `end`.
Tween DOScale(Transform& t, Vec3 end, float duration);
/// Scales the local scale to (`end`, `end`, `end`).
Tween DOScale(Transform& t, float end, float duration);
/// Scales the local x scale to `end`.
Tween DOScaleX(Transform& t, float end, float duration);
/// Scales the local y scale to `end`.
Tween DOScaleY(Transform& t, float end, float duration);

/// Turns the world rotation (degrees about z) to `end`.
Tween DORotate(Transform& t, float end, float duration, RotateMode mode = RotateMode::Fast);
/// Turns the local rotation to `end`.
Tween DOLocalRotate(Transform& t, float end, float duration, RotateMode mode = RotateMode::Fast);

/// Moves the world position to `end` in `numJumps` hops of height `power` above the straight
/// line (a negative power hops downwards); the ease shapes the progress along the way.
Tween DOJump(Transform& t, Vec3 end, float power, int numJumps, float duration);
/// Moves the world position from where it is through `points` in order, at constant speed
/// along the polyline (before the ease).
Tween DOPath(Transform& t, std::vector<Vec3> points, float duration, PathType type = PathType::Linear);
/// Like `DOPath` with points in the parent's space.
Tween DOLocalPath(Transform& t, std::vector<Vec3> points, float duration, PathType type = PathType::Linear);
/// Punches the local scale by `punch` and lets it swing back `vibrato` times, each swing past
/// the rest scale `elasticity` (0 to 1) as far as the swing before; it ends at the rest scale.
/// Eased Linear unless set otherwise.
Tween DOPunchScale(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);

/// Kills every tween of `t`; with `complete` each first jumps to its end. Returns how many.
int DOKill(Transform& t, bool complete = false);
/// Pauses every tween of `t`. Returns how many were playing.
int DOPause(Transform& t);
/// Resumes every paused tween of `t`. Returns how many were paused.
int DOPlay(Transform& t);

}  // namespace jf
