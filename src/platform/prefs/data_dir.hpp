#pragma once
// Where the game keeps what it stores on this device.

#include <string>
#include <string_view>

namespace jf {

/// The file name of the settings database inside the data directory.
inline constexpr std::string_view kSettingsFileName = "settings.db";

/// The user's data directory for the game: `$XDG_DATA_HOME/jestfall`, else
/// `$HOME/.local/share/jestfall`, else `./jestfall-data`. Empty or relative values of the two
/// variables are ignored, as the XDG base-directory rules ask.
std::string DefaultDataDir();

/// The data directory of this run: `overrideDir` (from `--data-dir`) when not empty, else
/// `DefaultDataDir()`.
std::string ResolveDataDir(std::string_view overrideDir);

/// The path of the settings database inside `dataDir`.
std::string SettingsPath(std::string_view dataDir);

}  // namespace jf
