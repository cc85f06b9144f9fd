#pragma once
// The advertising service: full-screen (interstitial) and rewarded advertisements by ad unit,
// with the events a mediation service reports about each, and the deployment settings (SDK key
// and ad units) the game reads at start.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/content/content_error.hpp"

namespace jf {

/// The two kinds of advertisement the game shows.
enum class AdFormat { Interstitial, Rewarded };

/// What the service tells about the advertisement an event is about.
struct AdInfo {
    std::string adUnitIdentifier;   ///< the unit it was loaded for
    std::string networkName;        ///< the network that filled it
    std::string creativeIdentifier; ///< which advertisement it was
};

/// Why a load or a display failed.
struct AdErrorInfo {
    int code = 0;          ///< the service's error code (204: no advertisement to fill the unit)
    std::string message;   ///< a short text for the diagnostic log
};

/// The reward a rewarded advertisement reports when it was watched to the end.
struct AdReward {
    std::string label;
    int amount = 0;
};

/// A handler registration of an `AdEvent`. Destroying it (or `Disconnect`) removes the
/// handler, so a component keeps its registrations as fields and hears nothing once it is
/// gone. Safe to destroy after the service.
class AdConnection {
public:
    AdConnection() = default;
    AdConnection(AdConnection&& other) noexcept : slot(std::exchange(other.slot, {})) {}
    AdConnection& operator=(AdConnection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            slot = std::exchange(other.slot, {});
        }
        return *this;
    }
    AdConnection(const AdConnection&) = delete;
    AdConnection& operator=(const AdConnection&) = delete;
    ~AdConnection() { Disconnect(); }

    /// Removes the handler (nothing when it is not connected).
    void Disconnect() {
        if (auto alive = slot.lock()) *alive = false;
        slot.reset();
    }
    /// True while the handler is registered.
    bool connected() const {
        auto alive = slot.lock();
        return alive && *alive;
    }

private:
    template <class...>
    friend class AdEvent;
    explicit AdConnection(std::weak_ptr<bool> s) : slot(std::move(s)) {}
    std::weak_ptr<bool> slot;
};

/// One event of the service with its handlers, called in order of registration. A handler
/// added while the event is raised first hears the next one; one removed meanwhile is not
/// called any more.
template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;

    /// Registers `handler`; keep the result, the handler is removed when it is destroyed.
    [[nodiscard]] AdConnection Add(Handler handler) {
        auto alive = std::make_shared<bool>(true);
        handlers.push_back({alive, std::move(handler)});
        return AdConnection(alive);
    }
    /// Calls every registered handler. Services only.
    void Raise(Args... args) {
        std::erase_if(handlers, [](const Entry& e) { return !*e.alive; });
        auto snapshot = handlers;
        for (const Entry& e : snapshot)
            if (*e.alive) e.handler(args...);
    }
    /// Number of registered handlers.
    std::size_t size() const {
        std::size_t n = 0;
        for (const Entry& e : handlers) n += *e.alive ? 1 : 0;
        return n;
    }

private:
    struct Entry {
        std::shared_ptr<bool> alive;
        Handler handler;
    };
    std::vector<Entry> handlers;
};

/// The events of the interstitial format. Every handler gets the ad unit first.
struct InterstitialEvents {
    AdEvent<const std::string&, const AdInfo&> OnAdLoadedEvent;
    AdEvent<const std::string&, const AdErrorInfo&> OnAdLoadFailedEvent;
    AdEvent<const std::string&, const AdInfo&> OnAdDisplayedEvent;
    AdEvent<const std::string&, const AdInfo&> OnAdClickedEvent;
    /// The player closed the advertisement.
    AdEvent<const std::string&, const AdInfo&> OnAdHiddenEvent;
    AdEvent<const std::string&, const AdErrorInfo&, const AdInfo&> OnAdDisplayFailedEvent;
};

/// The events of the rewarded format. Every handler gets the ad unit first.
struct RewardedEvents {
    AdEvent<const std::string&, const AdInfo&> OnAdLoadedEvent;
    AdEvent<const std::string&, const AdErrorInfo&> OnAdLoadFailedEvent;
    AdEvent<const std::string&, const AdInfo&> OnAdDisplayedEvent;
    AdEvent<const std::string&, const AdInfo&> OnAdClickedEvent;
    AdEvent<const std::string&, const AdInfo&> OnAdRevenuePaidEvent;
    /// The player closed the advertisement (before or after its reward).
    AdEvent<const std::string&, const AdInfo&> OnAdHiddenEvent;
    AdEvent<const std::string&, const AdErrorInfo&, const AdInfo&> OnAdDisplayFailedEvent;
    /// The advertisement was watched to the end and pays its reward.
    AdEvent<const std::string&, const AdReward&, const AdInfo&> OnAdReceivedRewardEvent;
};

/// The advertising-mediation service the game asks for advertisements. The game ships with the
/// house-ad network (`HouseAdNetwork`); a phone build puts a real mediation SDK behind the same
/// interface. Every event is raised on the main thread: from the scene's frame, or from inside
/// the call that caused it (a service may report a show at once), never from another thread.
class AdService {
public:
    virtual ~AdService() = default;

    /// Raised once when the service is ready to load advertisements.
    AdEvent<> OnSdkInitializedEvent;
    /// The interstitial format's events.
    InterstitialEvents interstitial;
    /// The rewarded format's events.
    RewardedEvents rewarded;

    /// Hands the service the publisher's SDK key (before `InitializeSdk`).
    virtual void SetSdkKey(std::string_view key) = 0;
    /// Starts the service; `OnSdkInitializedEvent` follows.
    virtual void InitializeSdk() = 0;

    /// Starts loading an advertisement for `adUnit`; a loaded or a load-failed event follows.
    virtual void Load(AdFormat format, const std::string& adUnit) = 0;
    /// True when an advertisement for `adUnit` is loaded and can be shown now.
    virtual bool IsReady(AdFormat format, const std::string& adUnit) const = 0;
    /// Shows the loaded advertisement of `adUnit` over the game; displayed, then hidden events
    /// follow (and the reward, for a rewarded one watched to the end), or a display-failed
    /// event when there is nothing to show.
    virtual void Show(AdFormat format, const std::string& adUnit) = 0;
};

/// The publisher's deployment settings of the advertising service, from `config/ads.json`.
/// They are passed to the service and never written to any log.
struct AdSettings {
    std::string sdkKey;               ///< 86 letters, digits and underscores
    std::string interstitialAdUnitId; ///< 16 lowercase hexadecimal digits
    std::string rewardedAdUnitId;     ///< 16 lowercase hexadecimal digits
};

/// Reads the `sdkKey`, `interstitialAdUnitId` and `rewardedAdUnitId` of the JSON object `json`
/// (the text of `label`); false with one error per bad or missing field, naming the file and
/// the field but never the value.
bool ParseAdSettings(std::string_view json, const std::string& label, AdSettings& out,
                     std::vector<ContentError>& errors);

}  // namespace jf
