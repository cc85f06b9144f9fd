#pragma once
// Turns SDL's events into the game's input events: keyboard, mouse, fingers and hot-plugged
// game controllers.

#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "platform/input/input.hpp"

union SDL_Event;
typedef struct _SDL_GameController SDL_GameController;

namespace jf {

/// Feeds SDL events to an `Input`. Owns the open game controllers: controllers plugged in
/// while the game runs are opened, unplugged ones closed and their buttons released.
class SdlInputBridge {
public:
    /// Starts SDL's game-controller support (controllers already plugged in arrive as
    /// "added" events).
    SdlInputBridge();
    SdlInputBridge(const SdlInputBridge&) = delete;
    SdlInputBridge& operator=(const SdlInputBridge&) = delete;
    ~SdlInputBridge();

    /// Hands `event` to `input` when it is input; `screenWidth` and `screenHeight` are the
    /// drawing size in pixels (mouse and finger positions are turned into pixels from the
    /// bottom left). True when the event was input.
    bool Handle(const SDL_Event& event, Input& input, int screenWidth, int screenHeight);
    /// Number of open game controllers.
    int gamepadCount() const { return static_cast<int>(pads.size()); }

private:
    int FingerSlot(std::int64_t touchId, std::int64_t fingerId, bool create);

    bool started = false;
    std::map<std::int32_t, SDL_GameController*> pads;                // by joystick instance id
    std::map<std::int32_t, std::set<Key>> padHeld;                    // buttons each controller holds
    std::map<std::pair<std::int64_t, std::int64_t>, int> fingerSlots;  // (touch device, finger) -> id
};

/// The key at an SDL scancode, if the game knows it.
std::optional<Key> KeyFromScancode(int scancode);
/// The key of an SDL game-controller button, if the game knows it.
std::optional<Key> KeyFromGamepadButton(int button);

}  // namespace jf
