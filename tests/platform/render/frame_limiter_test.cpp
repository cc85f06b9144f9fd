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

}  // namespace
}  // namespace jf
