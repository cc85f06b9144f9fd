/*
 * Turns the program's arguments into a `CommandLine`, or into one error message that names what
 * was wrong. `ParseCommandLine` first walks the arguments from left to right, converting and
 * range-checking each value with the small helpers, and stops at the first bad one. Rules that
 * involve several options, such as a screenshot time against the run's limit, wait until the walk
 * is over, so they hold whatever order the options came in. The mode is settled last, except for
 * help, which returns at once.
 */
#include "platform/app/command_line.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace jf {
namespace {

// Window and picture sides the game lays itself out for.
constexpr int kMinSide = 64;
// Both limits are allowed values themselves, and the error message for --size prints them from
// here.
constexpr int kMaxSide = 8192;

// Accepts the text only if the number uses all of it. "12px" stops at the p and fails, though
// `out` already holds 12, so a caller must not use `out` after false. Empty text, a leading space,
// a plus sign and a number too large for int fail too. Negative numbers pass, which leaves the
// range to the caller.
bool ParseInt(const std::string& text, int& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool ParseSeconds(const std::string& text, double& out) {
    // Without this, `strtod` would read nothing and leave `end` at the start, which is also the
    // end of an empty text, and it would pass as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // `strtod` also understands "inf" and "nan", and returns infinity for a number too large; the
    // finite check turns all of these away. Forms such as "1e2" are accepted, here as 100.
    return end == text.c_str() + text.size() && std::isfinite(out) && out >= 0.0;
}

// "1280x720": two whole numbers of pixels.
bool ParseSize(const std::string& text, int& w, int& h) {
    // Splits at the first x only, so in "1280x720x2" the height text is "720x2" and fails as a
    // whole number. "x720" fails on its empty width. The sides are compared with the limits only
    // after both have been read.
    auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    return ParseInt(text.substr(0, x), w) && ParseInt(text.substr(x + 1), h) && w >= kMinSide && h >= kMinSide &&
           w <= kMaxSide && h <= kMaxSide;
}

// Formats seconds for messages with the stream's default of six significant digits and no trailing
// zeros: 2.5 stays "2.5", where `std::to_string` would give "2.500000".
std::string Number(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

}  // namespace

// On an error the options hold whatever was read up to that point, so a caller checks `error`
// before using them. An option given twice generally keeps its last value; content folders are the
// exception and have to agree.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args) {
    CommandLineResult result;
    CommandLine& o = result.options;
    bool headless = false;
    bool prefs = false;
    bool check = false;
    bool atGiven = false;
    std::string checkDir;
    std::vector<std::string> contentDirs;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Fetches the value that follows the current option. On false the error is already
        // written, so callers just return the result.
        auto value = [&](std::string& out) -> bool {
            // The bounds test comes first because the second test reads the next argument. Another
            // option is not taken as a value: "--level --mute" reports that --level needs one. A
            // single dash is let through, so "--level -3" gets as far as the level's own check.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                result.error = a + " needs a value";
                return false;
            }
            if (args[i + 1].empty()) {
                result.error = a + " needs a value, not an empty text";
                return false;
            }
            // Moves the loop's own index, so the value is not read as an option on the next turn.
            // `a` still refers to the option itself, which later messages rely on.
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Leaves at once: later arguments are not looked at, but a mistake before --help is
            // still reported.
            o.mode = CommandLine::Mode::Help;
            return result;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return result;
        } else if (a == "--windowed") {
            // Shares its field with --fullscreen, so whichever comes last wins.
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
            // The folder is optional, so `value` cannot be used here: it would report an error
            // when --check-content stands last or is followed by another option.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
                if (args[i + 1].empty()) {
                    result.error = "--check-content needs a folder, not an empty text";
                    return result;
                }
                checkDir = args[++i];
            }
        } else if (a == "--content-dir") {
            if (!value(v)) return result;
            // Collected rather than stored, so that different folders can be noticed after the
            // loop instead of the last one silently winning.
            contentDirs.push_back(v);
        } else if (a == "--size") {
            if (!value(v)) return result;
            if (!ParseSize(v, o.width, o.height)) {
                result.error = "--size takes a width and a height in pixels from " + std::to_string(kMinSide) + " to " +
                               std::to_string(kMaxSide) + " such as 1280x720, not \"" + v + "\"";
                return result;
            }
        } else if (a == "--level") {
            if (!value(v)) return result;
            int n = 0;
            // Zero and negative numbers are refused here; whether the level exists is not checked
            // at this point.
            if (!ParseInt(v, n) || n < 1) {
                result.error = "--level takes a level number from 1, not \"" + v + "\"";
                return result;
            }
            o.level = n;
        } else if (a == "--remote-config") {
            if (!value(o.remoteConfigUrl)) return result;
            // Only the start of the address is compared, letter case included; the rest is kept as
            // typed.
            if (o.remoteConfigUrl.rfind("http://", 0) != 0 && o.remoteConfigUrl.rfind("https://", 0) != 0) {
                result.error = "--remote-config takes an http:// or https:// address, not \"" + o.remoteConfigUrl + "\"";
                return result;
            }
        } else if (a == "--ads") {
            if (!value(v)) return result;
            if (v != "normal" && v != "test" && v != "test-closed") {
                result.error = "--ads takes normal, test or test-closed, not \"" + v + "\"";
                return result;
            }
            // Without --ads the field stays empty, which keeps "not asked for" apart from an
            // explicit "normal".
            o.adsMode = v;
        } else if (a == "--renderer") {
            if (!value(v)) return result;
            if (v != "auto" && v != "gl" && v != "software") {
                result.error = "--renderer takes auto, gl or software, not \"" + v + "\"";
                return result;
            }
            o.renderer = v;
        } else if (a == "--frame-stats") {
            o.frameStats = true;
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
            // --at may be 0, meaning the first frame. --max-seconds may not, because `App::Run`
            // takes a limit of 0 as no limit at all.
            if (!ParseSeconds(v, s) || (a == "--max-seconds" && s <= 0.0)) {
                result.error = a + (a == "--at" ? " takes a number of seconds from 0" : " takes a positive number of seconds") +
                               ", not \"" + v + "\"";
                return result;
            }
            if (a == "--at") {
                o.screenshotAt = s;
                // Needed because 0 is also the default time: the value alone could not show that
                // --at was typed.
                atGiven = true;
            } else {
                o.maxSeconds = s;
                o.maxSecondsGiven = true;
            }
        } else {
            // Plain words that belong to no option end up here too.
            result.error = "unknown argument \"" + a + "\" (see --help)";
            return result;
        }
    }

    // Each flag counts as 0 or 1, so a sum above 1 means that at least two of these modes were
    // asked for.
    if (static_cast<int>(headless) + static_cast<int>(prefs) + static_cast<int>(check) > 1) {
        result.error = "--headless, --prefs and --check-content do not go together";
        return result;
    }
    if (atGiven && o.screenshotFile.empty()) {
        result.error = "--at goes with --screenshot";
        return result;
    }
    // The folder of --check-content joins those of --content-dir, so "--content-dir a
    // --check-content a" is fine while two different folders are refused. Comparing with the first
    // is enough, since folders that all equal it equal each other. Names are compared as text: "a"
    // and "a/" count as two.
    if (!checkDir.empty()) contentDirs.push_back(checkDir);
    for (const std::string& dir : contentDirs)
        if (dir != contentDirs.front()) {
            result.error = "two content folders given: \"" + contentDirs.front() + "\" and \"" + dir + "\"";
            return result;
        }
    if (!contentDirs.empty()) o.contentDir = contentDirs.front();
    // Applies only to a limit that was typed; the default one is stretched further down instead.
    // Equal times pass, because `App::Run` draws the frame that reaches the limit before it ends:
    // --at 5 with --max-seconds 5 is accepted, --at 6 is not.
    if (atGiven && o.maxSecondsGiven && o.screenshotAt > o.maxSeconds) {
        result.error = "--at " + Number(o.screenshotAt) + " is after the end of the run (--max-seconds " +
                       Number(o.maxSeconds) + "): the picture would never be taken";
        return result;
    }
    // At most one of the three flags is set by now, so their order here does not matter. With none
    // set the mode stays `Play`.
    if (check) o.mode = CommandLine::Mode::CheckContent;
    else if (prefs) o.mode = CommandLine::Mode::PrintPrefs;
    else if (headless) o.mode = CommandLine::Mode::Headless;
    // Without a limit of its own, a late screenshot is not cut off by the default one.
    if (!o.maxSecondsGiven && o.screenshotAt > o.maxSeconds) o.maxSeconds = o.screenshotAt;
    // With --at 200 and no typed limit, `maxSeconds` is now 200 while `maxSecondsGiven` stays
    // false, so a caller can still tell that the user set no limit.
    return result;
}

