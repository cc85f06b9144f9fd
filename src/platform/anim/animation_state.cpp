/*
 * Keeps the playback clocks of a skeleton's tracks and turns them into a blended pose.
 * `SetAnimation` and `AddAnimation` make entries, and `Start` makes one current, moving the entry
 * it replaces into the track's fade slot when a crossfade applies. `Update` advances the clocks
 * and promotes queued entries as they fall due; `Apply` only reads the clocks. Entries are shared
 * handles, so the delay, speed or fade of a queued one can still be changed.
 */
#include "platform/anim/animation_state.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log/log.hpp"

namespace jf {

// With a duration of 2, a time of 5 gives 1 for a looping entry and 2 for one that does not loop.
// A negative time, the wait before a delayed start, reads as 0.
float TrackEntry::animationTime() const {
    const float d = anim->duration;
    if (time <= 0.0f) return 0.0f;
    if (loop && d > 0.0f) return std::fmod(time, d);
    return std::min(time, d);
}

AnimationState::AnimationState(SkeletonDataRef data) : shared(std::move(data)) {}

const Animation* AnimationState::Lookup(std::string_view name) const {
    const Animation* a = shared->FindAnimation(name);
    if (!a) Log::Error("skeleton \"" + shared->name() + "\": no animation \"" + std::string(name) + "\"");
    return a;
}

AnimationState::Track& AnimationState::TrackAt(int track) {
    // A negative number means track 0 here. Growing the vector can move the tracks, so a reference
    // from an earlier call must not be kept.
    const auto i = static_cast<std::size_t>(std::max(0, track));
    if (tracks.size() <= i) tracks.resize(i + 1);
    return tracks[i];
}

TrackEntryRef AnimationState::NewEntry(const Animation& a, bool loop) {
    TrackEntryRef e(new TrackEntry(a));
    e->loop = loop;
    e->mixDuration = defaultMix;
    return e;
}

void AnimationState::Start(Track& t, TrackEntryRef entry, float time) {
    // An entry still waiting for its delayed start has shown no pose, so there is nothing to fade
    // from. Only one outgoing entry is kept: a fade already running loses its older source.
    if (t.current && t.current->time >= 0.0f && entry->mixDuration > 0.0f) {
        t.mixingFrom = t.current;
        t.mixTime = 0.0f;
    } else {
        t.mixingFrom.reset();
    }
    entry->time = time;
    t.current = std::move(entry);
}

TrackEntryRef AnimationState::SetAnimation(int track, std::string_view name, bool loop) {
    const Animation* a = Lookup(name);
    if (!a) return nullptr;
    Track& t = TrackAt(track);
    t.queue.clear();
    TrackEntryRef e = NewEntry(*a, loop);
    Start(t, e, 0.0f);
    return e;
}

TrackEntryRef AnimationState::AddAnimation(int track, std::string_view name, bool loop, float delay) {
    const Animation* a = Lookup(name);
    if (!a) return nullptr;
    Track& t = TrackAt(track);
    TrackEntryRef e = NewEntry(*a, loop);
    e->delay = delay;
    if (!t.current) {
        Start(t, e, delay > 0.0f ? -delay : 0.0f);
        return e;
    }
    // Only the head of the queue needs this; the entries behind it keep 0, because the one before
    // them will start from 0.
    if (t.queue.empty()) e->queuedAt = t.current->time;
    t.queue.push_back(e);
    return e;
}

void AnimationState::ClearTrack(int track) {
    if (track < 0 || static_cast<std::size_t>(track) >= tracks.size()) return;
    tracks[static_cast<std::size_t>(track)] = Track{};
}

void AnimationState::ClearTracks() { tracks.clear(); }

TrackEntry* AnimationState::GetCurrent(int track) const {
    if (track < 0 || static_cast<std::size_t>(track) >= tracks.size()) return nullptr;
    return tracks[static_cast<std::size_t>(track)].current.get();
}

std::vector<TrackEntry*> AnimationState::Queue(int track) const {
    std::vector<TrackEntry*> out;
    if (track < 0 || static_cast<std::size_t>(track) >= tracks.size()) return out;
    for (const TrackEntryRef& e : tracks[static_cast<std::size_t>(track)].queue) out.push_back(e.get());
    return out;
}

float AnimationState::DueTime(const TrackEntry& current, const TrackEntry& next) {
    if (next.delay > 0.0f) return next.delay;
    const float d = current.anim->duration;
    if (!current.loop || d <= 0.0f) return d;
    // The end of the cycle in progress at queuing: with a duration of 2 and `queuedAt` 5,
    // floor(2.5) + 1 = 3 cycles, so 6.
    return (std::floor(std::max(0.0f, next.queuedAt) / d) + 1.0f) * d;
}

namespace {

// How many times an entry reaches the end of its animation while its time goes from `before`
// to `after`.
int Completions(const TrackEntry& e, float before, float after) {
    const float d = e.animation().duration;
    before = std::max(before, 0.0f);
    if (after < before) return 0;
    if (d <= 0.0f) return before <= 0.0f && after > 0.0f ? 1 : 0;
    if (!e.loop) return before < d && after >= d ? 1 : 0;
    // Going from 1.5 to 4.2 with a duration of 2 gives 2 - 0 = 2 ends. The cap bounds the
    // callbacks one step can cause.
    return static_cast<int>(std::min(std::floor(after / d) - std::floor(before / d), 1000.0f));
}

}  // namespace

void AnimationState::Update(float dt) {
    struct Completed {
        TrackEntryRef entry;
        int times;
    };
    std::vector<Completed> completed;
    const float delta = std::max(0.0f, dt) * timeScale;
    for (Track& t : tracks) {
        if (t.mixingFrom) {
            t.mixingFrom->time += delta * t.mixingFrom->timeScale;
            t.mixTime += delta;
            if (!t.current || t.mixTime >= t.current->mixDuration) t.mixingFrom.reset();
        }
        float left = delta;
        while (t.current) {
            TrackEntryRef cur = t.current;
            const float step = left * cur->timeScale;
            float by = step;
            bool switchNow = false;
            if (!t.queue.empty()) {
                const float due = DueTime(*cur, *t.queue.front());
                if (cur->time + step >= due) {
                    // Stops the entry exactly at the due point and hands the rest on. At time 0.9,
                    // due 1.0, speed 2 and 0.3 left, `need` is 0.1, which costs 0.05, so the next
                    // entry gets 0.25.
                    const float need = std::max(0.0f, due - cur->time);
                    by = need;
                    left -= cur->timeScale > 0.0f ? std::min(left, need / cur->timeScale) : 0.0f;
                    switchNow = true;
                }
            }
            const float before = cur->time;
            cur->time += by;
            if (int n = Completions(*cur, before, cur->time); n > 0 && cur->onComplete) completed.push_back({cur, n});
            if (!switchNow) break;
            TrackEntryRef next = t.queue.front();
            t.queue.pop_front();
            Start(t, std::move(next), 0.0f);
        }
    }
    // Callbacks run once every track is settled, so they may set or queue animations freely.
    for (Completed& c : completed)
        for (int i = 0; i < c.times && c.entry->onComplete; ++i) c.entry->onComplete(*c.entry);
}

bool AnimationState::Apply(Skeleton& skeleton) const {
    const bool playing = std::any_of(tracks.begin(), tracks.end(), [](const Track& t) { return t.current && t.current->time >= 0.0f; });
    if (!playing) return false;
    // Timelines write only what they key and blend from what the skeleton holds, so without this
    // reset the last frame's pose would leak in.
    skeleton.SetToSetupPose();
    for (const Track& t : tracks) {
        if (!t.current || t.current->time < 0.0f) continue;
        float alpha = 1.0f;
        if (t.mixingFrom && t.current->mixDuration > 0.0f) {
            // The outgoing entry goes on at full weight, then the current one over it: 0.1 seconds
            // into a 0.4 second fade its weight is 0.25.
            t.mixingFrom->animation().Apply(skeleton, t.mixingFrom->animationTime(), 1.0f);
            alpha = std::min(1.0f, t.mixTime / t.current->mixDuration);
        }
        t.current->animation().Apply(skeleton, t.current->animationTime(), alpha);
    }
    return true;
}

}  // namespace jf
