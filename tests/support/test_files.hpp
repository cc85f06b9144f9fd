#pragma once
// Test support shared by the areas: a temporary folder, file writing and a log catcher.

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "platform/log/log.hpp"

namespace jf::testing {

/// A fresh folder under the system's temp folder, removed again at the end of the test.
class TempDir {
public:
    explicit TempDir(std::string_view tag) {
        path = std::filesystem::temp_directory_path() /
               (std::string("jf_") + std::string(tag) + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path path;

private:
    static int& counter() { static int n = 0; return n; }
};

inline void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

/// Catches log lines while alive.
class LogCatcher {
public:
    LogCatcher() { Log::SetSink(&Catch, this); }
    ~LogCatcher() { Log::SetSink(nullptr); }
    LogCatcher(const LogCatcher&) = delete;
    LogCatcher& operator=(const LogCatcher&) = delete;
    std::vector<std::string> lines;   // "level: text"

private:
    static void Catch(std::string_view level, std::string_view text, void* user) {
        static_cast<LogCatcher*>(user)->lines.push_back(std::string(level) + ": " + std::string(text));
    }
};

}  // namespace jf::testing
