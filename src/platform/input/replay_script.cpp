#include "platform/input/replay_script.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace jf {
namespace {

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

// Times are written rounded down to the millisecond, so a step never lands a frame late.
std::string TimeText(double t) { return Fixed(std::floor(t * 1000.0 + 1e-6) / 1000.0, 3); }

std::string NumberText(float v) {
    std::string s = Fixed(v, 2);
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
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        auto w = Words(line);
        if (w.empty()) {
            if (end == text.size()) break;
            continue;
        }
        auto fail = [&](const std::string& why) {
            throw ReplayError(script.source + ":" + std::to_string(lineNo) + ": " + why);
        };
        ReplayStep step;
        step.line = lineNo;
        if (!ToNumber(w[0], step.time) || step.time < 0) fail("\"" + std::string(w[0]) + "\" is not a time in seconds");
        if (step.time < lastTime)
            fail("time " + std::string(w[0]) + " is before the previous step's " + TimeText(lastTime));
        lastTime = step.time;
        if (w.size() < 2) fail("missing action after the time (down, up, tap, press, release, click, pointer, axis)");
        std::string_view verb = w[1];
        using A = ReplayStep::Action;
        if (verb == "down" || verb == "up" || verb == "tap") {
            if (w.size() != 3) fail(std::string(verb) + " needs one key name, e.g. \"" + std::string(verb) + " Right\"");
            auto key = KeyOrButton(w[2]);
            if (!key) fail("unknown key \"" + std::string(w[2]) + "\" (keys: Left, Right, Up, Down, Space, A-Z, Jump...)");
            step.action = verb == "down" ? A::KeyDown : verb == "up" ? A::KeyUp : A::KeyTap;
            step.key = *key;
        } else if (verb == "press" || verb == "release" || verb == "click") {
            if (w.size() != 3) fail(std::string(verb) + " needs one control, e.g. \"" + std::string(verb) + " HUD:BtnJump\"");
            step.action = verb == "press" ? A::Press : verb == "release" ? A::Release : A::Click;
            step.control = std::string(w[2]);
            if (step.control.front() == ':' || step.control.back() == ':')
                fail("control \"" + step.control + "\" needs an object name before the \":\" and a path after it");
        } else if (verb == "pointer") {
            if (w.size() != 5 || (w[2] != "down" && w[2] != "move" && w[2] != "up"))
                fail("pointer needs down, move or up and a position, e.g. \"pointer down 640 360\"");
            double x = 0, y = 0;
            if (!ToNumber(w[3], x) || !ToNumber(w[4], y))
                fail("pointer position \"" + std::string(w[3]) + " " + std::string(w[4]) + "\" is not two numbers");
            step.action = w[2] == "down" ? A::PointerDown : w[2] == "move" ? A::PointerMove : A::PointerUp;
            step.position = {static_cast<float>(x), static_cast<float>(y)};
        } else if (verb == "axis") {
            if (w.size() != 4) fail("axis needs an axis name and a value, e.g. \"axis LeftX -0.8\"");
            auto axis = GamepadAxisFromName(w[2]);
            if (!axis) fail("unknown axis \"" + std::string(w[2]) + "\" (LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight)");
            double v = 0;
            if (!ToNumber(w[3], v) || v < -1 || v > 1) fail("axis value \"" + std::string(w[3]) + "\" is not a number from -1 to 1");
            step.action = A::Axis;
            step.axis = *axis;
            step.value = static_cast<float>(v);
        } else {
            fail("unknown action \"" + std::string(verb) + "\" (down, up, tap, press, release, click, pointer, axis)");
        }
        script.steps.push_back(std::move(step));
        if (end == text.size()) break;
    }
    return script;
}

ReplayScript ReplayScript::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ReplayError(path + ": cannot open the replay");
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), path);
}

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
        case A::PointerDown: return t + "pointer down " + NumberText(s.position.x) + " " + NumberText(s.position.y);
        case A::PointerMove: return t + "pointer move " + NumberText(s.position.x) + " " + NumberText(s.position.y);
        case A::PointerUp: return t + "pointer up " + NumberText(s.position.x) + " " + NumberText(s.position.y);
        case A::Axis: return t + "axis " + std::string(GamepadAxisName(s.axis)) + " " + NumberText(s.value);
    }
    return t;
}

std::string ReplayScript::ToText() const {
    std::string out;
    for (const ReplayStep& s : steps) out += FormatReplayStep(s) + "\n";
    return out;
}

}  // namespace jf
