// The local remote configuration: values read as whole numbers, documents that are not as
// described named with their file and field, the values in use kept over a failed fetch, and a
// fetch under way called off when the service goes; the download library loaded only by the
// first download.

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <string>

#include "platform/services/remote_config.hpp"
#include "support/loopback_http_server.hpp"
#include "support/test_files.hpp"

namespace jf {
namespace {

using testing::LogCatcher;
using testing::LoopbackHttpServer;
using testing::TempDir;
using testing::WriteFile;

// Fetches once and waits for the end; returns the task.
ServiceTaskRef FetchNow(LocalRemoteConfig& config) {
    ServiceTaskRef task = config.FetchAsync(std::chrono::seconds(0), nullptr);
    // FetchAsync may return while the work is still going on; without this wait a caller could
    // read the status too early.
    config.WaitForFetches();
    return task;
}

// True when the download library is mapped into this process.
bool CurlMapped() {
    // On Linux this file lists what is mapped into the process, shared libraries with their paths,
    // so a library loaded at run time shows up here as well.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libcurl") != std::string::npos) return true;
    return false;
}

// Read as the test program starts, before any test has run.
const bool curlMappedAtStart = CurlMapped();

TEST(HttpGet, TheDownloadLibraryIsLoadedByTheFirstDownloadNotAtStart) {
    // Looks at the value saved at start, so it holds whatever tests ran before; the checks below
    // need a process that has not downloaded yet.
    EXPECT_FALSE(curlMappedAtStart) << "the program maps libcurl as it starts";
    if (CurlMapped()) GTEST_SKIP() << "an earlier test of this process downloaded already";
    LoopbackHttpServer server;
    server.Serve("/values", {200, R"({"a": 1})"});
    // Creating the service alone must not load the library; the HttpGet below is what does.
    LocalRemoteConfig config(RemoteConfigSource{});
    EXPECT_FALSE(CurlMapped()) << "the remote configuration loaded it before any download";
    HttpAnswer answer = HttpGet(server.Url("/values"), std::chrono::seconds(5), 1024, nullptr);
    EXPECT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.body, R"({"a": 1})");
    EXPECT_TRUE(CurlMapped());
}

TEST(RemoteConfigValue, ReadsWholeNumbersOnly) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // The whole text must be one integer: "+7" counts, a lone "+" does not, and neither does
    // "30.0", although its value is whole. One above INT64_MAX gives no value instead of wrapping
    // round.
    const Case cases[] = {
        {"45", 45}, {"0", 0}, {"-5", -5}, {"+7", 7}, {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt}, {"12.5", std::nullopt}, {"30.0", std::nullopt}, {"", std::nullopt},
        {" 45", std::nullopt}, {"45s", std::nullopt}, {"true", std::nullopt}, {"+", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(RemoteConfigValue{c.text}.LongValue(), c.value) << '"' << c.text << '"';
}

TEST(LocalRemoteConfig, DocumentsNotAsDescribedAreNamedAndKeepTheValuesInUse) {
    struct Case {
        std::string document;
        std::string message;   // after the file's path
    };
    const Case cases[] = {
        {"{\"values\": {\"TimeOffsetShowAds\": ", ": not valid JSON"},
        {"[1, 2]", ": expected a JSON object with \"url\" and \"values\""},
        {R"({"value": {}})", ": unknown field \"value\" (expected \"url\" or \"values\")"},
        {R"({"url": 5})", ": field \"url\" must be a text (an http:// or https:// address, or \"\")"},
        {R"({"values": [45]})", ", field \"values\": expected a JSON object of values"},
        {R"({"values": {"TimeOffsetShowAds": null}})",
         ", field \"values\": value \"TimeOffsetShowAds\" is null; expected a number, a text or true/false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        TempDir dir("remote_bad");
        std::string file = (dir.path / "remote.json").string();
        // A good document is fetched and activated first, so there is a value of 30 that the bad
        // one could damage.
        WriteFile(file, R"({"values": {"TimeOffsetShowAds": 30}})");
        LocalRemoteConfig config({file});
        ASSERT_EQ(FetchNow(config)->status(), TaskStatus::Completed);
        config.ActivateAsync();
        WriteFile(file, c.document);
        // Created after the good fetch, so the single line expected below comes from the bad one.
        LogCatcher log;
        EXPECT_EQ(FetchNow(config)->status(), TaskStatus::Faulted);
        RemoteConfigInfo info = config.Info();
        // Info describes the latest fetch, so it turns to Failure even though the earlier values
        // remain.
        EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Failure);
        EXPECT_EQ(info.lastFetchFailureReason, FetchFailureReason::Error);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], "warning: remote configuration: " + file + c.message + "; the values in use stay");
        // Activating after a failed fetch must change nothing: neither the text nor its source
        // falls back.
        config.ActivateAsync();
        EXPECT_EQ(config.GetValue("TimeOffsetShowAds").text, "30");
        EXPECT_EQ(config.GetValue("TimeOffsetShowAds").source, ValueSource::Remote);
    }
}

