/*
 * Builds tweens that write a transform's position, rotation or scale, and hands them to the tween
 * system of its scene. Plain moves and scales pass a getter and a setter; rotation, jump, path and
 * punch pass a driver. A driver reads the transform in Capture or CaptureFrom, not when built, and
 * Apply works from what was captured, so a capture must come first. All of them hold a raw
 * pointer, so the transform must exist whenever they run.
 */
#include "platform/tween/transform_tweens.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/tween/tween_system.hpp"

namespace jf {
namespace {

Vec3 ReadPosition(const Transform& t, bool local) { return local ? t.localPosition() : t.position(); }

void WritePosition(Transform& t, bool local, Vec3 p) {
    if (local) t.SetLocalPosition(p);
    else t.SetPosition(p);
}

/// A rotation about z; the fast mode picks the shortest way at the start.
class RotateDriver final : public detail::TweenDriver {
public:
    RotateDriver(Transform& t, bool localSpace, float endAngle, RotateMode m)
        : xf(&t), local(localSpace), given(endAngle), mode(m) {}
    // The present angle becomes the start. In Fast mode an absolute end is replaced by the nearest
    // equal orientation: from 350 to 10 the end becomes 370, a turn of 20 and not of -340. A
    // relative turn keeps its full size in either mode.
    void Capture(bool relative) override {
        start = Read();
        end = relative ? start + given : given;
        if (mode == RotateMode::Fast && !relative) end = start + Mathf::DeltaAngle(start, end);
    }
    // The tween ends at the present angle here, so Fast shifts the start and leaves the end
    // exactly as read.
    void CaptureFrom(bool relative) override {
        end = Read();
        start = relative ? end + given : given;
        if (mode == RotateMode::Fast && !relative) start = end + Mathf::DeltaAngle(end, start);
    }
    // Each finished cycle adds the whole span again: a turn from 0 to 90 at u = 0.5 with cycles =
    // 2 sets 225.
    void Apply(float u, int cycles) override {
        float angle = start + (end - start) * (u + static_cast<float>(cycles));
        if (local) xf->SetLocalRotation(angle);
        else xf->SetRotation(angle);
    }

private:
    float Read() const { return local ? xf->localRotation() : xf->rotation(); }
    Transform* xf;
    bool local;
    float given;
    RotateMode mode;
    float start = 0.0f;
    float end = 0.0f;
};

/// Hops along the straight line from the start to the end position.
class JumpDriver final : public detail::TweenDriver {
public:
    // At least one hop, since a count of 0 would keep the phase at 0 and flatten the arc.
    JumpDriver(Transform& t, Vec3 endPosition, float jumpPower, int jumps)
        : xf(&t), given(endPosition), power(jumpPower), count(std::max(jumps, 1)) {}
    void Capture(bool relative) override {
        start = xf->position();
        end = relative ? start + given : given;
    }
    void CaptureFrom(bool relative) override {
        end = xf->position();
        start = relative ? end + given : given;
    }
    // Adds an arc to the straight line: s runs from 0 towards 1 within each hop, and 4 * s * (1 -
    // s) peaks at 1 in the middle. With count 3, u = 0.5 gives phase 1.5 and s = 0.5, the top of
    // the second hop. At u = 1, s is 0 again, so the jump lands on the line.
    void Apply(float u, int cycles) override {
        Vec3 p = start + (end - start) * (u + static_cast<float>(cycles));
        float phase = u * static_cast<float>(count);
        float s = phase - std::floor(phase);
        p.y += 4.0f * power * s * (1.0f - s);
        xf->SetPosition(p);
    }

private:
    Transform* xf;
    Vec3 given;
    float power;
    int count;
    Vec3 start;
    Vec3 end;
};

/// Runs through a polyline at constant speed; eases past 0 or 1 carry on along the end segments.
class PathDriver final : public detail::TweenDriver {
public:
    PathDriver(Transform& t, bool localSpace, std::vector<Vec3> pts) : xf(&t), local(localSpace), given(std::move(pts)) {}
    // The path begins at the present position. Relative points are each offset from that position,
    // not from the point before.
    void Capture(bool relative) override {
        Vec3 here = ReadPosition(*xf, local);
        points.assign(1, here);
        for (Vec3 p : given) points.push_back(relative ? here + p : p);
        Measure();
    }
    // Walks the given points from last to first and ends at the present position: A, B become B,
    // A, here.
    void CaptureFrom(bool relative) override {
        Vec3 here = ReadPosition(*xf, local);
        points.clear();
        for (auto it = given.rbegin(); it != given.rend(); ++it) points.push_back(relative ? here + *it : *it);
        points.push_back(here);
        Measure();
    }
    void Apply(float u, int cycles) override {
        // Shifts later cycles by the displacement from first to last point, so that each begins
        // where the one before ended.
        Vec3 offset = (points.back() - points.front()) * static_cast<float>(cycles);
        WritePosition(*xf, local, At(u) + offset);
    }

private:
    // Must run after each change of the points, because At needs one running total per point:
    // (0,0), (3,0), (3,4) give 0, 3, 7.
    void Measure() {
        lengths.assign(1, 0.0f);
        for (std::size_t i = 1; i < points.size(); ++i) lengths.push_back(lengths.back() + (points[i] - points[i - 1]).Length());
    }
    // Finds the point at fraction u of the whole length. With lengths 0, 3, 7, u = 0.5 gives d =
    // 3.5, i = 2 and f = 0.125, an eighth of the way along the second segment.
    Vec3 At(float u) const {
        // No points were given; the search below needs at least one segment.
        if (points.size() == 1) return points[0];
        float total = lengths.back();
        if (total <= 0.0f) return u >= 1.0f ? points.back() : points.front();
        float d = u * total;
        // The segment holding distance d (the first or last one outside the path).
        auto it = std::upper_bound(lengths.begin() + 1, lengths.end() - 1, d);
        std::size_t i = static_cast<std::size_t>(it - lengths.begin());
        float segment = lengths[i] - lengths[i - 1];
        // An overshooting ease takes f outside 0 to 1, which extends the end segment: u = 1.1 in
        // the example gives d = 7.7 and f = 1.175. A segment without length counts as finished.
        float f = segment > 0.0f ? (d - lengths[i - 1]) / segment : 1.0f;
        return points[i - 1] + (points[i] - points[i - 1]) * f;
    }

