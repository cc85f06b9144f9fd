// The publisher-services facade: one instance for the run, the two stored values straight
// through the settings store, and its forwards.

#include <gtest/gtest.h>

#include "platform/engine/game_object.hpp"
#include "services/ad_test_support.hpp"

namespace jf::testing {
namespace {

// Two facades in one scene stand for a scene reload. The checks cover both sides: the static
// instance stays with the first facade, and a call through it reaches the first facade's ads.
TEST(TarnelBridge, SecondFacadeDestroysItselfAndCallsKeepReachingTheFirst) {
    AdScene s;
    ASSERT_EQ(TarnelBridge::instance.Get(), s.bridge);
    EXPECT_TRUE(s.bridge->gameObject().survivesSceneLoad());
    auto [second, secondAds] = s.AddFacade("TarnelBridge (reloaded scene)");
    // The reference is taken while the object still exists. After the step `second` may no longer
    // be used, but an ObjectRef can still be asked and turns false once its object is gone.
    ObjectRef secondObject = second->gameObject().Self();
    s.Step(1);
    EXPECT_FALSE(secondObject) << "the later facade's object is gone";
    EXPECT_EQ(TarnelBridge::instance.Get(), s.bridge);

    s.ads->ready[0] = true;
    // Just past the 45 s that TimeShowAds() gives when nothing is stored.
    s.RunTo(46.0);
    int runs = 0;
    TarnelBridge::instance->ShowInterstitial(Counting(runs));
    EXPECT_EQ(s.ads->shows[0], 1) << "the first facade's ad manager shows it";
    s.ads->interstitial.OnAdHiddenEvent.Raise("00000000000000a1", {});
    EXPECT_EQ(runs, 1) << "one close runs the action once, however many facades were made";
}

TEST(TarnelBridge, StoredValuesGoStraightThroughTheSettingsStore) {
    AdScene s;
    EXPECT_EQ(s.bridge->CanShowAd(), 1);
    EXPECT_FLOAT_EQ(s.bridge->TimeShowAds(), 45.0f);
    EXPECT_FALSE(s.prefs->HasKey("TimeShowAds")) << "reading stores nothing";

    s.bridge->SetTimeShowAds(30.0f);
    s.bridge->SetCanShowAd(0);
    EXPECT_FLOAT_EQ(s.prefs->GetFloat("TimeShowAds"), 30.0f);
    // The fallback 7 differs from the expected 0, so a key that was never written cannot pass for
    // a stored 0.
    EXPECT_EQ(s.prefs->GetInt("CanShowAd", 7), 0);

    // A write made elsewhere is what the next read sees: nothing is kept.
    s.prefs->SetFloat("TimeShowAds", 12.5f);
    // Neither 0 nor 1, so this also shows that the number comes back as stored, not reduced to a
    // yes or no.
    s.prefs->SetInt("CanShowAd", 3);
    EXPECT_FLOAT_EQ(s.bridge->TimeShowAds(), 12.5f);
    EXPECT_EQ(s.bridge->CanShowAd(), 3);
}

TEST(TarnelBridge, RewardedInterstitialShowsNothingRunsNothingAndReportsFalse) {
    AdScene s;
    // Both slots are ready, so the refusal below cannot come from an ad that was not loaded.
    s.ads->ready[0] = s.ads->ready[1] = true;
    int success = 0, failed = 0;
    EXPECT_FALSE(s.bridge->ShowRewardedInterstitial(Counting(success), Counting(failed)));
    // Time passes before the counts are read, so a callback or show put off to a later frame would
    // be noticed too.
    s.Step(4);
    EXPECT_EQ(success + failed, 0);
    EXPECT_EQ(s.ads->shows[0] + s.ads->shows[1], 0);
}

TEST(TarnelBridge, BannerRatingAndSharingChangeNothing) {
    AdScene s;
    // A copy of the whole store, so a key that is added, changed or removed under any name breaks
    // the comparison.
    auto before = s.prefs->All();
    s.bridge->ShowBanner();
    s.bridge->HideBanner();
    s.bridge->RateGame();
    s.bridge->ShareGame();
    s.Step(2);
    EXPECT_EQ(s.prefs->All(), before);
    EXPECT_EQ(s.ads->shows[0] + s.ads->shows[1], 0);
}

TEST(TarnelBridge, HoldsTheGameToSixtyFramesASecond) {
    AdScene s;
    // No facade method is called first: setting up the scene is enough to set the rate.
    EXPECT_EQ(s.application->targetFrameRate, 60);
}

}  // namespace
}  // namespace jf::testing
