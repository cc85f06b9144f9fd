/*
 * Serves interstitial and rewarded advertisements from a configured list of creatives and reports
 * their progress through events. ParseHouseAdSettings reads the configuration and Install hands it
 * to the scene's network; an SDK key must be set before InitializeSdk. Load then takes a format's
 * slot from empty to loading, BeginFrame turns it ready or empty again, and Show moves a ready one
 * to the screen. BeginFrame also drives the advertisement on screen: timing, reward, input and
 * closing. Both formats share one clock and one place on screen, and DrawOverlay paints from that
 * same state.
 */
#include "platform/services/house_ad_network.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/content/json_file.hpp"
#include "platform/log/log.hpp"
#include "platform/render/font.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/sprite_atlas.hpp"
#include "platform/ui/ui_system.hpp"

namespace jf {
namespace {

// Error codes the network reports, as a mediation service would.
constexpr int kNoFill = 204;
constexpr int kNotInitialized = -1;
constexpr int kUnknownUnit = -5603;
constexpr int kNotReady = -24;
constexpr int kDisplayError = -23;

// The design the screen layout is drawn for; it is scaled to fit and centred.
constexpr float kDesignW = 1280.0f;
constexpr float kDesignH = 720.0f;

struct DesignBox {
    float scale;
    Vec2 origin;
    Rect Map(Rect design) const {
        return {origin.x + design.x * scale, origin.y + design.y * scale, design.width * scale, design.height * scale};
    }
    Vec2 Map(Vec2 design) const { return {origin.x + design.x * scale, origin.y + design.y * scale}; }
};

// The smaller ratio wins, so the whole design fits and the spare room is split evenly. On
// 1920x1200 the ratios are 1.5 and 1.667: the scale is 1.5 and the origin (0, 60), because 720 *
// 1.5 leaves 120 pixels over.
DesignBox BoxFor(Vec2 size) {
    float scale = std::min(size.x / kDesignW, size.y / kDesignH);
    return {scale, {(size.x - kDesignW * scale) * 0.5f, (size.y - kDesignH * scale) * 0.5f}};
}

// Accepts "#rrggbb" or "#rrggbbaa" in either case; without the last pair alpha stays 255. `i`
// steps over the pairs and `k` over the two digits of one, so "#3a7bd5" gives 58, 123 and 213,
// each then divided by 255. `out` is written only after every digit has passed, so a bad text
// leaves the earlier colour in place.
bool ParseHexColor(const std::string& text, Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        unsigned part = 0;
        for (std::size_t k = 1 + i; k < 3 + i; ++k) {
            char c = text[k];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return false;
            part = part * 16 + static_cast<unsigned>(d);
        }
        v[i / 2] = part;
    }
    out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
}

Color Mix(Color a, Color b, float t) { return a + (b - a) * t; }

}  // namespace

// Takes chance and waiting out of a run: a load comes due at once, and Chance answers 1 and 0
// without drawing a number. An empty creative list still gives no fill.
void HouseAdSettings::UseTestMode(HouseAdAutoplay mode) {
    loadDelay = 0.0f;
    fillRate = 1.0f;
    failureRate = 0.0f;
    autoplay = mode;
}

