// The analytics link: the start-up check, the app-open event, the one fetch of the remote
// configuration and the interstitial interval it stores, from a loopback server and from the
// configuration document; what each outcome of a fetch logs; events and values by name.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/engine/main_thread_queue.hpp"
#include "platform/engine/scene.hpp"
#include "platform/prefs/memory_prefs.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/remote_config.hpp"
#include "services/analytics_manager.hpp"
#include "support/loopback_http_server.hpp"
#include "support/test_files.hpp"

namespace jf {
namespace {

using testing::LogCatcher;
using testing::LoopbackHttpServer;
using testing::TempDir;
using testing::WriteFile;

// Differs from every interval the tests below expect a fetch to store, so finding 30 afterwards
// proves that nothing was written.
constexpr float kStoredBefore = 30.0f;   // the interval an earlier run stored

// A scene with the services and an AnalyticsManager, run frame by frame the way a headless run
// is: the work that service threads promise is over before the next frame.
struct ManagerScene {
    std::shared_ptr<MemoryPrefs> prefs = std::make_shared<MemoryPrefs>();
    std::shared_ptr<RecordingAnalytics> analytics;
    std::shared_ptr<RemoteConfigService> remote;
    Scene scene{1};
    AnalyticsManager* manager = nullptr;

    // A null `remote_` leaves the scene without a remote configuration service. The old interval
    // and all services are in place before the manager is added, so it can't start without them.
    explicit ManagerScene(std::shared_ptr<RemoteConfigService> remote_,
                          DependencyStatus status = DependencyStatus::Available)
        : analytics(std::make_shared<RecordingAnalytics>(status)), remote(std::move(remote_)) {
        prefs->SetFloat("TimeShowAds", kStoredBefore);
        scene.SetService<Prefs>(prefs);
        scene.SetService<AnalyticsService>(analytics);
        if (remote) scene.SetService<RemoteConfigService>(remote);
        manager = &scene.CreateObject("AnalyticsManager").AddComponent<AnalyticsManager>();
    }
    // The wait before a frame lets results promised earlier arrive, so that this frame can handle
    // them; the wait after it covers work the frame itself began. A fetch started in one frame is
    // therefore handled in the next one, however slow its thread is.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            scene.System<MainThreadQueue>().WaitForExpected();
            scene.Frame(0.02f);
            scene.System<MainThreadQueue>().WaitForExpected();
        }
    }
    // The fallback of -1 is no interval a case expects, so a missing key can't pass for a stored
    // value.
    float stored() const { return prefs->GetFloat("TimeShowAds", -1.0f); }
};

