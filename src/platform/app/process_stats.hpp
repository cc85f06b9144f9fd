#pragma once
// What the running game costs its machine: CPU time, resident memory, time since it started.

#include <cstdint>
#include <optional>

namespace jf {

/// CPU seconds used so far by the whole process (every thread, user and system).
double ProcessCpuSeconds();

/// Seconds since the process was started (by the system's clock of process starts), or nullopt
/// where the system does not tell.
std::optional<double> SecondsSinceProcessStart();

/// Resident memory of the process in KiB: now (`VmRSS`) and at its peak (`VmHWM`); 0 where the
/// system does not tell.
struct ResidentMemory {
    std::uint64_t nowKiB = 0;
    std::uint64_t peakKiB = 0;
};
ResidentMemory ProcessResidentMemory();

}  // namespace jf
