// The input a frame reads: keys that went down and up, the horizontal axis, touches as the
// primary pointer, and SDL's events (keys, mouse, fingers, a controller plugged in and out).

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/scene.hpp"
#include "platform/input/input.hpp"
#include "platform/input/sdl_input.hpp"

namespace jf {
namespace {

// Drives the input system the way a running scene does: events are queued first, one frame is
// stepped, and the state is read afterwards. The earlier tests inject InputEvents straight into
// Input, while the bridge tests hand SDL_Events to SdlInputBridge, which passes them on to the
// same Input. Down and up answers hold for a single frame, so the number of frames between
// injecting and reading matters throughout. InputScene bundles a scene, its Input and a fixed 1/60
// second step; the scene has to be declared first because the Input reference is taken from it.
struct InputScene {
    Scene scene;
    Input& input = scene.System<Input>();
    void Frame() { scene.Frame(1.0f / 60.0f); }
};

// Space and the south gamepad button both work "Jump", so each edge is checked through the raw key
// and through the named button.
TEST(Input, KeyWentDownAndUpHoldForOneFrame) {
    InputScene s;
    s.input.Inject(InputEvent::KeyDown(Key::Space));
    s.Frame();
    EXPECT_TRUE(s.input.GetKeyDown(Key::Space));
    EXPECT_TRUE(s.input.GetKey(Key::Space));
    EXPECT_TRUE(s.input.GetButtonDown("Jump"));
    // A frame without new events clears the down edge but keeps the key held.
    s.Frame();
    EXPECT_FALSE(s.input.GetKeyDown(Key::Space));
    EXPECT_TRUE(s.input.GetKey(Key::Space));
    s.input.Inject(InputEvent::KeyUp(Key::Space));
    s.Frame();
    EXPECT_TRUE(s.input.GetKeyUp(Key::Space));
    EXPECT_TRUE(s.input.GetButtonUp("Jump"));
    EXPECT_FALSE(s.input.GetKey(Key::Space));
    // Down and up within one frame: both seen, nothing held afterwards.
    s.input.Inject(InputEvent::KeyDown(Key::GamepadSouth));
    s.input.Inject(InputEvent::KeyUp(Key::GamepadSouth));
    s.Frame();
    EXPECT_TRUE(s.input.GetButtonDown("Jump"));
    EXPECT_TRUE(s.input.GetButtonUp("Jump"));
    EXPECT_FALSE(s.input.GetButton("Jump"));
    // A release that never went down is nothing.
    s.input.Inject(InputEvent::KeyUp(Key::A));
    s.Frame();
    EXPECT_FALSE(s.input.GetKeyUp(Key::A));
}

TEST(Input, HorizontalAxisFromKeysDpadAndStick) {
    struct Case {
        const char* what;
        std::vector<Key> held;
        float stick;
        float raw;
    };
    const Case cases[] = {
        {"nothing", {}, 0, 0},
        {"right arrow", {Key::Right}, 0, 1},
        {"A", {Key::A}, 0, -1},
        {"left and right cancel", {Key::Left, Key::D}, 0, 0},
        {"d-pad left", {Key::GamepadDpadLeft}, 0, -1},
        {"stick inside the dead zone", {}, 0.1f, 0},
        {"stick beyond it", {}, 0.6f, 0.6f},
        {"keys win over the stick", {Key::Left}, 0.9f, -1},
    };
    for (const Case& c : cases) {
        // Every case gets a fresh scene, so held keys and stick positions cannot leak into the
        // next one.
        InputScene s;
        for (Key k : c.held) s.input.Inject(InputEvent::KeyDown(k));
        s.input.Inject(InputEvent::Axis(GamepadAxis::LeftX, c.stick));
        s.Frame();
        // Past the dead zone the stick value comes through unscaled: 0.6 reads as 0.6, while 0.1
        // reads as 0.
        EXPECT_FLOAT_EQ(s.input.GetAxisRaw("Horizontal"), c.raw) << c.what;
    }
    // The smoothed axis climbs at 3 units per second and drops to 0 when the keys reverse.
    InputScene s;
    s.input.Inject(InputEvent::KeyDown(Key::Right));
    // Ten frames of 1/60 second at 3 units per second give 10 * 0.05 = 0.5, still short of the
    // full value of 1.
    for (int i = 0; i < 10; ++i) s.Frame();
    EXPECT_NEAR(s.input.GetAxis("Horizontal"), 0.5f, 1e-4f);
    s.input.Inject(InputEvent::KeyUp(Key::Right));
    s.input.Inject(InputEvent::KeyDown(Key::Left));
    s.Frame();
    // The climb restarts from 0 towards the left, so one frame gives -0.05; without the drop it
    // would still be at 0.45.
    EXPECT_NEAR(s.input.GetAxis("Horizontal"), -0.05f, 1e-4f);
}

TEST(Input, FirstFingerWorksTheLeftMouseButtonOthersAreTouchesOnly) {
    InputScene s;
    using T = InputEvent::Type;
    s.input.Inject(InputEvent::Pointer(T::PointerDown, 0, {100, 200}));
    s.Frame();
    EXPECT_TRUE(s.input.GetMouseButtonDown(0));
    EXPECT_EQ(s.input.mousePosition(), (Vec3{100, 200, 0}));
    s.input.Inject(InputEvent::Pointer(T::PointerDown, 1, {900, 100}));
    // Finger 1 lands before finger 0 moves, yet the mouse position follows finger 0 and the second
    // press makes no new button edge.
    s.input.Inject(InputEvent::Pointer(T::PointerMove, 0, {120, 200}));
    s.Frame();
    EXPECT_FALSE(s.input.GetMouseButtonDown(0));
    EXPECT_EQ(s.input.touchCount(), 2);
    EXPECT_EQ(s.input.GetTouch(0).phase, Touch::Phase::Moved);
    EXPECT_EQ(s.input.GetTouch(1).phase, Touch::Phase::Began);
    EXPECT_EQ(s.input.mousePosition(), (Vec3{120, 200, 0}));
    // Lifting the second finger must leave the button held, since it belongs to finger 0.
    s.input.Inject(InputEvent::Pointer(T::PointerUp, 1, {900, 100}));
    s.Frame();
    EXPECT_FALSE(s.input.GetMouseButtonUp(0));
    EXPECT_TRUE(s.input.GetMouseButton(0));
    s.input.Inject(InputEvent::Pointer(T::PointerUp, 0, {130, 210}));
    s.Frame();
    EXPECT_TRUE(s.input.GetMouseButtonUp(0));
    EXPECT_EQ(s.input.mousePosition(), (Vec3{130, 210, 0}));
    // A lifted finger stays listed as Ended during the frame that reports it, so the count reaches
    // 0 one frame later.
    s.Frame();
    EXPECT_EQ(s.input.touchCount(), 0);
}

TEST(Input, CaptureTakesEveryEventAndLetsGoOfWhatWasHeld) {
    InputScene s;
    s.input.Inject(InputEvent::KeyDown(Key::Right));
    s.input.Inject(InputEvent::Pointer(InputEvent::Type::PointerDown, 0, {10, 10}));
    s.Frame();
    std::vector<InputEvent> taken;
    // Capturing between frames makes the next frame report releases for Right and the finger,
    // although no such events were injected. The handler writes to a local vector by reference, so
    // it must be removed before that vector goes away.
    s.input.Capture([&](const InputEvent& e) { taken.push_back(e); });
    s.input.Inject(InputEvent::KeyDown(Key::Space));
    s.Frame();
    EXPECT_TRUE(s.input.GetKeyUp(Key::Right)) << "what the game held is released";
    EXPECT_FALSE(s.input.GetKey(Key::Space));
    EXPECT_EQ(s.input.touchCount(), 1) << "the finger is lifted this frame";
    EXPECT_EQ(s.input.GetTouch(0).phase, Touch::Phase::Ended);
    // The releases made up for the game do not reach the handler; it sees the injected Space
    // alone.
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].key, Key::Space);
    // An empty handler ends the capture, so Left reaches the game again and the taken list stops
    // growing.
    s.input.Capture({});
    s.input.Inject(InputEvent::KeyDown(Key::Left));
    s.Frame();
    EXPECT_TRUE(s.input.GetKeyDown(Key::Left));
    EXPECT_EQ(taken.size(), 1u);
}

