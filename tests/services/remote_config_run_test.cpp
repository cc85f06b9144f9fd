// The game itself, run headless with --remote-config: the interval it stores comes from the
// address given, and a run whose address fails keeps the interval of the run before.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/prefs/data_dir.hpp"
#include "platform/prefs/sqlite_prefs.hpp"
#include "support/loopback_http_server.hpp"
#include "support/test_files.hpp"

namespace jf {
namespace {

using testing::LoopbackHttpServer;
using testing::TempDir;

// Runs the game for a second on `dataDir` with the remote configuration at `url`; returns the
// stored interval (-1 when none is stored).
float RunAndReadInterval(const std::string& dataDir, const std::string& url) {
    std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " JF_TEST_BINARY_DIR "/jestfall --headless --max-seconds 1 --data-dir " + dataDir +
                          " --remote-config " + url + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::string error;
    auto prefs = SqlitePrefs::OpenReadOnly(SettingsPath(dataDir), error);
    if (!prefs) {
        ADD_FAILURE() << error;
        return -1.0f;
    }
    return prefs->GetFloat("TimeShowAds", -1.0f);
}

TEST(RemoteConfigRun, TheIntervalComesFromTheAddressAndStaysWhenItFails) {
    LoopbackHttpServer server;
    server.Serve("/remote", {200, R"({"TimeOffsetShowAds": 17})"});
    TempDir dir("remote_run");
    EXPECT_EQ(RunAndReadInterval(dir.path.string(), server.Url("/remote")), 17.0f);
    EXPECT_EQ(server.requests(), 1);   // one fetch per run
    EXPECT_EQ(RunAndReadInterval(dir.path.string(), server.Url("/missing")), 17.0f);
    EXPECT_EQ(server.requests(), 2);
}

}  // namespace
}  // namespace jf
