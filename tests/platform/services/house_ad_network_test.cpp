// The house-ad network: its settings file, the events it raises, its close button, the
// rewarded countdown, the presses it takes from the game and its test mode.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/content/json_file.hpp"
#include "platform/engine/scene.hpp"
#include "platform/input/input.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/sprite_atlas.hpp"
#include "platform/services/house_ad_network.hpp"

namespace jf {
namespace {

// Drives the house-ad network through a real Scene, one frame at a time, and compares the events
// it raises with the exact lines expected. NetworkScene sets the order: install the network,
// subscribe a Recorder, give the key, initialize, run a frame. Tests then load a unit, step past
// its delay, show it and feed presses through Input; Take empties the Recorder, so a comparison
// covers just what happened since the last. Frames last 0.25 s, so four pass the load delay, eight
// uncover the close button and twenty finish a rewarded ad.
const std::string kAdsFile = JF_SOURCE_CONTENT_DIR "/config/ads.json";

std::string ShippedText() {
    std::string text, problem;
    EXPECT_TRUE(ReadContentFile(kAdsFile, text, problem)) << problem;
    return text;
}

// Well-formed keys: 86 characters for the SDK key and two different ids of 16 lower-case hex
// digits. The ids must differ, since the tests tell the two formats apart by them.
AdSettings Keys() {
    AdSettings keys;
    keys.sdkKey = std::string(86, 'K');
    keys.interstitialAdUnitId = "0123456789abcdef";
    keys.rewardedAdUnitId = "fedcba9876543210";
    return keys;
}

HouseAdSettings OneCreative() {
    HouseAdSettings s;
    // One second is four frames of 0.25 s; the load tests count on it.
    s.loadDelay = 1.0f;
    s.creatives.push_back({"crew", "ads/crew", "Headline", "Tagline"});
    return s;
}

// Every event of the network as a short line, in order.
struct Recorder {
    // The handlers below write here through `this`, so a Recorder must stay at its address while
    // it is connected; NetworkScene therefore holds it by pointer.
    std::vector<std::string> lines;
    std::vector<AdConnection> connections;
    explicit Recorder(AdService& ads) {
        auto add = [&](auto& event, std::string name) {
            // The trailing pack lets one handler fit events that pass different arguments after
            // the first string. The name is captured by copy because the parameter is gone by the
            // time an event arrives.
            connections.push_back(event.Add([this, name](const std::string&, const auto&...) { lines.push_back(name); }));
        };
        connections.push_back(ads.OnSdkInitializedEvent.Add([this] { lines.push_back("initialized"); }));
        add(ads.interstitial.OnAdLoadedEvent, "inter loaded");
        add(ads.interstitial.OnAdLoadFailedEvent, "inter load failed");
        add(ads.interstitial.OnAdDisplayedEvent, "inter displayed");
        add(ads.interstitial.OnAdClickedEvent, "inter clicked");
        add(ads.interstitial.OnAdHiddenEvent, "inter hidden");
        add(ads.interstitial.OnAdDisplayFailedEvent, "inter display failed");
        add(ads.rewarded.OnAdLoadedEvent, "reward loaded");
        add(ads.rewarded.OnAdLoadFailedEvent, "reward load failed");
        add(ads.rewarded.OnAdDisplayedEvent, "reward displayed");
        add(ads.rewarded.OnAdClickedEvent, "reward clicked");
        add(ads.rewarded.OnAdDisplayFailedEvent, "reward display failed");
        add(ads.rewarded.OnAdRevenuePaidEvent, "reward revenue");
        add(ads.rewarded.OnAdHiddenEvent, "reward hidden");
        add(ads.rewarded.OnAdReceivedRewardEvent, "reward paid");
    }
    // Hands over the lines and leaves the list empty, so a test that wants to ignore earlier
    // events calls this and drops the result.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

struct NetworkScene {
    // Declared before `events`, so it is destroyed after it: the connections go while the network
    // in the scene still exists.
    Scene scene{1};
    HouseAdNetwork* network = nullptr;
    std::unique_ptr<Recorder> events;

