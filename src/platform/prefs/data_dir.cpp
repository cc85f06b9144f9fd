/*
 * Picks the data directory from an override, two environment variables or a folder under the
 * working directory; it only builds path text and creates no folder.
 */
#include "platform/prefs/data_dir.hpp"

#include <cstdlib>
#include <filesystem>

namespace jf {
namespace {

// The variable's value when it names an absolute path, else empty.
std::filesystem::path AbsoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return {};
    std::filesystem::path path(value);
    // A relative value such as data/me gives an empty path, as an unset variable does, so
    // DefaultDataDir goes on to its next choice.
    return path.is_absolute() ? path : std::filesystem::path();
}

}  // namespace

std::string DefaultDataDir() {
    if (const auto xdg = AbsoluteFromEnv("XDG_DATA_HOME"); !xdg.empty()) {
        return (xdg / "jestfall").string();
    }
    if (const auto home = AbsoluteFromEnv("HOME"); !home.empty()) {
        return (home / ".local" / "share" / "jestfall").string();
    }
    return (std::filesystem::path(".") / "jestfall-data").string();
}

std::string ResolveDataDir(std::string_view overrideDir) {
    return overrideDir.empty() ? DefaultDataDir() : std::string(overrideDir);
}

std::string SettingsPath(std::string_view dataDir) {
    return (std::filesystem::path(dataDir) / kSettingsFileName).string();
}

}  // namespace jf
