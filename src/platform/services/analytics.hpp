#pragma once
// The analytics service: named events, without parameters, sent somewhere the publisher reads.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace jf {

/// Receives the game's analytics events. A phone build puts a real SDK behind it; the game
/// ships with `JsonLinesAnalytics`.
class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    /// Logs an event by name.
    virtual void LogEvent(std::string_view name) = 0;
    /// Logs the service's own app-open event.
    virtual void LogAppOpen() = 0;
};

/// Appends one JSON line per event to a file (`analytics.jsonl` in the data directory):
/// `{"t":12.5,"event":"game_play_level_1"}` with `t` the seconds since the service started.
/// A file that cannot be written is reported once and events are then only counted.
class JsonLinesAnalytics final : public AnalyticsService {
public:
    /// Appends to `path`; the parent folder must exist.
    explicit JsonLinesAnalytics(std::string path);
    ~JsonLinesAnalytics() override;
    JsonLinesAnalytics(const JsonLinesAnalytics&) = delete;
    JsonLinesAnalytics& operator=(const JsonLinesAnalytics&) = delete;

    void LogEvent(std::string_view name) override;
    void LogAppOpen() override;

    /// The path written to.
    const std::string& path() const { return filePath; }

private:
    void Append(std::string_view name);

    struct File;   // the open file, shared by the threads that log events

    std::string filePath;
    double startSeconds = 0.0;
    std::unique_ptr<File> out;
};

/// Keeps events in memory, for tests.
class RecordingAnalytics final : public AnalyticsService {
public:
    void LogEvent(std::string_view name) override { events.emplace_back(name); }
    void LogAppOpen() override { events.emplace_back("app_open"); }
    std::vector<std::string> events;
};

}  // namespace jf
