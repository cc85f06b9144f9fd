#pragma once
// The ad manager: keeps one interstitial and one rewarded advertisement loaded, retries failed
// loads, holds interstitials to a minimum interval and runs the caller's completion actions.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/listener_list.hpp"
#include "platform/services/ads.hpp"

namespace jf {

/// The game's only contact with the advertising service (the scene's `AdService`), reached by
/// the screens through `TarnelBridge`. Without a service every request takes its not-ready way.
class MaxManager final : public Component {
public:
    /// Runs when the rewarded advertisement shown last pays its reward.
    std::optional<ListenerList> callbackVideoEarn;
    /// Runs when the rewarded advertisement shown last is closed while still set.
    std::optional<ListenerList> callbackVideoFail;
    /// Runs when the interstitial shown last is closed, or fails to display.
    std::optional<ListenerList> callbackVideoInter;
    /// Game time at which the last interstitial was shown (designer-set start value).
    float startTime = 0.0f;
    /// The interstitial's ad unit (from the scene's `AdSettings` at start).
    std::string adInterUnitId;
    /// Failed interstitial loads since the last one that succeeded.
    int retryAttemptInter = 0;
    /// The rewarded advertisement's ad unit (from the scene's `AdSettings` at start).
    std::string adRewardUnitId;
    /// Failed rewarded loads since the last one that succeeded.
    int retryAttemptReward = 0;

    /// Shows an interstitial when more than `TimeShowAds` seconds of game time have passed since
    /// the last one and one is ready; `callbackInter` runs once, when it closes (or fails to
    /// display), else at once.
    void ShowInterAds(ListenerList callbackInter);
    /// Shows the rewarded advertisement when one is ready: `callbackEarn` runs if it pays,
    /// `callbackFail` (may be none) if it is closed before. Not ready: a load starts, nothing runs.
    void ShowRewardAds(ListenerList callbackEarn, std::optional<ListenerList> callbackFail);
    /// Registers the interstitial's event handlers and loads the first one.
    void InitializeInterstitialAds();
    /// Registers the rewarded advertisement's event handlers and loads the first one.
    void InitializeRewardedAds();

    /// The delay before the next load after `attempt` failed loads in a row: 2^min(6, attempt) s.
    static float RetryDelay(int attempt);

protected:
    void Start() override;

private:
    AdService* Service() const;
    void LoadInterstitial();
    void LoadRewardedAd();
    float TimeShowAds() const;

    void OnInterstitialLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialLoadFailedEvent(const std::string& adUnitId, const AdErrorInfo& errorInfo);
    void OnInterstitialDisplayedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialHiddenEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, const AdErrorInfo& errorInfo,
                                              const AdInfo& adInfo);
    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdLoadFailedEvent(const std::string& adUnitId, const AdErrorInfo& errorInfo);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdHiddenEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const AdErrorInfo& errorInfo,
                                          const AdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const AdReward& reward, const AdInfo& adInfo);

    std::vector<AdConnection> connections;
    bool initialized = false;
};

}  // namespace jf
