/*
 * Writes named events as lines of JSON text and runs start-up checks on threads of their own.
 * LogEvent and LogAppOpen both end in Append, which opens the file at the first event and stamps
 * each line with the time since construction. The open file, the failure flag and the level share
 * one mutex, so events may arrive from several threads.
 */
#include "platform/services/analytics.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/log/log.hpp"

namespace jf {
namespace {
double NowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

std::string_view DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

// The lock covers just the start of the thread. `done` runs without it, so a completion may itself
// call Report. An empty `done` is skipped, since calling an empty std::function throws.
void CheckThreads::Report(AnalyticsService::CheckDone done, DependencyStatus status) {
    std::lock_guard lock(mutex);
    threads.emplace_back([done = std::move(done), status] {
        if (done) done(status);
    });
}

void CheckThreads::JoinAll() {
    // The list is swapped out under the lock and joined after its release; joining with the lock
    // held would deadlock if a running completion called Report.
    std::vector<std::thread> running;
    {
        std::lock_guard lock(mutex);
        running.swap(threads);
    }
    for (std::thread& t : running)
        if (t.joinable()) t.join();
}

// Events may come from a worker thread (the service's own completions), so every write holds
// the mutex.
struct JsonLinesAnalytics::File {
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool failed = false;
    int level = 0;
};

JsonLinesAnalytics::JsonLinesAnalytics(std::string path)
    : filePath(std::move(path)), startSeconds(NowSeconds()), out(std::make_unique<File>()) {}

JsonLinesAnalytics::~JsonLinesAnalytics() {
    // Called here because the member's own destructor runs after this body, when the file is
    // already closed.
    checks.JoinAll();
    if (out->file) std::fclose(out->file);
}

void JsonLinesAnalytics::CheckAndFixDependenciesAsync(CheckDone done) {
    // Writing a file in the data directory needs nothing the game does not already have.
    checks.Report(std::move(done), DependencyStatus::Available);
}

void JsonLinesAnalytics::LogEvent(std::string_view name) { Append(name); }

void JsonLinesAnalytics::LogAppOpen() { Append("app_open"); }

void JsonLinesAnalytics::SetLevel(int level) {
    std::lock_guard lock(out->mutex);
    out->level = level;
}

void JsonLinesAnalytics::Append(std::string_view name) {
    std::lock_guard lock(out->mutex);
    if (out->failed) return;
    std::FILE*& file = out->file;
    if (!file) {
        file = std::fopen(filePath.c_str(), "ab");
        if (!file) {
            // Remembered so that later events return early instead of trying and warning again.
            out->failed = true;
            Log::Warning("analytics: cannot write " + filePath + "; events of this run are dropped");
            return;
        }
    }
    // Rounded to milliseconds: 12.34567 s becomes 12346 / 1000 = 12.346.
    nlohmann::json line = {{"t", std::round((NowSeconds() - startSeconds) * 1000.0) / 1000.0}, {"event", std::string(name)}};
    if (out->level > 0) line["level"] = out->level;
    std::string text = line.dump() + "\n";
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
}

}  // namespace jf
