/*
 * Tests the steps that turn sprites into an atlas: packing rectangles onto pages, copying pixels
 * with their edges repeated, bleeding colour into transparent pixels, reading settings and scales,
 * and writing the JSON index. Packing is checked by properties such as bounds, spacing and page
 * count, so a different arrangement that keeps them still passes. Group numbers from AssignGroups
 * have the form that PackGroups takes, with the number of groups standing for sprites in no group.
 * Bad input must throw std::runtime_error, and the tests compare the message's start or its whole
 * text.
 */
#include "atlas_layout.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace jf::atlas {
namespace {

// Grows both rectangles by `padding` on each side before comparing, so sprites on one page need a
// gap of at least twice the padding. The comparisons are strict, so grown edges may meet: with
// padding 2, sprites 28 wide at x 2 and x 34 grow to 0..32 and 32..64 and do not overlap.
bool Overlap(const Placement& a, const Placement& b, int padding) {
    return a.page == b.page && a.x - padding < b.x + b.w + padding && b.x - padding < a.x + a.w + padding &&
           a.y - padding < b.y + b.h + padding && b.y - padding < a.y + a.h + padding;
}

// One input for Pack with the exact number of pages it must use; a looser packing that spills onto
// another page fails.
struct PackCase {
    const char* name;
    std::vector<SpriteSize> sizes;
    int maxSize;
    int padding;
    std::size_t pages;
};

// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const PackCase& c, std::ostream* os) { *os << c.name; }

class PackTest : public testing::TestWithParam<PackCase> {};

TEST_P(PackTest, PlacesEverySpriteInsideItsPageWithoutTouchingAnother) {
    const PackCase& c = GetParam();
    const Layout layout = Pack(c.sizes, c.maxSize, c.padding);
    // Stops the test here on a wrong count, because the loop indexes placements by sprite number:
    // placement i belongs to size i, whatever order the packer worked in.
    ASSERT_EQ(layout.placements.size(), c.sizes.size());
    EXPECT_EQ(layout.pageWidths.size(), c.pages);
    ASSERT_EQ(layout.pageHeights.size(), layout.pageWidths.size());
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
        const Placement& p = layout.placements[i];
        EXPECT_EQ(p.w, c.sizes[i].w) << "sprite " << i;
        EXPECT_EQ(p.h, c.sizes[i].h) << "sprite " << i;
        // The page number must be in range before it is used as an index below, hence assertions
        // that end the test.
        ASSERT_GE(p.page, 0);
        ASSERT_LT(static_cast<std::size_t>(p.page), layout.pageWidths.size());
        EXPECT_LE(layout.pageWidths[p.page], c.maxSize);
        EXPECT_LE(layout.pageHeights[p.page], c.maxSize);
        // The padding must fit on the page too, not just the sprite, so that edge pixels can be
        // repeated into it on all four sides.
        EXPECT_GE(p.x - c.padding, 0) << "sprite " << i;
        EXPECT_GE(p.y - c.padding, 0) << "sprite " << i;
        EXPECT_LE(p.x + p.w + c.padding, layout.pageWidths[p.page]) << "sprite " << i;
        EXPECT_LE(p.y + p.h + c.padding, layout.pageHeights[p.page]) << "sprite " << i;
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(Overlap(p, layout.placements[j], c.padding)) << "sprites " << j << " and " << i;
        }
    }
}

// Page counts follow from the padded sizes. With padding 2, a 28-pixel square takes 32, so four
// fill a 64-pixel page and a fifth opens another. In "manySmall" a 9x13 sprite takes 13x17, giving
// 9 columns and 7 rows on a 128-pixel page; 63 fit per page, so 300 need 5. The names become test
// name suffixes, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackTest,
    testing::Values(PackCase{"one", {{10, 10}}, 64, 2, 1},
                    PackCase{"fourFillAPage", {{28, 28}, {28, 28}, {28, 28}, {28, 28}}, 64, 2, 1},
                    PackCase{"fifthNeedsASecondPage", {{28, 28}, {28, 28}, {28, 28}, {28, 28}, {28, 28}}, 64, 2, 2},
                    PackCase{"mixed", {{100, 30}, {5, 90}, {40, 40}, {7, 7}, {60, 12}, {1, 1}, {33, 64}}, 128, 1, 1},
                    PackCase{"exactFitNoPadding", {{64, 64}, {64, 64}}, 64, 0, 2},
                    PackCase{"manySmall", std::vector<SpriteSize>(300, SpriteSize{9, 13}), 128, 2, 5}),
    [](const testing::TestParamInfo<PackCase>& param) { return param.param.name; });