// Works on a copy of `out` and stores it only when no error was found, so a failed parse leaves
// the caller's settings as they were. Fields absent from the JSON keep the values `out` came in
// with, except the creatives, which are required. Checking goes on after an error, so one call
// reports as many as it can.
bool ParseHouseAdSettings(std::string_view json, const std::string& label, HouseAdSettings& out,
                          std::vector<ContentError>& errors) {
    std::vector<ContentError> found;
    std::optional<Json> parsed = ParseJsonText(json, label, found);
    if (!parsed) {
        errors.insert(errors.end(), found.begin(), found.end());
        return false;
    }
    HouseAdSettings read = out;
    auto fail = [&](const std::string& field, const std::string& message) {
        found.push_back({label, "", "", field, message});
    };
    const Json* house = nullptr;
    if (parsed->is_object()) {
        auto it = parsed->find("houseAds");
        if (it != parsed->end()) house = &*it;
    }
    if (!house || !house->is_object()) {
        fail("houseAds", "expected an object with the network's settings");
    } else {
        auto number = [&](const char* name, float low, float high, float& into) {
            auto it = house->find(name);
            if (it == house->end()) return;
            // Both ends of the range are allowed: a fillRate of 0 or 1 passes, 1.01 does not. The
            // comparison is made on the double, before narrowing to float.
            if (!it->is_number() || it->get<double>() < low || it->get<double>() > high) {
                char range[64];
                std::snprintf(range, sizeof range, "expected a number from %g to %g", low, high);
                fail(std::string("houseAds.") + name, range);
                return;
            }
            into = it->get<float>();
        };
        number("loadDelay", 0.0f, 600.0f, read.loadDelay);
        number("fillRate", 0.0f, 1.0f, read.fillRate);
        number("failureRate", 0.0f, 1.0f, read.failureRate);
        if (auto it = house->find("seed"); it != house->end()) {
            // The parser keeps non-negative integers as unsigned, so -1 and 1.5 are both refused
            // here.
            if (!it->is_number_unsigned()) fail("houseAds.seed", "expected a whole number of 0 or more");
            else read.seed = it->get<std::uint32_t>();
        }
        for (auto [name, into] : {std::pair<const char*, std::string*>{"appName", &read.appName},
                                  std::pair<const char*, std::string*>{"appIcon", &read.appIcon}}) {
            auto it = house->find(name);
            if (it == house->end()) continue;
            if (!it->is_string()) fail(std::string("houseAds.") + name, "expected a text");
            else *into = it->get<std::string>();
        }
        auto list = house->find("creatives");
        if (list == house->end() || !list->is_array() || list->empty()) {
            fail("houseAds.creatives", "expected a list of at least one advertisement");
        } else {
            // The list in the file replaces the earlier creatives rather than adding to them.
            read.creatives.clear();
            for (std::size_t i = 0; i < list->size(); ++i) {
                const Json& c = (*list)[i];
                std::string at = "houseAds.creatives[" + std::to_string(i) + "]";
                if (!c.is_object()) {
                    fail(at, "expected an object");
                    continue;
                }
                HouseAdCreative creative;
                // An optional text may be left out, which keeps the creative's default, but if
                // present it must be a non-empty string.
                auto text = [&](const char* name, std::string& into, bool required) {
                    auto it = c.find(name);
                    if (it == c.end()) {
                        if (required) fail(at + "." + name, "missing");
                        return;
                    }
                    if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
                        fail(at + "." + name, "expected a text");
                        return;
                    }
                    into = it->get<std::string>();
                };
                auto color = [&](const char* name, Color& into) {
                    auto it = c.find(name);
                    if (it == c.end()) return;
                    if (!it->is_string() || !ParseHexColor(it->get<std::string>(), into))
                        fail(at + "." + name, "expected a colour like \"#3a7bd5\"");
                };
                text("id", creative.id, true);
                text("art", creative.art, true);
                text("headline", creative.headline, true);
                text("tagline", creative.tagline, false);
                text("callToAction", creative.callToAction, false);
                color("top", creative.top);
                color("bottom", creative.bottom);
                // A creative with errors is added too. That does no harm, because any error makes
                // the function return before `read` is stored.
                read.creatives.push_back(std::move(creative));
            }
        }
    }
    if (!found.empty()) {
        errors.insert(errors.end(), found.begin(), found.end());
        return false;
    }
    out = std::move(read);
    return true;
}

// Besides the autoplay mode this sets `*testMode`, which must not be null. An unknown name returns
// nullopt and leaves the flag untouched, so check the result before reading it.
std::optional<HouseAdAutoplay> HouseAdModeFromName(std::string_view name, bool* testMode) {
    if (name == "normal") {
        *testMode = false;
        return HouseAdAutoplay::None;
    }
    if (name == "test") {
        *testMode = true;
        return HouseAdAutoplay::Reward;
    }
    if (name == "test-closed") {
        *testMode = true;
        return HouseAdAutoplay::Close;
    }
    return std::nullopt;
}

// --- The service ------------------------------------------------------------------------------

HouseAdNetwork::HouseAdNetwork(Scene& scene) : SceneSystem(scene), random(1) {
    scene.System<Input>();
    scene.System<UiSystem>();
    scene.System<RenderSystem>().AddOverlay(*this);
}

