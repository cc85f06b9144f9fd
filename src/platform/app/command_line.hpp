#pragma once
// The game's command line: how to start a windowed game, a headless run, a settings dump or a
// content check.

#include <optional>
#include <string>
#include <vector>

namespace jf {

/// Everything the command line can ask for.
struct CommandLine {
    enum class Mode { Play, Headless, PrintPrefs, CheckContent, Help };
    Mode mode = Mode::Play;

    std::string dataDir;            ///< --data-dir DIR (never empty when given); empty: the user's data directory
    bool fullscreen = false;        ///< --fullscreen (default --windowed)
    bool mute = false;              ///< --mute
    bool fps = false;               ///< --fps: the frame-rate overlay over every scene
    std::optional<int> level;       ///< --level N: start level N directly (from 1)
    std::string replayFile;         ///< --replay FILE: play these timed inputs
    std::string recordFile;         ///< --record FILE: write the player's inputs here
    double maxSeconds = 120.0;      ///< --max-seconds S: a headless run stops after S game seconds (S > 0)
    bool maxSecondsGiven = false;   ///< true when --max-seconds was given (a window then closes after S too)
    std::string traceFile;          ///< --trace FILE: one JSON line per frame of the player's state
    std::string screenshotFile;     ///< --screenshot FILE: write a PNG of the frame at --at
    double screenshotAt = 0.0;      ///< --at SECONDS
    std::string contentDir;         ///< --content-dir DIR or --check-content DIR; empty: the game's own
    std::string remoteConfigUrl;    ///< --remote-config URL: fetch the remote configuration there
    std::string adsMode;            ///< --ads MODE: normal, test or test-closed; empty: JESTFALL_ADS, else test when headless
    std::string renderer = "auto";  ///< --renderer auto, gl or software: the window's renderer
    bool frameStats = false;        ///< --frame-stats: one JSON line of frames, CPU and memory at the end
    int width = 1280;               ///< --size WxH: the window's size (of the pictures when headless)
    int height = 720;
};

/// Parses `args` (without the program name). Returns the options, or an error message that
/// names the bad argument.
struct CommandLineResult {
    CommandLine options;
    std::string error;   ///< empty when the arguments were understood
};
CommandLineResult ParseCommandLine(const std::vector<std::string>& args);

/// The text printed by --help.
std::string CommandLineHelp();

}  // namespace jf
