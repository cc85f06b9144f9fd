#include "platform/app/command_line.hpp"

#include <charconv>
#include <cstdlib>

namespace jf {
namespace {

bool ParseInt(const std::string& text, int& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool ParseSeconds(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && out >= 0.0;
}

}  // namespace

CommandLineResult ParseCommandLine(const std::vector<std::string>& args) {
    CommandLineResult result;
    CommandLine& o = result.options;
    bool headless = false;
    bool prefs = false;
    bool check = false;
    bool atGiven = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                result.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.mode = CommandLine::Mode::Help;
            return result;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return result;
        } else if (a == "--windowed") {
            o.fullscreen = false;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--fps") {
            o.fps = true;
        } else if (a == "--headless") {
            headless = true;
        } else if (a == "--prefs") {
            prefs = true;
        } else if (a == "--check-content") {
            check = true;
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.contentDir = args[++i];
        } else if (a == "--level") {
            if (!value(v)) return result;
            int n = 0;
            if (!ParseInt(v, n) || n < 1) {
                result.error = "--level takes a level number from 1, not \"" + v + "\"";
                return result;
            }
            o.level = n;
        } else if (a == "--replay") {
            if (!value(o.replayFile)) return result;
        } else if (a == "--record") {
            if (!value(o.recordFile)) return result;
        } else if (a == "--trace") {
            if (!value(o.traceFile)) return result;
        } else if (a == "--screenshot") {
            if (!value(o.screenshotFile)) return result;
        } else if (a == "--max-seconds" || a == "--at") {
            if (!value(v)) return result;
            double s = 0.0;
            if (!ParseSeconds(v, s)) {
                result.error = a + " takes a number of seconds, not \"" + v + "\"";
                return result;
            }
            if (a == "--at") {
                o.screenshotAt = s;
                atGiven = true;
            } else {
                o.maxSeconds = s;
                o.maxSecondsGiven = true;
            }
        } else {
            result.error = "unknown argument \"" + a + "\" (see --help)";
            return result;
        }
    }

    if (static_cast<int>(headless) + static_cast<int>(prefs) + static_cast<int>(check) > 1) {
        result.error = "--headless, --prefs and --check-content do not go together";
        return result;
    }
    if (atGiven && o.screenshotFile.empty()) {
        result.error = "--at goes with --screenshot";
        return result;
    }
    if (check) o.mode = CommandLine::Mode::CheckContent;
    else if (prefs) o.mode = CommandLine::Mode::PrintPrefs;
    else if (headless) o.mode = CommandLine::Mode::Headless;
    if (!o.screenshotFile.empty() && atGiven && o.screenshotAt > o.maxSeconds) o.maxSeconds = o.screenshotAt;
    return result;
}

std::string CommandLineHelp() {
    return R"(Jestfall: a platformer where almost anything may turn against you.

Usage:
  jestfall [--data-dir DIR] [--windowed|--fullscreen] [--mute] [--fps] [--level N]
  jestfall --headless [--level N] [--replay FILE] [--record FILE] [--max-seconds S]
                      [--trace FILE] [--screenshot FILE [--at SECONDS]] [--fps] [--data-dir DIR]
  jestfall [--data-dir DIR] --prefs
  jestfall --check-content [DIR]

Options:
  --data-dir DIR      where progress and settings are kept (default: $XDG_DATA_HOME/jestfall)
  --windowed          play in a window (default)
  --fullscreen        play full screen
  --mute              no music and no sound effects
  --fps               show the frame time and frame rate in the top-left corner
  --level N           start level N directly, skipping the home screen
  --headless          run without a window or sound, on a fixed clock; prints one JSON line
                      with the outcome, e.g. {"level":1,"outcome":"won","seconds":7.42,...}
  --replay FILE       feed the timed inputs of FILE (keys and HUD buttons)
  --record FILE       write what the player presses to FILE, in the replay format
  --max-seconds S     stop after S seconds (a headless run stops after 120 unless told)
  --trace FILE        write one JSON line per frame with the player's position and state
  --screenshot FILE   write a PNG of what the player sees, at the time given by --at
  --at SECONDS        when to take the screenshot (default 0: the first frame)
  --prefs             print the stored progress and settings as one JSON object
  --check-content     check every scene, template and level (of DIR, default the game's
                      content) and exit non-zero with a message for each problem
  --help              this text
)";
}

}  // namespace jf
