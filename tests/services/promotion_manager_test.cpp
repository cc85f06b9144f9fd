// The cross-promotion banner: its corners, the picture downloaded from a loopback server and
// what a bad answer leaves, the addresses it refuses, a newer setup winning over an older one,
// showing and hiding, clicks, the button drawn without touching the shared skin, and the
// banner a build switches on in its config file.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/game_registry.hpp"
#include "platform/content/registry.hpp"
#include "platform/content/template_library.hpp"
#include "platform/render/atlas_fixture.hpp"
#include "platform/render/window.hpp"
#include "platform/ui/ui_system.hpp"
#include "services/promotion_test_support.hpp"
#include "support/game_fixture.hpp"
#include "support/loopback_http_server.hpp"
#include "support/test_files.hpp"

namespace jf {
namespace {

using namespace std::chrono_literals;
using testing::LogCatcher;
using testing::LoopbackHttpServer;
using testing::PlainPng;
using testing::PromotionScene;
using testing::Rgba;
using testing::TempDir;
using testing::WriteFile;

// An https address, so the scheme check accepts it; tests of refused addresses replace it or the
// picture's address one at a time.
constexpr const char* kLink = "https://apps.example.org/pebble-dash";
// In hexadecimal 20, 40, 230 is 14, 28, e6, which is why the pixel checks below look for 0x1428e6.
constexpr Rgba kBlue{20, 40, 230};
constexpr Rgba kRed{230, 30, 20};
const Vec2 kScreen{1280, 720};

// Lines the banner wrote.
int BannerLines(const LogCatcher& log) {
    // Picks out the banner's lines by a fixed phrase, so log lines from elsewhere do not disturb
    // the counts. Rewording the message in the banner's code would break these counts.
    return static_cast<int>(std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& line) {
        return line.find("cross-promotion banner") != std::string::npos;
    }));
}

// Joins the caught lines for failure messages, so a wrong count shows what was logged.
std::string LinesOf(const LogCatcher& log) {
    std::string out;
    for (const std::string& line : log.lines) out += line + "\n";
    return out;
}

