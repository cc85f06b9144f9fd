/*
 * Translates SDL events into `Input` events and remembers what has to survive from one event to
 * the next. `Handle` takes one event, looks its key up or turns its position into pixels from the
 * bottom left, and injects the result. Three maps hold the state between calls: open controllers,
 * the buttons each one holds and the small ids given to fingers. Button and axis events count only
 * while their controller is in `pads`, so its "added" event must be handled first.
 */
#include "platform/input/sdl_input.hpp"

#include <SDL.h>

#include <algorithm>

namespace jf {

// The three ranges are mapped by offset, so `Key` must keep its letters, Alpha1 to Alpha9 and F1
// to F12 in unbroken order. SDL_SCANCODE_C is two past SDL_SCANCODE_A and so gives `Key::A` + 2.
std::optional<Key> KeyFromScancode(int sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<Key>(static_cast<int>(Key::A) + sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Alpha1) + sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + sc - SDL_SCANCODE_F1);
    switch (sc) {
        // SDL places 0 after 9, outside the range above, so it needs its own case.
        case SDL_SCANCODE_0: return Key::Alpha0;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_RETURN: return Key::Return;
        case SDL_SCANCODE_KP_ENTER: return Key::Return;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_AC_BACK: return Key::Escape;  // a phone's back button
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_RIGHT: return Key::Right;
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_DOWN: return Key::Down;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftControl;
        case SDL_SCANCODE_RCTRL: return Key::RightControl;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_RALT: return Key::RightAlt;
        default: return std::nullopt;
    }
}

std::optional<Key> KeyFromGamepadButton(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return Key::GamepadSouth;
        case SDL_CONTROLLER_BUTTON_B: return Key::GamepadEast;
        case SDL_CONTROLLER_BUTTON_X: return Key::GamepadWest;
        case SDL_CONTROLLER_BUTTON_Y: return Key::GamepadNorth;
        case SDL_CONTROLLER_BUTTON_BACK: return Key::GamepadBack;
        case SDL_CONTROLLER_BUTTON_START: return Key::GamepadStart;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return Key::GamepadLeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Key::GamepadRightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::GamepadDpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::GamepadDpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::GamepadDpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::GamepadDpadRight;
        default: return std::nullopt;
    }
}

// The result is kept because the destructor may only quit a subsystem that really started.
SdlInputBridge::SdlInputBridge() { started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }

