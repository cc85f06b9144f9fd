#include "platform/render/frame_limiter.hpp"


#include <chrono>
#include <thread>

namespace jf {

FrameLimiter::FrameLimiter()
    : FrameLimiter(
          [] {
              using namespace std::chrono;
              return duration<double>(steady_clock::now().time_since_epoch()).count();
          },
          [](double seconds) {
              // The whole wait asleep: a sleep here wakes within a tenth of a millisecond,
              // nothing next to a frame, and spinning out the last of it burnt a fifth of the
              // CPU a frame costs.
              std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
          }) {}

FrameLimiter::FrameLimiter(Clock clock, Sleep sleepFor) : now(std::move(clock)), sleep(std::move(sleepFor)) {}

double FrameLimiter::Tick() {
    double t = now();
    if (last < 0) {
        last = t;
        due = t;
        return 0.0;
    }
    if (targetFrameRate > 0) {
        double period = 1.0 / targetFrameRate;
        due += period;
        if (t > due + period) {
            due = t;  // far behind: start the schedule again from now
        } else {
            // A sleep that wakes early is slept again for what is left, never spun out.
            while (t < due) {
                sleep(due - t);
                t = now();
            }
        }
    } else {
        due = t;
    }
    double dt = t - last;
    last = t;
    return dt;
}

}  // namespace jf
