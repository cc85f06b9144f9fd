/*
 * Reads the process's own CPU time, age and memory from the system clocks and the Linux /proc
 * files. The three functions share no state and take a fresh reading on each call. A clock or file
 * that cannot be read yields 0 or an empty optional.
 */
#include "platform/app/process_stats.hpp"

#include <ctime>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace jf {

double ProcessCpuSeconds() {
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0.0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::optional<double> SecondsSinceProcessStart() {
#ifdef __linux__
    // Field 22 of /proc/self/stat is the start in clock ticks since boot; the command name
    // (field 2, in parentheses) may hold spaces, so fields are counted after its last ')'.
    std::ifstream in("/proc/self/stat");
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    std::size_t close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    unsigned long long startTicks = 0;
    // The text after the ')' begins with field 3, hence the start value. A line that ends early
    // leaves startTicks at 0, which is rejected below.
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) startTicks = std::stoull(field);
    long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now{};
    if (startTicks == 0 || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return std::nullopt;
    // Both times count from boot: at 100 ticks per second, 123456 ticks is 1234.56 s, so a clock
    // reading of 1300 s gives an age of 65.44 s.
    double since = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 -
                   static_cast<double>(startTicks) / static_cast<double>(ticksPerSecond);
    return since >= 0.0 ? std::optional<double>(since) : std::nullopt;
#else
    return std::nullopt;
#endif
}

ResidentMemory ProcessResidentMemory() {
    ResidentMemory out;
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        // stoull skips the blanks after the key and stops at the unit, so "VmRSS:   2048 kB" gives
        // 2048.
        auto value = [&](const char* key) -> std::uint64_t {
            return std::stoull(line.substr(std::string(key).size()));
        };
        if (line.rfind("VmRSS:", 0) == 0) out.nowKiB = value("VmRSS:");
        else if (line.rfind("VmHWM:", 0) == 0) out.peakKiB = value("VmHWM:");
    }
    return out;
}

}  // namespace jf
