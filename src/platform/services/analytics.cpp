#include "platform/services/analytics.hpp"

#include <chrono>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/log/log.hpp"

namespace jf {
namespace {
double NowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

JsonLinesAnalytics::JsonLinesAnalytics(std::string path) : filePath(std::move(path)), startSeconds(NowSeconds()) {}

JsonLinesAnalytics::~JsonLinesAnalytics() {
    if (file) std::fclose(file);
}

void JsonLinesAnalytics::LogEvent(std::string_view name) { Append(name); }

void JsonLinesAnalytics::LogAppOpen() { Append("app_open"); }

void JsonLinesAnalytics::Append(std::string_view name) {
    std::lock_guard lock(mutex);
    if (failed) return;
    if (!file) {
        file = std::fopen(filePath.c_str(), "ab");
        if (!file) {
            failed = true;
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
