#include "services/tarnel_bridge.hpp"

#include <string_view>

#include "platform/app/app.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/prefs/prefs.hpp"
#include "services/max_manager.hpp"

namespace jf {
namespace {
constexpr std::string_view kCanShowAd = "CanShowAd";
constexpr std::string_view kTimeShowAds = "TimeShowAds";
constexpr float kDefaultTimeShowAds = 45.0f;
}  // namespace

void TarnelBridge::Awake() {
    if (TarnelBridge* first = instance.Get(); first && first != this) {
        scene().Destroy(gameObject());
        return;
    }
    instance = SelfRef(this);
    gameObject().DontDestroyOnLoad();
}

void TarnelBridge::Start() {
    if (Application* app = scene().Service<Application>()) app->targetFrameRate = 60;
}

Prefs* TarnelBridge::Store() const { return scene().Service<Prefs>(); }

float TarnelBridge::StoredTimeShowAds(const Prefs* prefs) {
    return prefs ? prefs->GetFloat(kTimeShowAds, kDefaultTimeShowAds) : kDefaultTimeShowAds;
}

int TarnelBridge::CanShowAd() const {
    const Prefs* prefs = Store();
    return prefs ? prefs->GetInt(kCanShowAd, 1) : 1;
}

void TarnelBridge::SetCanShowAd(int value) {
    if (Prefs* prefs = Store()) prefs->SetInt(kCanShowAd, value);
}

float TarnelBridge::TimeShowAds() const { return StoredTimeShowAds(Store()); }

void TarnelBridge::SetTimeShowAds(float value) {
    if (Prefs* prefs = Store()) prefs->SetFloat(kTimeShowAds, value);
}

void TarnelBridge::ShowInterstitial(ListenerList onClose) { ads->ShowInterAds(std::move(onClose)); }

void TarnelBridge::ShowRewarded(ListenerList onCompleted, std::optional<ListenerList> onFailed) {
    ads->ShowRewardAds(std::move(onCompleted), std::move(onFailed));
}

bool TarnelBridge::ShowRewardedInterstitial(ListenerList, ListenerList) { return false; }

}  // namespace jf
