// The atlases built from content/art/: every picture is in its index, inside its page, apart
// from the others and framed by its own extruded edge.

#include "content/built_content.hpp"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

namespace jf::test {
namespace {

namespace fs = std::filesystem;

// A decoded atlas page that owns its pixels and gives them back through `stbi_image_free`, the
// counterpart of the `stbi_load` that fills it.
struct Page {
    int w = 0;
    int h = 0;
    std::unique_ptr<std::uint8_t, void (*)(void*)> pixels{nullptr, stbi_image_free};
    // Four bytes per pixel, rows from the top: on a page 100 wide, pixel (3, 2) starts at byte (2
    // * 100 + 3) * 4 = 812. No bounds check, so callers keep x and y inside the page.
    const std::uint8_t* At(int x, int y) const { return pixels.get() + (static_cast<std::size_t>(y) * w + x) * 4; }
};

std::vector<std::string> ArtFolders() {
    std::vector<std::string> folders;
    for (const fs::directory_entry& e : fs::directory_iterator(SourceContent() / "art")) {
        if (e.is_directory()) folders.push_back(e.path().filename().string());
    }
    // Directory iteration has no fixed order; sorting keeps the generated tests in the same order
    // on every machine.
    std::sort(folders.begin(), folders.end());
    return folders;
}

// Builds the names the index should hold: the folder, then the path below it without its
// extension, with forward slashes. A picture at art/world/a/b.svg becomes "world/a/b".
std::set<std::string> SvgSprites(const std::string& folder) {
    std::set<std::string> names;
    const fs::path root = SourceContent() / "art" / folder;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file() && e.path().extension() == ".svg") {
            fs::path relative = fs::relative(e.path(), root);
            relative.replace_extension();
            names.insert(folder + "/" + relative.generic_string());
        }
    }
    return names;
}

// One rasterisation of an atlas: every sprite inside its page, sized by its unit size times
// the scale, not fully transparent, framed by its extruded edge and apart from the others.
void CheckRasterisation(const fs::path& indexPath, double scale, const nlohmann::json& pageNames,
                        const nlohmann::json& placed, const nlohmann::json& units, std::set<std::string>& indexed) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's later
    // checks still run. The trace adds the scale to each failure message.
    SCOPED_TRACE("scale " + std::to_string(scale));
    std::vector<Page> pages;
    for (const nlohmann::json& name : pageNames) {
        const fs::path path = indexPath.parent_path() / name.get<std::string>();
        Page page;
        int channels = 0;
        // The final 4 makes stb_image deliver RGBA whatever the file holds, which `Page::At` and
        // the alpha test below depend on.
        page.pixels.reset(stbi_load(path.c_str(), &page.w, &page.h, &channels, 4));
        ASSERT_NE(page.pixels, nullptr) << path << ": " << stbi_failure_reason();
        // Pages grow with the scale from 2048 pixels at one pixel per unit.
        EXPECT_LE(page.w, std::ceil(2048 * std::max(1.0, scale)));
        // At scale 1.5 a side may reach 3072 pixels; at 0.72 the limit stays 2048, since the
        // factor never drops below 1.
        EXPECT_LE(page.h, std::ceil(2048 * std::max(1.0, scale)));
        pages.push_back(std::move(page));
    }
    ASSERT_FALSE(pages.empty());

    struct Box {
        std::string name;
        int page, x, y, w, h;
    };
    std::vector<Box> boxes;
    for (const auto& [name, s] : placed.items()) {
        indexed.insert(name);
        ASSERT_TRUE(units.contains(name)) << name << " is not in the main index";
        const nlohmann::json& unit = units.at(name);
        const Box box{name, s.at("page").get<int>(), s.at("x").get<int>(), s.at("y").get<int>(), s.at("w").get<int>(),
                      s.at("h").get<int>()};
        ASSERT_GE(box.page, 0) << name;
        ASSERT_LT(box.page, static_cast<int>(pages.size())) << name;
        const Page& page = pages[static_cast<std::size_t>(box.page)];
        // These four bounds leave one pixel free on every side of the sprite. The ring checks
        // below read column x - 1 and column x + w, so they would leave the page without them.
        ASSERT_GE(box.x, 1) << name << " leaves no room for its padding";
        ASSERT_GE(box.y, 1) << name;
        ASSERT_LE(box.x + box.w + 1, page.w) << name;
        ASSERT_LE(box.y + box.h + 1, page.h) << name;
        // Sizes are rounded to the nearest pixel but never to nothing: 100 units at 0.72 give 72
        // pixels, while half a unit gives 0.36, which rounds to 0 and is raised to 1.
        EXPECT_EQ(box.w, std::max(1L, std::lround(unit.at("unitW").get<double>() * scale))) << name;
        EXPECT_EQ(box.h, std::max(1L, std::lround(unit.at("unitH").get<double>() * scale))) << name;

        // One pixel with any alpha is enough, and both loops stop at the first one found.
        bool visible = false;
        for (int y = box.y; y < box.y + box.h && !visible; ++y) {
            for (int x = box.x; x < box.x + box.w && !visible; ++x) visible = page.At(x, y)[3] > 0;
        }
        EXPECT_TRUE(visible) << name << " is fully transparent";
        // The pixel ring around a sprite repeats its edge, so filtering never reaches a neighbour.
        for (int y = box.y; y < box.y + box.h; ++y) {
            ASSERT_TRUE(std::equal(page.At(box.x - 1, y), page.At(box.x - 1, y) + 4, page.At(box.x, y))) << name << " row " << y;
            ASSERT_TRUE(std::equal(page.At(box.x + box.w, y), page.At(box.x + box.w, y) + 4, page.At(box.x + box.w - 1, y)))
                << name << " row " << y;
        }
        for (int x = box.x; x < box.x + box.w; ++x) {
            ASSERT_TRUE(std::equal(page.At(x, box.y - 1), page.At(x, box.y - 1) + 4, page.At(x, box.y))) << name << " column " << x;
            ASSERT_TRUE(std::equal(page.At(x, box.y + box.h), page.At(x, box.y + box.h) + 4, page.At(x, box.y + box.h - 1)))
                << name << " column " << x;
        }
        boxes.push_back(box);
    }

    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            const Box& a = boxes[i];
            const Box& b = boxes[j];
            // Each box is widened by its ring before the comparison, so two rings may touch but
            // not share a pixel. With a at x = 1 and w = 10, its ring ends at column 11; b at x =
            // 13 starts its ring at 12 and passes, while x = 12 counts as overlapping if the rows
            // meet too.
            const bool overlap = a.page == b.page && a.x - 1 < b.x + b.w + 1 && b.x - 1 < a.x + a.w + 1 &&
                                 a.y - 1 < b.y + b.h + 1 && b.y - 1 < a.y + a.h + 1;
            EXPECT_FALSE(overlap) << a.name << " and " << b.name << " share pixels";
        }
    }
}

