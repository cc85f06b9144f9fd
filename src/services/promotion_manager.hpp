#pragma once
// The cross-promotion banner: a picture of another app in a corner of the screen, downloaded
// from an address and drawn as a button over everything; a click opens the app's page.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/content_error.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/render/rect.hpp"
#include "platform/render/texture.hpp"
#include "platform/services/picture_download.hpp"
#include "platform/ui/gui.hpp"

namespace jf {

/// The corner of the screen the banner sits in.
enum class CrossPromotionPosition { TopLeft = 0, BottomLeft = 1, TopRight = 2, BottomRight = 3 };

/// The banner's rectangle in screen pixels from the top left on a screen of `screen` pixels:
/// 10 pixels in from its corner, at (0, 0) for a value that names no corner.
Rect CrossPromotionRect(CrossPromotionPosition position, Vec2 size, Vec2 screen);

/// The most a banner picture may take to arrive.
inline constexpr std::chrono::milliseconds kPromotionDownloadTimeout{10000};
/// The largest banner picture downloaded, in bytes.
inline constexpr std::size_t kPromotionMaxBytes = 2u << 20;

/// Draws a clickable picture of another app in a corner of the screen. Driven through the
/// publisher-services facade: set up with two addresses, then shown or hidden. The picture is
/// downloaded (http or https only, within `downloadTimeout` and `kPromotionMaxBytes`) on a
/// worker thread and checked there; a failed download leaves no picture and one warning. Only
/// the last setup's picture is ever taken: a new setup calls off the download of the one before.
class PromotionManager final : public Component, public IGuiHandler {
public:
    /// The link opened when the banner is clicked.
    std::string CrossPromotionUrl;

private:
    std::string ImageUrl;

public:
    /// The downloaded picture; the banner is drawn only while there is one.
    TextureRef TextureLoaded;

private:
    bool canShow = false;
    Vec2 size;
    CrossPromotionPosition position = CrossPromotionPosition::TopLeft;

public:
    /// How long a picture download may take (read when a download starts).
    std::chrono::milliseconds downloadTimeout = kPromotionDownloadTimeout;

    PromotionManager() = default;
    PromotionManager(const PromotionManager&) = delete;
    PromotionManager& operator=(const PromotionManager&) = delete;

    /// Takes the link, the picture's address, the banner's size in pixels and its corner, then
    /// loads the picture.
    void SetupCrossPromotion(std::string clickUrl, std::string imageUrl, Vec2 size, CrossPromotionPosition position);
    /// Starts the download of the picture when both addresses are set and are web addresses;
    /// an empty or refused address takes the picture away instead (a refused one with a warning).
    void LoadImage();
    /// Lets the banner be drawn (as soon as its picture is there).
    void ShowPromotion() { canShow = true; }
    /// Stops drawing the banner; the picture stays.
    void HidePromotion() { canShow = false; }

    /// The banner's rectangle on a screen of `screen` pixels while it is drawn; none while it is
    /// hidden or has no picture.
    std::optional<Rect> ShownRect(Vec2 screen) const;

    /// Draws the banner as a button showing the picture; a click opens the link once and logs
    /// "click_cross_promotion" once.
    void OnGUI(Gui& gui) override;

protected:
    void Awake() override;

private:
    void Click();

    std::unique_ptr<PictureDownloader> download;
};

/// The banner a build switches on (content/config/promotion.json): both addresses empty means
/// no banner.
struct PromotionSettings {
    std::string clickUrl;                                               ///< opened on a click
    std::string imageUrl;                                               ///< the picture's address
    Vec2 size{300.0f, 120.0f};                                          ///< pixels
    CrossPromotionPosition position = CrossPromotionPosition::BottomRight;

    /// True when there is a banner to show.
    bool configured() const { return !clickUrl.empty() && !imageUrl.empty(); }
};

/// The file name of the banner's settings in content/config/.
inline constexpr std::string_view kPromotionFileName = "promotion.json";

/// Reads the banner's settings from `file` (`label` names it in messages). A file that cannot be
/// read or has problems gives nothing, and errors naming the file and the field.
std::optional<PromotionSettings> ReadPromotionSettings(const std::filesystem::path& file, const std::string& label,
                                                       std::vector<ContentError>& errors);

}  // namespace jf
