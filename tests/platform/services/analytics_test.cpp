// The analytics file: one JSON line per event with its name, time and the level in play where
// there is one, appended to what earlier runs wrote; the start-up check reports on a thread of
// its own.

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services/analytics.hpp"
#include "support/test_files.hpp"

namespace jf {
namespace {

using testing::TempDir;
using testing::WriteFile;

// A line that is not valid JSON makes the parser throw, which fails the calling test, so a
// half-written or joined line cannot pass unnoticed. A file that cannot be opened gives an empty
// list.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(JsonLinesAnalytics, OneLinePerEventWithTimeAndTheLevelInPlay) {
    TempDir dir("analytics_lines");
    std::filesystem::path file = dir.path / "analytics.jsonl";
    // A line left by an earlier run, ended with a newline; it must still come first afterwards,
    // which shows that the file is appended to and not started afresh.
    WriteFile(file, "{\"event\":\"from_before\",\"t\":1.0}\n");
    {
        // The inner block destroys the logger before the file is read back, so the checks do not
        // depend on when it writes its lines out.
        JsonLinesAnalytics analytics(file.string());
        analytics.LogAppOpen();
        analytics.SetLevel(3);
        analytics.LogEvent("game_play_level_3");
        analytics.LogEvent("watch_next_level");
        // A level stays in force for every later event until it is set again; 0 means that no
        // level is in play, and the field is then left out.
        analytics.SetLevel(0);
        analytics.LogEvent("watch_get_free_key");
    }
    std::vector<nlohmann::json> lines = ReadLines(file);
    // One earlier line and four new ones. The test stops here on any other count, since the loop
    // uses the same index for the expected list.
    ASSERT_EQ(lines.size(), 5u);
    const std::pair<const char*, int> expected[] = {
        {"from_before", 0}, {"app_open", 0}, {"game_play_level_3", 3}, {"watch_next_level", 3}, {"watch_get_free_key", 0}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i]["event"], expected[i].first);
        EXPECT_TRUE(lines[i]["t"].is_number());
        if (expected[i].second > 0) EXPECT_EQ(lines[i]["level"], expected[i].second);
        else EXPECT_FALSE(lines[i].contains("level"));
    }
}

TEST(JsonLinesAnalytics, StartUpCheckFindsItAvailableOnAnotherThread) {
    TempDir dir("analytics_check");
    JsonLinesAnalytics analytics((dir.path / "analytics.jsonl").string());
    std::promise<std::pair<DependencyStatus, std::thread::id>> result;
    analytics.CheckAndFixDependenciesAsync(
        [&](DependencyStatus status) { result.set_value({status, std::this_thread::get_id()}); });
    // Waits until the callback has delivered its result, which also keeps the promise it holds by
    // reference alive until then.
    auto [status, thread] = result.get_future().get();
    EXPECT_EQ(status, DependencyStatus::Available);
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(DependencyStatusName(DependencyStatus::UnavailableUpdateRequired), "UnavailableUpdateRequired");
}

}  // namespace
}  // namespace jf
