/*
 * Turns queued input events into the state that game code polls during a frame. Inject only
 * queues; BeginFrame clears last frame's down and up flags, routes the queue to the capture or to
 * Apply, and then advances the smoothed axes. Apply is where events change keys, sticks, touches
 * and mouse buttons, and it also fills the lists of events applied this frame. The getters only
 * read that state, so their answers stay the same until the next BeginFrame.
 */
#include "platform/input/input.hpp"

#include <algorithm>
#include <cmath>

namespace jf {

Input::Input(Scene& scene) : SceneSystem(scene) {
    buttons["Jump"] = {Key::Space, Key::GamepadSouth};
    buttons["Submit"] = {Key::Return, Key::GamepadSouth};
    buttons["Cancel"] = {Key::Escape, Key::GamepadEast};
}

void Input::Inject(const InputEvent& event) { queue.push_back(event); }

// Only raises a flag; BeginFrame turns it into ordinary up events, so the game sees each release
// for a full frame.
void Input::ReleaseAll() { releaseAll = true; }

void Input::Capture(std::function<void(const InputEvent&)> capture) {
    // Releases only when a capture starts. Swapping one capture for another or ending it skips
    // this, as the game received no presses in between.
    if (capture && !captureTarget) releaseAll = true;
    captureTarget = std::move(capture);
}

void Input::BeginFrame() {
    for (KeyState& k : keys) k.down = k.up = false;
    mouseDown = {};
    mouseUp = {};
    anyDown = false;
    applied.clear();
    pointerEvents.clear();
    // Fingers lifted last frame are gone; the others stand still until they move.
    std::erase_if(touches, [](const Touch& t) { return t.phase == Touch::Phase::Ended; });
    // Must follow the erase above: an ended touch reset to Stationary would never be dropped.
    for (Touch& t : touches) t.phase = Touch::Phase::Stationary;

    std::vector<InputEvent> events;
    // Empties the queue before any callback runs, so an event injected by the capture waits for
    // the next frame instead of growing the vector being walked.
    events.swap(queue);
    if (captureTarget) {
        // The releases still reach the game; everything the player does goes to the capture.
        std::vector<InputEvent> taken;
        taken.swap(events);
        // A copy, because the capture may call Capture and replace captureTarget while it is
        // running. The rest of this frame's events still go to the copy.
        auto target = captureTarget;
        for (const InputEvent& e : taken) target(e);
    }
    if (releaseAll) {
        releaseAll = false;
        // Releases go to the front of the list, so they apply before this frame's new events and a
        // fresh press still counts. Holders drop to 1 first: a key held by two sources would
        // otherwise only fall from 2 to 1 and stay held.
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i].holders > 0) {
                keys[i].holders = 1;
                events.insert(events.begin(), InputEvent::KeyUp(static_cast<Key>(i)));
            }
        for (const Touch& t : touches)
            events.insert(events.begin(), InputEvent::Pointer(InputEvent::Type::PointerUp, t.fingerId, t.position));
        for (int b = 0; b < 3; ++b)
            if (mouseHeld[static_cast<std::size_t>(b)])
                events.insert(events.begin(), InputEvent::Pointer(InputEvent::Type::PointerUp,
                                                                  MousePointerId(static_cast<PointerButton>(b)),
                                                                  pointer, static_cast<PointerButton>(b)));
        // Sticks have no up event, so they are zeroed directly, before Apply handles any newer
        // axis value.
        for (auto& [dev, axes] : gamepadAxes) axes.fill(0.0f);
    }
    for (const InputEvent& e : events) Apply(e);

    float dt = scene().time().unscaledDeltaTime;
    // With sensitivity 3 and a 0.1 s frame, a value at 0 heading for 1 reaches 0.3. At 0.6 heading
    // for -1 the product is negative, so it restarts from 0 and ends at -0.3. A target of 0 makes
    // the product 0, so letting go glides back rather than jumping.
    auto smooth = [&](float& current, float target) {
        if (current * target < 0) current = 0;
        current = Mathf::MoveTowards(current, target, axisSensitivity * dt);
    };
    smooth(smoothedHorizontal, GetAxisRaw("Horizontal"));
    smooth(smoothedVertical, GetAxisRaw("Vertical"));
}

