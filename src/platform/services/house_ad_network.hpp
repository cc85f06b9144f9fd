#pragma once
// The house-ad network: the advertising service the game ships with. It "fills" the two ad
// units with full-screen advertisements for the game's own characters and levels, drawn over
// the game in the real window, with a load delay, a fill rate and a failure rate from
// config/ads.json.

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/engine/scene.hpp"
#include "platform/input/input.hpp"
#include "platform/render/rect.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/texture.hpp"
#include "platform/services/ads.hpp"

namespace jf {

/// One advertisement of the network: a picture of the game's art with its texts.
struct HouseAdCreative {
    std::string id;                      ///< names it in events ("crew")
    std::string art;                     ///< the sprite shown ("ads/crew")
    std::string headline;                ///< the big line
    std::string tagline;                 ///< the line under it
    std::string callToAction = "PLAY NOW";  ///< the button's text
    Color top{0.20f, 0.55f, 0.95f, 1.0f};    ///< background colour at the top of the screen
    Color bottom{0.10f, 0.22f, 0.55f, 1.0f}; ///< background colour at the bottom
};

/// What a shown advertisement does by itself (test runs).
enum class HouseAdAutoplay {
    None,     ///< waits for the player
    Reward,   ///< closes at the next frame; a rewarded one is watched to the end and pays first
    Close,    ///< closes at the next frame; a rewarded one pays nothing
};

/// How the network behaves (the "houseAds" object of config/ads.json).
struct HouseAdSettings {
    float loadDelay = 1.0f;          ///< seconds of real time from a load to its outcome
    float fillRate = 1.0f;           ///< chance that a load is filled (else "no fill")
    float failureRate = 0.0f;        ///< chance that a loaded advertisement fails to display
    float closeDelay = 2.0f;         ///< an interstitial's close button appears after this
    float rewardedLength = 5.0f;     ///< seconds a rewarded advertisement must be watched to pay
    std::uint32_t seed = 1;          ///< the network's own random numbers (never the game's)
    std::string appName;             ///< the advertised game's name, beside its icon
    std::string appIcon;             ///< the sprite of its icon; empty: no icon row
    HouseAdAutoplay autoplay = HouseAdAutoplay::None;
    std::vector<HouseAdCreative> creatives;

    /// The test behaviour: instant, always filled, never failing, deterministic, closing by
    /// itself as `autoplay` says.
    void UseTestMode(HouseAdAutoplay autoplay);
};

/// Reads the "houseAds" object of config/ads.json (the text of `label`); absent fields keep
/// their defaults. False with one error per bad field, naming the file and the field.
bool ParseHouseAdSettings(std::string_view json, const std::string& label, HouseAdSettings& out,
                          std::vector<ContentError>& errors);

/// The behaviour asked for on the command line or in JESTFALL_ADS: "normal" (the settings of
/// the file), "test" (test mode, rewarded advertisements pay) or "test-closed" (test mode,
/// rewarded advertisements are closed before they pay). Nothing for another name.
std::optional<HouseAdAutoplay> HouseAdModeFromName(std::string_view name, bool* testMode);

/// The house-ad network of a scene. Install it with `Install`; it reaches the scene as its
/// `AdService`. It runs on the scene's frame, so every event is raised on the main thread, at
/// the start of a frame. While an advertisement is shown it is drawn over everything, takes
/// every press (the game sees none) and holds the game's time; it closes by its close button
/// (touch or mouse), Escape or a controller's east button.
class HouseAdNetwork final : public SceneSystem, public IScreenOverlay, public AdService {
public:
    explicit HouseAdNetwork(Scene& scene);
    ~HouseAdNetwork() override;

    /// Creates the network of `scene` with the publisher's `keys` and its `settings`, and gives
    /// the scene the `AdService` and the `AdSettings`.
    static HouseAdNetwork& Install(Scene& scene, const AdSettings& keys, HouseAdSettings settings);

    /// Right after the input and before the UI.
    int Order() const override { return -950; }
    void BeginFrame() override;
    int OverlayOrder() const override { return 5000; }
    void DrawOverlay(Renderer& renderer) override;

    void SetSdkKey(std::string_view key) override;
    void InitializeSdk() override;
    void Load(AdFormat format, const std::string& adUnit) override;
    bool IsReady(AdFormat format, const std::string& adUnit) const override;
    void Show(AdFormat format, const std::string& adUnit) override;

    /// True while an advertisement is on the screen.
    bool showing() const { return shown.has_value(); }
    /// The format on the screen (meaningful while `showing`).
    AdFormat showingFormat() const { return shown ? shown->format : AdFormat::Interstitial; }
    /// Seconds the shown advertisement has been on the screen.
    float showingSeconds() const { return shown ? shown->seconds : 0.0f; }
    /// True when the shown advertisement can be closed now.
    bool closable() const;
    /// Advertisements of `format` displayed so far.
    int displayedCount(AdFormat format) const { return displayed[Index(format)]; }
    /// The settings in use.
    const HouseAdSettings& settings() const { return config; }

    /// Where the close button is, in screen pixels from the top left, for a screen of `size`.
    static Rect CloseButtonRect(Vec2 size);
    /// Where the call-to-action button is, in screen pixels from the top left.
    static Rect CallToActionRect(Vec2 size);

private:
    enum class SlotState { Empty, Loading, Ready };
    struct Slot {
        SlotState state = SlotState::Empty;
        double due = 0.0;     // run time of the load's outcome
        bool fills = false;   // decided when the load starts
        int creative = 0;
    };
    struct Shown {
        AdFormat format = AdFormat::Interstitial;
        int creative = 0;
        float seconds = 0.0f;
        bool paid = false;
        bool announced = false;   // displayed event raised
        int pressed = 0;          // 0 none, 1 close, 2 call to action (pointer down on it)
        float heldTimeScale = 1.0f;
    };
    struct CachedText {
        TextureRef picture;
        Vec2 size;
    };

    static std::size_t Index(AdFormat f) { return f == AdFormat::Interstitial ? 0 : 1; }
    const std::string& UnitOf(AdFormat f) const { return Index(f) == 0 ? keys.interstitialAdUnitId : keys.rewardedAdUnitId; }
    AdInfo InfoFor(AdFormat format, int creative) const;
    void Resolve(AdFormat format);
    void Finish();
    void HandlePress(const InputEvent& e);
    bool Chance(float p);
    void DrawText(Renderer& renderer, std::string_view text, int pixelSize, Color color, Vec2 at, int align,
                  float maxWidth = 0.0f);
    void DrawArt(Renderer& renderer, std::string_view sprite, Rect pixels, Color tint = Color::White());

    AdSettings keys;
    HouseAdSettings config;
    std::string sdkKey;
    bool initializing = false;
    bool initialized = false;
    double clock = 0.0;
    Slot slots[2];
    int nextCreative = 0;
    int displayed[2] = {0, 0};
    std::optional<Shown> shown;
    std::vector<InputEvent> captured;
    std::mt19937 random;
    std::map<std::string, CachedText> texts;
    bool overlayAdded = false;
};

}  // namespace jf
