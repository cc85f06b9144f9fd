/*
 * Forwards requests for advertisements, analytics and the promotion banner to three managers, and
 * keeps two advertising values in the settings store. Awake settles which object is the shared
 * instance; Start then sets the frame rate and brings up the banner from its configuration file.
 * The stored values go through `Store()`, looked up afresh at each call, so a scene without a
 * store yields the defaults and drops writes. Calls to the managers are passed straight on, so the
 * three references have to be assigned before the first one.
 */
#include "services/tarnel_bridge.hpp"

#include <string_view>

#include "platform/app/app.hpp"
#include "platform/content/template_library.hpp"
#include "platform/log/log.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/prefs/prefs.hpp"
#include "services/analytics_manager.hpp"
#include "services/max_manager.hpp"
#include "services/promotion_manager.hpp"

namespace jf {
namespace {
constexpr std::string_view kCanShowAd = "CanShowAd";
constexpr std::string_view kTimeShowAds = "TimeShowAds";
constexpr float kTimeShowAdsWhenAbsent = 45.0f;
}  // namespace

void TarnelBridge::Awake() {
    if (TarnelBridge* first = instance.Get(); first && first != this) {
        // A second facade leaves before it touches `instance` or marks itself to survive scene
        // loads, so the first stays the shared one.
        scene().Destroy(gameObject());
        return;
    }
    instance = SelfRef(this);
    gameObject().DontDestroyOnLoad();
}

void TarnelBridge::Start() {
    if (Application* app = scene().Service<Application>()) app->targetFrameRate = 60;
    StartPromotion();
}

// A build switches the banner on in content/config/promotion.json; its default, two empty
// addresses, shows none.
void TarnelBridge::StartPromotion() {
    const TemplateLibrary* content = scene().Service<TemplateLibrary>();
    if (!content) return;
    std::string file = (content->contentDir() / "config" / kPromotionFileName).string();
    std::vector<ContentError> errors;
    std::optional<PromotionSettings> settings = ReadPromotionSettings(file, file, errors);
    // Errors are logged whether or not settings came back; only a missing result ends the set-up
    // here.
    for (const ContentError& e : errors) Log::Error(e.What());
    if (!settings) {
        Log::Error("no cross-promotion banner in this run");
        return;
    }
    if (!settings->configured()) return;
    // The banner is configured before it is allowed to show, so its link, picture, size and
    // position are set by then.
    SetupCrossPromotion(settings->clickUrl, settings->imageUrl, settings->size, settings->position);
    ShowPromotion();
}

Prefs* TarnelBridge::Store() const { return scene().Service<Prefs>(); }

// Static and handed its store, so that code without a facade reads the same key with the same
// 45-second default.
float TarnelBridge::StoredTimeShowAds(const Prefs* prefs) {
    return prefs ? prefs->GetFloat(kTimeShowAds, kTimeShowAdsWhenAbsent) : kTimeShowAdsWhenAbsent;
}

int TarnelBridge::CanShowAd() const {
    const Prefs* prefs = Store();
    return prefs ? prefs->GetInt(kCanShowAd, 1) : 1;
}

void TarnelBridge::SetCanShowAd(int value) {
    if (Prefs* prefs = Store()) prefs->SetInt(kCanShowAd, value);
}

float TarnelBridge::TimeShowAds() const { return StoredTimeShowAds(Store()); }

void TarnelBridge::StoreTimeShowAds(Prefs* prefs, float value) {
    if (prefs) prefs->SetFloat(kTimeShowAds, value);
}

void TarnelBridge::SetTimeShowAds(float value) { StoreTimeShowAds(Store(), value); }

void TarnelBridge::ShowInterstitial(ListenerList onClose) { ads->ShowInterAds(std::move(onClose)); }

void TarnelBridge::ShowRewarded(ListenerList onCompleted, std::optional<ListenerList> onFailed) {
    ads->ShowRewardAds(std::move(onCompleted), std::move(onFailed));
}

void TarnelBridge::LogEvent(std::string_view eventName) { analytics->LogGameEvent(eventName); }

std::string TarnelBridge::GetConfig(std::string_view cfgName) const { return analytics->GetConfigData(cfgName); }

void TarnelBridge::SetupCrossPromotion(std::string clickUrl, std::string imageUrl, Vec2 size,
                                       CrossPromotionPosition position) {
    promo->SetupCrossPromotion(std::move(clickUrl), std::move(imageUrl), size, position);
}

void TarnelBridge::ShowPromotion() { promo->ShowPromotion(); }

void TarnelBridge::HidePromotion() { promo->HidePromotion(); }

bool TarnelBridge::ShowRewardedInterstitial(ListenerList, ListenerList) { return false; }

}  // namespace jf