// The raw string is printed exactly as laid out, so its line breaks and column spaces are part of
// the output. The defaults it names, such as 1280x720 and 120 seconds, are written by hand and
// have to be changed together with those in `CommandLine`, as do the option names with the parser.
// A closing parenthesis directly followed by a double quote would end the text early.
std::string CommandLineHelp() {
    return R"(Jestfall: a platformer where almost anything may turn against you.

Usage:
  jestfall [--data-dir DIR] [--windowed|--fullscreen] [--size WxH] [--mute] [--fps] [--level N]
           [--renderer auto|gl|software] [--frame-stats] [--max-seconds S]
           [--content-dir DIR] [--remote-config URL] [--ads MODE]
  jestfall --headless [--level N] [--replay FILE] [--record FILE] [--max-seconds S]
                      [--trace FILE] [--screenshot FILE [--at SECONDS]] [--size WxH] [--fps]
                      [--data-dir DIR] [--content-dir DIR] [--remote-config URL] [--ads MODE]
  jestfall [--data-dir DIR] --prefs
  jestfall --check-content [DIR]    (or: jestfall --content-dir DIR --check-content)

Options:
  --data-dir DIR      where progress and settings are kept (default: $XDG_DATA_HOME/jestfall)
  --content-dir DIR   play, check and screenshot the scenes, templates and levels of DIR (a
                      designer's copy of content/); pictures, sounds and music stay the built ones
  --windowed          play in a window (default)
  --fullscreen        play full screen
  --size WxH          the window's size in pixels, or the size of headless pictures
                      (default 1280x720); the world keeps its 16:9 picture in any shape
  --mute              no music and no sound effects
  --renderer R        how the window is drawn: auto (default) takes SDL's accelerated
                      renderer (OpenGL) on a graphics card, and SDL's software renderer, drawing
                      straight into the window, where OpenGL would itself be drawn on the CPU:
                      when the system shows no graphics device (on Linux nothing under
                      /dev/dri) or OpenGL's GL_RENDERER is llvmpipe, softpipe, swrast or another
                      software rasteriser. There OpenGL costs more CPU and memory for the same
                      pixels. gl and software take that renderer whatever the machine has. One
                      line at start says which was chosen and why. Headless pictures are
                      always drawn in software
  --frame-stats       at the end of the run print one JSON line with the frames drawn, the
                      seconds from the start of the process to the first frame of the level,
                      the CPU time per frame of the level and the peak resident memory, e.g.
                      {"frames":612,"firstLevelFrame":0.16,"levelFrames":540,...}
  --ads MODE          how the house advertisements behave: normal (load delay, fill and
                      failure rates of config/ads.json), test (instant, always filled, closed
                      at once, rewarded ones pay) or test-closed (the same, but rewarded ones
                      are closed before they pay); default: the JESTFALL_ADS variable, else
                      test in a headless run and normal in a window
  --fps               show the frame time and frame rate in the top-left corner
  --level N           start level N directly, skipping the home screen
  --headless          run without a window or sound, on a fixed clock and as fast as the
                      machine allows; prints one JSON line with the outcome, e.g.
                      {"level":1,"outcome":"won","seconds":7.42,...}; the outcome "broken"
                      (exit status 1) means the level could not be loaded
  --replay FILE       feed the timed inputs of FILE (keys, and buttons by their path)
  --record FILE       write what the player presses to FILE, in the replay format
  --max-seconds S     stop after S seconds, S > 0 (a headless run stops after 120 unless told;
                      a window closes after S seconds when it is given)
  --trace FILE        write one JSON line per frame with the player's position and state
  --screenshot FILE   write a PNG of what the player sees, at the time given by --at; a
                      headless run then ends unless --replay or --max-seconds ask for more
  --at SECONDS        when to take the screenshot (default 0: the first frame); a run that
                      ends before it fails
  --remote-config URL fetch the remote configuration (the interstitial interval) from an
                      http:// or https:// address instead of content/config/remote.json or
                      remote.json in the data directory
  --prefs             print the stored progress and settings as one JSON object
  --check-content     check every scene, template and level (of DIR, default the game's
                      content) and exit non-zero with a message for each problem
  --help              this text

Content that cannot be loaded stops the game: a window shows the problems, a headless run
prints them and exits with status 1. SIGINT and SIGTERM end a run through its normal exit
(recording and trace written, progress kept) with status 130 and 143.
)";
}

}  // namespace jf
