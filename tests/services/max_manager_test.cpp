// The ad manager behind the facade: the interstitial interval, the retry delays, the rewarded
// flow and the completion actions, against an advertising service the test scripts.

#include <gtest/gtest.h>

#include <vector>

#include "services/ad_test_support.hpp"
#include "support/case_names.hpp"

namespace jf::testing {
namespace {

// The scripted service's arrays go by position: ready[0] and shows[0] belong to the interstitial,
// ready[1] and shows[1] to the rewarded format.
constexpr AdFormat kInter = AdFormat::Interstitial;
constexpr AdFormat kReward = AdFormat::Rewarded;

TEST(MaxManager, StartsTheServiceWithTheKeyAndLoadsBothUnitsOfTheSettings) {
    AdScene s;
    EXPECT_EQ(s.ads->sdkKey, TestAdSettings().sdkKey);
    EXPECT_EQ(s.manager->adInterUnitId, "00000000000000a1");
    EXPECT_EQ(s.manager->adRewardUnitId, "00000000000000b2");
    // Each format is loaded once at start. Later tests therefore compare with a count taken
    // beforehand instead of expecting zero loads.
    EXPECT_EQ(s.ads->LoadTimes(kInter).size(), 1u);
    EXPECT_EQ(s.ads->LoadTimes(kReward).size(), 1u);
    // The rewarded unit is the last one the service was given, so the interstitial is requested
    // first.
    EXPECT_EQ(s.ads->lastUnit, "00000000000000b2");
}

struct IntervalCase {
    const char* title;
    double requestAt;       // game seconds since start (startTime 0)
    // Zero is a valid stored interval with a case of its own below, so "none stored" needs a
    // negative value.
    float timeShowAds;      // stored interval; < 0: none stored (45)
    bool shown;
};

class InterstitialInterval : public ::testing::TestWithParam<IntervalCase> {};

// The comparison is strict: a request at 45 s with an interval of 45 s is refused, and one
// slightly later is shown.
TEST_P(InterstitialInterval, ShowsOnlyWhenMoreThanTheIntervalHasPassed) {
    const IntervalCase& c = GetParam();
    AdScene s;
    if (c.timeShowAds >= 0) s.bridge->SetTimeShowAds(c.timeShowAds);
    // An advertisement is ready in all cases, so the interval alone decides whether it is shown.
    s.ads->ready[0] = true;
    s.RunTo(c.requestAt);
    int runs = 0;
    s.bridge->ShowInterstitial(Counting(runs));
    EXPECT_EQ(s.ads->shows[0], c.shown ? 1 : 0);
    if (c.shown) {
        EXPECT_EQ(runs, 0) << "the action waits for the close";
        // Showing moves startTime to the moment of the request, which begins the next interval; a
        // refused request leaves it where it was.
        EXPECT_FLOAT_EQ(s.manager->startTime, static_cast<float>(c.requestAt));
        // The scripted service does not close the advertisement by itself here, so the test raises
        // the close to release the waiting action.
        s.ads->interstitial.OnAdHiddenEvent.Raise("00000000000000a1", {});
    } else {
        EXPECT_EQ(s.manager->startTime, 0.0f);
    }
    // Holds for both branches: a shown advertisement runs the action on its close, a refused one
    // inside ShowInterstitial.
    EXPECT_EQ(runs, 1) << "the action runs exactly once";
}

// The times are exact binary fractions, so rounding cannot blur the boundary: 45.015625 is 45 +
// 1/64. The request at 30.25 would be refused under the default of 45 and passes because 30 is
// stored.
INSTANTIATE_TEST_SUITE_P(
    Table, InterstitialInterval,
    ::testing::Values(IntervalCase{"Default45ExactlyIsInside", 45.0, -1.0f, false},
                      IntervalCase{"Default45JustOverShows", 45.015625, -1.0f, true},
                      IntervalCase{"Stored45ExactlyIsInside", 45.0, 45.0f, false},
                      IntervalCase{"WellInside", 20.0, 45.0f, false},
                      IntervalCase{"Stored30TakesEffectWithoutRestart", 30.25, 30.0f, true},
                      IntervalCase{"ZeroShowsAtOnce", 0.25, 0.0f, true}),
    ByTitle());

TEST(MaxManager, NextInterstitialRightAfterOneIsInsideTheInterval) {
    AdScene s;
    s.ads->ready[0] = true;
    // The first request comes 46 s after a startTime of 0, past the default 45, and is shown. That
    // moves startTime to 46, so the request at 50 comes after 4 s and is refused.
    s.RunTo(46.0);
    int first = 0, second = 0;
    s.bridge->ShowInterstitial(Counting(first));
    s.ads->interstitial.OnAdHiddenEvent.Raise("00000000000000a1", {});
    // Made ready again so that the second refusal can come from the interval and not from a
    // missing advertisement.
    s.ads->ready[0] = true;
    s.RunTo(50.0);
    s.bridge->ShowInterstitial(Counting(second));
    EXPECT_EQ(s.ads->shows[0], 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST(MaxManager, NoInterstitialReadyRunsTheActionAtOnceAndLoads) {
    AdScene s;
    // At 46 s the default interval has passed, so the missing advertisement is what keeps the show
    // from happening.
    s.RunTo(46.0);
    std::size_t loadsBefore = s.ads->LoadTimes(kInter).size();
    int runs = 0;
    s.bridge->ShowInterstitial(Counting(runs));
    // The caller's flow must not hang on an advertisement that never opens, so the action runs
    // within the call and the load is for a later request.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(s.ads->shows[0], 0);
    EXPECT_EQ(s.ads->LoadTimes(kInter).size(), loadsBefore + 1);
}

// Seven failures in a row wait 2, 4, 8, 16, 32, 64 and 64 s; the success resets the counter,
// so the next failure waits 2 s again. Each format counts on its own.
class RetryDelays : public ::testing::TestWithParam<AdFormat> {};

// The script answers each load at once, so the gaps between load times are the retry delays
// themselves.
TEST_P(RetryDelays, GrowToSixtyFourAndRestartAfterASuccess) {
    AdFormat format = GetParam();
    AdScene s;
    int failures = 0;
    s.ads->onLoad = [&](AdFormat f, const std::string& unit) {
        // Loads of the other format get no answer, so its counter has no reason to move and must
        // still be 0 at the end.
        if (f != format) return;
        // Loads are failed until the count reaches 7; from then on they succeed, including the one
        // after the later failure.
        if (failures < 7) {
            ++failures;
            if (f == kInter) s.ads->interstitial.OnAdLoadFailedEvent.Raise(unit, {204, "no fill"});
            else s.ads->rewarded.OnAdLoadFailedEvent.Raise(unit, {204, "no fill"});
        } else {
            if (f == kInter) s.ads->interstitial.OnAdLoadedEvent.Raise(unit, {});
            else s.ads->rewarded.OnAdLoadedEvent.Raise(unit, {});
        }
    };
    // The first load went out at start, before the script was set: fail it by hand.
    const std::string unit = format == kInter ? "00000000000000a1" : "00000000000000b2";
    // The failure raised by hand counts as the first of the seven, which leaves six to the script.
    ++failures;
    if (format == kInter) s.ads->interstitial.OnAdLoadFailedEvent.Raise(unit, {204, "no fill"});
    else s.ads->rewarded.OnAdLoadFailedEvent.Raise(unit, {204, "no fill"});
    double start = s.scene->time().time;
    // The delays add up to 2 + 4 + 8 + 16 + 32 + 64 + 64 = 190 s, so 200 s covers the last retry
    // and would also expose an unwanted extra load.
    s.RunTo(start + 200.0);

    std::vector<double> times = s.ads->LoadTimes(format);
    ASSERT_EQ(times.size(), 8u) << "the start's load and seven retries";
    std::vector<double> gaps;
    // The first gap is measured from the failure raised by hand and not from the start's load, so
    // index 0 is skipped. The retries fall at 2, 6, 14, 30, 62, 126 and 190 s after it.
    double previous = start;
    for (std::size_t i = 1; i < times.size(); ++i) {
        gaps.push_back(times[i] - previous);
        previous = times[i];
    }
    EXPECT_EQ(gaps, (std::vector<double>{2, 4, 8, 16, 32, 64, 64}));
    int counter = format == kInter ? s.manager->retryAttemptInter : s.manager->retryAttemptReward;
    EXPECT_EQ(counter, 0) << "the loaded event resets the counter";
    int other = format == kInter ? s.manager->retryAttemptReward : s.manager->retryAttemptInter;
    EXPECT_EQ(other, 0) << "the other format has its own counter";

    // The next failure waits 2 s again.
    double failedAt = s.scene->time().time;
    if (format == kInter) s.ads->interstitial.OnAdLoadFailedEvent.Raise(unit, {204, "no fill"});
    else s.ads->rewarded.OnAdLoadFailedEvent.Raise(unit, {204, "no fill"});
    // Ten seconds leave room for a retry after 2 s. The script's count still stands at 7, so that
    // load succeeds and just one is added, making nine.
    s.RunTo(failedAt + 10.0);
    times = s.ads->LoadTimes(format);
    ASSERT_EQ(times.size(), 9u);
    EXPECT_DOUBLE_EQ(times.back() - failedAt, 2.0);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, RetryDelays, ::testing::Values(kInter, kReward),
                         [](const ::testing::TestParamInfo<AdFormat>& format) {
                             // The name becomes part of the test's name, where GoogleTest accepts
                             // letters and digits but no spaces.
                             return format.param == kInter ? std::string("Interstitial") : std::string("Rewarded");
                         });

TEST(MaxManager, RetryDelayFollowsPowersOfTwoUpToSixtyFour) {
    std::vector<float> delays;
    // The delay is 2 to the power of the attempt, held at 64: attempt 5 gives 32, attempt 6 gives
    // 64, and attempts 7 to 9 stay there.
    for (int attempt = 1; attempt <= 9; ++attempt) delays.push_back(MaxManager::RetryDelay(attempt));
    EXPECT_EQ(delays, (std::vector<float>{2, 4, 8, 16, 32, 64, 64, 64, 64}));
}

TEST(MaxManager, RewardThatArrivesAfterTheCloseStillPays) {
    AdScene s;
    s.ads->ready[1] = true;
    int earned = 0;
    s.bridge->ShowRewarded(Counting(earned));
    // The close comes before the reward here, so the close must not throw away the earn action.
    s.ads->rewarded.OnAdHiddenEvent.Raise("00000000000000b2", {});
    EXPECT_EQ(earned, 0);
    s.ads->rewarded.OnAdReceivedRewardEvent.Raise("00000000000000b2", {"reward", 1}, {});
    EXPECT_EQ(earned, 1);
    // The reward clears both stored actions, which is why the second reward event below finds
    // nothing to pay.
    EXPECT_FALSE(s.manager->callbackVideoEarn.has_value());
    EXPECT_FALSE(s.manager->callbackVideoFail.has_value());
    s.ads->rewarded.OnAdReceivedRewardEvent.Raise("00000000000000b2", {"reward", 1}, {});
    EXPECT_EQ(earned, 1) << "one reward per advertisement shown";
}

TEST(MaxManager, CloseWithoutRewardPaysNothingAndRunsTheFailureAction) {
    AdScene s;
    s.ads->ready[1] = true;
    int earned = 0, failed = 0;
    std::size_t loadsBefore = s.ads->LoadTimes(kReward).size();
    s.bridge->ShowRewarded(Counting(earned), Counting(failed));
    s.ads->rewarded.OnAdHiddenEvent.Raise("00000000000000b2", {});
    EXPECT_EQ(earned, 0);
    EXPECT_EQ(failed, 1);
    // The close itself starts the next load, whether or not a reward came.
    EXPECT_EQ(s.ads->LoadTimes(kReward).size(), loadsBefore + 1) << "the close loads the next one";

    // The same without a failure action, as every caller of the game asks.
    s.ads->ready[1] = true;
    // The count in failed stays at 1 afterwards, which shows that the failure action of the
    // earlier request was not kept for this one.
    s.bridge->ShowRewarded(Counting(earned));
    s.ads->rewarded.OnAdHiddenEvent.Raise("00000000000000b2", {});
    EXPECT_EQ(earned, 0);
    EXPECT_EQ(failed, 1);
}

TEST(MaxManager, TwoRewardedRequestsWithNoneReadyLoadTwiceAndRunNothing) {
    AdScene s;
    std::size_t loadsBefore = s.ads->LoadTimes(kReward).size();
    int earned = 0, failed = 0;
    s.bridge->ShowRewarded(Counting(earned), Counting(failed));
    s.bridge->ShowRewarded(Counting(earned), Counting(failed));
    // With nothing ready each request starts a load and stores neither action. A stored one could
    // pay out later for an advertisement the player did not ask for at that moment.
    EXPECT_EQ(s.ads->LoadTimes(kReward).size(), loadsBefore + 2);
    EXPECT_EQ(s.ads->shows[1], 0);
    EXPECT_FALSE(s.manager->callbackVideoEarn.has_value());
    EXPECT_FALSE(s.manager->callbackVideoFail.has_value());
    // Stray events after the refused requests must find no action to run, neither for a reward nor
    // for a close.
    s.ads->rewarded.OnAdReceivedRewardEvent.Raise("00000000000000b2", {"reward", 1}, {});
    s.ads->rewarded.OnAdHiddenEvent.Raise("00000000000000b2", {});
    EXPECT_EQ(earned, 0);
    EXPECT_EQ(failed, 0);
}

// A service that reports the whole advertisement inside the show call must find the actions
// already stored.
TEST(MaxManager, ServiceThatReportsInsideTheShowLosesNoAction) {
    AdScene s;
    // Runs while the show call is still in progress, so the events arrive before that call returns
    // to the manager.
    s.ads->onShow = [&](AdFormat f, const std::string& unit) {
        if (f == kInter) {
            s.ads->interstitial.OnAdDisplayedEvent.Raise(unit, {});
            s.ads->interstitial.OnAdHiddenEvent.Raise(unit, {});
        } else {
            s.ads->rewarded.OnAdDisplayedEvent.Raise(unit, {});
            // The reward comes before the close here, the reverse of the late-reward test; both
            // orders must pay once.
            s.ads->rewarded.OnAdReceivedRewardEvent.Raise(unit, {"reward", 1}, {});
            s.ads->rewarded.OnAdHiddenEvent.Raise(unit, {});
        }
    };
    s.RunTo(46.0);
    s.ads->ready[0] = s.ads->ready[1] = true;
    int closed = 0, earned = 0;
    s.bridge->ShowInterstitial(Counting(closed));
    s.bridge->ShowRewarded(Counting(earned));
    EXPECT_EQ(s.ads->shows[0], 1);
    EXPECT_EQ(s.ads->shows[1], 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(earned, 1);
    // An action stored after the show call would miss the events raised inside it and still be
    // waiting here.
    EXPECT_FALSE(s.manager->callbackVideoInter.has_value()) << "nothing is left over for a later close";
    EXPECT_FALSE(s.manager->callbackVideoEarn.has_value());
}

TEST(MaxManager, InterstitialThatFailsToDisplayRunsItsContinuationOnce) {
    AdScene s;
    s.RunTo(46.0);
    s.ads->ready[0] = true;
    int runs = 0;
    s.bridge->ShowInterstitial(Counting(runs));
    // Counted after the show, so the one extra load expected below belongs to the failed display.
    std::size_t loadsBefore = s.ads->LoadTimes(kInter).size();
    s.ads->interstitial.OnAdDisplayFailedEvent.Raise("00000000000000a1", {-23, "display failed"}, {});
    EXPECT_EQ(runs, 1) << "the player's press goes on";
    EXPECT_EQ(s.ads->LoadTimes(kInter).size(), loadsBefore + 1);
    // The failed display has already used up the action, so a close that still follows must not
    // run it again.
    s.ads->interstitial.OnAdHiddenEvent.Raise("00000000000000a1", {});
    EXPECT_EQ(runs, 1);
}

TEST(MaxManager, RewardedThatFailsToDisplayRunsNothingAndLoads) {
    AdScene s;
    s.ads->ready[1] = true;
    int earned = 0;
    s.bridge->ShowRewarded(Counting(earned));
    std::size_t loadsBefore = s.ads->LoadTimes(kReward).size();
    // Unlike the interstitial, whose action continues the game, a rewarded advertisement that was
    // not seen must not run its earn action.
    s.ads->rewarded.OnAdDisplayFailedEvent.Raise("00000000000000b2", {-23, "display failed"}, {});
    EXPECT_EQ(earned, 0);
    EXPECT_EQ(s.ads->LoadTimes(kReward).size(), loadsBefore + 1);
}

}  // namespace
}  // namespace jf::testing
