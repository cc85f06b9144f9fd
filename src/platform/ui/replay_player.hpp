#pragma once
// Playing a replay into a scene's input, and recording what a player does as a replay.

#include <map>
#include <string>
#include <vector>

#include "platform/engine/scene.hpp"
#include "platform/input/replay_script.hpp"

namespace jf {

/// Feeds a replay's steps into a scene's input as time passes. Call `Advance` once per frame,
/// before the scene's frame, with the replay's clock (seconds since the replay started): every
/// step due by then is injected. Key taps and clicks let go one frame later. A press puts a
/// finger of its own on the centre of the control, so held controls and other presses mix.
class ReplayPlayer {
public:
    explicit ReplayPlayer(ReplayScript script);

    /// Injects every step due at `now` into `scene`'s input.
    void Advance(double now, Scene& scene);
    /// True when every step has been played.
    bool finished() const { return next >= replay.steps.size() && pendingUps.empty() && pendingReleases.empty(); }
    /// Problems met while playing ("file:line: no control ..."), also written to the log.
    const std::vector<std::string>& errors() const { return problems; }

private:
    void Play(const ReplayStep& step, Scene& scene);
    void Fail(const ReplayStep& step, const std::string& why);

    ReplayScript replay;
    std::size_t next = 0;
    std::vector<Key> pendingUps;
    std::vector<std::string> pendingReleases;
    std::map<std::string, int> heldControls;  // control -> finger
    int nextFinger = 100;
    std::vector<std::string> problems;
};

/// Writes down what a player does, as a replay: keys, controller axes, presses and releases of
/// UI controls (by name), clicks of buttons, and the primary pointer elsewhere. Call `Capture`
/// once per frame, after the scene's frame, with the same clock a player would be advanced
/// with. A tap that clicks a control (let go within 0.3 s) is written as one click, timed so
/// that played back it clicks in the same frame; longer holds keep their press and release.
class ReplayRecorder {
public:
    /// Records this frame's input of `scene` at time `now`.
    void Capture(double now, Scene& scene);
    /// The recording so far.
    const ReplayScript& script() const { return recording; }
    /// Writes the recording to `path`; false with `error` set when it cannot.
    bool Save(const std::string& path, std::string* error = nullptr) const;

private:
    void AddClick(const std::string& control, double pressedAt);

    ReplayScript recording;
    std::map<int, std::pair<std::string, double>> pressedControls;  // pointer -> control, time
    std::map<int, float> lastAxis;
    double lastNow = 0.0;  // the time of the previous frame
};

}  // namespace jf