    Transform* xf;
    bool local;
    std::vector<Vec3> given;
    std::vector<Vec3> points;
    std::vector<float> lengths;  // distance along the path to each point
};

/// A damped swing of the local scale around its rest value.
class PunchScaleDriver final : public detail::TweenDriver {
public:
    PunchScaleDriver(Transform& t, Vec3 amount, int swings, float elastic)
        : xf(&t), punch(amount), vibrato(std::max(swings, 1)), elasticity(std::clamp(elastic, 0.0f, 1.0f)) {}
    void Capture(bool) override { rest = xf->localScale(); }
    void CaptureFrom(bool relative) override { Capture(relative); }
    // The sine makes `vibrato` half-waves, the negative ones scaled by `elasticity`, and the
    // fading factor brings u = 1 back to rest. With vibrato 2 and elasticity 0.5, u = 0.25 adds
    // 0.75 of the punch and u = 0.75 takes away 0.125 of it. Cycles are ignored, so repeats do not
    // build up.
    void Apply(float u, int) override {
        float wave = std::sin(Mathf::PI * static_cast<float>(vibrato) * u);
        if (wave < 0.0f) wave *= elasticity;
        xf->SetLocalScale(rest + punch * (wave * (1.0f - std::clamp(u, 0.0f, 1.0f))));
    }

private:
    Transform* xf;
    Vec3 punch;
    int vibrato;
    float elasticity;
    Vec3 rest;
};

Tween Shaped(Transform& t, std::unique_ptr<detail::TweenDriver> driver, float duration) {
    return TweensFor(t).Start(TweenTarget::Of(t), std::move(driver), duration);
}

}  // namespace

TweenSystem& TweensFor(Transform& t) { return t.gameObject().scene().System<TweenSystem>(); }

Tween DOMove(Transform& t, Vec3 end, float duration) {
    Transform* x = &t;
    return TweensFor(t).To(TweenTarget::Of(t), [x] { return x->position(); }, [x](Vec3 p) { x->SetPosition(p); }, end,
                           duration);
}

Tween DOMoveX(Transform& t, float end, float duration) {
    Transform* x = &t;
    return TweensFor(t).To(
        TweenTarget::Of(t), [x] { return x->position().x; },
        [x](float v) {
            // Read afresh at every step, so that changes made to y and z meanwhile survive; the
            // other single-axis tweens do the same.
            Vec3 p = x->position();
            p.x = v;
            x->SetPosition(p);
        },
        end, duration);
}

Tween DOMoveY(Transform& t, float end, float duration) {
    Transform* x = &t;
    return TweensFor(t).To(
        TweenTarget::Of(t), [x] { return x->position().y; },
        [x](float v) {
            Vec3 p = x->position();
            p.y = v;
            x->SetPosition(p);
        },
        end, duration);
}

Tween DOLocalMove(Transform& t, Vec3 end, float duration) {
    Transform* x = &t;
    return TweensFor(t).To(TweenTarget::Of(t), [x] { return x->localPosition(); },
                           [x](Vec3 p) { x->SetLocalPosition(p); }, end, duration);
}

Tween DOLocalMoveX(Transform& t, float end, float duration) {
    Transform* x = &t;
    return TweensFor(t).To(
        TweenTarget::Of(t), [x] { return x->localPosition().x; },
        [x](float v) {
            Vec3 p = x->localPosition();
            p.x = v;
            x->SetLocalPosition(p);
        },
        end, duration);
}

Tween DOLocalMoveY(Transform& t, float end, float duration) {
    Transform* x = &t;
    return TweensFor(t).To(
        TweenTarget::Of(t), [x] { return x->localPosition().y; },
        [x](float v) {
            Vec3 p = x->localPosition();
            p.y = v;
            x->SetLocalPosition(p);
        },
        end, duration);
}

Tween DOScale(Transform& t, Vec3 end, float duration) {
    Transform* x = &t;
    return TweensFor(t).To(TweenTarget::Of(t), [x] { return x->localScale(); }, [x](Vec3 s) { x->SetLocalScale(s); },
                           end, duration);
}

Tween DOScale(Transform& t, float end, float duration) { return DOScale(t, Vec3{end, end, end}, duration); }

Tween DOScaleX(Transform& t, float end, float duration) {
    Transform* x = &t;
    return TweensFor(t).To(
        TweenTarget::Of(t), [x] { return x->localScale().x; },
        [x](float v) {
            Vec3 s = x->localScale();
            s.x = v;
            x->SetLocalScale(s);
        },
        end, duration);
}

Tween DOScaleY(Transform& t, float end, float duration) {
    Transform* x = &t;
    return TweensFor(t).To(
        TweenTarget::Of(t), [x] { return x->localScale().y; },
        [x](float v) {
            Vec3 s = x->localScale();
            s.y = v;
            x->SetLocalScale(s);
        },
        end, duration);
}

Tween DORotate(Transform& t, float end, float duration, RotateMode mode) {
    return Shaped(t, std::make_unique<RotateDriver>(t, false, end, mode), duration);
}

Tween DOLocalRotate(Transform& t, float end, float duration, RotateMode mode) {
    return Shaped(t, std::make_unique<RotateDriver>(t, true, end, mode), duration);
}

Tween DOJump(Transform& t, Vec3 end, float power, int numJumps, float duration) {
    return Shaped(t, std::make_unique<JumpDriver>(t, end, power, numJumps), duration);
}

Tween DOPath(Transform& t, std::vector<Vec3> points, float duration, PathType) {
    return Shaped(t, std::make_unique<PathDriver>(t, false, std::move(points)), duration);
}

Tween DOLocalPath(Transform& t, std::vector<Vec3> points, float duration, PathType) {
    return Shaped(t, std::make_unique<PathDriver>(t, true, std::move(points)), duration);
}

Tween DOPunchScale(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
    // Replaces the default OutQuad, which would reach u = 0.75 at half time and crowd the swings
    // into the start.
    return Shaped(t, std::make_unique<PunchScaleDriver>(t, punch, vibrato, elasticity), duration).SetEase(Ease::Linear);
}

// These three select tweens by the transform's address, so they act on its moves, turns and scales
// alike.
int DOKill(Transform& t, bool complete) { return TweensFor(t).Kill(&t, complete); }
int DOPause(Transform& t) { return TweensFor(t).Pause(&t); }
int DOPlay(Transform& t) { return TweensFor(t).Play(&t); }

}  // namespace jf