class AtlasOutput : public testing::TestWithParam<std::string> {};

// Runs once per art folder. The main rasterisation is checked first and fills `indexed`, the set
// of names each variant must then repeat exactly.
TEST_P(AtlasOutput, IndexesEverySvgOnceAtEveryScaleWithinItsPageWithoutOverlapAndWithExtrudedEdges) {
    const std::string folder = GetParam();
    const fs::path indexPath = BuiltContent() / "atlases" / (folder + ".json");
    const std::vector<std::uint8_t> text = ReadBytes(indexPath);
    ASSERT_FALSE(text.empty()) << indexPath << " is missing";
    const nlohmann::json index = nlohmann::json::parse(text.begin(), text.end());
    const double scale = index.at("scale").get<double>();
    ASSERT_GT(scale, 0);
    std::set<std::string> indexed;
    // The main index serves both as the placement to check and as the source of the unit sizes.
    CheckRasterisation(indexPath, scale, index.at("pages"), index.at("sprites"), index.at("sprites"), indexed);
    // Comparing whole sets catches both a drawing missing from the atlas and a sprite whose
    // drawing is gone.
    EXPECT_EQ(indexed, SvgSprites(folder));

    // The window sizes the game is drawn at most get a rasterisation of their own.
    std::set<double> scales;
    for (const nlohmann::json& variant : index.at("variants")) {
        const double extra = variant.at("scale").get<double>();
        EXPECT_GT(extra, 0);
        EXPECT_TRUE(scales.insert(extra).second) << extra << " twice";
        std::set<std::string> placed;
        // Variant placements are measured against the unit sizes of the main index, multiplied by
        // the variant's own scale.
        CheckRasterisation(indexPath, extra, variant.at("pages"), variant.at("sprites"), index.at("sprites"), placed);
        EXPECT_EQ(placed, indexed) << "at " << extra;
    }
    // Exact comparison of doubles works because the same decimal text parses to the same value.
    // Adding or dropping a variant scale means changing this set too.
    EXPECT_EQ(scales, (std::set<double>{0.72, 1.08, 1.5}));
}

// The folder name becomes part of the test name, so it may hold only letters, digits and
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(ShippedArt, AtlasOutput, testing::ValuesIn(ArtFolders()),
                         [](const testing::TestParamInfo<std::string>& param) { return param.param; });

TEST(AtlasOutput, WorldArtIsDrawnAtOneHundredUnitsPerWorldUnit) {
    const std::vector<std::uint8_t> text = ReadBytes(BuiltContent() / "atlases" / "world.json");
    ASSERT_FALSE(text.empty());
    const nlohmann::json sprites = nlohmann::json::parse(text.begin(), text.end()).at("sprites");
    for (const char* tile : {"world/ground_grass", "world/ground_dirt", "world/box_gift", "world/box_gift_open", "world/brick"}) {
        ASSERT_TRUE(sprites.contains(tile)) << tile;
        EXPECT_EQ(sprites[tile]["unitW"].get<double>(), 100.0) << tile;
        EXPECT_EQ(sprites[tile]["unitH"].get<double>(), 100.0) << tile;
    }
    ASSERT_TRUE(sprites.contains("world/background_sky"));
    // At one hundred units per world unit, the sky covers 19.2 by 10.8 world units.
    EXPECT_EQ(sprites["world/background_sky"]["unitW"].get<double>(), 1920.0);
    EXPECT_EQ(sprites["world/background_sky"]["unitH"].get<double>(), 1080.0);
}

}  // namespace
}  // namespace jf::test
