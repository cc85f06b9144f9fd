/*
 * Reads and writes replays as text, one timed action per line. Load reads a file within a size
 * limit and hands it to Parse, which splits each line into words, checks them and appends a
 * ReplayStep, or throws a ReplayError naming the source and line. ToText goes the other way
 * through FormatReplayStep. Both directions share the same limits, with the writer clamping times
 * and numbers to what the reader accepts.
 */
#include "platform/input/replay_script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace jf {
namespace {

// Limits of what a replay holds, so that whatever the writer writes, the reader reads back.
constexpr double kMaxSeconds = 1e6;           // about eleven days of play
constexpr double kMaxPixels = 100000.0;       // pointer positions, far beyond any screen
constexpr std::size_t kMaxLine = 1000;        // characters of one line
constexpr std::size_t kMaxFileBytes = 16u << 20;

// A short excerpt of a word for messages.
std::string Excerpt(std::string_view s) {
    constexpr std::size_t kShown = 40;
    if (s.size() <= kShown) return std::string(s);
    // Leaves room for the three dots, then steps back while the first dropped byte is a UTF-8
    // continuation byte, so no character is cut in half.
    std::size_t cut = kShown - 3;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return std::string(s.substr(0, cut)) + "...";
}

// The returned views point into `line`, so its text must outlive them. A carriage return counts as
// a blank, which lets files with Windows line endings parse.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool ToNumber(std::string_view s, double& out) {
    if (s.empty()) return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole word has to be used up, so "1.5s" is refused. from_chars also accepts "inf" and
    // "nan", which the last test rejects.
    return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(out);
}

// A key by name; "Jump" is the jump key.
std::optional<Key> KeyOrButton(std::string_view name) {
    if (name == "Jump") return Key::Space;
    return KeyFromName(name);
}

std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// `v` within -limit to limit (0 for a value that is no number).
double Bounded(double v, double limit) { return std::isnan(v) ? 0.0 : std::clamp(v, -limit, limit); }

// Times are written rounded down to the millisecond, so a step never lands a frame late.
std::string TimeText(double t) { return Fixed(std::floor(Bounded(t, kMaxSeconds) * 1000.0 + 1e-6) / 1000.0, 3); }

std::string NumberText(float v, double limit) {
    // Two decimals, then trailing zeros and a bare point are cut: 640 goes from "640.00" to "640",
    // and -0.8 from "-0.80" to "-0.8". The zeros of 640 itself survive because trimming stops at
    // the point.
    std::string s = Fixed(Bounded(v, limit), 2);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

ReplayScript ReplayScript::Parse(std::string_view text, std::string source) {
    ReplayScript script;
    script.source = std::move(source);
    int lineNo = 0;
    double lastTime = 0;
    std::size_t pos = 0;
    // Uses <= so that empty text, or the empty rest after a final newline, still gets one pass and
    // leaves through the break.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // Always throws. The code below relies on that when it reads w[2] or dereferences a
        // looked-up key right after a failed check.
        auto fail = [&](const std::string& why) {
            throw ReplayError(script.source + ":" + std::to_string(lineNo) + ": " + why);
        };
        // Measured before the comment is cut off, so a long comment counts towards the limit too.
        if (line.size() > kMaxLine)
            fail("the line is " + std::to_string(line.size()) + " characters long, more than the " + std::to_string(kMaxLine) +
                 " a replay line may have: \"" + Excerpt(line) + "\"");
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        auto w = Words(line);
        if (w.empty()) {
            if (end == text.size()) break;
            continue;
        }
        ReplayStep step;
        step.line = lineNo;
        if (!ToNumber(w[0], step.time) || step.time < 0) fail("\"" + Excerpt(w[0]) + "\" is not a time in seconds");
        if (step.time > kMaxSeconds)
            fail("time " + Excerpt(w[0]) + " is beyond the " + Fixed(kMaxSeconds, 0) + " seconds a replay may last");
        // Equal times are allowed, so several steps can happen at the same moment and keep their
        // order in the text.
        if (step.time < lastTime)
            fail("time " + Excerpt(w[0]) + " is before the previous step's " + TimeText(lastTime));
        lastTime = step.time;
        if (w.size() < 2) fail("missing action after the time (down, up, tap, press, release, click, pointer, axis)");
        std::string_view verb = w[1];
        using A = ReplayStep::Action;
        if (verb == "down" || verb == "up" || verb == "tap") {
            if (w.size() != 3) fail(std::string(verb) + " needs one key name, e.g. \"" + std::string(verb) + " Right\"");
            auto key = KeyOrButton(w[2]);
            if (!key) fail("unknown key \"" + Excerpt(w[2]) + "\" (keys: Left, Right, Up, Down, Space, A-Z, Jump...)");
            step.action = verb == "down" ? A::KeyDown : verb == "up" ? A::KeyUp : A::KeyTap;
            step.key = *key;
        } else if (verb == "press" || verb == "release" || verb == "click") {
            if (w.size() != 3) fail(std::string(verb) + " needs one control, e.g. \"" + std::string(verb) + " HUD:BtnJump\"");
            step.action = verb == "press" ? A::Press : verb == "release" ? A::Release : A::Click;
            step.control = std::string(w[2]);
            // Words never yields an empty word, so front and back are valid. "HUD:BtnJump" passes
            // and ":BtnJump" fails, while a name without any colon passes this check.
            if (step.control.front() == ':' || step.control.back() == ':')
                fail("control \"" + Excerpt(step.control) + "\" needs an object name before the \":\" and a path after it");
        } else if (verb == "pointer") {
            if (w.size() != 5 || (w[2] != "down" && w[2] != "move" && w[2] != "up"))
                fail("pointer needs down, move or up and a position, e.g. \"pointer down 640 360\"");
            double x = 0, y = 0;
            if (!ToNumber(w[3], x) || !ToNumber(w[4], y))
                fail("pointer position \"" + Excerpt(std::string(w[3]) + " " + std::string(w[4])) + "\" is not two numbers");
            // Checked as doubles, before the narrowing to float below.
            if (std::fabs(x) > kMaxPixels || std::fabs(y) > kMaxPixels)
                fail("pointer position \"" + Excerpt(std::string(w[3]) + " " + std::string(w[4])) + "\" is beyond " +
                     Fixed(kMaxPixels, 0) + " pixels");
            step.action = w[2] == "down" ? A::PointerDown : w[2] == "move" ? A::PointerMove : A::PointerUp;
            step.position = {static_cast<float>(x), static_cast<float>(y)};
        } else if (verb == "axis") {
            if (w.size() != 4) fail("axis needs an axis name and a value, e.g. \"axis LeftX -0.8\"");
            auto axis = GamepadAxisFromName(w[2]);
            if (!axis) fail("unknown axis \"" + Excerpt(w[2]) + "\" (LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight)");
            double v = 0;
            // The range test can rely on ToNumber having refused NaN, which would slip through
            // both comparisons.
            if (!ToNumber(w[3], v) || v < -1 || v > 1) fail("axis value \"" + Excerpt(w[3]) + "\" is not a number from -1 to 1");
            step.action = A::Axis;
            step.axis = *axis;
            step.value = static_cast<float>(v);
        } else {
            fail("unknown action \"" + Excerpt(verb) + "\" (down, up, tap, press, release, click, pointer, axis)");
        }
        script.steps.push_back(std::move(step));
        if (end == text.size()) break;
    }
    return script;
}