TEST(SdlInputBridge, TurnsKeysMouseAndFingersIntoInputFromTheBottomLeft) {
    InputScene s;
    SdlInputBridge bridge;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_D;
    bridge.Handle(e, s.input, 1280, 720);
    e.key.repeat = 1;  // key repeats are no new presses
    e.key.keysym.scancode = SDL_SCANCODE_SPACE;
    bridge.Handle(e, s.input, 1280, 720);
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.button = SDL_BUTTON_LEFT;
    m.button.x = 100;
    m.button.y = 20;
    bridge.Handle(m, s.input, 1280, 720);
    s.Frame();
    EXPECT_FLOAT_EQ(s.input.GetAxisRaw("Horizontal"), 1);
    EXPECT_FALSE(s.input.GetKey(Key::Space));
    EXPECT_TRUE(s.input.GetMouseButtonDown(0));
    // SDL counts y down from the top of the window and Input counts up from the bottom: 720 - 20 =
    // 700.
    EXPECT_EQ(s.input.mousePosition(), (Vec3{100, 700, 0}));

    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.touchId = 7;
    f.tfinger.fingerId = 123456;
    // SDL gives finger positions as fractions of the window: 0.5 * 1280 = 640 across, and (1 -
    // 0.25) * 720 = 540 up from the bottom.
    f.tfinger.x = 0.5f;
    f.tfinger.y = 0.25f;
    bridge.Handle(f, s.input, 1280, 720);
    f.tfinger.fingerId = 99;
    bridge.Handle(f, s.input, 1280, 720);
    // The mouse button pressed earlier is still down, so a count of 2 also shows that the mouse is
    // not listed as a touch.
    s.Frame();
    ASSERT_EQ(s.input.touchCount(), 2);
    EXPECT_EQ(s.input.GetTouch(0).fingerId, 0);  // SDL's finger ids become small numbers
    EXPECT_EQ(s.input.GetTouch(1).fingerId, 1);
    EXPECT_EQ(s.input.GetTouch(0).position, (Vec2{640, 540}));
}