TEST(Pack, CropsAPageToWhatItUses) {
    const Layout layout = Pack({{20, 10}}, 256, 2);
    // The 20x10 sprite plus 2 pixels of padding on each side gives 24x14, far below the 256 limit.
    EXPECT_EQ(layout.pageWidths[0], 24);
    EXPECT_EQ(layout.pageHeights[0], 14);
}

// Sprite 1 is 63 wide and would fit alone, but its padding makes it 65, one more than the page
// allows.
TEST(Pack, RefusesASpriteLargerThanAPageNamingIt) {
    try {
        Pack({{10, 10}, {63, 10}}, 64, 1);
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        // `rfind` at position 0 tests for a prefix. The space after the number keeps "sprite 10"
        // from passing as sprite 1.
        EXPECT_EQ(std::string(e.what()).rfind("sprite 1 ", 0), 0u) << e.what();
    }
}

// Four different colours, laid out row by row, let a probe tell which source pixel was copied. The
// last one has alpha 128, so a copy that changed partial transparency would show.
Image Checker() {
    Image sprite = Image::Blank(2, 2);
    const std::uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 128}};
    for (int i = 0; i < 4; ++i) {
        std::copy_n(colours[i], 4, sprite.Pixel(i % 2, i / 2));
    }
    return sprite;
}

TEST(BlitExtruded, RepeatsEdgePixelsIntoThePaddingAndLeavesTheRest) {
    Image page = Image::Blank(10, 10);
    const Image sprite = Checker();
    BlitExtruded(page, sprite, 3, 4, 2);
    struct Probe {
        int x, y, sx, sy;
    };
    // The sprite covers x 3..4 and y 4..5; two pixels of padding widen that to x 1..6 and y 2..7.
    // Each probe pairs a page pixel with the nearest sprite pixel: the corner (6,2) repeats (1,0),
    // and (1,5) on the left side repeats (0,1).
    for (const Probe& p : {Probe{3, 4, 0, 0}, Probe{4, 5, 1, 1}, Probe{1, 2, 0, 0}, Probe{6, 2, 1, 0},
                           Probe{1, 7, 0, 1}, Probe{6, 7, 1, 1}, Probe{4, 2, 1, 0}, Probe{1, 5, 0, 1}}) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(page.Pixel(p.x, p.y)[c], sprite.Pixel(p.sx, p.sy)[c]) << "page pixel " << p.x << "," << p.y;
        }
    }
    // One pixel beyond the padding on the left, right, top and bottom; the blank page must still
    // be transparent there.
    for (const auto& [x, y] : {std::pair{0, 4}, std::pair{7, 4}, std::pair{3, 1}, std::pair{3, 8}}) {
        EXPECT_EQ(page.Pixel(x, y)[3], 0) << "outside the padding at " << x << "," << y;
    }
}

TEST(BleedColour, ColoursTransparentPixelsFromTheirNeighboursKeepingThemInvisible) {
    Image image = Image::Blank(5, 1);
    const std::uint8_t orange[4] = {250, 120, 10, 255};
    std::copy_n(orange, 4, image.Pixel(0, 0));
    // Each pass carries colour one pixel further: x 1 takes it from x 0, then x 2 from x 1. Alpha
    // must stay 0, or the bled pixels would become visible.
    BleedColour(image, 2);
    for (int x = 1; x <= 2; ++x) {
        EXPECT_EQ(image.Pixel(x, 0)[0], 250) << x;
        EXPECT_EQ(image.Pixel(x, 0)[1], 120) << x;
        EXPECT_EQ(image.Pixel(x, 0)[3], 0) << x;
    }
    EXPECT_EQ(image.Pixel(3, 0)[0], 0) << "two passes reach two pixels";
}