SdlInputBridge::~SdlInputBridge() {
    // Controllers are closed while the subsystem is still running; quitting it first would leave
    // these pointers dangling.
    for (auto& [id, pad] : pads) SDL_GameControllerClose(pad);
    pads.clear();
    if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Gives a finger the same id from touch to lift. With `create` false an unknown finger yields -1
// and nothing is stored.
int SdlInputBridge::FingerSlot(std::int64_t touchId, std::int64_t fingerId, bool create) {
    auto key = std::make_pair(touchId, fingerId);
    if (auto it = fingerSlots.find(key); it != fingerSlots.end()) return it->second;
    if (!create) return -1;
    // The lowest id no finger holds, so ids stay small like finger numbers.
    int slot = 0;
    // With ids 0 and 2 taken the search stops at 1. The break leaves before `++slot`, so `slot` is
    // still the free id.
    for (bool taken = true; taken; ++slot) {
        taken = std::any_of(fingerSlots.begin(), fingerSlots.end(), [&](const auto& kv) { return kv.second == slot; });
        if (!taken) break;
    }
    fingerSlots[key] = slot;
    return slot;
}

// True means the event needs no further handling, even if nothing was injected, as for key repeats
// or unmapped controller buttons. An unmapped keyboard key gives false instead.
bool SdlInputBridge::Handle(const SDL_Event& ev, Input& input, int w, int h) {
    using T = InputEvent::Type;
    // SDL counts y downwards from the top: with a height of 720, y = 20 becomes 700.
    auto fromTop = [h](float x, float y) { return Vec2{x, static_cast<float>(h) - y}; };
    switch (ev.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (ev.key.repeat) return true;
            auto key = KeyFromScancode(ev.key.keysym.scancode);
            if (!key) return false;
            input.Inject(ev.type == SDL_KEYDOWN ? InputEvent::KeyDown(*key) : InputEvent::KeyUp(*key));
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also reports touches as mouse events; the finger cases below handle them
            // already, so taking both would count a touch twice.
            if (ev.button.which == SDL_TOUCH_MOUSEID) return false;
            PointerButton b;
            if (ev.button.button == SDL_BUTTON_LEFT) b = PointerButton::Left;
            else if (ev.button.button == SDL_BUTTON_RIGHT) b = PointerButton::Right;
            else if (ev.button.button == SDL_BUTTON_MIDDLE) b = PointerButton::Middle;
            else return false;
            input.Inject(InputEvent::Pointer(ev.type == SDL_MOUSEBUTTONDOWN ? T::PointerDown : T::PointerUp,
                                             MousePointerId(b), fromTop(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)), b));
            return true;
        }
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) return false;
            // Motion names no button, so the move goes out under the left button's pointer id.
            input.Inject(InputEvent::Pointer(T::PointerMove, MousePointerId(PointerButton::Left),
                                             fromTop(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y))));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Only a touch-down may claim an id; a move or lift of a finger that was never seen
            // going down is swallowed.
            int slot = FingerSlot(ev.tfinger.touchId, ev.tfinger.fingerId, ev.type == SDL_FINGERDOWN);
            if (slot < 0) return true;
            // Finger positions are fractions of the window: (0.25, 0.2) on 1000 by 500 becomes
            // (250, 400).
            Vec2 pos{ev.tfinger.x * static_cast<float>(w), (1.0f - ev.tfinger.y) * static_cast<float>(h)};
            T type = ev.type == SDL_FINGERDOWN ? T::PointerDown : ev.type == SDL_FINGERUP ? T::PointerUp : T::PointerMove;
            input.Inject(InputEvent::Pointer(type, slot, pos));
            // The id is freed only after the lift went out under it; the next finger down may then
            // reuse it.
            if (ev.type == SDL_FINGERUP) fingerSlots.erase({ev.tfinger.touchId, ev.tfinger.fingerId});
            return true;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // `which` is a device index in this event but an instance id in the other controller
            // events, so the id is asked for before storing.
            if (SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which)) {
                SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                // SDL counts repeated opens of one controller; closing here gives back the extra
                // one and leaves the stored pointer valid.
                if (pads.count(id)) SDL_GameControllerClose(pad);
                else pads[id] = pad;
            }
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads.find(ev.cdevice.which);
            if (it == pads.end()) return true;
            // Let go of what the unplugged controller held.
            for (Key key : padHeld[ev.cdevice.which]) input.Inject(InputEvent::KeyUp(key));
            padHeld.erase(ev.cdevice.which);
            // Axes are centred too, otherwise a stick pushed at the moment of unplugging would
            // keep its last value.
            for (int a = 0; a < static_cast<int>(GamepadAxis::Count); ++a)
                input.Inject(InputEvent::Axis(static_cast<GamepadAxis>(a), 0.0f, ev.cdevice.which));
            SDL_GameControllerClose(it->second);
            pads.erase(it);
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (!pads.count(ev.cbutton.which)) return true;
            auto key = KeyFromGamepadButton(ev.cbutton.button);
            if (!key) return true;
            auto& held = padHeld[ev.cbutton.which];
            if (ev.type == SDL_CONTROLLERBUTTONDOWN) {
                // A second down for a held button is dropped, and below, an up without a recorded
                // down.
                if (!held.insert(*key).second) return true;
                input.Inject(InputEvent::KeyDown(*key));
            } else {
                if (!held.erase(*key)) return true;
                input.Inject(InputEvent::KeyUp(*key));
            }
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (!pads.count(ev.caxis.which)) return true;
            static const GamepadAxis kAxes[] = {GamepadAxis::LeftX,  GamepadAxis::LeftY,       GamepadAxis::RightX,
                                                GamepadAxis::RightY, GamepadAxis::TriggerLeft, GamepadAxis::TriggerRight};
            // Guards the table index; `kAxes` must follow SDL's axis order.
            if (ev.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) return true;
            // The lowest raw value, -32768, would come out just below -1, hence the clamp.
            float v = std::clamp(static_cast<float>(ev.caxis.value) / 32767.0f, -1.0f, 1.0f);
            input.Inject(InputEvent::Axis(kAxes[ev.caxis.axis], v, ev.caxis.which));
            return true;
        }
        case SDL_WINDOWEVENT:
            // Key releases may go to another window once focus is gone. The result stays false so
            // the caller can still act on the window event.
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.ReleaseAll();
            return false;
        default:
            (void)w;
            return false;
    }
}

}  // namespace jf