// Events that return early, such as the release of something not held, are left out of both frame
// lists. Key and axis index their arrays directly, so they must be below Count.
void Input::Apply(const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::KeyDown: {
            KeyState& k = keys[static_cast<std::size_t>(e.key)];
            // Counts sources rather than storing a flag: when two controllers hold GamepadSouth,
            // the second adds no new press, and the key goes up only when both let go.
            if (k.holders++ == 0) {
                k.down = true;
                anyDown = true;
            }
            break;
        }
        case T::KeyUp: {
            KeyState& k = keys[static_cast<std::size_t>(e.key)];
            if (k.holders == 0) return;  // never went down: nothing to release
            if (--k.holders == 0) k.up = true;
            break;
        }
        case T::GamepadAxis:
            gamepadAxes[e.device][static_cast<std::size_t>(e.axis)] = e.value;
            break;
        case T::PointerDown:
        case T::PointerMove:
        case T::PointerUp: {
            if (IsMousePointer(e.pointerId)) {
                // Turns a pointer id back into a button index: -1 gives 0, -2 gives 1, -3 gives 2.
                // Any lower id only moves the pointer.
                auto b = static_cast<std::size_t>(-1 - e.pointerId);
                pointer = e.position;
                if (b < 3 && e.type == T::PointerDown && !mouseHeld[b]) {
                    mouseHeld[b] = true;
                    mouseDown[b] = true;
                    anyDown = true;
                } else if (b < 3 && e.type == T::PointerUp) {
                    if (!mouseHeld[b]) return;
                    mouseHeld[b] = false;
                    mouseUp[b] = true;
                }
            } else {
                // Ended touches are skipped, so a finger lifted and put down again within one
                // frame under the same id starts a new touch.
                auto it = std::find_if(touches.begin(), touches.end(),
                                       [&](const Touch& t) { return t.fingerId == e.pointerId && t.phase != Touch::Phase::Ended; });
                if (e.type == T::PointerDown) {
                    if (it != touches.end()) return;  // already down
                    touches.push_back({e.pointerId, e.position, Touch::Phase::Began});
                    // Only a finger landing while there is no primary one takes over the left
                    // button. When the primary lifts, fingers still down do not inherit the role;
                    // the next new touch does.
                    if (primaryFinger < 0) {
                        primaryFinger = e.pointerId;
                        pointer = e.position;
                        mouseHeld[0] = true;
                        mouseDown[0] = true;
                    }
                    anyDown = true;
                } else {
                    if (it == touches.end()) return;  // a finger we never saw go down
                    it->position = e.position;
                    // A touch that began this frame keeps Began even if it also moved, so its
                    // start is not missed. Lifting overrides that: a tap within one frame shows
                    // only as Ended, while the left button reports both down and up.
                    if (it->phase != Touch::Phase::Began)
                        it->phase = e.type == T::PointerUp ? Touch::Phase::Ended : Touch::Phase::Moved;
                    else if (e.type == T::PointerUp)
                        it->phase = Touch::Phase::Ended;
                    if (e.pointerId == primaryFinger) {
                        pointer = e.position;
                        if (e.type == T::PointerUp) {
                            primaryFinger = -1;
                            mouseHeld[0] = false;
                            mouseUp[0] = true;
                        }
                    }
                }
            }
            pointerEvents.push_back(e);
            break;
        }
    }
    applied.push_back(e);
}

bool Input::GetKey(Key key) const { return keys[static_cast<std::size_t>(key)].holders > 0; }
bool Input::GetKeyDown(Key key) const { return keys[static_cast<std::size_t>(key)].down; }
bool Input::GetKeyUp(Key key) const { return keys[static_cast<std::size_t>(key)].up; }

void Input::SetButton(std::string name, std::vector<Key> keyList) { buttons[std::move(name)] = std::move(keyList); }

bool Input::GetButton(std::string_view name) const {
    auto it = buttons.find(name);
    if (it == buttons.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(), [&](Key k) { return GetKey(k); });
}

