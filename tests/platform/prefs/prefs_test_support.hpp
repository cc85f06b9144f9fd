#pragma once
// Helpers shared by the settings-store tests: a scratch folder and a capture of log lines.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/log.hpp"
#include "platform/prefs/prefs.hpp"

namespace jf::test {

/// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "jestfall-prefs-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    /// The path of `name` inside the folder.
    std::string operator/(std::string_view name) const { return (path / name).string(); }

    std::filesystem::path path;
};

/// Collects the log's lines while it lives.
class LogCapture {
public:
    LogCapture() { Log::SetSink(&Collect, this); }
    ~LogCapture() { Log::SetSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// The texts of the error lines so far.
    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (const auto& [level, text] : lines) {
            if (level == "error") errors.push_back(text);
        }
        return errors;
    }

    std::vector<std::pair<std::string, std::string>> lines;

private:
    static void Collect(std::string_view level, std::string_view text, void* user) {
        static_cast<LogCapture*>(user)->lines.emplace_back(level, text);
    }
};

/// Stores `value` under `key` with the setter of its kind.
inline bool Store(Prefs& prefs, const std::string& key, const PrefValue& value) {
    if (const int* i = std::get_if<int>(&value)) return prefs.SetInt(key, *i);
    if (const float* f = std::get_if<float>(&value)) return prefs.SetFloat(key, *f);
    return prefs.SetString(key, std::get<std::string>(value));
}

/// Reads `key` with the getter of `kind`, with that kind's zero as the default.
inline PrefValue ReadAs(const Prefs& prefs, const std::string& key, PrefKind kind) {
    switch (kind) {
        case PrefKind::Int: return prefs.GetInt(key);
        case PrefKind::Float: return prefs.GetFloat(key);
        default: return prefs.GetString(key);
    }
}

/// Equal values of equal kind, where every NaN equals every NaN.
inline bool SameValue(const PrefValue& a, const PrefValue& b) {
    const float* fa = std::get_if<float>(&a);
    const float* fb = std::get_if<float>(&b);
    if (fa && fb && std::isnan(*fa)) return std::isnan(*fb);
    return a == b;
}

}  // namespace jf::test
