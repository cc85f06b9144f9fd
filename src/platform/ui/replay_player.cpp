/*
 * Plays scripted input into a scene and records live input as such a script. The player turns
 * steps into injected events, looking controls up by name and pressing each with a finger of its
 * own. The recorder works the other way, from the frame's events and the UI's routing of them to
 * steps. Both are driven with the current time, which should not run backwards: steps are kept and
 * played in time order.
 */
#include "platform/ui/replay_player.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/engine/game_object.hpp"
#include "platform/input/input.hpp"
#include "platform/log/log.hpp"
#include "platform/ui/ui_system.hpp"

namespace jf {
namespace {
// A press of a control let go this soon, with a click, is written as a click; a longer hold
// keeps its press and release, since what happens while it is held may matter.
constexpr double kTapSeconds = 0.3;
}  // namespace

ReplayPlayer::ReplayPlayer(ReplayScript script) : replay(std::move(script)) {}

void ReplayPlayer::Fail(const ReplayStep& step, const std::string& why) {
    std::string message = replay.source + ":" + std::to_string(step.line) + ": " + why;
    Log::Error(message);
    // Problems are collected as well as logged, and playback goes on with the next step.
    problems.push_back(message);
}

// Lets go of the last call's taps and clicks first, then plays the steps that are due, possibly
// several in one call. The tiny slack on the time lets a step run in its own frame despite
// rounding.
void ReplayPlayer::Advance(double now, Scene& scene) {
    Input& input = scene.System<Input>();
    // What was tapped or clicked last frame lets go now.
    for (Key k : pendingUps) input.Inject(InputEvent::KeyUp(k));
    pendingUps.clear();
    std::vector<std::string> releases;
    // Emptied before the due steps run, so that clicks they add wait for the next call. As the old
    // releases come first, a control clicked last frame can be pressed again in this one.
    releases.swap(pendingReleases);
    for (const std::string& control : releases) {
        ReplayStep step;
        step.action = ReplayStep::Action::Release;
        step.control = control;
        Play(step, scene);
    }
    while (next < replay.steps.size() && replay.steps[next].time <= now + 1e-9) Play(replay.steps[next++], scene);
}

void ReplayPlayer::Play(const ReplayStep& step, Scene& scene) {
    using A = ReplayStep::Action;
    using T = InputEvent::Type;
    Input& input = scene.System<Input>();
    switch (step.action) {
        case A::KeyDown: input.Inject(InputEvent::KeyDown(step.key)); return;
        case A::KeyUp: input.Inject(InputEvent::KeyUp(step.key)); return;
        case A::KeyTap:
            input.Inject(InputEvent::KeyDown(step.key));
            // The key stays down until the next Advance, so the frame between sees it held.
            pendingUps.push_back(step.key);
            return;
        case A::PointerDown:
            input.Inject(InputEvent::Pointer(T::PointerDown, MousePointerId(PointerButton::Left), step.position));
            return;
        case A::PointerMove:
            input.Inject(InputEvent::Pointer(T::PointerMove, MousePointerId(PointerButton::Left), step.position));
            return;
        case A::PointerUp:
            input.Inject(InputEvent::Pointer(T::PointerUp, MousePointerId(PointerButton::Left), step.position));
            return;
        case A::Axis: input.Inject(InputEvent::Axis(step.axis, step.value, -1)); return;
        case A::Press:
        case A::Click:
        case A::Release: break;
    }
    UiSystem& ui = scene.System<UiSystem>();
    // Brings the rectangles up to date before a control's screen point is taken from them.
    ui.Layout();
    std::string why;
    GameObject* control = ui.FindControl(step.control, &why);
    // Handled before the check for a missing control, because the finger has to lift even if its
    // control has gone.
    if (step.action == A::Release) {
        auto held = heldControls.find(step.control);
        if (held == heldControls.end()) {
            Fail(step, "release of \"" + step.control + "\", which no earlier step pressed");
            return;
        }
        int finger = held->second;
        heldControls.erase(held);
        // Let go where the control is now (or where a finger would be if it has gone).
        Vec2 at;
        if (control)
            if (auto p = ui.ScreenPointOf(*control)) at = *p;
        input.Inject(InputEvent::Pointer(T::PointerUp, finger, at));
        return;
    }
    if (!control) {
        Fail(step, "no control \"" + step.control + "\": " + why);
        return;
    }
    auto point = ui.ScreenPointOf(*control);
    if (!point) {
        Fail(step, "\"" + step.control + "\" is not a UI control (it has no RectTransform on a canvas)");
        return;
    }
    // A second press would overwrite the stored finger, and the first one could then never be let
    // go.
    if (heldControls.count(step.control)) {
        Fail(step, "\"" + step.control + "\" is pressed already");
        return;
    }
    // A new finger for each press lets several controls be held at once.
    int finger = nextFinger++;
    heldControls[step.control] = finger;
    input.Inject(InputEvent::Pointer(T::PointerDown, finger, *point));
    // The matching release is played at the start of the next Advance.
    if (step.action == A::Click) pendingReleases.push_back(step.control);
}

// Meant to run once per frame, after the UI has routed the frame's pointers, since it reads that
// routing to name the controls.
void ReplayRecorder::Capture(double now, Scene& scene) {
    using A = ReplayStep::Action;
    using T = InputEvent::Type;
    Input* input = scene.FindSystem<Input>();
    if (!input) return;
    UiSystem* ui = scene.FindSystem<UiSystem>();
    auto add = [&](ReplayStep step) {
        step.time = now;
        recording.steps.push_back(std::move(step));
    };
    for (const InputEvent& e : input->frameEvents()) {
        ReplayStep step;
        switch (e.type) {
            case T::KeyDown:
                step.action = A::KeyDown;
                step.key = e.key;
                add(step);
                break;
            case T::KeyUp:
                step.action = A::KeyUp;
                step.key = e.key;
                add(step);
                break;
            case T::GamepadAxis: {
                int key = static_cast<int>(e.axis);
                // Compared with the last value written, not the last one seen, so slow drift still
                // gets through: after 0.500, a value of 0.506 is skipped and 0.512 is written.
                if (auto it = lastAxis.find(key); it != lastAxis.end() && std::fabs(it->second - e.value) < 0.01f) break;
                lastAxis[key] = e.value;
                step.action = A::Axis;
                step.axis = e.axis;
                step.value = e.value;
                add(step);
                break;
            }
            case T::PointerDown:
            case T::PointerMove:
            case T::PointerUp: {
                // A press or release the UI handed to a named control is written by its name.
                const RoutedPointer* routed = nullptr;
                if (ui)
                    for (const RoutedPointer& r : ui->framePointers())
                        if (r.pointerId == e.pointerId && r.release == (e.type == T::PointerUp) && e.type != T::PointerMove)
                            routed = &r;
                if (e.type == T::PointerDown && routed && routed->control) {
                    std::string path = ui->ControlPath(*routed->control);
                    // The time is kept because AddClick later finds this very Press step by it.
                    pressedControls[e.pointerId] = {path, now};
                    step.action = A::Press;
                    step.control = path;
                    add(step);
                    break;
                }
                // While a pointer holds a control its moves are not written; the release goes by
                // the control's name instead of a position.
                if (auto held = pressedControls.find(e.pointerId); held != pressedControls.end()) {
                    if (e.type == T::PointerUp) {
                        bool clicked = false;
                        if (ui)
                            for (const RoutedPointer& r : ui->framePointers())
                                clicked = clicked || (r.click && r.pointerId == e.pointerId);
                        auto [control, pressedAt] = held->second;
                        pressedControls.erase(held);
                        // Pressed at 2.0 and released with a click at 2.2, this becomes a Click;
                        // released at 2.5, it stays a Press and a Release.
                        if (clicked && now - pressedAt <= kTapSeconds) {
                            AddClick(control, pressedAt);
                            break;
                        }
                        step.action = A::Release;
                        step.control = control;
                        add(step);
                    }
                    break;
                }
                // The primary pointer outside controls: the mouse's left button or the first finger.
                bool primary = e.pointerId == MousePointerId(PointerButton::Left) || e.pointerId == 0;
                if (!primary) break;
                // Moves with the button up are left out, but those in the frame of the release are
                // kept.
                if (e.type == T::PointerMove && !input->GetMouseButton(0) && !input->GetMouseButtonUp(0)) break;
                step.action = e.type == T::PointerDown ? A::PointerDown : e.type == T::PointerUp ? A::PointerUp : A::PointerMove;
                step.position = {std::round(e.position.x), std::round(e.position.y)};
                add(step);
                break;
            }
        }
    }
    // Set last: during the loop AddClick needs it to hold the time of the previous frame.
    lastNow = now;
}

void ReplayRecorder::AddClick(const std::string& control, double pressedAt) {
    using A = ReplayStep::Action;
    auto& steps = recording.steps;
    // The press becomes the click's first half; a click lets go one frame after it is played,
    // so it is played in the frame before the release.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (it->action == A::Press && it->control == control && it->time == pressedAt) {
            // A reverse iterator's base is one element further on, so stepping once before taking
            // it gives the matched step itself.
            steps.erase(std::next(it).base());
            break;
        }
    ReplayStep click;
    click.action = A::Click;
    click.control = control;
    // With a press at 1.00, a frame at 1.15 and the release at 1.20, the click is timed 1.15 and
    // its release plays at 1.20. A press and release within one frame keeps the press time, which
    // is then the later one.
    click.time = std::max(pressedAt, lastNow);
    // Steps already written for this frame are later than the click, so appending it could break
    // the time order Advance depends on. Among equal times it goes last.
    auto at = std::upper_bound(steps.begin(), steps.end(), click.time,
                               [](double t, const ReplayStep& s) { return t < s.time; });
    steps.insert(at, std::move(click));
}

bool ReplayRecorder::Save(const std::string& path, std::string* error) const {
    // Binary mode keeps the line ends as written on each platform.
    std::ofstream out(path, std::ios::binary);
    if (out) out << "# recorded replay\n" << recording.ToText();
    // One test covers both a file that did not open and a write the stream reports as failed.
    if (!out) {
        if (error) *error = "cannot write replay " + path;
        return false;
    }
    return true;
}

}  // namespace jf
