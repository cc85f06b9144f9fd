#pragma once
// The animation state: which animation plays on each track, what is queued after it, and how
// far each has played. It poses a skeleton; it does not own one.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/skeleton.hpp"

namespace jf {

/// One animation played (or queued) on a track.
class TrackEntry final {
public:
    /// The animation.
    const Animation& animation() const { return *anim; }
    /// The animation's name.
    const std::string& name() const { return anim->name; }

    /// Whether the animation loops; a non-looping one holds its last pose when it ends.
    bool loop = false;
    /// For a queued entry: seconds after the start of the entry before it at which this one
    /// starts; 0 or less starts it when the entry before it ends (the end of the loop cycle in
    /// progress, for a looping one). On an empty track: seconds to wait before starting.
    float delay = 0.0f;
    /// Speed of this entry (1: as authored).
    float timeScale = 1.0f;
    /// Seconds of crossfade from the entry before (0: a clean cut).
    float mixDuration = 0.0f;
    /// Called each time the animation reaches its end (every cycle, for a looping one).
    std::function<void(TrackEntry&)> onComplete;

    /// Seconds this entry has played (negative while a delayed start on an empty track waits).
    float trackTime() const { return time; }
    /// Seconds into the animation: wrapped for a looping entry, held at the end otherwise.
    float animationTime() const;
    /// True once the animation has reached its end at least once.
    bool complete() const { return time >= anim->duration; }

private:
    friend class AnimationState;
    explicit TrackEntry(const Animation& a) : anim(&a) {}
    const Animation* anim;
    float time = 0.0f;
    float queuedAt = 0.0f;   // track time of the entry before when this one became its successor
};

/// A shared handle on a track entry; it stays readable after the entry ended or was replaced.
using TrackEntryRef = std::shared_ptr<TrackEntry>;

/// Plays animations of one skeleton data on numbered tracks (the game uses track 0; higher
/// tracks are applied over lower ones). `Update` advances time; `Apply` poses a skeleton.
class AnimationState final {
public:
    /// A state for animations of `data` (not null).
    explicit AnimationState(SkeletonDataRef data);

    /// Plays `name` on `track` now, from its start, dropping the current entry and the queue.
    /// Returns nullptr (after an error line naming the skeleton and the animation) when the
    /// data has no such animation; the track is then left as it was.
    TrackEntryRef SetAnimation(int track, std::string_view name, bool loop);
    /// Queues `name` on `track` after the last entry (see `TrackEntry::delay`); on an empty
    /// track it becomes current at once (its start waits `delay` seconds). Returns nullptr for
    /// an unknown name, as `SetAnimation` does.
    TrackEntryRef AddAnimation(int track, std::string_view name, bool loop, float delay);
    /// Stops `track`: its current entry and its queue are dropped; the pose stays as it was.
    void ClearTrack(int track);
    /// Stops every track.
    void ClearTracks();
    /// The entry playing on `track`, or nullptr.
    TrackEntry* GetCurrent(int track) const;
    /// The queued entries of `track`, next first.
    std::vector<TrackEntry*> Queue(int track) const;

    /// Advances every track by `dt` seconds × `timeScale`; queued entries start when due (the
    /// time beyond the due point counts for them), completion callbacks run.
    void Update(float dt);
    /// Poses `skeleton`: when any track plays, bones and slots start from the setup pose and
    /// each track's animation is applied over it, lower tracks first. Returns false, leaving
    /// the pose untouched, when nothing plays.
    bool Apply(Skeleton& skeleton) const;

    /// Speed of every track (1: as authored; 0: frozen).
    float timeScale = 1.0f;
    /// Crossfade given to new entries (0: a clean cut).
    float defaultMix = 0.0f;

    /// The data the animations come from.
    const SkeletonData& data() const { return *shared; }

private:
    struct Track {
        TrackEntryRef current;
        std::deque<TrackEntryRef> queue;
        TrackEntryRef mixingFrom;
        float mixTime = 0.0f;
    };
    const Animation* Lookup(std::string_view name) const;
    Track& TrackAt(int track);
    TrackEntryRef NewEntry(const Animation& a, bool loop);
    void Start(Track& t, TrackEntryRef entry, float time);
    static float DueTime(const TrackEntry& current, const TrackEntry& next);
    void UpdateTrack(Track& t, float delta);

    SkeletonDataRef shared;
    std::vector<Track> tracks;
};

}  // namespace jf
