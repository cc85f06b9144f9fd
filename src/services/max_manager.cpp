/*
 * Keeps one advertisement of each format loading or ready and turns the service's events into the
 * callers' stored actions. Start connects to the service and initializes it; its report then
 * connects the handlers of both formats and starts their first loads. A show request stores its
 * action and shows the advertisement, and the close, failure or reward event later runs that
 * action. A closed advertisement or a failed display starts the next load, while a failed load is
 * tried again after a growing delay.
 */
#include "services/max_manager.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/scene.hpp"
#include "platform/log/log.hpp"
#include "platform/prefs/prefs.hpp"
#include "services/tarnel_bridge.hpp"

namespace jf {

// One failure waits 2 s, three wait 8 s, and from the sixth on the wait stays at 64 s.
float MaxManager::RetryDelay(int attempt) { return std::pow(2.0f, static_cast<float>(std::min(6, attempt))); }

AdService* MaxManager::Service() const { return scene().Service<AdService>(); }

// Asks the live bridge for the interval and falls back to the stored value when there is no
// bridge.
float MaxManager::TimeShowAds() const {
    if (TarnelBridge* bridge = TarnelBridge::instance.Get()) return bridge->TimeShowAds();
    return TarnelBridge::StoredTimeShowAds(scene().Service<Prefs>());
}

void MaxManager::Start() {
    // The unit ids must be in place before the service is initialized, because the first loads use
    // them.
    if (const AdSettings* settings = scene().Service<AdSettings>()) {
        adInterUnitId = settings->interstitialAdUnitId;
        adRewardUnitId = settings->rewardedAdUnitId;
    }
    AdService* service = Service();
    if (!service) return;
    // Connected before InitializeSdk below, so a service that reports inside that call is still
    // heard.
    connections.push_back(service->OnSdkInitializedEvent.Add([this] {
        // A service started again by someone else reports again; the formats start once.
        if (initialized) return;
        initialized = true;
        InitializeInterstitialAds();
        InitializeRewardedAds();
    }));
    if (const AdSettings* settings = scene().Service<AdSettings>()) service->SetSdkKey(settings->sdkKey);
    service->InitializeSdk();
}

void MaxManager::InitializeInterstitialAds() {
    AdService* service = Service();
    if (!service) return;
    using namespace std::placeholders;
    InterstitialEvents& e = service->interstitial;
    connections.push_back(e.OnAdLoadedEvent.Add(std::bind(&MaxManager::OnInterstitialLoadedEvent, this, _1, _2)));
    connections.push_back(e.OnAdLoadFailedEvent.Add(std::bind(&MaxManager::OnInterstitialLoadFailedEvent, this, _1, _2)));
    connections.push_back(e.OnAdDisplayedEvent.Add(std::bind(&MaxManager::OnInterstitialDisplayedEvent, this, _1, _2)));
    connections.push_back(e.OnAdClickedEvent.Add(std::bind(&MaxManager::OnInterstitialClickedEvent, this, _1, _2)));
    connections.push_back(e.OnAdHiddenEvent.Add(std::bind(&MaxManager::OnInterstitialHiddenEvent, this, _1, _2)));
    connections.push_back(
        e.OnAdDisplayFailedEvent.Add(std::bind(&MaxManager::OnInterstitialAdFailedToDisplayEvent, this, _1, _2, _3)));
    // Comes after the handlers are connected, so a result reported inside the load call is not
    // missed.
    LoadInterstitial();
}

void MaxManager::InitializeRewardedAds() {
    AdService* service = Service();
    if (!service) return;
    using namespace std::placeholders;
    RewardedEvents& e = service->rewarded;
    connections.push_back(e.OnAdLoadedEvent.Add(std::bind(&MaxManager::OnRewardedAdLoadedEvent, this, _1, _2)));
    connections.push_back(e.OnAdLoadFailedEvent.Add(std::bind(&MaxManager::OnRewardedAdLoadFailedEvent, this, _1, _2)));
    connections.push_back(e.OnAdDisplayedEvent.Add(std::bind(&MaxManager::OnRewardedAdDisplayedEvent, this, _1, _2)));
    connections.push_back(e.OnAdClickedEvent.Add(std::bind(&MaxManager::OnRewardedAdClickedEvent, this, _1, _2)));
    connections.push_back(e.OnAdRevenuePaidEvent.Add(std::bind(&MaxManager::OnRewardedAdRevenuePaidEvent, this, _1, _2)));
    connections.push_back(e.OnAdHiddenEvent.Add(std::bind(&MaxManager::OnRewardedAdHiddenEvent, this, _1, _2)));
    connections.push_back(
        e.OnAdDisplayFailedEvent.Add(std::bind(&MaxManager::OnRewardedAdFailedToDisplayEvent, this, _1, _2, _3)));
    connections.push_back(
        e.OnAdReceivedRewardEvent.Add(std::bind(&MaxManager::OnRewardedAdReceivedRewardEvent, this, _1, _2, _3)));
    LoadRewardedAd();
}

void MaxManager::LoadInterstitial() {
    if (AdService* service = Service()) service->Load(AdFormat::Interstitial, adInterUnitId);
}

void MaxManager::LoadRewardedAd() {
    if (AdService* service = Service()) service->Load(AdFormat::Rewarded, adRewardUnitId);
}

void MaxManager::ShowInterAds(ListenerList callbackInter) {
    double now = scene().time().time;
    // The comparison is strict. With an interval of 30 and the last show at 100, a request at 130
    // just runs its action, while one at 131 may show an advertisement.
    if (now - startTime > TimeShowAds()) {
        AdService* service = Service();
        if (service && service->IsReady(AdFormat::Interstitial, adInterUnitId)) {
            // The interval counts from the show, not from the close, and a display that fails
            // afterwards still uses it up.
            startTime = static_cast<float>(now);
            // Stored before the show: a service may close the advertisement inside the call.
            callbackVideoInter = std::move(callbackInter);
            service->Show(AdFormat::Interstitial, adInterUnitId);
            return;
        }
        LoadInterstitial();
    }
    // Reached when it is too early or nothing is ready. The action has not been moved from on
    // these paths, so it runs here and is not stored.
    callbackInter.Invoke();
}

void MaxManager::ShowRewardAds(ListenerList callbackEarn, std::optional<ListenerList> callbackFail) {
    AdService* service = Service();
    // Returns before the stored actions are touched, so those of an earlier show stay as they
    // were.
    if (!service || !service->IsReady(AdFormat::Rewarded, adRewardUnitId)) {
        LoadRewardedAd();
        return;
    }
    // Stored before the show: a service may pay and close inside the call.
    callbackVideoEarn = std::move(callbackEarn);
    callbackVideoFail = std::move(callbackFail);
    service->Show(AdFormat::Rewarded, adRewardUnitId);
}

void MaxManager::OnInterstitialLoadedEvent(const std::string&, const AdInfo&) { retryAttemptInter = 0; }

void MaxManager::OnInterstitialLoadFailedEvent(const std::string&, const AdErrorInfo&) {
    // Counted before the delay is worked out, so the first failure waits 2 s rather than 1 s. A
    // successful load sets the count back to 0.
    ++retryAttemptInter;
    Invoke("LoadInterstitial", RetryDelay(retryAttemptInter), [this] { LoadInterstitial(); });
}

void MaxManager::OnInterstitialDisplayedEvent(const std::string&, const AdInfo&) {}

void MaxManager::OnInterstitialClickedEvent(const std::string&, const AdInfo&) {}

void MaxManager::OnInterstitialHiddenEvent(const std::string&, const AdInfo&) {
    Log::Diagnostic("Ads Hidden");
    if (callbackVideoInter) {
        // The action is taken out and the slot emptied before it runs. An action that shows
        // another interstitial can then store a new one without losing it, and a second close
        // event finds nothing to run.
        ListenerList action = std::move(*callbackVideoInter);
        callbackVideoInter.reset();
        action.Invoke();
    }
    LoadInterstitial();
}

void MaxManager::OnInterstitialAdFailedToDisplayEvent(const std::string&, const AdErrorInfo&, const AdInfo&) {
    LoadInterstitial();
    // The player's press goes on as if the advertisement had been shown and closed.
    if (callbackVideoInter) {
        ListenerList action = std::move(*callbackVideoInter);
        callbackVideoInter.reset();
        action.Invoke();
    }
}

void MaxManager::OnRewardedAdLoadedEvent(const std::string&, const AdInfo&) { retryAttemptReward = 0; }

void MaxManager::OnRewardedAdLoadFailedEvent(const std::string&, const AdErrorInfo&) {
    ++retryAttemptReward;
    Invoke("LoadRewardedAd", RetryDelay(retryAttemptReward), [this] { LoadRewardedAd(); });
}

void MaxManager::OnRewardedAdDisplayedEvent(const std::string&, const AdInfo&) {}

void MaxManager::OnRewardedAdClickedEvent(const std::string&, const AdInfo&) {}

void MaxManager::OnRewardedAdRevenuePaidEvent(const std::string&, const AdInfo&) {}

void MaxManager::OnRewardedAdHiddenEvent(const std::string&, const AdInfo&) {
    Log::Diagnostic("Ads Reward Hidden");
    // Still set only if no reward has cleared it. The action runs from a copy, since it may itself
    // call ShowRewardAds and replace the stored one.
    if (callbackVideoFail) {
        // It stays set: a reward that arrives after the close still clears both.
        ListenerList action = *callbackVideoFail;
        action.Invoke();
    }
    LoadRewardedAd();
}

void MaxManager::OnRewardedAdFailedToDisplayEvent(const std::string&, const AdErrorInfo&, const AdInfo&) {
    LoadRewardedAd();
}

void MaxManager::OnRewardedAdReceivedRewardEvent(const std::string&, const AdReward&, const AdInfo&) {
    Log::Diagnostic("Ads Reward Earn");
    // Clearing both slots means a close after the reward runs no fail action, and a repeated
    // reward event runs nothing. If the close comes first, the fail action has already run and the
    // earn action still runs here.
    if (callbackVideoEarn) {
        ListenerList action = std::move(*callbackVideoEarn);
        callbackVideoEarn.reset();
        callbackVideoFail.reset();
        action.Invoke();
    }
}

}  // namespace jf
