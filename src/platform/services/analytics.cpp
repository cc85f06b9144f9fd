#include "platform/services/analytics.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/log/log.hpp"

namespace jf {
namespace {
double NowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// Events may come from a worker thread (the service's own completions), so every write holds
// the mutex.
struct JsonLinesAnalytics::File {
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool failed = false;
};

JsonLinesAnalytics::JsonLinesAnalytics(std::string path)
    : filePath(std::move(path)), startSeconds(NowSeconds()), out(std::make_unique<File>()) {}

JsonLinesAnalytics::~JsonLinesAnalytics() {
    if (out->file) std::fclose(out->file);
}

void JsonLinesAnalytics::LogEvent(std::string_view name) { Append(name); }

void JsonLinesAnalytics::LogAppOpen() { Append("app_open"); }

void JsonLinesAnalytics::Append(std::string_view name) {
    std::lock_guard lock(out->mutex);
    if (out->failed) return;
    std::FILE*& file = out->file;
    if (!file) {
        file = std::fopen(filePath.c_str(), "ab");
        if (!file) {
            out->failed = true;
            Log::Warning("analytics: cannot write " + filePath + "; events of this run are dropped");
            return;
        }
    }
    nlohmann::json line = {{"t", std::round((NowSeconds() - startSeconds) * 1000.0) / 1000.0}, {"event", std::string(name)}};
    std::string text = line.dump() + "\n";
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
}

}  // namespace jf