HouseAdNetwork::~HouseAdNetwork() {
    if (auto* rs = scene().FindSystem<RenderSystem>()) rs->RemoveOverlay(*this);
    // The capture handler set in Show holds `this`, so it has to be taken back before the network
    // goes away. The systems are looked up with FindSystem and tested, as they may no longer be
    // there.
    if (shown)
        if (auto* input = scene().FindSystem<Input>()) input->Capture({});
}

HouseAdNetwork& HouseAdNetwork::Install(Scene& scene, const AdSettings& keys, HouseAdSettings settings) {
    HouseAdNetwork& network = scene.System<HouseAdNetwork>();
    network.keys = keys;
    network.config = std::move(settings);
    // Seeds from the stored copy, since `settings` has been moved from. The same seed and the same
    // order of loads and shows repeat the same fills and failures.
    network.random.seed(network.config.seed);
    // The scene holds the network as a system; the service entry only points at it.
    scene.SetService<AdService>(std::shared_ptr<AdService>(std::shared_ptr<AdService>(), &network));
    scene.SetService<AdSettings>(std::make_shared<AdSettings>(keys));
    return network;
}

void HouseAdNetwork::SetSdkKey(std::string_view key) { sdkKey = key; }

void HouseAdNetwork::InitializeSdk() {
    // Without a key `initialized` is never set by this call, and Load keeps answering with
    // kNotInitialized.
    if (sdkKey.empty()) {
        Log::Warning("advertising: the service was started without an SDK key; no advertisements this run");
        return;
    }
    // Reported at the next frame, as a service that starts in the background does.
    initializing = true;
}

// True with probability `p`. The two ends are settled without drawing, so certain outcomes do not
// advance the random sequence.
bool HouseAdNetwork::Chance(float p) {
    if (p >= 1.0f) return true;
    if (p <= 0.0f) return false;
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(random) < p;
}

// An index outside the list, such as the -1 that Show passes for a failure, leaves the creative
// identifier unset.
AdInfo HouseAdNetwork::InfoFor(AdFormat format, int creative) const {
    AdInfo info;
    info.adUnitIdentifier = UnitOf(format);
    info.networkName = "house";
    if (creative >= 0 && creative < static_cast<int>(config.creatives.size()))
        info.creativeIdentifier = config.creatives[static_cast<std::size_t>(creative)].id;
    return info;
}

// Misuse is reported at once, from inside this call; the outcome of an accepted load comes later,
// from Resolve. A handler of the failure event that calls Load again straight away would therefore
// recurse while the service is not initialised.
void HouseAdNetwork::Load(AdFormat format, const std::string& adUnit) {
    auto failNow = [&](int code, std::string message) {
        AdErrorInfo error{code, std::move(message)};
        if (format == AdFormat::Interstitial) interstitial.OnAdLoadFailedEvent.Raise(adUnit, error);
        else rewarded.OnAdLoadFailedEvent.Raise(adUnit, error);
    };
    if (!initialized) return failNow(kNotInitialized, "the service is not initialised");
    if (adUnit != UnitOf(format)) return failNow(kUnknownUnit, "no such ad unit");
    Slot& slot = slots[Index(format)];
    // A load under way answers for both; a loaded advertisement stays loaded.
    if (slot.state != SlotState::Empty) return;
    slot.state = SlotState::Loading;
    slot.due = clock + config.loadDelay;
    // Whether the load will fill is decided now and announced when it comes due. The test for an
    // empty list also protects the modulo below from dividing by zero.
    slot.fills = !config.creatives.empty() && Chance(config.fillRate);
    if (slot.fills) {
        // Both formats draw from one rotation, and only filled loads advance it: with three
        // creatives the order is 0, 1, 2, 0.
        slot.creative = nextCreative;
        nextCreative = (nextCreative + 1) % static_cast<int>(config.creatives.size());
    }
}

bool HouseAdNetwork::IsReady(AdFormat format, const std::string& adUnit) const {
    return initialized && adUnit == UnitOf(format) && slots[Index(format)].state == SlotState::Ready;
}

