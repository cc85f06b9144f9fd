#pragma once
// The publisher-services facade: the one door through which the screens ask for advertisements,
// log analytics events, set up the cross-promotion banner and read or write the two stored
// advertising values.

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/listener_list.hpp"
#include "platform/engine/math.hpp"

namespace jf {

class AnalyticsManager;
class MaxManager;
class Prefs;
class PromotionManager;
enum class CrossPromotionPosition;

/// The single facade of the run: the first one created stays for the whole run (it survives
/// scene loads); any later one destroys its own scene object when it is created.
class TarnelBridge final : public Component {
public:
    /// The shared facade; none until the first one is created.
    static inline Ref<TarnelBridge> instance;

    /// The ad manager (assigned in the scene).
    ComponentRef<MaxManager> ads;
    /// Analytics events and the remote configuration (assigned in the scene).
    ComponentRef<AnalyticsManager> analytics;
    /// The cross-promotion banner (assigned in the scene).
    ComponentRef<PromotionManager> promo;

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
    /// Logs an analytics event by name.
    void LogEvent(std::string_view eventName);
    /// The remote configuration value named `cfgName`, as text.
    std::string GetConfig(std::string_view cfgName) const;
    /// Nothing: rating is the settings screen's.
    void RateGame() {}
    /// Nothing: the game is not shared through the facade.
    void ShareGame() {}
    /// Sets the banner up with its link, its picture's address, its size and its corner.
    void SetupCrossPromotion(std::string clickUrl, std::string imageUrl, Vec2 size, CrossPromotionPosition position);
    /// Lets the banner show once its picture is there.
    void ShowPromotion();
    /// Hides the banner.
    void HidePromotion();

    /// The stored "TimeShowAds" of `prefs` (45 when absent or without a store).
    static float StoredTimeShowAds(const Prefs* prefs);
    /// Stores "TimeShowAds" in `prefs`, for a scene without a facade (nothing without a store).
    static void StoreTimeShowAds(Prefs* prefs, float value);

protected:
    void Awake() override;
    void Start() override;

private:
    Prefs* Store() const;
    void StartPromotion();
};

}  // namespace jf
