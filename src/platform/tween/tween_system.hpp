#pragma once
// The tween runner of a scene: advances every running tween once per frame, after `Update`,
// delayed calls and routines and before `LateUpdate`.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/scene.hpp"
#include "platform/tween/tween.hpp"

namespace jf {

namespace detail {
/// A driver over a getter and a setter of a value that supports +, − and × float
/// (float, Vec2, Vec3, Color).
template <class T, class Get, class Set>
class ValueDriver final : public TweenDriver {
public:
    ValueDriver(Get g, Set s, T endValue) : get(std::move(g)), set(std::move(s)), given(endValue) {}
    void Capture(bool relative) override {
        start = get();
        end = relative ? start + given : given;
    }
    void CaptureFrom(bool relative) override {
        end = get();
        start = relative ? end + given : given;
    }
    void Apply(float u, int cycles) override {
        if (cycles == 0 && u == 0.0f) set(start);
        else if (cycles == 0 && u == 1.0f) set(end);
        else set(start + (end - start) * (u + static_cast<float>(cycles)));
    }

private:
    Get get;
    Set set;
    T given;
    T start{};
    T end{};
};
}  // namespace detail

/// Runs the scene's tweens. Reach it with `scene.System<TweenSystem>()`; the shortcuts in
/// `transform_tweens.hpp` and `value_tweens.hpp` find it themselves.
///
/// A tween waits its delay, then reads its start value and changes the value every frame by
/// scaled game time (or real time with `SetIgnoreTimeScale`). A tween started during the tween
/// update (from a callback) first moves in the next frame. Killing, pausing or starting tweens
/// from any callback is safe, and a tween whose target object was destroyed ends silently.
class TweenSystem final : public SceneSystem {
public:
    /// The runner of `scene` (created by `Scene::System`).
    explicit TweenSystem(Scene& scene);
    ~TweenSystem() override;

    /// Starts a tween of the value behind `getter`/`setter` towards `end` over `duration` seconds,
    /// with the default ease `OutQuad`, one loop, no delay.
    template <class T, class Get, class Set>
    Tween To(TweenTarget target, Get getter, Set setter, T end, float duration) {
        return Start(std::move(target),
                     std::make_unique<detail::ValueDriver<T, Get, Set>>(std::move(getter), std::move(setter), end),
                     duration);
    }
    /// Starts a tween with a driver of its own (paths, jumps and other shaped tweens).
    Tween Start(TweenTarget target, std::unique_ptr<detail::TweenDriver> driver, float duration);

    /// Kills every tween of `target`; with `complete` each first jumps to its end. Returns how many.
    int Kill(const void* target, bool complete = false);
    /// Pauses every tween of `target`. Returns how many were playing.
    int Pause(const void* target);
    /// Resumes every paused tween of `target`. Returns how many were paused.
    int Play(const void* target);
    /// True while `target` has an active tween (a playing one, with `playingOnly`).
    bool IsTweening(const void* target, bool playingOnly = false) const;
    /// Handles to the active tweens of `target`, oldest first.
    std::vector<Tween> TweensOf(const void* target) const;
    /// Kills every tween; with `complete` each first jumps to its end.
    void KillAll(bool complete = false);
    /// Number of active tweens.
    std::size_t ActiveCount() const;

    /// Advances every tween by `dt` seconds of game time (called by the scene every frame).
    void AfterUpdate(float dt) override;

private:
    friend class Tween;
    struct Slot {
        std::unique_ptr<detail::TweenCore> core;
        std::uint32_t generation = 1;
    };

    detail::TweenCore* Resolve(std::uint32_t slot, std::uint32_t generation) const;
    void Advance(detail::TweenCore& c, float dt);
    void ApplyAt(detail::TweenCore& c, float fraction);
    bool Gone(detail::TweenCore& c);
    bool Notify(detail::TweenCore& c, const std::function<void()>& action);
    void End(detail::TweenCore& c);
    void CompleteNow(detail::TweenCore& c);
    void RestartNow(detail::TweenCore& c);
    void FromNow(detail::TweenCore& c);
    std::vector<std::uint32_t> SlotsOf(const void* target) const;
    void Sweep();

    std::shared_ptr<detail::Anchor> life = std::make_shared<detail::Anchor>();
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::vector<std::uint32_t> running;   // slots of live tweens, oldest first
    std::vector<std::uint32_t> incoming;  // started during the update; join after it
    std::unordered_map<const void*, std::vector<std::uint32_t>> byTarget;  // slots per key, oldest first
    std::size_t activeCount = 0;
    std::size_t endedCount = 0;            // ended but not yet swept
    bool updating = false;
};

}  // namespace jf