// The colour of the pixel at (x, y) from the top left of the picture.
std::uint32_t PixelOf(const TextureRef& picture, int x, int y) {
    SDL_Surface* s = picture->surface();
    // Assumes four bytes per pixel with red first. Rows are stepped by pitch because SDL may pad a
    // row beyond width times 4. The result is packed as 0xRRGGBB without the alpha byte.
    const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

TEST(PromotionManager, BannerSitsTenPixelsInFromItsCorner) {
    struct Case {
        int position;
        Rect rect;
    };
    // On the 1080 by 1920 screen the right corners start at 1080 - 200 - 10 = 870 and the bottom
    // ones at 1920 - 100 - 10 = 1810. Numbers outside 0 to 3 give the screen's origin without the
    // margin.
    const Case cases[] = {
        {0, {10, 10, 200, 100}},      // TopLeft
        {1, {10, 1810, 200, 100}},    // BottomLeft
        {2, {870, 10, 200, 100}},     // TopRight
        {3, {870, 1810, 200, 100}},   // BottomRight
        {4, {0, 0, 200, 100}},        // no corner
        {-1, {0, 0, 200, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrossPromotionRect(static_cast<CrossPromotionPosition>(c.position), {200, 100}, {1080, 1920}), c.rect)
            << "position " << c.position;
}

TEST(PromotionManager, ShowsOnceThePictureArrivesAndHidingKeepsIt) {
    LoopbackHttpServer server;
    // The picture is 64 by 32 while the setup asks for 200 by 100, so the test can tell the
    // picture's own size from the rectangle it is drawn in.
    server.Serve("/banner.png", {200, PlainPng(64, 32, kBlue)});
    PromotionScene s;
    s.Frame();
    // Showing is asked for before there is any setup; the wish must be remembered until the
    // picture arrives.
    s.bridge->ShowPromotion();
    s.bridge->SetupCrossPromotion(kLink, server.Url("/banner.png"), {200, 100}, CrossPromotionPosition::BottomRight);
    EXPECT_FALSE(s.promo->ShownRect(kScreen)) << "nothing to draw before the picture is there";
    s.Frame(2);
    ASSERT_TRUE(s.promo->TextureLoaded);
    EXPECT_EQ(s.promo->TextureLoaded->width(), 64);
    EXPECT_EQ(PixelOf(s.promo->TextureLoaded, 5, 5), 0x1428e6u);
    // The corner is computed from the screen passed in: 1280 - 200 - 10 = 1070 and 720 - 100 - 10
    // = 610.
    EXPECT_EQ(s.promo->ShownRect(kScreen), Rect(1070, 610, 200, 100));

    s.bridge->HidePromotion();
    EXPECT_FALSE(s.promo->ShownRect(kScreen));
    EXPECT_TRUE(s.promo->TextureLoaded) << "the picture stays";
    s.bridge->ShowPromotion();
    s.Frame();
    EXPECT_TRUE(s.promo->ShownRect(kScreen));
    // Hiding keeps the texture, so the second show has no reason to ask the server again.
    EXPECT_EQ(server.requests(), 1) << "showing again downloads nothing";
}

// Each case first loads a good picture and then sets up a bad one, so the test also covers the old
// picture being dropped.
TEST(PromotionManager, ABadAnswerLeavesNoPictureAndOneWarning) {
    const std::string png = PlainPng(40, 20, kRed);
    // A valid picture followed by as many zero bytes as the limit allows, so the whole is over the
    // limit by the size of the picture.
    std::string oversized = png + std::string(kPromotionMaxBytes, '\0');
    struct Case {
        const char* name;
        LoopbackHttpServer::Answer answer;
        const char* says;
    };
    LoopbackHttpServer::Answer cut{200, png};
    // The answer claims twice the bytes it sends, so the connection ends with data still owed.
    cut.claimedLength = png.size() * 2;
    LoopbackHttpServer::Answer endless{200, oversized};
    // Without a stated length the size limit has to be noticed while the bytes come in, not from
    // the header.
    endless.sendLength = false;
    LoopbackHttpServer::Answer halfPicture{200, png.substr(0, png.size() / 2)};
    // With no length given, the transfer has nothing to compare against, so the missing half shows
    // up when the picture is decoded.
    halfPicture.sendLength = false;
    LoopbackHttpServer::Answer slow{200, png};
    // Far longer than the 200 ms the test allows, so the time limit ends the download.
    slow.delay = 3000ms;
    // The server error carries a valid picture on purpose: the status must decide, not the body.
    // The last text of each case is what the warning has to contain.
    const Case cases[] = {
        {"a missing picture", {404, "not here"}, "status 404"},
        {"a server error", {500, png}, "status 500"},
        {"a web page", {200, "<html><body>Pebble Dash</body></html>"}, "not a picture"},
        {"an empty answer", {200, ""}, "empty"},
        {"a body cut short", cut, "remaining"},
        {"half a picture", halfPicture, "not a picture"},
        {"a picture too long by its length", {200, oversized}, "longer than"},
        {"a picture too long without a length", endless, "longer than"},
        {"a server that answers late", slow, "within 200 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server;
        server.Serve("/good.png", {200, PlainPng(8, 8, kBlue)});
        server.Serve("/pebble.png", c.answer);
        PromotionScene s;
        s.promo->downloadTimeout = 200ms;
        s.Frame();
        s.bridge->SetupCrossPromotion(kLink, server.Url("/good.png"), {200, 100}, CrossPromotionPosition::TopLeft);
        s.bridge->ShowPromotion();
        s.Frame(2);
        ASSERT_TRUE(s.promo->TextureLoaded);
        // Catching starts after the good picture has loaded, so the single line counted below
        // belongs to the bad answer.
        LogCatcher log;
        s.bridge->SetupCrossPromotion(kLink, server.Url("/pebble.png"), {200, 100}, CrossPromotionPosition::TopLeft);
        s.Frame(3);
        // A failed download must not leave the earlier picture up, since it would then stand for
        // the new link.
        EXPECT_FALSE(s.promo->TextureLoaded) << "not the picture before either";
        EXPECT_FALSE(s.promo->ShownRect(kScreen));
        EXPECT_EQ(BannerLines(log), 1) << LinesOf(log);
        ASSERT_FALSE(log.lines.empty());
        EXPECT_NE(log.lines.back().find(c.says), std::string::npos) << log.lines.back();
        EXPECT_NE(log.lines.back().find("/pebble.png"), std::string::npos) << "names the address";
    }
}

TEST(PromotionManager, AddressesOfOtherSchemesAreNeitherFetchedNorOpened) {
    LoopbackHttpServer server;
    server.Serve("/banner.png", {200, PlainPng(8, 8, kBlue)});
    const std::string picture = server.Url("/banner.png");
    struct Case {
        std::string link, image;
    };
    const Case cases[] = {
        {"file:///etc/passwd", picture},
        {"javascript:alert(1)", picture},
        {"market://details?id=org.example.pebble", picture},
        {kLink, "file:///etc/passwd"},
        {kLink, "javascript:alert(1)"},
        {kLink, "market://details?id=org.example.pebble"},
    };
    // Each case spoils one address and keeps the other valid, so either one alone must be enough
    // to refuse the whole setup.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link + " " + c.image);
        PromotionScene s;
        s.Frame();
        s.bridge->SetupCrossPromotion(kLink, picture, {200, 100}, CrossPromotionPosition::TopLeft);
        s.bridge->ShowPromotion();
        s.Frame(2);
        ASSERT_TRUE(s.promo->TextureLoaded);
        // The good picture has already cost a request, so the count is compared with this value
        // and not with zero.
        int requests = server.requests();
        LogCatcher log;
        s.bridge->SetupCrossPromotion(c.link, c.image, {200, 100}, CrossPromotionPosition::TopLeft);
        s.Frame(2);
        EXPECT_EQ(server.requests(), requests) << "nothing downloaded";
        EXPECT_FALSE(s.promo->TextureLoaded);
        EXPECT_EQ(BannerLines(log), 1) << LinesOf(log);
        // The point lies inside the rectangle of the earlier banner, which spans 10 to 210 across
        // and 10 to 110 down. A click there must open neither the refused link nor the old one.
        s.Click({50, 50}, {50, 50});
        EXPECT_TRUE(s.links->opened().empty());
        EXPECT_EQ(s.Logged("click_cross_promotion"), 0);
    }
}

TEST(PromotionManager, AnEmptyAddressTakesThePictureAwayAndDownloadsNothing) {
    LoopbackHttpServer server;
    server.Serve("/banner.png", {200, PlainPng(8, 8, kBlue)});
    // The first pass empties the link and the second the picture's address, while the other stays
    // valid.
    for (bool emptyLink : {true, false}) {
        PromotionScene s;
        s.Frame();
        s.bridge->SetupCrossPromotion(kLink, server.Url("/banner.png"), {200, 100}, CrossPromotionPosition::TopLeft);
        s.bridge->ShowPromotion();
        s.Frame(2);
        ASSERT_TRUE(s.promo->ShownRect(kScreen));
        int requests = server.requests();
        LogCatcher log;
        s.bridge->SetupCrossPromotion(emptyLink ? "" : kLink, emptyLink ? server.Url("/banner.png") : "", {200, 100},
                                      CrossPromotionPosition::TopLeft);
        s.Frame(2);
        EXPECT_EQ(server.requests(), requests) << "empty link " << emptyLink;
        EXPECT_FALSE(s.promo->ShownRect(kScreen));
        // An empty address is taken as a wish for no banner, so unlike a refused scheme it logs no
        // warning.
        EXPECT_EQ(BannerLines(log), 0);
    }
}

TEST(PromotionManager, ANewSetupCallsOffTheDownloadBeforeAndItsPictureWins) {
    LoopbackHttpServer stalling, quick;
    stalling.Serve("/old.png", {200, PlainPng(8, 8, kRed), std::chrono::hours(1)});
    quick.Serve("/new.png", {200, PlainPng(8, 8, kBlue)});
    LogCatcher log;
    PromotionScene s;
    // The limit is longer than the server's delay of one hour, so a timeout cannot end the first
    // download and hide a missing cancellation.
    s.promo->downloadTimeout = std::chrono::hours(2);   // only calling it off ends the first download
    s.Frame();
    s.bridge->SetupCrossPromotion(kLink, stalling.Url("/old.png"), {200, 100}, CrossPromotionPosition::TopLeft);
    s.bridge->ShowPromotion();
    while (stalling.requests() == 0) std::this_thread::sleep_for(1ms);
    // By now the first request has reached the stalling server, so this setup meets a download
    // that is really under way. Size and corner differ too, to show that the newer values are
    // used.
    s.bridge->SetupCrossPromotion(kLink, quick.Url("/new.png"), {120, 60}, CrossPromotionPosition::BottomLeft);

    // The frames go on once both downloads are over: the first one's answer would take an hour.
    auto inbox = s.scene.System<MainThreadQueue>().inbox();
    // A bound in real time: if the old download were not called off, the test would fail after a
    // minute instead of waiting for the hour.
    auto giveUp = std::chrono::steady_clock::now() + 60s;
    while (inbox->expected() > 0 && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(5ms);
    // The inbox expects nothing more, so both downloads have ended and the frames below can
    // deliver what they left.
    ASSERT_EQ(inbox->expected(), 0u) << "the older download was not called off";
    s.Frame(3);
    ASSERT_TRUE(s.promo->TextureLoaded);
    // The old picture is red and the new one blue, so the colour tells which download won.
    EXPECT_EQ(PixelOf(s.promo->TextureLoaded, 1, 1), 0x1428e6u);
    // The new setup's size and corner apply: 10 from the left, and 720 - 60 - 10 = 650 from the
    // top.
    EXPECT_EQ(s.promo->ShownRect(kScreen), Rect(10, 650, 120, 60));
    EXPECT_EQ(BannerLines(log), 0) << "calling a download off is no failure\n" << LinesOf(log);
}

TEST(PromotionManager, EveryClickOpensTheLinkOnceAndLogsOnce) {
    LoopbackHttpServer server;
    server.Serve("/banner.png", {200, PlainPng(8, 8, kBlue)});
    PromotionScene s;
    s.Frame();
    s.bridge->SetupCrossPromotion(kLink, server.Url("/banner.png"), {200, 100}, CrossPromotionPosition::BottomRight);
    s.bridge->ShowPromotion();
    s.Frame(2);
    ASSERT_TRUE(s.promo->ShownRect(kScreen));
    for (int i = 0; i < 3; ++i) {
        // Press and release are different points, both inside the banner's 1070 to 1270 by 610 to
        // 710. Moving within the banner still counts as a click.
        s.Click({1100, 650}, {1200, 690});
        s.Frame(2);
        // The expected list grows by one link a round, so both a lost click and a doubled one fail
        // in the round where they happen.
        EXPECT_EQ(s.links->opened(), std::vector<std::string>(i + 1, kLink));
        EXPECT_EQ(s.Logged("click_cross_promotion"), i + 1);
    }
    s.Click({1100, 650}, {600, 300});   // released off the banner
    s.Click({600, 300}, {1100, 650});   // pressed off it
    s.bridge->HidePromotion();
    // The same spot as before, but the banner is hidden, so the totals must stay at three.
    s.Click({1100, 650}, {1100, 650});
    EXPECT_EQ(s.links->opened().size(), 3u);
    EXPECT_EQ(s.Logged("click_cross_promotion"), 3);
}

// Another overlay drawing a plain button after the banner, the way the frame-rate overlay or a
// debug panel would.
class PlainButton final : public Component, public IGuiHandler {
public:
    // The button has no label and uses the shared skin, so a banner picture left behind in that
    // skin would show on it.
    void OnGUI(Gui& gui) override { gui.Button(Rect(500, 300, 120, 60), ""); }
};

TEST(PromotionManager, DrawsThePictureForItsOwnButtonOnly) {
    std::string error;
    // The window is headless but still draws, so the finished frame can be read back pixel by
    // pixel.
    auto window = Window::Open(WindowSettings::HeadlessPictures(1280, 720), &error);
    ASSERT_TRUE(window) << error;
    LoopbackHttpServer server;
    server.Serve("/banner.png", {200, PlainPng(16, 8, kBlue)});
    PromotionScene s;
    s.scene.CreateObject("Debug panel").AddComponent<PlainButton>();
    s.Frame();
    s.bridge->SetupCrossPromotion(kLink, server.Url("/banner.png"), {200, 100}, CrossPromotionPosition::TopRight);
    s.bridge->ShowPromotion();
    s.Frame(2);
    DrawScene(s.scene, window->renderer());
    // The frame is read before Present, while the drawn picture is still in the renderer.
    testing::Picture frame = testing::Picture::OfFrame(window->renderer());
    ASSERT_EQ(frame.w, 1280);
    // At the top right the banner spans 1070 to 1270 across and 10 to 110 down, so this point is
    // its centre.
    EXPECT_EQ(frame.At(1170, 60), 0x1428e6u) << "the banner at the top right";
    // Five pixels inside the top left corner of the banner: the picture must fill the rectangle,
    // not just its middle.
    EXPECT_EQ(frame.At(1075, 15), 0x1428e6u);
    // Five pixels to the left of the banner's edge at 1070, which must not be blue.
    EXPECT_NE(frame.At(1065, 60), 0x1428e6u) << "10 pixels in from the right edge, no wider";
    // The centre of the plain button, which covers 500 to 620 by 300 to 360.
    EXPECT_NE(frame.At(560, 330), 0x1428e6u) << "a later button keeps its own look";
    Gui& gui = s.scene.System<Gui>();
    // The shared button style must have no background in all three states after drawing; a picture
    // left in one of them would spread to other buttons.
    EXPECT_FALSE(gui.skin().button.normal.background);
    EXPECT_FALSE(gui.skin().button.hover.background);
    EXPECT_FALSE(gui.skin().button.active.background);
    window->Present();
}

// A content folder holding only config/promotion.json with `text`.
struct PromotionContent {
    // The folder and the registry stand before the library, so they are constructed first, as the
    // library's construction needs both, and destroyed after this object's hold on it.
    TempDir dir{"promotion"};
    Registry registry;
    std::shared_ptr<TemplateLibrary> library;
    explicit PromotionContent(const std::string& text) {
        // The file has to exist before the library is built on the folder in the next statement.
        WriteFile(dir.path / "config" / "promotion.json", text);
        library = std::make_shared<TemplateLibrary>(registry, dir.path);
    }
    // The scene receives the shared pointer, so it holds the same library as this object.
    void Provide(Scene& scene) const { scene.SetService<TemplateLibrary>(library); }
};

TEST(PromotionManager, TheConfigFileSwitchesTheBannerOnAtStart) {
    LoopbackHttpServer server;
    server.Serve("/banner.png", {200, PlainPng(8, 8, kBlue)});
    // Raw text pieces are joined around the link and the server's address, because the port is
    // known only once the server runs.
    PromotionContent content(R"({"clickUrl": ")" + std::string(kLink) + R"(", "imageUrl": ")" +
                             server.Url("/banner.png") + R"(", "size": [240, 90], "position": "TopRight"})");
    // The callback hands the library to the scene during its setup. The test makes no call to the
    // bridge, so link, size, corner and the wish to show all come from the file.
    PromotionScene s([&](Scene& scene) { content.Provide(scene); });
    s.Frame(3);
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(s.promo->CrossPromotionUrl, kLink);
    // With a width of 240 the left edge is 1280 - 240 - 10 = 1030.
    EXPECT_EQ(s.promo->ShownRect(kScreen), Rect(1030, 10, 240, 90));
}

TEST(PromotionManager, AConfigFileWithAProblemNamesTheFileAndTheFieldAndShowsNoBanner) {
    LoopbackHttpServer server;
    server.Serve("/banner.png", {200, PlainPng(8, 8, kBlue)});
    // Valid building blocks for the cases below, so that each text holds one problem and the field
    // named in the log is not in doubt.
    const std::string image = R"("imageUrl": ")" + server.Url("/banner.png") + R"(")";
    const std::string link = R"("clickUrl": ")" + std::string(kLink) + R"(")";
    struct Case {
        std::string text;
        const char* field;
        const char* says;
    };
    // Each case names the field to blame and a piece of the explanation. A missing link is
    // reported under clickUrl, and a number for the position is checked against 0 to 3, so 4 is
    // refused.
    const Case cases[] = {
        {"{" + link + ", " + image + R"(, "position": "Middle"})", "position", "TopLeft"},
        {"{" + link + ", " + image + R"(, "position": 4})", "position", "0 to 3"},
        {"{" + link + ", " + image + R"(, "size": [0, 90]})", "size", "from 1 to 4096"},
        {"{" + link + ", " + image + R"(, "size": "big"})", "size", "[width, height]"},
        {"{" + link + R"(, "imageUrl": "file:///tmp/banner.png"})", "imageUrl", "not an http or https address"},
        {R"({"clickUrl": "market://details?id=x", )" + image + "}", "clickUrl", "not an http or https address"},
        {R"({"clickUrl": 7, )" + image + "}", "clickUrl", "expected a text"},
        {"{" + image + "}", "clickUrl", "needs both addresses"},
        {"{" + link + ", " + image + R"(, "corner": "TopLeft"})", "corner", "unknown field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Declared before the scene, so the folder and registry outlive the scene that uses the
        // library.
        PromotionContent content(c.text);
        LogCatcher log;
        PromotionScene s([&](Scene& scene) { content.Provide(scene); });
        s.Frame(3);
        // Several cases have a perfectly good picture address, so no request at all shows that one
        // bad field discards the whole file.
        EXPECT_EQ(server.requests(), 0);
        EXPECT_FALSE(s.promo->ShownRect(kScreen));
        std::string expected = "promotion.json: field \"" + std::string(c.field) + "\": ";
        // File, field and explanation must stand in the same line; other lines in the log are
        // allowed.
        bool named = std::any_of(log.lines.begin(), log.lines.end(), [&](const std::string& line) {
            return line.find(expected) != std::string::npos && line.find(c.says) != std::string::npos;
        });
        EXPECT_TRUE(named) << LinesOf(log);
    }
}

TEST(PromotionManager, TheShippedGameShowsNoBanner) {
    testing::GameFixture game;
    ASSERT_TRUE(game.loaded);
    ASSERT_TRUE(TarnelBridge::instance);
    // Reaches the banner through the facade, as the game does, so this also checks that the scene
    // connects the two.
    PromotionManager* promo = TarnelBridge::instance->promo.Get();
    ASSERT_TRUE(promo) << "the game scene gives the facade its banner";
    // A few steps give the banner time to read a config file and show itself, if the shipped
    // content switched it on.
    game.Step(3);
    // An empty link shows that no setup was applied, which is stronger than a banner that is
    // merely hidden.
    EXPECT_TRUE(promo->CrossPromotionUrl.empty());
    EXPECT_FALSE(promo->ShownRect(kScreen));
}

}  // namespace
}  // namespace jf
