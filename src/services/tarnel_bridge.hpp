#pragma once
// The publisher-services facade: the one door through which the screens ask for advertisements
// and read or write the two stored advertising values.

#include <optional>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/listener_list.hpp"

namespace jf {

class MaxManager;
class Prefs;

/// The single facade of the run: the first one created stays for the whole run (it survives
/// scene loads); any later one destroys its own scene object when it is created.
class TarnelBridge final : public Component {
public:
    /// The shared facade; none until the first one is created.
    static inline Ref<TarnelBridge> instance;

    /// The ad manager (assigned in the scene).
    ComponentRef<MaxManager> ads;

    /// The stored "CanShowAd", 1 when absent. Nothing in the game decides by it.
    int CanShowAd() const;
    /// Stores "CanShowAd" at once.
    void SetCanShowAd(int value);
    /// The stored "TimeShowAds": the least number of seconds between two interstitials, 45
    /// when absent. Read from the settings store at every call, never kept.
    float TimeShowAds() const;
    /// Stores "TimeShowAds" at once; the next interstitial request uses it.
    void SetTimeShowAds(float value);

    /// Nothing: the game has no banner.
    void ShowBanner() {}
    /// Nothing: the game has no banner.
    void HideBanner() {}
    /// Asks the ad manager for an interstitial; `onClose` runs once, at once or when it closes.
    void ShowInterstitial(ListenerList onClose);
    /// Asks the ad manager for a rewarded advertisement; `onCompleted` runs if it pays.
    void ShowRewarded(ListenerList onCompleted, std::optional<ListenerList> onFailed = std::nullopt);
    /// The game has no rewarded interstitial: shows nothing, runs neither action and reports
    /// false, so that no caller takes it for a shown advertisement.
    bool ShowRewardedInterstitial(ListenerList onSuccess, ListenerList onFailed);
    /// Nothing: rating is the settings screen's.
    void RateGame() {}
    /// Nothing: the game is not shared through the facade.
    void ShareGame() {}

    /// The stored "TimeShowAds" of `prefs` (45 when absent or without a store).
    static float StoredTimeShowAds(const Prefs* prefs);

protected:
    void Awake() override;
    void Start() override;

private:
    Prefs* Store() const;
};

}  // namespace jf