// Puts a ready advertisement on screen, or raises the display-failed event before returning. A
// call while another is showing fails before the slot is touched, so the loaded advertisement is
// kept for later.
void HouseAdNetwork::Show(AdFormat format, const std::string& adUnit) {
    Slot& slot = slots[Index(format)];
    auto failNow = [&](int code, std::string message) {
        AdErrorInfo error{code, std::move(message)};
        AdInfo info = InfoFor(format, -1);
        if (format == AdFormat::Interstitial) interstitial.OnAdDisplayFailedEvent.Raise(adUnit, error, info);
        else rewarded.OnAdDisplayFailedEvent.Raise(adUnit, error, info);
    };
    if (!IsReady(format, adUnit) || shown) return failNow(kNotReady, "no advertisement is ready to show");
    // Emptied before the failure draw, so a failed display uses the advertisement up and the game
    // has to load again.
    slot.state = SlotState::Empty;
    if (Chance(config.failureRate)) return failNow(kDisplayError, "the advertisement could not be displayed");
    Shown s;
    s.format = format;
    s.creative = slot.creative;
    // Must be read before the time scale is set to 0 below, as Finish restores from it.
    s.heldTimeScale = scene().time().timeScale;
    shown = s;
    captured.clear();
    // Events are only queued here; BeginFrame hands them to HandlePress. Clearing the queue first
    // keeps an earlier advertisement's input from acting on this one.
    scene().System<Input>().Capture([this](const InputEvent& e) { captured.push_back(e); });
    // The game stands still under the advertisement, as a phone's game does under one.
    scene().mutableTime().timeScale = 0.0f;
}

// A rewarded advertisement may be closed at any moment, even before its reward is earned; an
// interstitial only once closeDelay seconds have been shown.
bool HouseAdNetwork::closable() const {
    if (!shown) return false;
    return shown->format == AdFormat::Rewarded || shown->seconds >= config.closeDelay;
}

// Ends a load with the outcome Load chose. The slot's state changes before the event is raised, so
// a handler can call Show on a loaded advertisement, or Load again after a failure, and find the
// slot in the right state.
void HouseAdNetwork::Resolve(AdFormat format) {
    Slot& slot = slots[Index(format)];
    const std::string& unit = UnitOf(format);
    if (slot.fills) {
        slot.state = SlotState::Ready;
        AdInfo info = InfoFor(format, slot.creative);
        if (format == AdFormat::Interstitial) interstitial.OnAdLoadedEvent.Raise(unit, info);
        else rewarded.OnAdLoadedEvent.Raise(unit, info);
    } else {
        slot.state = SlotState::Empty;
        AdErrorInfo error{kNoFill, "no advertisement to fill the unit"};
        if (format == AdFormat::Interstitial) interstitial.OnAdLoadFailedEvent.Raise(unit, error);
        else rewarded.OnAdLoadFailedEvent.Raise(unit, error);
    }
}

// Takes the advertisement down; `shown` must be set. It is copied and cleared, and input and time
// are given back, before the hidden event is raised. A handler thus finds the game running again
// and may show the next advertisement.
void HouseAdNetwork::Finish() {
    Shown done = *shown;
    shown.reset();
    captured.clear();
    scene().System<Input>().Capture({});
    Time& time = scene().mutableTime();
    // Restored only if it is still 0: a value the game set while the advertisement was up wins
    // over the held one.
    if (time.timeScale == 0.0f) time.timeScale = done.heldTimeScale;
    AdInfo info = InfoFor(done.format, done.creative);
    if (done.format == AdFormat::Interstitial) interstitial.OnAdHiddenEvent.Raise(UnitOf(done.format), info);
    else rewarded.OnAdHiddenEvent.Raise(UnitOf(done.format), info);
}

// Needs `shown` to be set. Escape and the gamepad's east button act on key down, while the pointer
// must go down and up on the same target.
void HouseAdNetwork::HandlePress(const InputEvent& e) {
    using T = InputEvent::Type;
    if (e.type == T::KeyDown && (e.key == Key::Escape || e.key == Key::GamepadEast)) {
        if (closable()) Finish();
        return;
    }
    if (e.type != T::PointerDown && e.type != T::PointerUp) return;
    // Input positions count from the bottom left, the layout from the top left.
    Vec2 size = scene().System<RenderSystem>().screenSize();
    // On a 1280x720 screen a pointer at (1226, 666) becomes (1226, 54), inside the close button,
    // which spans 22 to 86 from the top.
    Vec2 at{e.position.x, size.y - e.position.y};
    int target = CloseButtonRect(size).Contains(at) ? 1 : CallToActionRect(size).Contains(at) ? 2 : 0;
    if (e.type == T::PointerDown) {
        shown->pressed = target;
        return;
    }
    // Each release clears the remembered target, even one that hits nothing. Pressing one button
    // and letting go over the other does nothing.
    int pressed = std::exchange(shown->pressed, 0);
    if (target == 0 || target != pressed) return;
    if (target == 1) {
        if (closable()) Finish();
        return;
    }
    // A click on the call to action is only reported; the advertisement stays up.
    AdInfo info = InfoFor(shown->format, shown->creative);
    if (shown->format == AdFormat::Interstitial) interstitial.OnAdClickedEvent.Raise(UnitOf(shown->format), info);
    else rewarded.OnAdClickedEvent.Raise(UnitOf(shown->format), info);
}