ReplayScript ReplayScript::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ReplayError(path + ": cannot open the replay");
    std::string text;
    std::vector<char> buffer(std::size_t{1} << 16);
    // The last block is usually short: read then reports failure, but gcount still tells how many
    // bytes arrived. A file of 70000 bytes gives 65536, then 4464 with a failed read, then 0,
    // which ends the loop.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        text.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
        // Checked per block, so an oversized file is refused early instead of being read into
        // memory whole.
        if (text.size() > kMaxFileBytes)
            throw ReplayError(path + ": the replay is more than the " + std::to_string(kMaxFileBytes) + " bytes a replay may have");
    }
    return Parse(text, path);
}

// The words and their order must match what Parse expects for each action. Keys are written by
// their own name, so a step read as "tap Jump" comes back as "tap Space".
std::string FormatReplayStep(const ReplayStep& s) {
    using A = ReplayStep::Action;
    std::string t = TimeText(s.time) + " ";
    switch (s.action) {
        case A::KeyDown: return t + "down " + std::string(KeyName(s.key));
        case A::KeyUp: return t + "up " + std::string(KeyName(s.key));
        case A::KeyTap: return t + "tap " + std::string(KeyName(s.key));
        case A::Press: return t + "press " + s.control;
        case A::Release: return t + "release " + s.control;
        case A::Click: return t + "click " + s.control;
        case A::PointerDown: return t + "pointer down " + NumberText(s.position.x, kMaxPixels) + " " + NumberText(s.position.y, kMaxPixels);
        case A::PointerMove: return t + "pointer move " + NumberText(s.position.x, kMaxPixels) + " " + NumberText(s.position.y, kMaxPixels);
        case A::PointerUp: return t + "pointer up " + NumberText(s.position.x, kMaxPixels) + " " + NumberText(s.position.y, kMaxPixels);
        case A::Axis: return t + "axis " + std::string(GamepadAxisName(s.axis)) + " " + NumberText(s.value, 1.0);
    }
    return t;
}

// Rebuilt from the steps alone, so comments, blank lines and the original spacing of a parsed
// replay are not kept.
std::string ReplayScript::ToText() const {
    std::string out;
    for (const ReplayStep& s : steps) out += FormatReplayStep(s) + "\n";
    return out;
}

}  // namespace jf
