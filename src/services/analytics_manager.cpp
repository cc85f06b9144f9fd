#include "services/analytics_manager.hpp"

#include <atomic>
#include <ctime>

#include "core/game_registry.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/main_thread_queue.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/engine/transform.hpp"
#include "platform/log/log.hpp"
#include "platform/prefs/prefs.hpp"
#include "services/tarnel_bridge.hpp"

namespace jf {

// The start-up check and the fetch finish on service threads, which may outlive this component
// and must touch no scene object: they see only this, and come back to the component through
// the main-thread queue and its weak reference.
struct AnalyticsManager::Shared {
    std::atomic<DependencyStatus> status{DependencyStatus::UnavailableOther};
    std::shared_ptr<MainThreadQueue::Inbox> inbox;
    ComponentRef<AnalyticsManager> self;

    // Logs the start of a fetch, asks `remote` for it and brings its end back to the main
    // thread, where `FetchComplete` runs if the component is still there. Any thread.
    static ServiceTaskRef StartFetch(const std::shared_ptr<Shared>& shared, RemoteConfigService& remote) {
        Log::Diagnostic("Fetching data...");
        auto continuation = std::make_shared<ServiceTask>();
        MainThreadQueue::Reply reply = shared->inbox->Expect();
        // Every fetch goes to the server: the cache expires at once.
        remote.FetchAsync(std::chrono::seconds(0), [shared, reply, continuation](const ServiceTaskRef& fetchTask) {
            reply.Post([shared, continuation, fetchTask] {
                AnalyticsManager* manager = shared->self.Get();
                if (!manager) {
                    continuation->Finish(TaskStatus::Canceled);
                    return;
                }
                manager->FetchComplete(*fetchTask);
                continuation->Finish(TaskStatus::Completed);
            });
        });
        return continuation;
    }
};

namespace {

// The throttling end in the log's date-and-time form, in UTC so every machine writes the same.
std::string DateTimeText(std::chrono::system_clock::time_point when) {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text;
}

}  // namespace

AnalyticsManager::~AnalyticsManager() = default;

DependencyStatus AnalyticsManager::dependencyStatus() const {
    return shared ? shared->status.load() : DependencyStatus::UnavailableOther;
}

void AnalyticsManager::Awake() {
    // The fetch of the first scene may end after that scene has made way for the game.
    Transform* top = &transform();
    while (top->parent()) top = top->parent();
    top->gameObject().DontDestroyOnLoad();
}

void AnalyticsManager::Start() {
    shared = std::make_shared<Shared>();
    shared->inbox = scene().System<MainThreadQueue>().inbox();
    shared->self = SelfRef(this);
    std::shared_ptr<AnalyticsService> analytics = scene().SharedService<AnalyticsService>();
    std::shared_ptr<RemoteConfigService> remote = scene().SharedService<RemoteConfigService>();
    // Until a fetch brings the interval, a missing remote value reads as the interval the ad
    // manager uses when none is stored.
    if (remote) remote->SetDefaults({{std::string(kTimeOffsetShowAdsKey), std::to_string(kDefaultTimeShowAds)}});
    if (!analytics) return;
    // The check finishes on a service thread. The analytics service waits for it before it
    // goes; the remote configuration may go first, so it is held only weakly.
    MainThreadQueue::Reply pending = shared->inbox->Expect();
    AnalyticsService* service = analytics.get();
    std::weak_ptr<RemoteConfigService> weakRemote = remote;
    analytics->CheckAndFixDependenciesAsync([s = shared, service, weakRemote, pending](DependencyStatus status) {
        s->status.store(status);
        if (status != DependencyStatus::Available) {
            Log::Error("Could not resolve all analytics dependencies: " + std::string(DependencyStatusName(status)));
            return;
        }
        service->LogAppOpen();
        if (std::shared_ptr<RemoteConfigService> config = weakRemote.lock()) Shared::StartFetch(s, *config);
    });
}

void AnalyticsManager::LogGameEvent(std::string_view eventName) {
    if (AnalyticsService* analytics = scene().Service<AnalyticsService>()) analytics->LogEvent(eventName);
}

std::string AnalyticsManager::GetConfigData(std::string_view cfgName) const {
    RemoteConfigService* remote = scene().Service<RemoteConfigService>();
    return remote ? remote->GetValue(cfgName).text : std::string();
}

ServiceTaskRef AnalyticsManager::FetchDataAsync() {
    RemoteConfigService* remote = scene().Service<RemoteConfigService>();
    if (!remote || !shared) {
        auto none = std::make_shared<ServiceTask>();
        none->Finish(TaskStatus::Canceled);
        return none;
    }
    return Shared::StartFetch(shared, *remote);
}

void AnalyticsManager::FetchComplete(const ServiceTask& fetchTask) {
    if (fetchTask.IsCanceled()) Log::Diagnostic("Fetch canceled.");
    else if (fetchTask.IsFaulted()) Log::Diagnostic("Fetch encountered an error.");
    else if (fetchTask.IsCompleted()) Log::Diagnostic("Fetch completed successfully!");
    RemoteConfigService* remote = scene().Service<RemoteConfigService>();
    if (!remote) return;
    RemoteConfigInfo info = remote->Info();
    switch (info.lastFetchStatus) {
        case LastFetchStatus::Success:
            // Activation is not awaited: the values read next are those active at this moment.
            remote->ActivateAsync();
            GetData();
            break;
        case LastFetchStatus::Failure:
            if (info.lastFetchFailureReason == FetchFailureReason::Throttled)
                Log::Diagnostic("Fetch throttled until " + DateTimeText(info.throttledEndTime));
            else if (info.lastFetchFailureReason == FetchFailureReason::Error)
                Log::Diagnostic("Fetch failed for unknown reason");
            break;
        case LastFetchStatus::Pending: Log::Diagnostic("Latest Fetch call still pending."); break;
    }
}

void AnalyticsManager::GetData() {
    RemoteConfigService* remote = scene().Service<RemoteConfigService>();
    Prefs* prefs = scene().Service<Prefs>();
    if (!remote || !prefs) return;
    RemoteConfigValue value = remote->GetValue(kTimeOffsetShowAdsKey);
    std::optional<std::int64_t> seconds = value.LongValue();
    // An interval that is not a whole number of seconds from 0 would stop the interstitials or
    // show them without pause: the stored one stays.
    if (!seconds || *seconds < 0) {
        Log::Warning("remote configuration: \"" + std::string(kTimeOffsetShowAdsKey) + "\" is \"" + value.text +
                     "\", not a whole number of seconds from 0; the stored interstitial interval is kept");
        return;
    }
    float interval = static_cast<float>(*seconds);
    // Through the facade, whose stored value the ad manager reads before every interstitial.
    if (TarnelBridge* bridge = TarnelBridge::instance.Get()) bridge->SetTimeShowAds(interval);
    else TarnelBridge::StoreTimeShowAds(prefs, interval);
    Log::Diagnostic("TimeShowAds: " + std::to_string(*seconds));
}

void RegisterAnalyticsManager(Registry& r) { r.Component<AnalyticsManager>("AnalyticsManager"); }

}  // namespace jf
