#pragma once
// Tween handles: a weak reference to one running tween, with the chainable settings game code
// gives it right after starting it:
//
//   DOLocalMoveY(transform(), origin.y + 0.2f, 0.02f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/engine/handle.hpp"
#include "platform/tween/ease.hpp"

namespace jf {

class Component;
class Transform;
class TweenSystem;

/// How a looping tween starts its next loop.
enum class LoopType {
    Restart,      ///< jumps back to the start value
    Yoyo,         ///< runs back to the start value, the ease reversed in time
    Incremental,  ///< starts from where the last loop ended and adds the change again
};

/// What a tween acts on: the key that kill, pause and play by target match (usually the
/// transform or component that is tweened), and the liveness record of the object that owns
/// it. A tween whose owner was destroyed ends silently without touching it.
struct TweenTarget {
    const void* key = nullptr;             ///< what kill, pause and play by target match
    std::shared_ptr<detail::Anchor> life;  ///< null: the target never dies

    /// A transform, alive while its scene object lives.
    static TweenTarget Of(const Transform& transform);
    /// A component, alive while it lives.
    static TweenTarget Of(const Component& component);
};

namespace detail {
/// Reads and writes the tweened value. The system calls `Capture` once when the tween starts
/// (after its delay) and `Apply` whenever the value changes.
class TweenDriver {
public:
    virtual ~TweenDriver() = default;
    /// Reads the start value from the target and fixes the change the tween makes.
    virtual void Capture(bool relative) = 0;
    /// Makes the tween run from its end value (or the current value plus it, when relative) to
    /// the current value.
    virtual void CaptureFrom(bool relative) = 0;
    /// Writes the value at eased progress `u` (0 start, 1 end) after `cycles` incremental loops.
    virtual void Apply(float u, int cycles) = 0;
};
struct TweenCore;
}  // namespace detail

/// A weak handle to a tween. Every operation does nothing (and every query answers "not
/// active") once the tween has completed or been killed, or when the handle is empty, so a
/// component may keep the handle of a tween that is long gone.
class Tween {
public:
    /// An empty handle.
    Tween() = default;

    /// Sets a standard ease (the default is `Ease::OutQuad`).
    Tween& SetEase(Ease ease);
    /// Sets a custom curve from time fraction to value fraction.
    Tween& SetEase(EaseFunction curve);
    /// Plays the tween `count` times (−1: forever) with the given loop type.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    /// Waits `seconds` before the first value change; the start value is read after the wait.
    /// Has no effect once the tween has started.
    Tween& SetDelay(float seconds);
    /// Treats the end value as an offset from the start value.
    Tween& SetRelative(bool relative = true);
    /// Runs on real time, ignoring the scene's time scale (for menus shown while the game is paused).
    Tween& SetIgnoreTimeScale(bool ignore = true);
    /// Turns the tween around: the target jumps to the end value now and runs back to the value
    /// it has at this call. Call it right after creating the tween.
    Tween& From();
    /// Runs `action` once, when the last loop ends (never for a tween that loops forever).
    Tween& OnComplete(std::function<void()> action);
    /// Runs `action` at the end of every loop (the last one included, before `OnComplete`).
    Tween& OnStepComplete(std::function<void()> action);
    /// Runs `action` after every value change.
    Tween& OnUpdate(std::function<void()> action);

    /// Ends the tween where it is; with `complete` it first jumps to its end and runs `OnComplete`.
    void Kill(bool complete = false);
    /// Jumps to the end value (of the last loop; of the current loop for a tween that loops
    /// forever), runs `OnComplete` if the tween ends by itself, and ends it.
    void Complete();
    /// Stops the clock of the tween (its delay too) until `Play`.
    void Pause();
    /// Resumes a paused tween.
    void Play();
    /// Rewinds to the start value and plays again from the beginning, delay included.
    void Restart();

    /// True until the tween has completed or been killed.
    bool IsActive() const;
    /// True while active and not paused.
    bool IsPlaying() const;
    /// Length of one loop in seconds (0 when not active).
    float Duration() const;
    /// Seconds played since the delay ended, over every loop so far (0 when not active).
    float Elapsed() const;
    /// Number of loops finished so far.
    int CompletedLoops() const;
    /// The key of the target (nullptr when not active).
    const void* Target() const;

    /// True when the handle refers to a tween that is still active.
    explicit operator bool() const { return IsActive(); }
    /// True when both handles refer to the same tween.
    bool operator==(const Tween& o) const { return system == o.system && index == o.index && generation == o.generation; }

private:
    friend class TweenSystem;
    Tween(TweenSystem* sys, std::shared_ptr<detail::Anchor> life, std::uint32_t slot, std::uint32_t gen)
        : system(sys), systemLife(std::move(life)), index(slot), generation(gen) {}
    detail::TweenCore* Core() const;

    TweenSystem* system = nullptr;
    std::shared_ptr<detail::Anchor> systemLife;
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
};

}  // namespace jf
