/*
 * Downloads a picture and draws it as a corner button, and separately reads the settings for such
 * a banner from a JSON file. SetupCrossPromotion stores the values and calls LoadImage, which
 * checks both addresses and starts the download; its outcome sets TextureLoaded. OnGUI asks
 * ShownRect whether the banner is switched on and has a picture, then draws it and passes a click
 * on to Click. The settings reader collects its problems and gives a result only when there are
 * none.
 */
#include "services/promotion_manager.hpp"

#include <utility>

#include "platform/content/json_file.hpp"
#include "platform/engine/main_thread_queue.hpp"
#include "platform/engine/scene.hpp"
#include "platform/log/log.hpp"
#include "platform/services/link_opener.hpp"
#include "services/analytics_manager.hpp"
#include "services/tarnel_bridge.hpp"

namespace jf {
namespace {

constexpr float kMargin = 10.0f;   // pixels between the banner and the screen's edges
// The message for "size" in ReadPromotionSettings spells this limit out as 4096, so the two must
// change together.
constexpr float kLargestSide = 4096.0f;

struct PositionName {
    const char* name;
    CrossPromotionPosition value;
};
// The names accepted in the settings file. kPositionForm lists the same names for the error
// message and has to follow changes here.
constexpr PositionName kPositionNames[] = {
    {"TopLeft", CrossPromotionPosition::TopLeft},
    {"BottomLeft", CrossPromotionPosition::BottomLeft},
    {"TopRight", CrossPromotionPosition::TopRight},
    {"BottomRight", CrossPromotionPosition::BottomRight},
};
constexpr const char* kPositionForm = "\"TopLeft\", \"BottomLeft\", \"TopRight\" or \"BottomRight\" (or 0 to 3)";

void Refuse(const std::string& what, const std::string& url) {
    Log::Warning("cross-promotion banner: the " + what + " \"" + url + "\" is not an http or https address; no banner");
}

}  // namespace

// Measured from the top left with y growing downwards. A 300 x 120 banner at the bottom right of a
// 1920 x 1080 screen lands at x = 1920 - 300 - 10 = 1610 and y = 1080 - 120 - 10 = 950.
Rect CrossPromotionRect(CrossPromotionPosition position, Vec2 size, Vec2 screen) {
    const float left = kMargin, right = screen.x - size.x - kMargin;
    const float top = kMargin, bottom = screen.y - size.y - kMargin;
    switch (position) {
        case CrossPromotionPosition::TopLeft: return {left, top, size.x, size.y};
        case CrossPromotionPosition::BottomLeft: return {left, bottom, size.x, size.y};
        case CrossPromotionPosition::TopRight: return {right, top, size.x, size.y};
        case CrossPromotionPosition::BottomRight: return {right, bottom, size.x, size.y};
    }
    return {0.0f, 0.0f, size.x, size.y};
}

void PromotionManager::Awake() { scene().System<Gui>(); }

void PromotionManager::SetupCrossPromotion(std::string clickUrl, std::string imageUrl, Vec2 size_,
                                           CrossPromotionPosition position_) {
    CrossPromotionUrl = std::move(clickUrl);
    ImageUrl = std::move(imageUrl);
    size = size_;
    position = position_;
    LoadImage();
}

void PromotionManager::LoadImage() {
    // Whatever happens, a download for an earlier setup must not land after this one.
    if (download) download->CallOff();
    bool refused = false;
    // The link is checked first and the picture address only if the link passes, so one setup
    // gives at most one address warning. An empty address is not refused here; it takes the
    // picture away below without a warning.
    if (!CrossPromotionUrl.empty() && !IsWebLink(CrossPromotionUrl)) {
        Refuse("link", CrossPromotionUrl);
        refused = true;
    } else if (!ImageUrl.empty() && !IsWebLink(ImageUrl)) {
        Refuse("picture address", ImageUrl);
        refused = true;
    }
    if (refused || CrossPromotionUrl.empty() || ImageUrl.empty()) {
        TextureLoaded.reset();
        return;
    }
    // The picture of the setup before stays on screen, at the new place, until this one comes.
    if (!download) download = std::make_unique<PictureDownloader>(scene().System<MainThreadQueue>().inbox());
    PictureLimits limits;
    limits.timeout = downloadTimeout;
    limits.maxBytes = kPromotionMaxBytes;
    // A failed download arrives with no picture, so this assignment also removes the one left from
    // the setup before.
    download->Start(ImageUrl, limits, [this](PictureOutcome outcome) {
        TextureLoaded = std::move(outcome.picture);
        if (!TextureLoaded) Log::Warning("cross-promotion banner: " + outcome.error + "; no banner picture");
    });
}

std::optional<Rect> PromotionManager::ShownRect(Vec2 screen) const {
    if (!canShow || !TextureLoaded) return std::nullopt;
    return CrossPromotionRect(position, size, screen);
}

void PromotionManager::OnGUI(Gui& gui) {
    // Worked out from the current screen size at each call, so the banner keeps to its corner when
    // the window changes size.
    std::optional<Rect> rect =
        ShownRect({static_cast<float>(gui.screenWidth()), static_cast<float>(gui.screenHeight())});
    if (!rect) return;
    // The picture is this button's look only: the shared skin stays as it is for every other button.
    GuiStyle style = gui.skin().button;
    style.normal.background = style.hover.background = style.active.background = TextureLoaded;
    if (gui.Button(*rect, "", style)) Click();
}

// The two steps are independent: the click is logged even when the scene has no link opener.
void PromotionManager::Click() {
    if (LinkOpener* opener = scene().Service<LinkOpener>()) opener->Open(CrossPromotionUrl, "the promoted app");
    if (TarnelBridge* bridge = TarnelBridge::instance.Get()) bridge->LogEvent(analytics_events::kClickCrossPromotion);
}

std::optional<PromotionSettings> ReadPromotionSettings(const std::filesystem::path& file, const std::string& label,
                                                       std::vector<ContentError>& errors) {
    // Problems gather in a list of their own, so that errors already in the caller's list do not
    // make this file look bad.
    std::vector<ContentError> found;
    auto problem = [&](const std::string& field, const std::string& message) {
        found.push_back({label, "", "", field, message});
    };
    std::optional<Json> doc = ReadJsonFile(file, label, found);
    if (doc && !doc->is_object()) problem("", "expected a JSON object with \"clickUrl\", \"imageUrl\", \"size\" and \"position\"");
    // A field absent from the file keeps its default from PromotionSettings.
    PromotionSettings out;
    // Guards the use of doc below: it relies on ReadJsonFile adding an error whenever it returns
    // no document.
    if (found.empty()) {
        for (auto it = doc->begin(); it != doc->end(); ++it) {
            const std::string& key = it.key();
            const Json& v = it.value();
            if (key == "clickUrl" || key == "imageUrl") {
                std::string& url = key == "clickUrl" ? out.clickUrl : out.imageUrl;
                if (!v.is_string()) problem(key, "expected a text: an http or https address, or \"\" for no banner");
                else if (url = v.get<std::string>(); !url.empty() && !IsWebLink(url))
                    problem(key, "\"" + url + "\" is not an http or https address");
            } else if (key == "size") {
                // The type and length are tested before the elements are read, since get<float>
                // throws on a value of the wrong type such as a string.
                bool ok = v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number();
                if (ok) {
                    out.size = {v[0].get<float>(), v[1].get<float>()};
                    ok = out.size.x >= 1.0f && out.size.y >= 1.0f && out.size.x <= kLargestSide &&
                         out.size.y <= kLargestSide;
                }
                if (!ok) problem(key, "expected [width, height] in pixels, each from 1 to 4096");
            } else if (key == "position") {
                bool ok = false;
                if (v.is_string()) {
                    for (const PositionName& p : kPositionNames)
                        if (v.get<std::string>() == p.name) {
                            out.position = p.value;
                            ok = true;
                        }
                } else if (v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= 3) {
                    // The cast relies on the enum's values being exactly 0 to 3; the range test
                    // above keeps out the rest. So 3 means BottomRight, while 4 and 1.5 are
                    // refused.
                    out.position = static_cast<CrossPromotionPosition>(v.get<int>());
                    ok = true;
                }
                if (!ok) problem(key, std::string("expected ") + kPositionForm);
            } else {
                problem(key, "unknown field (expected \"clickUrl\", \"imageUrl\", \"size\" or \"position\")");
            }
        }
        // Checked only once each field is valid by itself. Two empty addresses pass as "no
        // banner"; with just one empty, the error names the empty field.
        if (found.empty() && out.clickUrl.empty() != out.imageUrl.empty())
            problem(out.clickUrl.empty() ? "clickUrl" : "imageUrl",
                    "empty while the other address is set: the banner needs both addresses");
    }
    if (!found.empty()) {
        errors.insert(errors.end(), found.begin(), found.end());
        return std::nullopt;
    }
    return out;
}

}  // namespace jf
