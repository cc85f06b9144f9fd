#pragma once
// The frame-rate cap of the game loop.

#include <functional>

namespace jf {

/// Holds the game loop to a target frame rate by sleeping until the next frame is due.
/// Frames that run late are not made up for: the schedule restarts from the late frame.
class FrameLimiter {
public:
    /// Reads a monotonic clock in seconds.
    using Clock = std::function<double()>;
    /// Sleeps for a number of seconds.
    using Sleep = std::function<void(double)>;

    /// A limiter on the system's steady clock.
    FrameLimiter();
    /// A limiter on a given clock and sleep (tests).
    FrameLimiter(Clock clock, Sleep sleep);

    /// Frames per second to hold to; 0 or less: no cap (vsync or full speed).
    int targetFrameRate = -1;

    /// Waits until the next frame is due and returns the seconds since the previous call
    /// (0 on the first call).
    double Tick();

private:
    Clock now;
    Sleep sleep;
    double last = -1.0;
    double due = 0.0;
};

}  // namespace jf