// Advances everything by one frame, in an order that matters: initialisation, due loads, then the
// advertisement on screen. With a loadDelay of 0, a Load made by an initialisation handler
// resolves in this same frame.
void HouseAdNetwork::BeginFrame() {
    // Unscaled time, because Show sets the time scale to 0 and scaled time would stop the
    // countdown.
    float dt = scene().time().unscaledDeltaTime;
    clock += dt;
    if (initializing) {
        initializing = false;
        initialized = true;
        OnSdkInitializedEvent.Raise();
    }
    // The small allowance lets a due time count as reached despite rounding in the sums.
    for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded})
        if (slots[Index(format)].state == SlotState::Loading && slots[Index(format)].due <= clock + 1e-9)
            Resolve(format);
    if (!shown) return;

    AdFormat format = shown->format;
    const std::string& unit = UnitOf(format);
    if (!shown->announced) {
        // The frame the advertisement first appears.
        shown->announced = true;
        ++displayed[Index(format)];
        AdInfo info = InfoFor(format, shown->creative);
        if (format == AdFormat::Interstitial) interstitial.OnAdDisplayedEvent.Raise(unit, info);
        else rewarded.OnAdDisplayedEvent.Raise(unit, info);
        // Seconds start counting in the next frame, as this frame's time passed before the
        // advertisement appeared. Input queued so far waits until then too. Autoplay goes on and
        // finishes within this frame.
        if (config.autoplay == HouseAdAutoplay::None) return;
    } else {
        shown->seconds += dt;
    }

    if (config.autoplay != HouseAdAutoplay::None) {
        // Jumps to the moment of interest: the reward falls due for Reward, the closing time for
        // an interstitial. A rewarded advertisement under Close keeps its seconds, so with a
        // positive rewardedLength it closes unpaid.
        if (format == AdFormat::Rewarded && config.autoplay == HouseAdAutoplay::Reward) shown->seconds = config.rewardedLength;
        else if (format == AdFormat::Interstitial) shown->seconds = config.closeDelay;
    }
    if (format == AdFormat::Rewarded && !shown->paid && shown->seconds >= config.rewardedLength) {
        // Set before the events so that the reward is paid once per showing, however many frames
        // follow.
        shown->paid = true;
        AdInfo info = InfoFor(format, shown->creative);
        rewarded.OnAdRevenuePaidEvent.Raise(unit, info);
        rewarded.OnAdReceivedRewardEvent.Raise(unit, AdReward{"reward", 1}, info);
        // The handlers above run game code, so `shown` is tested again before it is used.
        if (!shown) return;
    }
    if (config.autoplay != HouseAdAutoplay::None) {
        Finish();
        return;
    }
    std::vector<InputEvent> presses;
    // Moved to a local list because HandlePress may call Finish, which clears `captured` and would
    // break a loop running over it.
    presses.swap(captured);
    for (const InputEvent& e : presses) {
        if (!shown) break;
        HandlePress(e);
    }
}

// --- Drawing ----------------------------------------------------------------------------------

Rect HouseAdNetwork::CloseButtonRect(Vec2 size) {
    DesignBox f = BoxFor(size);
    // Kept in the screen's top right corner, whatever its shape.
    float s = 64.0f * f.scale;
    // The margin and size scale with the design but the position follows the real screen edge: on
    // 1920x1200 the button is 96 pixels wide at (1791, 33).
    return {size.x - s - 22.0f * f.scale, 22.0f * f.scale, s, s};
}

