/*
 * Advances tweens frame by frame and gives out weak handles to them. Start stores a heap-allocated
 * core in a slot, and a handle names it by slot index plus generation, which Core and Resolve
 * check before a handle call touches it. AfterUpdate moves the clocks, ApplyAt turns the position
 * into eased progress for the driver, and callbacks run in between. Ending a tween merely flags
 * it; its core stays in place until Sweep at the end of AfterUpdate, so callbacks can kill or
 * start tweens while references to cores are in use.
 */
#include "platform/tween/tween_system.hpp"

#include <algorithm>

#include "platform/engine/game_object.hpp"

namespace jf {

namespace detail {
/// The state of one tween, owned by the system.
struct TweenCore {
    std::unique_ptr<TweenDriver> driver;
    const void* key = nullptr;
    std::shared_ptr<Anchor> life;
    // When set, it wins over `ease`.
    EaseFunction curve;
    std::function<void()> onComplete;
    std::function<void()> onStepComplete;
    std::function<void()> onUpdate;
    float duration = 0.0f;
    float delay = 0.0f;
    float delayLeft = 0.0f;
    float position = 0.0f;  // seconds into the current loop
    int loops = 1;          // −1: forever
    // Also picks the direction of a Yoyo loop and the offset of an Incremental one.
    int completed = 0;      // loops finished
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    // Cleared by End, while the core itself lives on until Sweep.
    bool active = true;
    bool playing = true;
    // Set once the driver has fixed its start and end; SetDelay and SetRelative are ignored from
    // then on.
    bool captured = false;
    bool relative = false;
    bool unscaled = false;
};
}  // namespace detail

using detail::TweenCore;

TweenTarget TweenTarget::Of(const Transform& transform) { return {&transform, transform.gameObject().Anchor()}; }
TweenTarget TweenTarget::Of(const Component& component) { return {&component, component.Anchor()}; }

// --- Handle ---------------------------------------------------------------------------------

TweenCore* Tween::Core() const {
    // The shared record outlives the system, so it must be checked before `system` is
    // dereferenced.
    if (!system || !systemLife || !systemLife->alive) return nullptr;
    return system->Resolve(index, generation);
}

Tween& Tween::SetEase(Ease ease) {
    if (TweenCore* c = Core()) {
        c->ease = ease;
        // ApplyAt prefers a curve, so an old one would hide the new ease.
        c->curve = nullptr;
    }
    return *this;
}

Tween& Tween::SetEase(EaseFunction curve) {
    if (TweenCore* c = Core()) c->curve = std::move(curve);
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    if (TweenCore* c = Core()) {
        // Any negative count becomes -1 and 0 becomes 1, so a finite tween plays at least one
        // loop.
        c->loops = count < 0 ? -1 : std::max(count, 1);
        c->loopType = type;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (TweenCore* c = Core(); c && !c->captured) {
        c->delay = std::max(0.0f, seconds);
        c->delayLeft = c->delay;
    }
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    if (TweenCore* c = Core(); c && !c->captured) c->relative = relative;
    return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool ignore) {
    if (TweenCore* c = Core()) c->unscaled = ignore;
    return *this;
}

Tween& Tween::From() {
    if (TweenCore* c = Core()) system->FromNow(*c);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> action) {
    if (TweenCore* c = Core()) c->onComplete = std::move(action);
    return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> action) {
    if (TweenCore* c = Core()) c->onStepComplete = std::move(action);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> action) {
    if (TweenCore* c = Core()) c->onUpdate = std::move(action);
    return *this;
}

void Tween::Kill(bool complete) {
    TweenCore* c = Core();
    if (!c) return;
    if (complete) system->CompleteNow(*c);
    else system->End(*c);
}

void Tween::Complete() {
    if (TweenCore* c = Core()) system->CompleteNow(*c);
}

void Tween::Pause() {
    if (TweenCore* c = Core()) c->playing = false;
}

void Tween::Play() {
    if (TweenCore* c = Core()) c->playing = true;
}

void Tween::Restart() {
    if (TweenCore* c = Core()) system->RestartNow(*c);
}

bool Tween::IsActive() const { return Core() != nullptr; }

bool Tween::IsPlaying() const {
    TweenCore* c = Core();
    return c && c->playing;
}

float Tween::Duration() const {
    TweenCore* c = Core();
    return c ? c->duration : 0.0f;
}

float Tween::Elapsed() const {
    TweenCore* c = Core();
    if (!c || !c->captured) return 0.0f;
    // Two finished loops of 0.5 s plus 0.2 s into the third give 1.2 s.
    return static_cast<float>(c->completed) * c->duration + c->position;
}

int Tween::CompletedLoops() const {
    TweenCore* c = Core();
    return c ? c->completed : 0;
}

const void* Tween::Target() const {
    TweenCore* c = Core();
    return c ? c->key : nullptr;
}

// --- System ---------------------------------------------------------------------------------

TweenSystem::TweenSystem(Scene& scene_) : SceneSystem(scene_) {}

// Handles share this record, so those that outlive the system turn inactive instead of following a
// dangling pointer.
TweenSystem::~TweenSystem() { life->alive = false; }

Tween TweenSystem::Start(TweenTarget target, std::unique_ptr<detail::TweenDriver> driver, float duration) {
    std::uint32_t slot;
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    // Cores live on the heap, so a reference to one survives when a callback starts a tween and
    // `slots` reallocates.
    auto core = std::make_unique<TweenCore>();
    core->driver = std::move(driver);
    core->key = target.key;
    core->life = std::move(target.life);
    core->duration = std::max(0.0f, duration);
    slots[slot].core = std::move(core);
    (updating ? incoming : running).push_back(slot);
    byTarget[target.key].push_back(slot);
    ++activeCount;
    return Tween(this, life, slot, slots[slot].generation);
}

TweenCore* TweenSystem::Resolve(std::uint32_t slot, std::uint32_t generation) const {
    if (slot >= slots.size()) return nullptr;
    const Slot& s = slots[slot];
    // Sweep raises the generation when it frees a slot: a handle to slot 3, generation 1, no
    // longer matches once the slot is at generation 2.
    if (s.generation != generation || !s.core || !s.core->active) return nullptr;
    return s.core.get();
}

void TweenSystem::End(TweenCore& c) {
    if (!c.active) return;
    c.active = false;
    --activeCount;
    ++endedCount;
}

// Finds a destroyed owner lazily and ends its tween without running any action.
bool TweenSystem::Gone(TweenCore& c) {
    if (!c.active) return true;
    if (c.life && !c.life->alive) {
        End(c);
        return true;
    }
    return false;
}

// Returns false when the action ended the tween or destroyed its owner; the caller must then stop,
// as the driver may reach into a dead object.
bool TweenSystem::Notify(TweenCore& c, const std::function<void()>& action) {
    if (action) action();
    return !Gone(c);
}

void TweenSystem::ApplyAt(TweenCore& c, float fraction) {
    // Odd loops of a Yoyo run backwards: with one loop finished, fraction 0.25 is evaluated at
    // 0.75.
    bool backwards = c.loopType == LoopType::Yoyo && c.completed % 2 == 1;
    float t = backwards ? 1.0f - fraction : fraction;
    float u = c.curve ? c.curve(t) : Evaluate(c.ease, t);
    // With one Incremental loop finished, a ValueDriver going from 0 to 2 at u = 0.5 writes 2 *
    // (0.5 + 1) = 3.
    c.driver->Apply(u, c.loopType == LoopType::Incremental ? c.completed : 0);
}

void TweenSystem::Advance(TweenCore& c, float dt) {
    if (!c.playing || Gone(c)) return;
    if (c.delayLeft > 0.0f) {
        if (dt < c.delayLeft) {
            c.delayLeft -= dt;
            return;
        }
        // Time beyond the delay counts towards the tween: dt 0.2 with 0.05 left to wait moves it
        // by 0.15.
        dt -= c.delayLeft;
        c.delayLeft = 0.0f;
    }
    if (!c.captured) {
        c.driver->Capture(c.relative);
        c.captured = true;
    }
    c.position += dt;
    // A long frame may finish several loops. At duration 0.5, position 0.4 and dt 0.3 the end
    // value is applied first, then 0.2 s of the next loop. A zero duration always enters here and
    // returns inside, so the division below never sees it.
    while (c.position >= c.duration) {
        ApplyAt(c, 1.0f);
        if (!Notify(c, c.onUpdate)) return;
        bool last = c.loops >= 0 && c.completed + 1 >= c.loops;
        // Raised after ApplyAt, which needs the count of the loop that is just ending.
        ++c.completed;
        if (last) {
            c.position = c.duration;
            // Ended before the last actions run, so the handle is already inactive inside them and
            // cannot change or kill this tween.
            End(c);
            if (c.onStepComplete) c.onStepComplete();
            if (c.onComplete) std::exchange(c.onComplete, nullptr)();
            return;
        }
        c.position = c.duration > 0.0f ? c.position - c.duration : 0.0f;
        if (c.onStepComplete) {
            auto step = c.onStepComplete;  // the action may replace itself
            if (!Notify(c, step)) return;
        }
        // A zero-length loop completes once per frame; a callback may also have paused it.
        if (c.duration <= 0.0f || !c.playing) return;
    }
    ApplyAt(c, c.position / c.duration);
    Notify(c, c.onUpdate);
}

void TweenSystem::CompleteNow(TweenCore& c) {
    if (Gone(c)) return;
    if (!c.captured) {
        c.driver->Capture(c.relative);
        c.captured = true;
    }
    bool forever = c.loops < 0;
    // Puts the tween in its last loop so ApplyAt lands where normal play would: a two-loop Yoyo
    // finishes back at its start value.
    if (!forever) c.completed = c.loops - 1;
    ApplyAt(c, 1.0f);
    ++c.completed;
    c.position = c.duration;
    End(c);
    if (!forever && c.onComplete) std::exchange(c.onComplete, nullptr)();
}

// Keeps the start value captured earlier. A tween still waiting for its first capture has nothing
// to rewind, so just its clock is reset.
void TweenSystem::RestartNow(TweenCore& c) {
    if (Gone(c)) return;
    c.completed = 0;
    c.position = 0.0f;
    c.delayLeft = c.delay;
    c.playing = true;
    if (c.captured) ApplyAt(c, 0.0f);
}

void TweenSystem::FromNow(TweenCore& c) {
    if (c.captured || Gone(c)) return;
    c.driver->CaptureFrom(c.relative);
    // Stops Advance from capturing again after the delay, which would undo the reversal. SetDelay
    // and SetRelative therefore have to come before From.
    c.captured = true;
    ApplyAt(c, 0.0f);
}

// Returns a copy, because completion actions may start tweens on the same target and change the
// indexed list during a loop over it.
std::vector<std::uint32_t> TweenSystem::SlotsOf(const void* target) const {
    std::vector<std::uint32_t> out;
    auto it = byTarget.find(target);
    if (it == byTarget.end()) return out;
    for (std::uint32_t s : it->second) {
        // Sweep drops the index entry together with the core, so a listed slot has a core, though
        // perhaps an ended one.
        const TweenCore& c = *slots[s].core;
        if (c.active && !(c.life && !c.life->alive)) out.push_back(s);
    }
    return out;
}

int TweenSystem::Kill(const void* target, bool complete) {
    int n = 0;
    for (std::uint32_t s : SlotsOf(target)) {
        TweenCore& c = *slots[s].core;
        if (!c.active) continue;  // an earlier completion action ended it
        if (complete) CompleteNow(c);
        else End(c);
        ++n;
    }
    return n;
}

int TweenSystem::Pause(const void* target) {
    int n = 0;
    for (std::uint32_t s : SlotsOf(target)) {
        TweenCore& c = *slots[s].core;
        if (c.playing) ++n;
        c.playing = false;
    }
    return n;
}

int TweenSystem::Play(const void* target) {
    int n = 0;
    for (std::uint32_t s : SlotsOf(target)) {
        TweenCore& c = *slots[s].core;
        if (!c.playing) ++n;
        c.playing = true;
    }
    return n;
}

bool TweenSystem::IsTweening(const void* target, bool playingOnly) const {
    auto it = byTarget.find(target);
    if (it == byTarget.end()) return false;
    for (std::uint32_t s : it->second) {
        const TweenCore& c = *slots[s].core;
        if (c.active && !(c.life && !c.life->alive) && (!playingOnly || c.playing)) return true;
    }
    return false;
}

std::vector<Tween> TweenSystem::TweensOf(const void* target) const {
    std::vector<Tween> out;
    for (std::uint32_t s : SlotsOf(target)) out.push_back(Tween(const_cast<TweenSystem*>(this), life, s, slots[s].generation));
    return out;
}

void TweenSystem::KillAll(bool complete) {
    // Works on a snapshot, so tweens started by completion actions are not killed. Entries that
    // have already ended are skipped by End and CompleteNow themselves.
    std::vector<std::uint32_t> all(running);
    all.insert(all.end(), incoming.begin(), incoming.end());
    for (std::uint32_t s : all) {
        TweenCore& c = *slots[s].core;
        if (complete) CompleteNow(c);
        else End(c);
    }
}

std::size_t TweenSystem::ActiveCount() const { return activeCount; }

void TweenSystem::AfterUpdate(float dt) {
    const float real = scene().time().unscaledDeltaTime;
    updating = true;
    // Tweens started by callbacks go to `incoming`, so `running` does not grow during this loop.
    for (std::size_t i = 0; i < running.size(); ++i) {
        TweenCore* c = slots[running[i]].core.get();
        if (c->active) Advance(*c, c->unscaled ? real : dt);
    }
    updating = false;
    // Must precede Sweep, which looks through `running` alone and then resets the ended count; a
    // tween started and killed in this update would otherwise be missed.
    running.insert(running.end(), incoming.begin(), incoming.end());
    incoming.clear();
    Sweep();
}

void TweenSystem::Sweep() {
    if (endedCount == 0) return;
    // The ended tweens' actions are released after the list is settled: releasing a captured
    // object may itself kill or start tweens.
    std::vector<std::unique_ptr<TweenCore>> released;
    std::erase_if(running, [&](std::uint32_t s) {
        Slot& slot = slots[s];
        if (slot.core->active) return false;
        auto entry = byTarget.find(slot.core->key);
        std::erase(entry->second, s);
        if (entry->second.empty()) byTarget.erase(entry);
        released.push_back(std::move(slot.core));
        ++slot.generation;
        freeSlots.push_back(s);
        return true;
    });
    // Reset before the release, so tweens ended by destructors are counted for the next sweep.
    endedCount = 0;
    released.clear();
}

}  // namespace jf