    explicit NetworkScene(HouseAdSettings settings = OneCreative()) {
        network = &HouseAdNetwork::Install(scene, Keys(), std::move(settings));
        // Subscribed before InitializeSdk, or the "initialized" event could pass unrecorded.
        events = std::make_unique<Recorder>(*network);
        network->SetSdkKey(Keys().sdkKey);
        network->InitializeSdk();
        Step(1);
    }
    // A quarter of a second is exact in binary, so sums such as 4 × 0.25 = 1 meet a time limit on
    // the expected frame with no rounding.
    void Step(int frames, float dt = 0.25f) {
        for (int i = 0; i < frames; ++i) scene.Frame(dt);
    }
    Input& input() { return scene.System<Input>(); }
    /// A press and release at the centre of `pixels` (top-left screen pixels), by finger or mouse.
    void Tap(Rect pixels, bool finger) {
        Vec2 size = scene.System<RenderSystem>().screenSize();
        // Rects count y from the top and pointer events from the bottom: on a screen 720 high, a
        // centre at y = 40 is injected at y = 680.
        Vec2 at{pixels.center().x, size.y - pixels.center().y};
        int id = finger ? 0 : MousePointerId(PointerButton::Left);
        // Down and up go in before the same frame, so a tap costs one frame of advertisement time.
        input().Inject(InputEvent::Pointer(InputEvent::Type::PointerDown, id, at));
        input().Inject(InputEvent::Pointer(InputEvent::Type::PointerUp, id, at));
        Step(1);
    }
    // Down and up take a frame each, so a press moves the time on by 0.5 s; tests that count
    // seconds must include it.
    void Press(Key key) {
        input().Inject(InputEvent::KeyDown(key));
        Step(1);
        input().Inject(InputEvent::KeyUp(key));
        Step(1);
    }
    void LoadAndShow(AdFormat format) {
        const std::string& unit = format == AdFormat::Interstitial ? Keys().interstitialAdUnitId : Keys().rewardedAdUnitId;
        network->Load(format, unit);
        Step(4);
        // A fatal assertion leaves just this helper, not the test that called it; the test goes on
        // with nothing shown.
        ASSERT_TRUE(network->IsReady(format, unit));
        // Drops the load events, so the caller's next Take starts with what Show caused.
        events->Take();
        network->Show(format, unit);
        // This frame puts the advertisement on the screen; its watching time counts from the next
        // one, as the 4.75 s check after 19 more frames shows.
        Step(1);
    }
};

TEST(HouseAdSettingsFile, ShippedFileHoldsKeysOfTheirFormsAndArtThatExists) {
    std::string text = ShippedText();
    std::vector<ContentError> errors;
    AdSettings keys;
    HouseAdSettings house;
    // Both parsers read the same text, each taking its own part, and append to one error list.
    ASSERT_TRUE(ParseAdSettings(text, kAdsFile, keys, errors)) << JoinErrors(errors);
    ASSERT_TRUE(ParseHouseAdSettings(text, kAdsFile, house, errors)) << JoinErrors(errors);
    EXPECT_EQ(keys.sdkKey.size(), 86u);
    EXPECT_NE(keys.interstitialAdUnitId, keys.rewardedAdUnitId);
    ASSERT_FALSE(house.creatives.empty());
    Sprites sprites;
    for (const HouseAdCreative& c : house.creatives) {
        std::string error;
        EXPECT_TRUE(sprites.Find(c.art, &error)) << c.id << ": " << error;
    }
    // Pictures that no creative names, so the loop above would not notice one missing from the
    // atlas.
    for (const char* part : {"ads/close", "ads/ring", "ads/pill", "ads/badge", "ads/button_cta", "ads/stars"})
        EXPECT_TRUE(sprites.Find(part)) << part;
}

TEST(HouseAdSettingsFile, BadFieldsAreNamedWithoutShowingTheKeys) {
    const std::string secret = "not_a_key_of_the_right_length_but_secret";
    // Five faults in one document: a key of 40 characters instead of 86, an id in upper case, the
    // rewarded id left out, a fill rate above 1 and a `top` that is refused. All must be reported
    // together, not just the first.
    std::string text = R"({"sdkKey": ")" + secret + R"(", "interstitialAdUnitId": "ABCDEF0123456789",
        "houseAds": {"fillRate": 1.5, "creatives": [{"id": "x", "art": "ads/crew", "headline": "h", "top": "blue"}]}})";
    std::vector<ContentError> errors;
    AdSettings keys;
    HouseAdSettings house;
    EXPECT_FALSE(ParseAdSettings(text, "ads.json", keys, errors));
    EXPECT_FALSE(ParseHouseAdSettings(text, "ads.json", house, errors));
    std::string all = JoinErrors(errors);
    for (const char* field : {"\"sdkKey\"", "\"interstitialAdUnitId\"", "\"rewardedAdUnitId\": missing",
                              "\"houseAds.fillRate\"", "\"houseAds.creatives[0].top\""})
        EXPECT_NE(all.find(field), std::string::npos) << field << " in\n" << all;
    EXPECT_EQ(all.find(secret), std::string::npos) << "a key is never written out";
    EXPECT_EQ(all.find("ABCDEF"), std::string::npos);
    // A failed parse leaves the caller's keys as they were, even where some fields came before the
    // bad one.
    EXPECT_TRUE(keys.sdkKey.empty()) << "nothing half read";
}

TEST(HouseAdNetwork, LoadsAfterItsDelayShowsAndClosesByEscapeOnlyAfterTwoSeconds) {
    NetworkScene s;
    EXPECT_EQ(s.events->Take(), std::vector<std::string>{"initialized"});
    s.network->Load(AdFormat::Interstitial, Keys().interstitialAdUnitId);
    s.Step(3);
    EXPECT_FALSE(s.network->IsReady(AdFormat::Interstitial, Keys().interstitialAdUnitId)) << "0.75 s of 1 s";
    s.Step(1);
    EXPECT_TRUE(s.network->IsReady(AdFormat::Interstitial, Keys().interstitialAdUnitId));
    EXPECT_EQ(s.events->Take(), std::vector<std::string>{"inter loaded"});
    // Loading a unit that is already ready must not start its delay again; it is checked with no
    // frame in between.
    s.network->Load(AdFormat::Interstitial, Keys().interstitialAdUnitId);
    EXPECT_TRUE(s.network->IsReady(AdFormat::Interstitial, Keys().interstitialAdUnitId)) << "a second load keeps it";

    s.network->Show(AdFormat::Interstitial, Keys().interstitialAdUnitId);
    s.Step(1);
    EXPECT_TRUE(s.network->showing());
    EXPECT_EQ(s.network->displayedCount(AdFormat::Interstitial), 1);
    // The close button still appears below after its two seconds, so the network's own time does
    // not follow the time scale it has set to 0.
    EXPECT_EQ(s.scene.time().timeScale, 0.0f) << "the game stands still under the advertisement";
    s.Press(Key::Escape);
    EXPECT_TRUE(s.network->showing()) << "no close before its button appears";
    // The refused press took two frames, so six more make 8 × 0.25 = 2 s on the screen.
    s.Step(6);
    EXPECT_TRUE(s.network->closable());
    s.Press(Key::Escape);
    EXPECT_FALSE(s.network->showing());
    EXPECT_EQ(s.events->Take(), (std::vector<std::string>{"inter displayed", "inter hidden"}));
    EXPECT_EQ(s.scene.time().timeScale, 1.0f);
    EXPECT_FALSE(s.network->IsReady(AdFormat::Interstitial, Keys().interstitialAdUnitId)) << "shown once";
}

TEST(HouseAdNetwork, TakesEveryPressFromTheGameWhileShown) {
    NetworkScene s;
    s.input().Inject(InputEvent::KeyDown(Key::Right));
    s.Step(1);
    // Held before the advertisement appears, to show that keys already down are released too, not
    // just new ones kept away.
    ASSERT_TRUE(s.input().GetKey(Key::Right));
    s.LoadAndShow(AdFormat::Interstitial);
    EXPECT_FALSE(s.input().GetKey(Key::Right)) << "what the game held is let go";
    s.input().Inject(InputEvent::KeyDown(Key::Space));
    s.input().Inject(InputEvent::Pointer(InputEvent::Type::PointerDown, 0, {640, 360}));
    // A key and a finger arrive while the advertisement is up; the game must see neither.
    s.Step(1);
    EXPECT_FALSE(s.input().GetKey(Key::Space));
    EXPECT_EQ(s.input().touchCount(), 0);
    s.Step(8);
    // Nine frames after it appeared at the latest, the tap counts; the same presses went unseen by
    // the game but reach the network.
    s.Tap(HouseAdNetwork::CloseButtonRect(s.scene.System<RenderSystem>().screenSize()), true);
    EXPECT_FALSE(s.network->showing()) << "a finger on the close button closes it";
    s.input().Inject(InputEvent::KeyDown(Key::Left));
    s.Step(1);
    EXPECT_TRUE(s.input().GetKey(Key::Left)) << "the game has its input back";
}

TEST(HouseAdNetwork, RewardedPaysOnlyWhenWatchedToTheEnd) {
    NetworkScene s;
    Vec2 screen = s.scene.System<RenderSystem>().screenSize();
    // Closed with the mouse after 2 s: no reward.
    s.LoadAndShow(AdFormat::Rewarded);
    // Eight frames are 2 s: enough for the close button, too few for the reward.
    s.Step(8);
    s.Tap(HouseAdNetwork::CloseButtonRect(screen), false);
    EXPECT_FALSE(s.network->showing());
    EXPECT_EQ(s.events->Take(), (std::vector<std::string>{"reward displayed", "reward hidden"}));

    // Watched for 5 s: paid while still on the screen, then closed by the controller.
    s.LoadAndShow(AdFormat::Rewarded);
    s.Step(19);
    EXPECT_EQ(s.events->Take(), std::vector<std::string>{"reward displayed"}) << "4.75 s";
    // The twentieth frame reaches 5 s. Revenue is reported before the reward, and neither waits
    // for the advertisement to close.
    s.Step(1);
    EXPECT_EQ(s.events->Take(), (std::vector<std::string>{"reward revenue", "reward paid"}));
    EXPECT_TRUE(s.network->showing());
    s.Press(Key::GamepadEast);
    EXPECT_EQ(s.events->Take(), std::vector<std::string>{"reward hidden"});
}

TEST(HouseAdNetwork, CallToActionReportsAClickAndStaysOpen) {
    NetworkScene s;
    s.LoadAndShow(AdFormat::Interstitial);
    // Tapped in the frame after it appears, long before the close button: the call to action does
    // not wait for the two seconds.
    s.Tap(HouseAdNetwork::CallToActionRect(s.scene.System<RenderSystem>().screenSize()), false);
    EXPECT_TRUE(s.network->showing());
    EXPECT_EQ(s.events->Take(), (std::vector<std::string>{"inter displayed", "inter clicked"}));
}

TEST(HouseAdNetwork, UnfilledUnknownAndUnreadyRequestsFail) {
    HouseAdSettings empty = OneCreative();
    // No request is ever filled at a rate of 0.
    empty.fillRate = 0.0f;
    NetworkScene s(empty);
    s.events->Take();
    s.network->Load(AdFormat::Interstitial, Keys().interstitialAdUnitId);
    s.network->Load(AdFormat::Rewarded, "0000000000000000");
    s.Step(4);
    // The unknown unit fails first although it was asked for second, so failures do not come in
    // the order of the calls.
    EXPECT_EQ(s.events->Take(), (std::vector<std::string>{"reward load failed", "inter load failed"}));
    s.network->Show(AdFormat::Interstitial, Keys().interstitialAdUnitId);
    // No frame runs between Show and this check: showing a unit that is not ready fails inside the
    // call.
    EXPECT_EQ(s.events->Take(), std::vector<std::string>{"inter display failed"});
    EXPECT_FALSE(s.network->showing());

    HouseAdSettings failing = OneCreative();
    // The advertisement still loads and becomes ready, as LoadAndShow asserts; the failure comes
    // when it is shown.
    failing.failureRate = 1.0f;
    NetworkScene f(failing);
    f.LoadAndShow(AdFormat::Rewarded);
    EXPECT_EQ(f.events->Take(), std::vector<std::string>{"reward display failed"});
    EXPECT_FALSE(f.network->showing());
}

TEST(HouseAdNetwork, NoKeyNoService) {
    Scene scene;
    HouseAdNetwork& network = HouseAdNetwork::Install(scene, Keys(), OneCreative());
    Recorder events(network);
    // SetSdkKey is left out on purpose: no "initialized" line may appear, and the load fails at
    // once, with no frame needed.
    network.InitializeSdk();
    scene.Frame(0.25f);
    network.Load(AdFormat::Interstitial, Keys().interstitialAdUnitId);
    EXPECT_EQ(events.Take(), std::vector<std::string>{"inter load failed"});
}

struct TestModeCase {
    // Becomes the last part of the test's name, so it may hold letters and digits but no spaces or
    // hyphens.
    const char* title;
    HouseAdAutoplay autoplay;
    AdFormat format;
    std::vector<std::string> events;
};

class HouseAdTestMode : public ::testing::TestWithParam<TestModeCase> {};

TEST_P(HouseAdTestMode, IsInstantAlwaysFilledAndClosesByItself) {
    const TestModeCase& c = GetParam();
    HouseAdSettings settings = OneCreative();
    settings.fillRate = 0.0f;
    settings.failureRate = 1.0f;
    // Called after the two rates are set to their worst, so the test shows that test mode
    // overrides them; with the rates set last it would prove nothing.
    settings.UseTestMode(c.autoplay);
    NetworkScene s(settings);
    const std::string& unit = c.format == AdFormat::Interstitial ? Keys().interstitialAdUnitId : Keys().rewardedAdUnitId;
    s.network->Load(c.format, unit);
    // A single frame of 0.25 s, against the 1 s delay in the settings.
    s.Step(1);
    ASSERT_TRUE(s.network->IsReady(c.format, unit)) << "ready at the next frame";
    s.events->Take();
    s.network->Show(c.format, unit);
    // Within this one frame the advertisement is displayed, possibly paid, and hidden again.
    s.Step(1);
    EXPECT_FALSE(s.network->showing());
    EXPECT_EQ(s.events->Take(), c.events);
    EXPECT_EQ(s.network->displayedCount(c.format), 1);
}

// The Reward choice has no effect on an interstitial beyond closing it. For a rewarded
// advertisement, Close leaves out both the revenue and the reward line.
INSTANTIATE_TEST_SUITE_P(
    Modes, HouseAdTestMode,
    ::testing::Values(
        TestModeCase{"InterstitialClosed", HouseAdAutoplay::Reward, AdFormat::Interstitial, {"inter displayed", "inter hidden"}},
        TestModeCase{"RewardedPaid", HouseAdAutoplay::Reward, AdFormat::Rewarded,
                     {"reward displayed", "reward revenue", "reward paid", "reward hidden"}},
        TestModeCase{"RewardedClosedEarly", HouseAdAutoplay::Close, AdFormat::Rewarded, {"reward displayed", "reward hidden"}}),
    [](const ::testing::TestParamInfo<TestModeCase>& mode) { return std::string(mode.param.title); });

TEST(HouseAdNetwork, ModesByName) {
    // Starts as true so that "normal" has to write false; a call that left the flag alone would be
    // caught.
    bool test = true;
    EXPECT_EQ(HouseAdModeFromName("normal", &test), HouseAdAutoplay::None);
    EXPECT_FALSE(test);
    EXPECT_EQ(HouseAdModeFromName("test", &test), HouseAdAutoplay::Reward);
    EXPECT_TRUE(test);
    EXPECT_EQ(HouseAdModeFromName("test-closed", &test), HouseAdAutoplay::Close);
    EXPECT_FALSE(HouseAdModeFromName("always", &test).has_value());
}

}  // namespace
}  // namespace jf