// On 1920x1200 this is 600x168 at (1140, 765). HandlePress and DrawOverlay both take the rectangle
// from here, so what is drawn and what is pressed stay together.
Rect HouseAdNetwork::CallToActionRect(Vec2 size) { return BoxFor(size).Map(Rect(760, 470, 400, 112)); }

// Draws `text` with its top at `at.y`; `align` 0, 1 and 2 make `at.x` its left edge, centre or
// right edge. The picture is rendered once per combination of text, size, colour, alignment and
// wrap width, then reused in later frames.
void HouseAdNetwork::DrawText(Renderer& renderer, std::string_view text, int pixelSize, Color color, Vec2 at,
                              int align, float maxWidth) {
    if (text.empty() || pixelSize <= 0) return;
    TextSettings s;
    s.pixelSize = pixelSize;
    // Rendered opaque, with the alpha applied when drawing. That is why the key leaves alpha out:
    // different opacities share one picture.
    s.color = {color.r, color.g, color.b, 1.0f};
    s.alignment = align == 0 ? TextAnchor::UpperLeft : align == 1 ? TextAnchor::UpperCenter : TextAnchor::UpperRight;
    s.richText = false;
    s.maxWidth = maxWidth;
    char key[96];
    std::snprintf(key, sizeof key, "\x1f%d\x1f%.3f,%.3f,%.3f\x1f%d\x1f%.0f", pixelSize, color.r, color.g, color.b, align,
                  maxWidth);
    CachedText& cached = texts[std::string(text) + key];
    if (!cached.picture) {
        cached.picture = Texture::Blank("advertisement text");
        std::string error;
        if (!scene().System<UiSystem>().fonts().Render(s, text, *cached.picture, cached.size, &error)) {
            Log::Warning("advertisement: " + error);
            // The picture stays in the cache with an empty size, so a text that failed is skipped
            // from then on rather than rendered and logged again each frame.
            cached.size = {};
        }
    }
    if (cached.size.y <= 0) return;
    float w = static_cast<float>(cached.picture->width()), h = static_cast<float>(cached.picture->height());
    float x = align == 0 ? at.x : align == 1 ? at.x - w * 0.5f : at.x - w;
    renderer.DrawTexture(*cached.picture, Rect(std::round(x), std::round(at.y), w, h), {1, 1, 1, color.a});
}

void HouseAdNetwork::DrawArt(Renderer& renderer, std::string_view name, Rect pixels, Color tint) {
    Sprites* sprites = scene().Service<Sprites>();
    SpriteRef sprite = sprites ? sprites->Find(name) : nullptr;
    // Missing art is simply not drawn; the rest of the overlay does not depend on it.
    if (!sprite || !sprite->texture) return;
    // Fitted into the rectangle, keeping its shape.
    float aspect = sprite->unitSize.x / std::max(1e-3f, sprite->unitSize.y);
    float w = pixels.width, h = pixels.width / aspect;
    // Full width is tried first. A square sprite in 660x490 would be 660 high, so it becomes
    // 490x490 with 85 pixels free on either side.
    if (h > pixels.height) {
        h = pixels.height;
        w = h * aspect;
    }
    Rect fitted{pixels.x + (pixels.width - w) * 0.5f, pixels.y + (pixels.height - h) * 0.5f, w, h};
    // The renderer's rectangles are y-up before the map; this one flips them onto the screen.
    Affine2D flip;
    flip.d = -1.0f;
    // The rectangle is negated to cancel the flip: a top of 100 and height of 50 give -150 to
    // -100, which the map turns back into 150 to 100.
    renderer.DrawSprite(*sprite, flip, Rect(fitted.x, -fitted.yMax(), fitted.width, fitted.height), tint);
}

