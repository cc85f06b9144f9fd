// The frame-rate cap on a made-up clock.

#include <gtest/gtest.h>

#include "platform/render/frame_limiter.hpp"

namespace jf {
namespace {

TEST(FrameLimiter, SleepsToTheTargetRateAndRestartsAfterALongFrame) {
    double clock = 0;
    double slept = 0;
    FrameLimiter limiter([&] { return clock; }, [&](double s) { slept += s; clock += s; });
    limiter.targetFrameRate = 60;
    EXPECT_EQ(limiter.Tick(), 0.0);
    clock += 0.005;  // a quick frame: the rest of 1/60 s is slept
    EXPECT_NEAR(limiter.Tick(), 1.0 / 60, 1e-9);
    EXPECT_NEAR(slept, 1.0 / 60 - 0.005, 1e-9);
    clock += 0.010;  // frames keep a steady schedule
    EXPECT_NEAR(limiter.Tick(), 1.0 / 60, 1e-9);
    slept = 0;
    clock += 0.1;  // a long frame: no catching up, no sleep
    EXPECT_NEAR(limiter.Tick(), 0.1, 1e-9);
    EXPECT_EQ(slept, 0.0);
    clock += 0.002;
    EXPECT_NEAR(limiter.Tick(), 1.0 / 60, 1e-9);
    limiter.targetFrameRate = 0;  // no cap
    slept = 0;
    clock += 0.001;
    EXPECT_NEAR(limiter.Tick(), 0.001, 1e-9);
    EXPECT_EQ(slept, 0.0);
}

TEST(FrameLimiter, AnEarlyWakeIsSleptAgainNotSpun) {
    double clock = 0;
    int reads = 0, sleeps = 0;
    // This sleep wakes halfway through long waits, as a signal would wake it.
    FrameLimiter limiter([&] { return ++reads, clock; }, [&](double s) { ++sleeps, clock += s > 0.002 ? s / 2 : s; });
    limiter.targetFrameRate = 50;
    limiter.Tick();
    reads = sleeps = 0;
    clock += 0.004;
    EXPECT_GE(limiter.Tick(), 0.02 - 1e-9);  // never before the frame is due
    EXPECT_LT(clock, 0.02 + 1e-3);
    // Each wake reads the clock once and sleeps again for the rest: 16, 8 and 4 ms, then 2.
    EXPECT_EQ(sleeps, 4);
    EXPECT_EQ(reads, sleeps + 1);
}

}  // namespace
}  // namespace jf
