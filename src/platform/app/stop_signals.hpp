#pragma once
// Ending a run from outside: SIGINT (Ctrl+C) and SIGTERM ask the frame loop to stop, so the
// run leaves through its normal exit path (recording written, trace closed, settings store
// closed) instead of dying mid-frame.

namespace jf {

/// The process's stop requests by signal.
class StopSignals {
public:
    /// Catches SIGINT and SIGTERM from now on (again is harmless). Call before SDL starts, so
    /// that SDL keeps its own handlers out.
    static void Install();
    /// The signal that asked the run to stop (SIGINT or SIGTERM), or 0.
    static int Received();
    /// Forgets a received signal (tests).
    static void Clear();
    /// The exit status of a run stopped by `signal`: 128 + the signal's number, as shells
    /// report a process ended by it (130 for SIGINT, 143 for SIGTERM).
    static int ExitStatus(int signal) { return 128 + signal; }
};

}  // namespace jf