bool Input::GetButtonDown(std::string_view name) const {
    auto it = buttons.find(name);
    if (it == buttons.end()) return false;
    // Down when the first of its keys went down (a second key joining a held one is no press).
    int heldBefore = 0;
    bool wentDown = false;
    for (Key k : it->second) {
        const KeyState& s = keys[static_cast<std::size_t>(k)];
        // A key that went up this frame without going down counts as held before. Space released
        // in the frame GamepadSouth goes down is therefore a handover, not a new "Jump".
        if (s.down) wentDown = true;
        else if (s.holders > 0 || s.up) ++heldBefore;
    }
    return wentDown && heldBefore == 0;
}

bool Input::GetButtonUp(std::string_view name) const {
    auto it = buttons.find(name);
    if (it == buttons.end()) return false;
    bool wentUp = false;
    for (Key k : it->second) {
        const KeyState& s = keys[static_cast<std::size_t>(k)];
        // One key still held keeps the whole button down, whatever the others did.
        if (s.holders > 0) return false;
        if (s.up) wentUp = true;
    }
    return wentUp;
}

float Input::KeyAxis(Key negA, Key negB, Key negC, Key posA, Key posB, Key posC) const {
    bool neg = GetKey(negA) || GetKey(negB) || GetKey(negC);
    bool pos = GetKey(posA) || GetKey(posB) || GetKey(posC);
    return (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
}

float Input::GetGamepadAxis(GamepadAxis axis) const {
    float best = 0;
    for (const auto& [dev, axes] : gamepadAxes) {
        float v = axes[static_cast<std::size_t>(axis)];
        // Compares magnitudes but keeps the sign, so -0.9 on one controller beats 0.5 on another.
        // Without any controller the result is 0.
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
}

float Input::StickAxis(GamepadAxis axis, bool invert) const {
    float v = GetGamepadAxis(axis);
    // A plain cut-off without rescaling: at the default dead zone 0.18 becomes 0, while 0.20 stays
    // 0.20.
    if (std::fabs(v) < deadZone) return 0.0f;
    return std::clamp(invert ? -v : v, -1.0f, 1.0f);
}

float Input::GetAxisRaw(std::string_view name) const {
    if (name == "Horizontal") {
        // Held keys shut out the stick even when they cancel out: Left and D together give 0, not
        // the stick's value.
        bool anyKey = GetKey(Key::Left) || GetKey(Key::A) || GetKey(Key::GamepadDpadLeft) || GetKey(Key::Right) ||
                      GetKey(Key::D) || GetKey(Key::GamepadDpadRight);
        if (anyKey)
            return KeyAxis(Key::Left, Key::A, Key::GamepadDpadLeft, Key::Right, Key::D, Key::GamepadDpadRight);
        return StickAxis(GamepadAxis::LeftX, false);
    }
    if (name == "Vertical") {
        bool anyKey = GetKey(Key::Down) || GetKey(Key::S) || GetKey(Key::GamepadDpadDown) || GetKey(Key::Up) ||
                      GetKey(Key::W) || GetKey(Key::GamepadDpadUp);
        if (anyKey) return KeyAxis(Key::Down, Key::S, Key::GamepadDpadDown, Key::Up, Key::W, Key::GamepadDpadUp);
        return StickAxis(GamepadAxis::LeftY, true);  // the stick's y grows downwards
    }
    return 0.0f;
}

float Input::GetAxis(std::string_view name) const {
    // Computed once in BeginFrame, so calling this several times a frame does not speed up the
    // smoothing.
    if (name == "Horizontal") return smoothedHorizontal;
    if (name == "Vertical") return smoothedVertical;
    return 0.0f;
}

bool Input::GetMouseButton(int button) const {
    // The range check comes first, so an unknown button number answers false instead of indexing
    // outside the array.
    return button >= 0 && button < 3 && mouseHeld[static_cast<std::size_t>(button)];
}
bool Input::GetMouseButtonDown(int button) const {
    return button >= 0 && button < 3 && mouseDown[static_cast<std::size_t>(button)];
}
bool Input::GetMouseButtonUp(int button) const {
    return button >= 0 && button < 3 && mouseUp[static_cast<std::size_t>(button)];
}

}  // namespace jf