bool Logged(const LogCatcher& log, const std::string& fragment) {
    return std::any_of(log.lines.begin(), log.lines.end(),
                       [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
}

std::string Lines(const LogCatcher& log) {
    std::string out;
    for (const std::string& line : log.lines) out += line + "\n";
    return out;
}

// A JSON object of exactly `size` bytes that holds the interval 20.
std::string ValuesOfSize(std::size_t size) {
    // The fixed parts take 31 and 2 bytes, so a size of 65536 gets 65503 bytes of padding. `size`
    // must be at least 33: below that the unsigned subtraction wraps around.
    std::string start = R"({"TimeOffsetShowAds":20,"pad":")", end = R"("})";
    return start + std::string(size - start.size() - end.size(), 'x') + end;
}

// Only a whole number from 0 replaces the stored interval. A valid answer without the key stores
// the default of 45, while a refused value or a failed fetch leaves the 30 of the earlier run.
TEST(AnalyticsManager, IntervalFromALoopbackServer) {
    struct Case {
        const char* what;
        LoopbackHttpServer::Answer answer;
        float stored;
        const char* logged;
    };
    using std::chrono::milliseconds;
    // Zero is a valid interval, not a missing one. The size rows sit on both sides of the limit:
    // 65536 bytes are accepted and 65537 refused, the latter also when the length is not known
    // beforehand.
    const Case cases[] = {
        {"a value", {200, R"({"TimeOffsetShowAds": 20})"}, 20.0f, "diagnostic: TimeShowAds: 20"},
        {"zero", {200, R"({"TimeOffsetShowAds": 0})"}, 0.0f, "diagnostic: TimeShowAds: 0"},
        {"a value as text", {200, R"({"TimeOffsetShowAds": "75"})"}, 75.0f, "diagnostic: TimeShowAds: 75"},
        {"a missing key: the default", {200, R"({"SomethingElse": 5})"}, 45.0f, "diagnostic: TimeShowAds: 45"},
        {"a negative value", {200, R"({"TimeOffsetShowAds": -5})"}, kStoredBefore,
         "warning: remote configuration: \"TimeOffsetShowAds\" is \"-5\", not a whole number of seconds from 0"},
        {"a value that is no number", {200, R"({"TimeOffsetShowAds": "soon"})"}, kStoredBefore, "is \"soon\", not a whole number"},
        {"a fraction", {200, R"({"TimeOffsetShowAds": 12.5})"}, kStoredBefore, "is \"12.5\", not a whole number"},
        {"not found", {404, "gone"}, kStoredBefore, "the server answered with status 404"},
        {"a server past the timeout", {200, R"({"TimeOffsetShowAds": 20})", milliseconds(3000)}, kStoredBefore,
         "no complete answer within 1000 ms"},
        {"a body over 64 KB", {200, ValuesOfSize(64 * 1024 + 1)}, kStoredBefore, "the answer is longer than 64 KB"},
        {"a body over 64 KB of unknown length", {200, ValuesOfSize(64 * 1024 + 1), milliseconds(0), false}, kStoredBefore,
         "the answer is longer than 64 KB"},
        {"a body of exactly 64 KB", {200, ValuesOfSize(64 * 1024)}, 20.0f, "diagnostic: TimeShowAds: 20"},
        {"no JSON", {200, "<html>"}, kStoredBefore, ": not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Server and log catcher are declared before the scene and so outlive it: the address
        // stays served and lines written during teardown are still caught.
        LoopbackHttpServer server;
        server.Serve("/config", c.answer);
        RemoteConfigSource source;
        source.url = server.Url("/config");
        source.timeout = milliseconds(1000);   // the 5 s of the game, shortened for the test
        LogCatcher log;
        ManagerScene game(std::make_shared<LocalRemoteConfig>(source));
        // The first frame starts the fetch and the second handles its end; the third is to spare.
        game.Run(3);
        EXPECT_EQ(game.stored(), c.stored);
        EXPECT_TRUE(Logged(log, c.logged)) << Lines(log);
        // A failed fetch is not tried again in these frames, so the count is 1 in the failing rows
        // too.
        EXPECT_EQ(server.requests(), 1);
        EXPECT_TRUE(Logged(log, "diagnostic: Fetching data..."));
    }
}

TEST(AnalyticsManager, IntervalFromTheConfigurationDocument) {
    // One server for the whole table, since its address is written into one of the documents; the
    // other rows never ask it.
    LoopbackHttpServer server;
    server.Serve("/config", {200, R"({"TimeOffsetShowAds": 90})"});
    struct Case {
        const char* what;
        std::string shipped;
        std::string dataDir;   // "": no document in the data directory
        float stored;
    };
    // The document in the data directory is used in place of the shipped one, so 12 is stored and
    // not 60. In the last row the interval is a list, which makes the document invalid: not even
    // the default of 45 is stored.
    const Case cases[] = {
        {"the shipped values", R"({"url": "", "values": {"TimeOffsetShowAds": 60}})", "", 60.0f},
        {"the data directory's document wins",
         R"({"url": "", "values": {"TimeOffsetShowAds": 60}})", R"({"values": {"TimeOffsetShowAds": 12}})", 12.0f},
        {"an address in the document", R"({"url": ")" + server.Url("/config") + R"("})", "", 90.0f},
        {"no values: the default", R"({"url": ""})", "", 45.0f},
        {"a damaged document changes nothing", R"({"values": {"TimeOffsetShowAds": [1]}})", "", kStoredBefore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir("remote_doc");
        RemoteConfigSource source;
        source.contentFile = (dir.path / "content" / "remote.json").string();
        source.dataDirFile = (dir.path / "data" / "remote.json").string();
        WriteFile(source.contentFile, c.shipped);
        // An empty text means that no file is written at all, so the row tests an absent document
        // and not an empty one.
        if (!c.dataDir.empty()) WriteFile(source.dataDirFile, c.dataDir);
        ManagerScene game(std::make_shared<LocalRemoteConfig>(source));
        game.Run(3);
        EXPECT_EQ(game.stored(), c.stored);
    }
}

TEST(AnalyticsManager, AvailableServiceLogsTheAppOpenAndFetchesOncePerRun) {
    LoopbackHttpServer server;
    server.Serve("/config", {200, R"({"TimeOffsetShowAds": 20})"});
    RemoteConfigSource source;
    source.url = server.Url("/config");
    ManagerScene game(std::make_shared<LocalRemoteConfig>(source));
    EXPECT_EQ(game.manager->dependencyStatus(), DependencyStatus::UnavailableOther);   // until checked
    // Fifty frames are one second of game time, far more than the fetch needs, so a check, event
    // or request repeated by frame would show in the counts below.
    game.Run(50);
    EXPECT_EQ(game.manager->dependencyStatus(), DependencyStatus::Available);
    EXPECT_EQ(game.analytics->Events(), std::vector<std::string>{"app_open"});
    EXPECT_EQ(game.analytics->CheckCount(), 1);
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(game.stored(), 20.0f);
}

// The server would answer with 20, so the unchanged 30 and the count of 0 show that a failed
// dependency check stops the manager before the fetch, not that the fetch failed.
TEST(AnalyticsManager, UnavailableServiceLogsNoAppOpenAndFetchesNothing) {
    LoopbackHttpServer server;
    server.Serve("/config", {200, R"({"TimeOffsetShowAds": 20})"});
    RemoteConfigSource source;
    source.url = server.Url("/config");
    LogCatcher log;
    ManagerScene game(std::make_shared<LocalRemoteConfig>(source), DependencyStatus::UnavailableMissing);
    game.Run(50);
    EXPECT_EQ(game.manager->dependencyStatus(), DependencyStatus::UnavailableMissing);
    EXPECT_TRUE(game.analytics->Events().empty());
    EXPECT_EQ(server.requests(), 0);
    EXPECT_EQ(game.stored(), kStoredBefore);
    EXPECT_TRUE(Logged(log, "error: Could not resolve all analytics dependencies: UnavailableMissing")) << Lines(log);
}

// A remote configuration whose fetches end as a test says, recording the thread that reads
// what it knows about the last fetch.
class ScriptedRemoteConfig final : public RemoteConfigService {
public:
    TaskStatus taskEnds = TaskStatus::Completed;
    RemoteConfigInfo info;
    std::string interval = "25";
    // Mutable because `Info` is const yet records its caller.
    mutable std::thread::id infoReadOn;
    int activations = 0;

    // The workers use this object's members, and destroying a thread that is still joinable ends
    // the program, so each one is joined first.
    ~ScriptedRemoteConfig() override {
        for (std::thread& t : workers) t.join();
    }
    void SetDefaults(const std::map<std::string, std::string>&) override {}
    // Ends the task on a thread of its own before calling `done`, so the callback sees a finished
    // task and arrives off the main thread, as from a real service.
    ServiceTaskRef FetchAsync(std::chrono::seconds, FetchDone done) override {
        auto task = std::make_shared<ServiceTask>();
        workers.emplace_back([this, task, done] {
            task->Finish(taskEnds);
            done(task);
        });
        return task;
    }
    RemoteConfigInfo Info() const override {
        infoReadOn = std::this_thread::get_id();
        return info;
    }
    // The task is already completed when it is returned, so activation adds no wait of its own.
    ServiceTaskRef ActivateAsync() override {
        ++activations;
        auto task = std::make_shared<ServiceTask>();
        task->Finish(TaskStatus::Completed);
        return task;
    }
    // Returns the current `interval`, so a test can change it between fetches; other keys give an
    // empty default value.
    RemoteConfigValue GetValue(std::string_view key) const override {
        return key == kTimeOffsetShowAdsKey ? RemoteConfigValue{interval, ValueSource::Remote} : RemoteConfigValue{};
    }

private:
    std::vector<std::thread> workers;
};

TEST(AnalyticsManager, LastFetchStatusDecidesWhatIsLoggedAndStored) {
    using std::chrono::system_clock;
    // A fixed moment, so that the throttled row can compare its log line word for word.
    const system_clock::time_point end = system_clock::from_time_t(1893456000);   // 2030-01-01 00:00:00 UTC
    struct Case {
        TaskStatus task;
        RemoteConfigInfo info;
        std::vector<std::string> logged;   // after "Fetching data..."
        float stored;
    };
    // The second row is the telling one: the task faulted, yet the status is a success, so 25 is
    // stored. A failure with the reason `None` logs nothing beyond the task's outcome.
    const Case cases[] = {
        {TaskStatus::Completed, {LastFetchStatus::Success},
         {"Fetch completed successfully!", "TimeShowAds: 25"}, 25.0f},
        // The task's outcome is only logged: the last-fetch status decides.
        {TaskStatus::Faulted, {LastFetchStatus::Success},
         {"Fetch encountered an error.", "TimeShowAds: 25"}, 25.0f},
        {TaskStatus::Faulted, {LastFetchStatus::Failure, FetchFailureReason::Error},
         {"Fetch encountered an error.", "Fetch failed for unknown reason"}, kStoredBefore},
        {TaskStatus::Canceled, {LastFetchStatus::Failure, FetchFailureReason::Throttled, end},
         {"Fetch canceled.", "Fetch throttled until 2030-01-01 00:00:00 UTC"}, kStoredBefore},
        {TaskStatus::Completed, {LastFetchStatus::Failure, FetchFailureReason::None},
         {"Fetch completed successfully!"}, kStoredBefore},
        {TaskStatus::Completed, {LastFetchStatus::Pending},
         {"Fetch completed successfully!", "Latest Fetch call still pending."}, kStoredBefore},
    };
    for (const Case& c : cases) {
        auto remote = std::make_shared<ScriptedRemoteConfig>();
        remote->taskEnds = c.task;
        remote->info = c.info;
        LogCatcher log;
        ManagerScene game(remote);
        game.Run(3);
        std::vector<std::string> expected = {"diagnostic: Fetching data..."};
        for (const std::string& line : c.logged) expected.push_back("diagnostic: " + line);
        // The whole log is compared, so an extra line or a changed order fails as well.
        EXPECT_EQ(log.lines, expected);
        EXPECT_EQ(game.stored(), c.stored);
        // Fetched values are activated only after a success; otherwise the manager must not touch
        // them.
        EXPECT_EQ(remote->activations, c.info.lastFetchStatus == LastFetchStatus::Success ? 1 : 0);
        // The fetch's end is handled on the main thread.
        EXPECT_EQ(remote->infoReadOn, std::this_thread::get_id());
    }
}

TEST(AnalyticsManager, FetchTaskEndsAfterItsCompletionOrIsCancelledWithTheManager) {
    auto remote = std::make_shared<ScriptedRemoteConfig>();
    remote->info = {LastFetchStatus::Success};
    ManagerScene game(remote);
    game.Run(3);
    remote->interval = "33";
    // The manager returns a task of its own, which ends only when the completion has run in a
    // frame. No frame runs before the next check, so the result does not depend on the speed of
    // the worker.
    ServiceTaskRef task = game.manager->FetchDataAsync();
    EXPECT_FALSE(task->IsCompleted());   // the completion waits for the main thread
    game.Run(1);
    EXPECT_EQ(task->status(), TaskStatus::Completed);
    EXPECT_EQ(game.stored(), 33.0f);

    remote->interval = "44";
    ServiceTaskRef orphan = game.manager->FetchDataAsync();
    // The manager is destroyed while the end of its fetch is outstanding. The task must still end,
    // as cancelled, so that nobody waits on it forever, and the 44 must not be stored.
    // `game.manager` dangles from here on.
    game.scene.DestroyImmediate(game.manager->gameObject());
    game.Run(2);
    EXPECT_EQ(orphan->status(), TaskStatus::Canceled);
    EXPECT_EQ(game.stored(), 33.0f);
}

TEST(AnalyticsManager, LogsEventsAndReadsValuesByName) {
    TempDir dir("remote_names");
    RemoteConfigSource source;
    source.contentFile = (dir.path / "remote.json").string();
    WriteFile(source.contentFile, R"({"values": {"TimeOffsetShowAds": 30, "Greeting": "hello"}})");
    ManagerScene game(std::make_shared<LocalRemoteConfig>(source));
    // This frame starts the manager and its fetch; the end is handled in the next one, which is
    // why the same keys are read once before and once after the second frame.
    game.Run(1);
    // Fetched, but active only once the fetch's end has come back to the main thread.
    EXPECT_EQ(game.manager->GetConfigData("Greeting"), "");
    EXPECT_EQ(game.manager->GetConfigData("TimeOffsetShowAds"), "45");   // the default
    game.Run(1);
    EXPECT_EQ(game.manager->GetConfigData("Greeting"), "hello");
    EXPECT_EQ(game.manager->GetConfigData("TimeOffsetShowAds"), "30");
    // A key that neither the document nor the defaults hold reads as empty text, not as an error.
    EXPECT_EQ(game.manager->GetConfigData("Nothing"), "");
    game.manager->LogGameEvent(analytics_events::kWatchGetFreeKey);
    game.manager->LogGameEvent(analytics_events::kClickCrossPromotion);
    // The manager's own start-up event comes first, then the two logged here in the order of the
    // calls.
    EXPECT_EQ(game.analytics->Events(),
              (std::vector<std::string>{"app_open", "watch_get_free_key", "click_cross_promotion"}));
}

}  // namespace
}  // namespace jf
