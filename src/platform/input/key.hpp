#pragma once
// Keys of the keyboard and buttons of game controllers, with their names in replays.

#include <optional>
#include <string_view>

namespace jf {

#define JF_KEYS(X)                                                                                       \
    X(None) X(A) X(B) X(C) X(D) X(E) X(F) X(G) X(H) X(I) X(J) X(K) X(L) X(M) X(N) X(O) X(P) X(Q) X(R)   \
    X(S) X(T) X(U) X(V) X(W) X(X) X(Y) X(Z) X(Alpha0) X(Alpha1) X(Alpha2) X(Alpha3) X(Alpha4) X(Alpha5)  \
    X(Alpha6) X(Alpha7) X(Alpha8) X(Alpha9) X(Space) X(Return) X(Escape) X(Backspace) X(Tab) X(Left)      \
    X(Right) X(Up) X(Down) X(LeftShift) X(RightShift) X(LeftControl) X(RightControl) X(LeftAlt)           \
    X(RightAlt) X(F1) X(F2) X(F3) X(F4) X(F5) X(F6) X(F7) X(F8) X(F9) X(F10) X(F11) X(F12)               \
    X(GamepadSouth) X(GamepadEast) X(GamepadWest) X(GamepadNorth) X(GamepadBack) X(GamepadStart)         \
    X(GamepadLeftShoulder) X(GamepadRightShoulder) X(GamepadDpadUp) X(GamepadDpadDown)                   \
    X(GamepadDpadLeft) X(GamepadDpadRight)

/// A key or a game-controller button. Letters and digits are keys by position (the A key is
/// where A is on a US keyboard); the gamepad buttons are named by their place on the pad.
enum class Key {
#define JF_KEY_ENUM(name) name,
    JF_KEYS(JF_KEY_ENUM)
#undef JF_KEY_ENUM
    Count
};

/// The key's name as written in replays ("Space", "Right", "GamepadSouth").
std::string_view KeyName(Key key);
/// The key named `name`, or nothing.
std::optional<Key> KeyFromName(std::string_view name);

/// The analog axes of a game controller.
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

/// The axis's name as written in replays ("LeftX").
std::string_view GamepadAxisName(GamepadAxis axis);
/// The axis named `name`, or nothing.
std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name);

}  // namespace jf