TEST(ParseAtlasSettings, ReadsTheScaleAndNamesTheFileOfBadSettings) {
    EXPECT_EQ(ParseAtlasSettings(R"({"scale": 2.5})", "atlas.json").scale, 2.5);
    EXPECT_EQ(ParseAtlasSettings("{}", "atlas.json").scale, 1.0);
    struct Case {
        const char* text;
        const char* message;
    };
    // Compared as prefixes, which leaves room for further detail after a message, such as where
    // the JSON stopped being valid.
    for (const Case& c : {Case{R"({"scale": 0})", "art/ui/atlas.json: field \"scale\" must be a positive number"},
                          Case{R"({"scale": "big"})", "art/ui/atlas.json: field \"scale\" must be a positive number"},
                          Case{R"({"scale": 1, "dpi": 2})", "art/ui/atlas.json: unknown field \"dpi\""},
                          Case{R"([1])", "art/ui/atlas.json: expected an object"},
                          Case{R"({"groups": ["hud_"]})", "art/ui/atlas.json: field \"groups\" must be an object"},
                          Case{R"({"groups": {"hud": "hud_"}})",
                               "art/ui/atlas.json: field \"groups\", group \"hud\": must list name prefixes"},
                          Case{R"({"groups": {"hud": []}})",
                               "art/ui/atlas.json: field \"groups\", group \"hud\": must list name prefixes"},
                          Case{R"({"groups": {"hud": ["hud_", ""]}})",
                               "art/ui/atlas.json: field \"groups\", group \"hud\": name prefixes must be non-empty strings, not \"\""},
                          Case{R"({"groups": {"hud": [3]}})",
                               "art/ui/atlas.json: field \"groups\", group \"hud\": name prefixes must be non-empty strings, not 3"},
                          Case{R"({"scale": )", "art/ui/atlas.json: not valid JSON"}}) {
        try {
            ParseAtlasSettings(c.text, "art/ui/atlas.json");
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

// "menus" is written before "hud" on purpose: a plain nlohmann::json object keeps its keys sorted
// and would return "hud" first. The order matters because it sets the group numbers.
TEST(ParseAtlasSettings, ReadsTheGroupsInTheOrderWritten) {
    const AtlasSettings settings =
        ParseAtlasSettings(R"({"scale": 1, "groups": {"menus": ["home_", "select_"], "hud": ["hud_"]}})", "atlas.json");
    ASSERT_EQ(settings.groups.size(), 2u);
    EXPECT_EQ(settings.groups[0].name, "menus");
    EXPECT_EQ(settings.groups[0].prefixes, (std::vector<std::string>{"home_", "select_"}));
    EXPECT_EQ(settings.groups[1].name, "hud");
    EXPECT_TRUE(ParseAtlasSettings("{}", "atlas.json").groups.empty());
}

TEST(AssignGroups, PutsASpriteInTheGroupOfItsPrefixAndNamesBadPrefixes) {
    const std::vector<std::string> names{"home_bg", "hud_btn_jump", "hud_bar", "panel", "sub/hud_icon", "icon_key"};
    const AtlasSettings settings = ParseAtlasSettings(R"({"groups": {"hud": ["hud_", "icon_key"], "home": ["home_"]}})", "f");
    // "hud" is group 0, "home" is group 1, and 2 means no group. Prefixes match from the start of
    // the whole name, so "sub/hud_icon" gets 2 despite its "hud_", while "icon_key" matches a
    // prefix that is its full name.
    EXPECT_EQ(AssignGroups(names, settings, "f"), (std::vector<std::size_t>{1, 0, 0, 2, 2, 0}));
    EXPECT_EQ(AssignGroups(names, AtlasSettings{}, "f"), std::vector<std::size_t>(names.size(), 0));

    struct Case {
        const char* settings;
        const char* message;
    };
    // A prefix that matches nothing is an error, as is a sprite claimed by two groups; the longer
    // prefix "hud_bar" does not win over "hud_".
    const Case cases[] = {
        {R"({"groups": {"hud": ["hdu_"]}})",
         "art/ui/atlas.json: field \"groups\", group \"hud\": prefix \"hdu_\" starts no sprite's name"},
        {R"({"groups": {"hud": ["hud_"], "bars": ["hud_bar"]}})",
         "art/ui/atlas.json: field \"groups\": sprite \"hud_bar\" is in group \"hud\" (\"hud_\") and in group \"bars\" "
         "(\"hud_bar\")"},
    };
    for (const Case& c : cases) {
        try {
            AssignGroups(names, ParseAtlasSettings(c.settings, "art/ui/atlas.json"), "art/ui/atlas.json");
            ADD_FAILURE() << "no error for " << c.settings;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(PackGroups, GivesEveryGroupPagesOfItsOwnInOrderWithTheRestLast) {
    // Sprites 0 and 3 are in group 0, sprite 2 in group 1, sprites 1 and 4 in none; all of them
    // would fit one page.
    const std::vector<SpriteSize> sizes{{10, 10}, {12, 8}, {6, 6}, {9, 20}, {5, 5}};
    const Layout layout = PackGroups(sizes, {0, 2, 1, 0, 2}, 2, 256, 1);
    // One page for each of the two groups and one for the ungrouped sprites, although 256 pixels
    // would hold all five together.
    ASSERT_EQ(layout.pageWidths.size(), 3u);
    const int pages[] = {0, 2, 1, 0, 2};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(layout.placements[i].page, pages[i]) << "sprite " << i;
        EXPECT_EQ(layout.placements[i].w, sizes[i].w) << "sprite " << i;
        for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(layout.placements[i], layout.placements[j], 1));
    }
    EXPECT_EQ(layout.pageWidths[1], 8);  // cropped to its one sprite
    EXPECT_EQ(layout.pageHeights[1], 8);

    // A group too large for one page takes two; the next group's pages follow them.
    const Layout big = PackGroups({{60, 60}, {60, 60}, {10, 10}}, {0, 0, 1}, 2, 64, 2);
    // A 60-pixel square with padding 2 fills a 64-pixel page, so group 0 takes pages 0 and 1 and
    // group 1 starts at page 2. No sprite is ungrouped, and no empty page is added for that.
    EXPECT_EQ(big.pageWidths.size(), 3u);
    EXPECT_EQ(big.placements[2].page, 2);
    EXPECT_NE(big.placements[0].page, big.placements[1].page);

    // The large sprite is the sole member of group 0 but number 1 in the full list; the error must
    // use the number from the full list.
    try {
        PackGroups({{10, 10}, {70, 10}}, {1, 0}, 1, 64, 1);
        ADD_FAILURE() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("sprite 1 ", 0), 0u) << e.what();
    }
}

TEST(MakeIndex, WritesScalePagesAndSpritesSortedByName) {
    const std::string text =
        MakeIndex(1.5, {"world_0.png", "world_1.png"},
                  {{"world/coin", {1, 4, 5, 105, 105}, 70, 70}, {"world/box_gift", {0, 2, 2, 150, 150}, 100, 100.5}});
    const nlohmann::json json = nlohmann::json::parse(text);
    EXPECT_EQ(json["scale"].get<double>(), 1.5);
    EXPECT_EQ(json["pages"], nlohmann::json({"world_0.png", "world_1.png"}));
    ASSERT_EQ(json["sprites"].size(), 2u);
    const nlohmann::json& coin = json["sprites"]["world/coin"];
    EXPECT_EQ(coin, nlohmann::json::parse(R"({"page":1,"x":4,"y":5,"w":105,"h":105,"unitW":70,"unitH":70})"));
    // Whole unit sizes are written as integers, while 100.5 below keeps its fraction.
    EXPECT_TRUE(coin["unitW"].is_number_integer());
    EXPECT_EQ(json["sprites"]["world/box_gift"]["unitH"].get<double>(), 100.5);
    // Looks at the raw text because parsing sorts the keys and would hide the written order; the
    // sprites were passed in the reverse order.
    EXPECT_LT(text.find("world/box_gift"), text.find("world/coin"));
}

TEST(MakeIndex, ListsTheOtherScalesUnderVariantsSmallestFirstWithoutUnitSizes) {
    const std::string text = MakeIndex(1.0, {"ui_0.png"}, {{"ui/play", {0, 2, 2, 100, 50}, 100, 50}},
                                       {{1.5, {"ui@1.5_0.png", "ui@1.5_1.png"}, {{"ui/play", {1, 2, 2, 150, 75}, 100, 50}}},
                                        {0.72, {"ui@0.72_0.png"}, {{"ui/play", {0, 2, 2, 72, 36}, 100, 50}}}});
    const nlohmann::json json = nlohmann::json::parse(text);
    EXPECT_EQ(json["scale"].get<double>(), 1.0);
    ASSERT_EQ(json["variants"].size(), 2u);
    // Comparing the whole object also proves that no unit sizes are present. The 0.72 variant was
    // passed second but must come first.
    EXPECT_EQ(json["variants"][0], nlohmann::json::parse(R"({"scale": 0.72, "pages": ["ui@0.72_0.png"],
        "sprites": {"ui/play": {"page":0,"x":2,"y":2,"w":72,"h":36}}})"));
    EXPECT_EQ(json["variants"][1]["scale"].get<double>(), 1.5);
    EXPECT_EQ(json["variants"][1]["sprites"]["ui/play"]["page"], 1);
    EXPECT_FALSE(nlohmann::json::parse(MakeIndex(1.0, {}, {})).contains("variants"));
}

TEST(ParseScales, ReadsPositiveNumbersAndQuotesABadOne) {
    EXPECT_EQ(ParseScales("0.72,1.08,1.5"), (std::vector<double>{0.72, 1.08, 1.5}));
    EXPECT_EQ(ParseScales("2"), (std::vector<double>{2.0}));
    EXPECT_TRUE(ParseScales("").empty());
    struct Case {
        const char* text;
        const char* message;
    };
    // The message quotes just the faulty piece, not the whole list. "1.5x" shows that a number
    // with trailing characters is refused, and "1,1" that a repeated scale is.
    const Case cases[] = {
        {"0.72,,1.5", "--scales wants positive numbers separated by commas, not \"\""},
        {"0.72,big", "--scales wants positive numbers separated by commas, not \"big\""},
        {"-1", "--scales wants positive numbers separated by commas, not \"-1\""},
        {"0", "--scales wants positive numbers separated by commas, not \"0\""},
        {"1.5x", "--scales wants positive numbers separated by commas, not \"1.5x\""},
        {"1,1", "--scales names 1 twice"},
    };
    for (const Case& c : cases) {
        try {
            ParseScales(c.text);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

}  // namespace
}  // namespace jf::atlas
