#include "platform/prefs/data_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace jf {
namespace {

// Sets or clears an environment variable for one test and puts the old value back after.
class EnvOverride {
public:
    EnvOverride(const char* name, std::optional<std::string> value) : name(name) {
        if (const char* old = std::getenv(name)) previous = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~EnvOverride() {
        if (previous) setenv(name, previous->c_str(), 1);
        else unsetenv(name);
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};

TEST(DataDirTest, FollowsTheUsersDataFolder) {
    struct Case {
        std::optional<std::string> xdgDataHome;
        std::optional<std::string> home;
        std::string expected;
    };
    const Case cases[] = {
        {"/srv/data", "/home/ann", "/srv/data/jestfall"},
        {std::nullopt, "/home/ann", "/home/ann/.local/share/jestfall"},
        {"", "/home/ann", "/home/ann/.local/share/jestfall"},
        {"relative/data", "/home/ann", "/home/ann/.local/share/jestfall"},
        {std::nullopt, std::nullopt, "./jestfall-data"},
        {"", "", "./jestfall-data"},
    };
    for (const Case& c : cases) {
        EnvOverride xdg("XDG_DATA_HOME", c.xdgDataHome);
        EnvOverride home("HOME", c.home);
        EXPECT_EQ(DefaultDataDir(), c.expected);
        EXPECT_EQ(ResolveDataDir(""), c.expected);
        EXPECT_EQ(ResolveDataDir("/tmp/run 1"), "/tmp/run 1");
    }
    EXPECT_EQ(SettingsPath("/tmp/run 1"), "/tmp/run 1/settings.db");
    EXPECT_EQ(SettingsPath("/tmp/run/"), "/tmp/run/settings.db");
}

}  // namespace
}  // namespace jf
