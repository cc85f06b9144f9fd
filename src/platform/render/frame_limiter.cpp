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
              // Coarse sleep, then a short spin: sleeps overshoot by up to a millisecond.
              if (seconds > 0.002) std::this_thread::sleep_for(std::chrono::duration<double>(seconds - 0.001));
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
            if (due - t > 0) sleep(due - t);
            t = now();
            while (t < due) t = now();
        }
    } else {
        due = t;
    }
    double dt = t - last;
    last = t;
    return dt;
}

}  // namespace jf
