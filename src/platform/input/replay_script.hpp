#pragma once
// Replays: timed input written as plain text, one step a line, easy to write by hand:
//
//   # run right, jump over the first pit
//   1.50 down Right        keys by name (Right, Left, Space, A, D, GamepadSouth...)
//   2.10 up Right
//   3.00 tap Jump          down now, up the next frame; "Jump" is the jump key, Space
//   4.0 press HUD:BtnJump  a finger on a control: an object's name, ":" and the path below it
//   4.5 release HUD:BtnJump
//   5.0 click Home:BtnPlay press now, release the next frame
//   5.5 click LevelSelectUI/Pages/Page0/Level1   a path from an object's name without ":" too
//   6.0 pointer down 700 400   the primary pointer in screen pixels from the bottom left
//   6.2 pointer move 500 400
//   6.3 pointer up 500 400
//   7.0 axis LeftX -0.8    a controller axis
//
// Times are seconds from the start of the replay and never go back. A replay lasts at most
// 1,000,000 seconds, pointer positions lie within 100,000 pixels either way and a line has at
// most 1,000 characters; the writer keeps to the same limits, so what it writes reads back.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/input/key.hpp"

namespace jf {

/// A replay that cannot be read; the message names the file and the line.
class ReplayError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One step of a replay.
struct ReplayStep {
    enum class Action { KeyDown, KeyUp, KeyTap, Press, Release, Click, PointerDown, PointerMove, PointerUp, Axis };
    double time = 0.0;          ///< seconds from the start
    Action action = Action::KeyDown;
    Key key = Key::None;        ///< key steps
    std::string control;        ///< press, release, click: "Object:path/below"
    Vec2 position;              ///< pointer steps: screen pixels from the bottom left
    GamepadAxis axis = GamepadAxis::LeftX;  ///< axis steps
    float value = 0.0f;         ///< axis steps
    int line = 0;               ///< line in the file (0 for steps made by code)
};

/// A whole replay.
struct ReplayScript {
    std::string source;              ///< the file name, for messages
    std::vector<ReplayStep> steps;   ///< in time order

    /// Reads a replay from text; throws `ReplayError` naming `source` and the line.
    static ReplayScript Parse(std::string_view text, std::string source);
    /// Reads a replay file; throws `ReplayError` when it cannot be read or parsed.
    static ReplayScript Load(const std::string& path);
    /// The replay as text, one line per step (what `Parse` reads back).
    std::string ToText() const;
};

/// One step as a line of replay text (without the newline).
std::string FormatReplayStep(const ReplayStep& step);

}  // namespace jf
