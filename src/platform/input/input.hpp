#pragma once
// The input state a frame reads: keys, virtual buttons and axes, the mouse and touches,
// fed by injected events (from SDL by the game loop, or from a replay).

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/engine/scene.hpp"
#include "platform/input/key.hpp"

namespace jf {

/// A mouse button; touches count as the left button.
enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

/// The pointer id of a mouse button (-1 left, -2 right, -3 middle); fingers count from 0.
constexpr int MousePointerId(PointerButton b) { return -1 - static_cast<int>(b); }
/// True for the pointer ids of the mouse.
constexpr bool IsMousePointer(int pointerId) { return pointerId < 0; }

/// One thing the player did, as the game loop or a replay hands it over.
struct InputEvent {
    enum class Type { KeyDown, KeyUp, PointerDown, PointerMove, PointerUp, GamepadAxis };
    Type type = Type::KeyDown;
    Key key = Key::None;                          ///< KeyDown, KeyUp
    int pointerId = 0;                            ///< pointer events: a finger (0...) or a mouse button
    PointerButton button = PointerButton::Left;   ///< pointer events
    Vec2 position;                                ///< pointer events: screen pixels from the bottom left
    GamepadAxis axis = GamepadAxis::LeftX;        ///< GamepadAxis
    float value = 0.0f;                           ///< GamepadAxis: -1 to 1 (triggers 0 to 1)
    int device = 0;                               ///< which controller sent a gamepad key or axis

    static InputEvent KeyDown(Key k) { InputEvent e; e.type = Type::KeyDown; e.key = k; return e; }
    static InputEvent KeyUp(Key k) { InputEvent e; e.type = Type::KeyUp; e.key = k; return e; }
    static InputEvent Pointer(Type t, int id, Vec2 pos, PointerButton b = PointerButton::Left) {
        InputEvent e; e.type = t; e.pointerId = id; e.position = pos; e.button = b; return e;
    }
    static InputEvent Axis(GamepadAxis a, float v, int dev = 0) {
        InputEvent e; e.type = Type::GamepadAxis; e.axis = a; e.value = v; e.device = dev; return e;
    }
};

/// A finger on the screen.
struct Touch {
    enum class Phase { Began, Moved, Stationary, Ended };
    int fingerId = 0;      ///< 0 for the first finger down, and so on
    Vec2 position;         ///< screen pixels from the bottom left
    Phase phase = Phase::Began;
};

/// The input of a scene. Events injected between frames are applied at the start of the next
/// frame (first of all systems), so "went down this frame" holds for exactly one frame.
/// Touches also work the left mouse button: the first finger down is the primary pointer.
class Input final : public SceneSystem {
public:
    explicit Input(Scene& scene);
    int Order() const override { return -1000; }
    void BeginFrame() override;

    /// Queues an event for the next frame.
    void Inject(const InputEvent& event);
    /// Releases every key, button and finger at the next frame (the window lost focus).
    void ReleaseAll();
    /// From the next frame on, hands every event to `capture` instead of the game, which sees
    /// nothing pressed (a full-screen advertisement over the game takes the player's presses);
    /// what the game held is released first. An empty function gives the input back.
    void Capture(std::function<void(const InputEvent&)> capture);
    /// True while events go to a capture.
    bool captured() const { return static_cast<bool>(captureTarget); }

    /// True while `key` is held.
    bool GetKey(Key key) const;
    /// True in the frame `key` went down.
    bool GetKeyDown(Key key) const;
    /// True in the frame `key` went up.
    bool GetKeyUp(Key key) const;
    /// True when any key went down this frame.
    bool anyKeyDown() const { return anyDown; }

    /// True while a key of the virtual button `name` is held ("Jump": Space or the south button).
    bool GetButton(std::string_view name) const;
    /// True in the frame the virtual button went down.
    bool GetButtonDown(std::string_view name) const;
    /// True in the frame the virtual button went up.
    bool GetButtonUp(std::string_view name) const;
    /// Sets the keys of a virtual button.
    void SetButton(std::string name, std::vector<Key> keys);

    /// The axis `name` without smoothing: "Horizontal" is -1, 0 or 1 from the arrow keys, A/D
    /// and the d-pad (opposite keys cancel), else the left stick beyond its dead zone;
    /// "Vertical" likewise with up/down, W/S and the stick's y.
    float GetAxisRaw(std::string_view name) const;
    /// The axis moved towards its raw value at `axisSensitivity` per second, and back to 0 at
    /// the same rate, jumping to 0 when the direction reverses.
    float GetAxis(std::string_view name) const;
    /// A controller axis (the largest of all controllers), without dead zone.
    float GetGamepadAxis(GamepadAxis axis) const;
    /// Stick values below this count as 0 in `GetAxisRaw`.
    float deadZone = 0.19f;
    /// Units per second that `GetAxis` moves.
    float axisSensitivity = 3.0f;

    /// True while mouse button `button` (0 left, 1 right, 2 middle) is held; 0 also with the
    /// primary finger.
    bool GetMouseButton(int button) const;
    /// True in the frame the button went down.
    bool GetMouseButtonDown(int button) const;
    /// True in the frame the button went up.
    bool GetMouseButtonUp(int button) const;
    /// The mouse or primary finger in screen pixels from the bottom left (z is 0).
    Vec3 mousePosition() const { return {pointer.x, pointer.y, 0}; }

    /// Number of fingers on the screen (including those lifted this frame).
    int touchCount() const { return static_cast<int>(touches.size()); }
    /// Finger `index` in order of touching.
    const Touch& GetTouch(int index) const { return touches.at(static_cast<std::size_t>(index)); }

    /// True on a device with a touch screen (the game loop sets it when it opens the window).
    bool touchScreen = false;

    /// The pointer events applied this frame, in order (for the UI's routing).
    const std::vector<InputEvent>& framePointerEvents() const { return pointerEvents; }
    /// Every event applied this frame, in order (for recording).
    const std::vector<InputEvent>& frameEvents() const { return applied; }

private:
    struct KeyState {
        int holders = 0;
        bool down = false;
        bool up = false;
    };
    struct Axis {
        float value = 0;
    };
    void Apply(const InputEvent& e);
    float KeyAxis(Key negA, Key negB, Key negC, Key posA, Key posB, Key posC) const;
    float StickAxis(GamepadAxis axis, bool invert) const;

    std::vector<InputEvent> queue;
    std::vector<InputEvent> applied;
    std::vector<InputEvent> pointerEvents;
    std::array<KeyState, static_cast<std::size_t>(Key::Count)> keys{};
    std::map<std::string, std::vector<Key>, std::less<>> buttons;
    std::map<int, std::array<float, static_cast<std::size_t>(GamepadAxis::Count)>> gamepadAxes;
    std::array<bool, 3> mouseHeld{}, mouseDown{}, mouseUp{};
    std::vector<Touch> touches;
    int primaryFinger = -1;
    Vec2 pointer;
    bool anyDown = false;
    bool releaseAll = false;
    std::function<void(const InputEvent&)> captureTarget;
    float smoothedHorizontal = 0, smoothedVertical = 0;
};

}  // namespace jf
