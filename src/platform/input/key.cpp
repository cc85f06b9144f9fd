/*
 * Converts keys and controller axes to their names and back, using tables indexed by enum value
 * and a linear search for the reverse.
 */
#include "platform/input/key.hpp"

#include <array>

namespace jf {
namespace {

// Built from the same JF_KEYS list as the enum, so positions always match.
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kKeyNames = {
#define JF_KEY_NAME(name) #name,
    JF_KEYS(JF_KEY_NAME)
#undef JF_KEY_NAME
};

// Written by hand: the order must follow GamepadAxis.
constexpr std::array<std::string_view, static_cast<std::size_t>(GamepadAxis::Count)> kAxisNames = {
    "LeftX", "LeftY", "RightX", "RightY", "TriggerLeft", "TriggerRight"};

}  // namespace

std::string_view KeyName(Key key) {
    auto i = static_cast<std::size_t>(key);
    return i < kKeyNames.size() ? kKeyNames[i] : std::string_view("None");
}

std::optional<Key> KeyFromName(std::string_view name) {
    // Starts at 1 so that "None" is not accepted as a key.
    for (std::size_t i = 1; i < kKeyNames.size(); ++i)
        if (kKeyNames[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

std::string_view GamepadAxisName(GamepadAxis axis) {
    auto i = static_cast<std::size_t>(axis);
    return i < kAxisNames.size() ? kAxisNames[i] : std::string_view("LeftX");
}

std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name) {
    for (std::size_t i = 0; i < kAxisNames.size(); ++i)
        if (kAxisNames[i] == name) return static_cast<GamepadAxis>(i);
    return std::nullopt;
}

}  // namespace jf
