#pragma once
// An advertising service under the test's control, and a scene holding the publisher-services
// facade with its ad manager on one object, as the game scene has them.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/app.hpp"
#include "platform/engine/scene.hpp"
#include "platform/prefs/memory_prefs.hpp"
#include "platform/services/ads.hpp"
#include "services/max_manager.hpp"
#include "services/tarnel_bridge.hpp"

namespace jf::testing {

/// Records what the ad manager asks; a test decides what each load and show reports.
class ScriptedAds final : public AdService {
public:
    struct Call {
        AdFormat format;
        double time;
    };
    explicit ScriptedAds(Scene& s) : scene(s) {}

    void SetSdkKey(std::string_view key) override { sdkKey = key; }
    void InitializeSdk() override { OnSdkInitializedEvent.Raise(); }
    void Load(AdFormat format, const std::string& unit) override {
        loads.push_back({format, scene.time().time});
        lastUnit = unit;
        if (onLoad) onLoad(format, unit);
    }
    bool IsReady(AdFormat format, const std::string&) const override { return ready[Index(format)]; }
    void Show(AdFormat format, const std::string& unit) override {
        ++shows[Index(format)];
        ready[Index(format)] = false;
        if (onShow) onShow(format, unit);
    }

    /// Loads of `format` so far, by the game time they were asked at.
    std::vector<double> LoadTimes(AdFormat format) const {
        std::vector<double> out;
        for (const Call& c : loads)
            if (c.format == format) out.push_back(c.time);
        return out;
    }
    static std::size_t Index(AdFormat f) { return f == AdFormat::Interstitial ? 0 : 1; }

    Scene& scene;
    std::string sdkKey;
    std::string lastUnit;
    std::vector<Call> loads;
    bool ready[2] = {false, false};
    int shows[2] = {0, 0};
    std::function<void(AdFormat, const std::string&)> onLoad;
    std::function<void(AdFormat, const std::string&)> onShow;
};

/// Publisher settings of the right forms, made up for tests.
inline AdSettings TestAdSettings() {
    AdSettings s;
    s.sdkKey = std::string(80, 'k') + "_test1";
    s.interstitialAdUnitId = "00000000000000a1";
    s.rewardedAdUnitId = "00000000000000b2";
    return s;
}

/// A scene with a settings store, `ScriptedAds` and the facade's object (facade + ad manager).
struct AdScene {
    std::unique_ptr<Scene> scene = std::make_unique<Scene>(1);
    std::shared_ptr<MemoryPrefs> prefs = std::make_shared<MemoryPrefs>();
    std::shared_ptr<Application> application = std::make_shared<Application>();
    std::shared_ptr<ScriptedAds> ads = std::make_shared<ScriptedAds>(*scene);
    TarnelBridge* bridge = nullptr;
    MaxManager* manager = nullptr;

    AdScene() {
        scene->SetService<Prefs>(prefs);
        scene->SetService<Application>(application);
        scene->SetService<AdService>(ads);
        scene->SetService<AdSettings>(std::make_shared<AdSettings>(TestAdSettings()));
        std::tie(bridge, manager) = AddFacade("TarnelBridge");
        Step(1);
    }

    /// A facade object like the scene's: the facade and its ad manager, one assigned to the other.
    std::pair<TarnelBridge*, MaxManager*> AddFacade(const std::string& name) {
        Scene::ConstructionScope building(*scene);
        GameObject& go = scene->CreateObject(name);
        MaxManager& m = go.AddComponent<MaxManager>();
        TarnelBridge& b = go.AddComponent<TarnelBridge>();
        b.ads = m.SelfRef(&m);
        return {&b, &m};
    }

    void Step(int frames, float dt = 0.25f) {
        for (int i = 0; i < frames; ++i) scene->Frame(dt);
    }
    /// Runs frames of 0.25 s (exact in binary) until the game time is `seconds`, then one
    /// frame for the rest.
    void RunTo(double seconds) {
        while (scene->time().time + 0.25 <= seconds + 1e-12) scene->Frame(0.25f);
        double rest = seconds - scene->time().time;
        if (rest > 0) scene->Frame(static_cast<float>(rest));
    }
};

/// A completion action that counts its runs.
inline ListenerList Counting(int& runs) {
    ListenerList action;
    action.AddListener([&runs] { ++runs; });
    return action;
}

}  // namespace jf::testing