void HouseAdNetwork::DrawOverlay(Renderer& renderer) {
    if (!shown || config.creatives.empty()) return;
    // The modulo keeps the index within the list, and the check above keeps its divisor from being
    // 0.
    const HouseAdCreative& ad = config.creatives[static_cast<std::size_t>(shown->creative) % config.creatives.size()];
    Vec2 size{static_cast<float>(renderer.width()), static_cast<float>(renderer.height())};
    DesignBox f = BoxFor(size);
    // The clock runs on unscaled time, so the overlay keeps moving while the game stands still.
    float t = static_cast<float>(clock);

    // The background: the creative's two colours from top to bottom over the whole screen.
    {
        Vertex v[4] = {{{0, 0}, ad.top, {}}, {{size.x, 0}, ad.top, {}}, {{size.x, size.y}, ad.bottom, {}},
                       {{0, size.y}, ad.bottom, {}}};
        int idx[6] = {0, 1, 2, 0, 2, 3};
        renderer.DrawGeometry(nullptr, v, idx);
    }
    // Slowly turning rays behind the art.
    {
        Vec2 c = f.Map(Vec2{360, 375});
        // Long enough to pass the corners: 1536 pixels on 1280x720, where the farthest corner is
        // about 993 from the centre.
        float radius = std::max(size.x, size.y) * 1.2f;
        std::vector<Vertex> rays;
        std::vector<int> idx;
        const int count = 14;
        Color light{1, 1, 1, 0.10f}, fade{1, 1, 1, 0.0f};
        for (int i = 0; i < count; ++i) {
            // Rays start 2 * PI / 14 apart and are half as wide, so the gaps equal the rays. The
            // angle grows by 0.15 radians a second.
            float a0 = (static_cast<float>(i) / count) * 2.0f * Mathf::PI + t * 0.15f;
            float a1 = a0 + Mathf::PI / count;
            int base = static_cast<int>(rays.size());
            rays.push_back({c, light, {}});
            rays.push_back({{c.x + std::cos(a0) * radius, c.y + std::sin(a0) * radius}, fade, {}});
            rays.push_back({{c.x + std::cos(a1) * radius, c.y + std::sin(a1) * radius}, fade, {}});
            idx.insert(idx.end(), {base, base + 1, base + 2});
        }
        renderer.DrawGeometry(nullptr, rays, idx);
    }
    // A soft glow under the art.
    {
        Vec2 c = f.Map(Vec2{360, 375});
        std::vector<Vertex> glow;
        std::vector<int> idx;
        const int steps = 40;
        float r = 300.0f * f.scale;
        glow.push_back({c, {1, 1, 1, 0.28f}, {}});
        // A fan around vertex 0. The rim has steps + 1 points, the last on top of the first, which
        // closes the ring; each point after the first adds a triangle, starting with (0, 1, 2).
        for (int i = 0; i <= steps; ++i) {
            float a = static_cast<float>(i) / steps * 2.0f * Mathf::PI;
            glow.push_back({{c.x + std::cos(a) * r, c.y + std::sin(a) * r * 0.85f}, {1, 1, 1, 0.0f}, {}});
            if (i > 0) idx.insert(idx.end(), {0, i, i + 1});
        }
        renderer.DrawGeometry(nullptr, glow, idx);
    }
    // The art, bobbing gently.
    float bob = std::sin(t * 2.2f) * 6.0f * f.scale;
    Rect art = f.Map(Rect(30, 130, 660, 490));
    art.y += bob;
    DrawArt(renderer, ad.art, art);

    // The texts and the button on the right.
    Color shadow{0.05f, 0.06f, 0.18f, 0.45f};
    int headline = static_cast<int>(std::lround(62.0f * f.scale));
    Vec2 head = f.Map(Vec2{960, 150});
    float wrap = 480.0f * f.scale;
    // The shadow goes first so that the white text covers it.
    DrawText(renderer, ad.headline, headline, shadow, {head.x + 4 * f.scale, head.y + 5 * f.scale}, 1, wrap);
    DrawText(renderer, ad.headline, headline, Color::White(), head, 1, wrap);
    DrawText(renderer, ad.tagline, static_cast<int>(std::lround(30.0f * f.scale)), {1.0f, 0.93f, 0.70f, 1.0f},
             f.Map(Vec2{960, 330}), 1, wrap);
    DrawArt(renderer, "ads/stars", f.Map(Rect(840, 410, 240, 44)));
    if (!config.appIcon.empty()) {
        // The advertised game: its icon and name under the button.
        DrawArt(renderer, config.appIcon, f.Map(Rect(836, 606, 64, 64)));
        DrawText(renderer, config.appName, static_cast<int>(std::lround(30.0f * f.scale)), Color::White(),
                 f.Map(Vec2{914, 604}), 0);
        DrawText(renderer, "Free to play", static_cast<int>(std::lround(22.0f * f.scale)), {0.85f, 0.92f, 1.0f, 0.9f},
                 f.Map(Vec2{914, 642}), 0);
    }

    Rect cta = CallToActionRect(size);
    // Swells and shrinks by 3.5 percent about the centre, so a 400-pixel button runs from 386 to
    // 414. Presses are tested against the steady rectangle.
    float pulse = 1.0f + std::sin(t * 4.0f) * 0.035f;
    Rect pulsing{cta.center().x - cta.width * pulse * 0.5f, cta.center().y - cta.height * pulse * 0.5f,
                 cta.width * pulse, cta.height * pulse};
    DrawArt(renderer, "ads/button_cta", pulsing);
    int ctaSize = static_cast<int>(std::lround(44.0f * f.scale));
    DrawText(renderer, ad.callToAction, ctaSize, {0.10f, 0.30f, 0.05f, 0.55f},
             {cta.center().x, cta.center().y - ctaSize * 0.62f + 3 * f.scale}, 1);
    DrawText(renderer, ad.callToAction, ctaSize, Color::White(), {cta.center().x, cta.center().y - ctaSize * 0.62f}, 1);

    // The "Ad" badge, top left.
    Rect badge = f.Map(Rect(26, 24, 84, 44));
    // Pinned to the screen's left edge instead of the centred design: on 1600x720 the mapped x
    // would be 186, and this makes it 22. The height still follows the design.
    badge.x = 22.0f * f.scale;
    DrawArt(renderer, "ads/badge", badge);
    DrawText(renderer, "Ad", static_cast<int>(std::lround(28.0f * f.scale)), {0.22f, 0.16f, 0.05f, 1.0f},
             {badge.center().x, badge.y + 5.0f * f.scale}, 1);

    // The close button, or what stands in its place until it may be pressed.
    Rect close = CloseButtonRect(size);
    int small = static_cast<int>(std::lround(26.0f * f.scale));
    if (shown->format == AdFormat::Interstitial) {
        if (closable()) {
            DrawArt(renderer, "ads/close", close);
        } else {
            DrawArt(renderer, "ads/ring", close, {1, 1, 1, 0.85f});
            // Rounded up, so with a closeDelay of 5 and 3.2 seconds shown it reads 2, and 0 is
            // never displayed.
            int left = static_cast<int>(std::ceil(config.closeDelay - shown->seconds));
            DrawText(renderer, std::to_string(std::max(1, left)), static_cast<int>(std::lround(30.0f * f.scale)),
                     Color::White(), {close.center().x, close.center().y - 19.0f * f.scale}, 1);
        }
    } else {
        DrawArt(renderer, "ads/close", close);
        // The countdown to the reward, beside the close button, and its bar along the bottom.
        Rect pill{close.x - 300.0f * f.scale, close.y + 4.0f * f.scale, 280.0f * f.scale, 56.0f * f.scale};
        DrawArt(renderer, "ads/pill", pill);
        float left = std::max(0.0f, config.rewardedLength - shown->seconds);
        std::string label = shown->paid ? "Reward earned!" : "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
        DrawText(renderer, label, small + 2, shown->paid ? Color{0.55f, 1.0f, 0.45f, 1.0f} : Color::White(),
                 {pill.center().x, pill.center().y - (small + 2) * 0.62f}, 1);
        // A length of 0 counts as complete, which avoids dividing by zero. After 7.5 of 30 seconds
        // progress is 0.25: the bar covers a quarter of the width and its colour is a quarter of
        // the way from yellow to green.
        float progress = config.rewardedLength > 0 ? std::min(1.0f, shown->seconds / config.rewardedLength) : 1.0f;
        float barH = 12.0f * f.scale;
        renderer.FillRect({0, size.y - barH, size.x, barH}, {0, 0, 0, 0.35f});
        renderer.FillRect({0, size.y - barH, size.x * progress, barH}, Mix({1.0f, 0.80f, 0.20f, 1}, {0.5f, 0.95f, 0.4f, 1}, progress));
        if (!shown->paid)
            DrawText(renderer, "Watch to the end to get your reward", small, {1, 1, 1, 0.85f},
                     {f.Map(Vec2{360, 0}).x, size.y - barH - small * 1.6f}, 1);
    }
}

}  // namespace jf
