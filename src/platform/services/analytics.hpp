#pragma once
// The analytics service: named events, without parameters, sent somewhere the publisher reads.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace jf {

/// Whether the service can run on this device: the result of its start-up check.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};

/// The status by its name ("Available", "UnavailableMissing", ...).
std::string_view DependencyStatusName(DependencyStatus status);

/// Receives the game's analytics events. A phone build puts a real SDK behind it; the game
/// ships with `JsonLinesAnalytics`. Every operation may be called from any thread.
class AnalyticsService {
public:
    /// Called with the outcome of the start-up check, on a worker thread of the service.
    using CheckDone = std::function<void(DependencyStatus)>;

    virtual ~AnalyticsService() = default;
    /// Checks (and where it can, repairs) what the service needs on this device; `done` runs
    /// on a worker thread once the check is over, before the service is destroyed.
    virtual void CheckAndFixDependenciesAsync(CheckDone done) = 0;
    /// Logs an event by name.
    virtual void LogEvent(std::string_view name) = 0;
    /// Logs the service's own app-open event.
    virtual void LogAppOpen() = 0;
    /// The level in play from now on (its number from 1; 0: none), kept with every later
    /// event where the service keeps such context.
    virtual void SetLevel(int level) { (void)level; }
};

/// Runs start-up checks on worker threads of their own and waits for them when destroyed, so
/// a check's completion never outlives its service.
class CheckThreads {
public:
    CheckThreads() = default;
    CheckThreads(const CheckThreads&) = delete;
    CheckThreads& operator=(const CheckThreads&) = delete;
    ~CheckThreads() { JoinAll(); }
    /// Reports `status` to `done` on a new worker thread.
    void Report(AnalyticsService::CheckDone done, DependencyStatus status);
    /// Waits for every check started so far.
    void JoinAll();

private:
    std::mutex mutex;
    std::vector<std::thread> threads;
};

/// Appends one JSON line per event to a file (`analytics.jsonl` in the data directory):
/// `{"t":12.5,"event":"game_play_level_1","level":1}` with `t` the seconds since the service
/// started and `level` the level in play, left out when none is. The start-up check always
/// finds the service available. A file that cannot be written is reported once and the
/// events of the run are then dropped.
class JsonLinesAnalytics final : public AnalyticsService {
public:
    /// Appends to `path`; the parent folder must exist.
    explicit JsonLinesAnalytics(std::string path);
    ~JsonLinesAnalytics() override;
    JsonLinesAnalytics(const JsonLinesAnalytics&) = delete;
    JsonLinesAnalytics& operator=(const JsonLinesAnalytics&) = delete;

    void CheckAndFixDependenciesAsync(CheckDone done) override;
    void LogEvent(std::string_view name) override;
    void LogAppOpen() override;
    void SetLevel(int level) override;

    /// The path written to.
    const std::string& path() const { return filePath; }

private:
    void Append(std::string_view name);

    struct File;   // the open file and the level, shared by the threads that log events

    std::string filePath;
    double startSeconds = 0.0;
    std::unique_ptr<File> out;
    CheckThreads checks;   // last: joined before the file closes
};

/// Keeps events in memory, for tests. Its start-up check reports `status` (available unless
/// a test says otherwise) on a worker thread, as a real service does.
class RecordingAnalytics final : public AnalyticsService {
public:
    explicit RecordingAnalytics(DependencyStatus status = DependencyStatus::Available) : status(status) {}

    void CheckAndFixDependenciesAsync(CheckDone done) override {
        {
            std::lock_guard lock(mutex);
            ++checks;
        }
        threads.Report(std::move(done), status);
    }
    void LogEvent(std::string_view name) override {
        std::lock_guard lock(mutex);
        events.emplace_back(name);
    }
    void LogAppOpen() override { LogEvent("app_open"); }

    /// The events so far, in order (read them once the workers are done, or through `Events`).
    std::vector<std::string> events;
    /// A copy of the events, safe while workers still log.
    std::vector<std::string> Events() {
        std::lock_guard lock(mutex);
        return events;
    }
    /// Start-up checks asked for so far.
    int CheckCount() {
        std::lock_guard lock(mutex);
        return checks;
    }
    /// Waits for every start-up check's completion.
    void WaitForChecks() { threads.JoinAll(); }

private:
    DependencyStatus status;
    std::mutex mutex;
    int checks = 0;
    CheckThreads threads;   // last: joined first
};

}  // namespace jf