TEST(SdlInputBridge, ControllerPluggedInWhileRunningMovesAndJumpsThenLetsGoWhenUnplugged) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    InputScene s;
    SdlInputBridge bridge;
    // Empties SDL's queue into the bridge before stepping, so everything SDL has reported by then
    // lands in one frame.
    auto pump = [&] {
        SDL_Event e;
        SDL_PumpEvents();
        while (SDL_PollEvent(&e)) bridge.Handle(e, s.input, 1280, 720);
        s.Frame();
    };
    pump();
    EXPECT_EQ(bridge.gamepadCount(), 0);
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    // The virtual setters need an open joystick, so the test holds a handle of its own beside
    // whatever the bridge does with the device.
    SDL_Joystick* joy = SDL_JoystickOpen(index);
    ASSERT_NE(joy, nullptr);
    pump();
    EXPECT_EQ(bridge.gamepadCount(), 1);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, -30000);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
    // Values set on a virtual joystick turn into events at the next update, so this has to come
    // before the pump.
    SDL_JoystickUpdate();
    pump();
    // The raw value is divided by 32767, so -30000 reads as about -0.9155.
    EXPECT_NEAR(s.input.GetAxisRaw("Horizontal"), -30000.0f / 32767.0f, 1e-4f);
    EXPECT_TRUE(s.input.GetButtonDown("Jump"));
    SDL_JoystickClose(joy);
    SDL_JoystickDetachVirtual(index);
    pump();
    pump();
    EXPECT_EQ(bridge.gamepadCount(), 0);
    // No button-up or axis event was sent by the test, so the release and the return to 0 come
    // from the unplugging itself.
    EXPECT_FALSE(s.input.GetButton("Jump"));
    EXPECT_FLOAT_EQ(s.input.GetAxisRaw("Horizontal"), 0);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

}  // namespace
}  // namespace jf