TEST(LocalRemoteConfig, ReadsActiveValuesThenDefaultsAndFetchesWithinLimits) {
    RemoteConfigSource defaults;
    EXPECT_EQ(defaults.timeout, std::chrono::milliseconds(5000));
    EXPECT_EQ(defaults.maxBytes, 64u * 1024u);

    TempDir dir("remote_reads");
    std::string file = (dir.path / "remote.json").string();
    WriteFile(file, R"({"values": {"A": "one", "On": true, "N": 3}})");
    LocalRemoteConfig config({file});
    // "A" is also in the file and "B" is not, so the test can tell a default that is replaced from
    // one that lasts.
    config.SetDefaults({{"A", "zero"}, {"B", "two"}});
    EXPECT_EQ(config.Info().lastFetchStatus, LastFetchStatus::Pending);   // no fetch yet
    EXPECT_EQ(config.GetValue("A").source, ValueSource::Default);
    // A fetch only brings the values in; GetValue goes on answering from the defaults until
    // ActivateAsync.
    FetchNow(config);
    EXPECT_EQ(config.GetValue("A").text, "zero");   // fetched, not yet active
    config.ActivateAsync();
    EXPECT_EQ(config.GetValue("A").text, "one");
    // The JSON true and the number 3 are kept as texts, and LongValue turns the text back into a
    // number.
    EXPECT_EQ(config.GetValue("On").text, "true");
    EXPECT_EQ(config.GetValue("N").LongValue(), 3);
    EXPECT_EQ(config.GetValue("B").text, "two");
    // Neither fetched nor a default: an empty text marked Static, not an error.
    EXPECT_EQ(config.GetValue("C").text, "");
    EXPECT_EQ(config.GetValue("C").source, ValueSource::Static);
    EXPECT_EQ(config.Info().lastFetchStatus, LastFetchStatus::Success);
}

TEST(LocalRemoteConfig, AFetchUnderWayIsCalledOffWhenTheServiceGoes) {
    LoopbackHttpServer server;
    // An answer held back for 60 s keeps the fetch waiting until the service is destroyed.
    server.Serve("/slow", {200, R"({"TimeOffsetShowAds": 20})", std::chrono::milliseconds(60000)});
    RemoteConfigSource source;
    source.url = server.Url("/slow");
    // Declared outside the block, like the server, because the callback writes to it while the
    // service is being destroyed.
    std::promise<TaskStatus> ended;
    {
        LocalRemoteConfig config(source);
        // The loop after this waits until the server has seen the request; otherwise the service
        // might go before the fetch had begun. A promise takes one value, so the callback must run
        // exactly once.
        config.FetchAsync(std::chrono::seconds(0), [&](const ServiceTaskRef& task) { ended.set_value(task->status()); });
        while (server.requests() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Called off, not timed out: the service waited for its worker and nothing else.
    EXPECT_EQ(ended.get_future().get(), TaskStatus::Canceled);
}

}  // namespace
}  // namespace jf
