#pragma once
// The link to the analytics and remote-configuration services: the start-up check, the
// app-open event, the one fetch of the remote configuration per run, and named events and
// configuration values for the publisher-services facade.

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/component.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/remote_config.hpp"

namespace jf {

class Prefs;
class Registry;

/// The analytics events the game logs, by name (the level and character events are made by
/// the map manager at every level start).
namespace analytics_events {
inline constexpr std::string_view kPlayLevelPrefix = "game_play_level_";
inline constexpr std::string_view kWatchNextLevel = "watch_next_level";
inline constexpr std::string_view kWatchGetNewCharacter = "watch_get_new_character";
inline constexpr std::string_view kWatchGetFreeKey = "watch_get_free_key";
inline constexpr std::string_view kClickCrossPromotion = "click_cross_promotion";
}  // namespace analytics_events

/// The remote value with the minimum number of seconds between two interstitials.
inline constexpr std::string_view kTimeOffsetShowAdsKey = "TimeOffsetShowAds";
/// The interstitial interval while no value of it is known.
inline constexpr int kDefaultTimeShowAds = 45;

/// Checks the analytics service at start-up, logs the app-open event and fetches the remote
/// configuration once, copying "TimeOffsetShowAds" into the stored interstitial interval. It
/// serves the whole run: its scene object survives scene loads.
class AnalyticsManager final : public Component {
public:
    ~AnalyticsManager() override;

    /// The start-up check's result; unavailable (`UnavailableOther`) until the check is over.
    DependencyStatus dependencyStatus() const;

    /// Logs the event `eventName`, without parameters, to the analytics service.
    void LogGameEvent(std::string_view eventName);
    /// The remote configuration value `cfgName` as text ("" for a key nobody set).
    std::string GetConfigData(std::string_view cfgName) const;
    /// Starts a fetch of the remote configuration; the task returned ends once `FetchComplete`
    /// has run on the main thread (cancelled when this component is gone by then).
    ServiceTaskRef FetchDataAsync();

protected:
    void Awake() override;
    void Start() override;

private:
    struct Shared;   // what the start-up check and the fetches share with the service threads
    void FetchComplete(const ServiceTask& fetchTask);
    void GetData();

    std::shared_ptr<Shared> shared;
};

/// Registers `AnalyticsManager` for scene files.
void RegisterAnalyticsManager(Registry& registry);

}  // namespace jf
