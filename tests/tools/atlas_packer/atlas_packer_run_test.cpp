// The packer run on a small art folder: the groups its atlas.json names get pages of their own,
// at every scale, sprite names stay as they were, and bad settings fail naming the file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A fresh art folder "<case>/art" holding one square SVG per name and `settings` as atlas.json.
fs::path ArtFolder(const std::string& name, const std::vector<std::pair<std::string, int>>& squares,
                   const std::string& settings) {
    // Deletes the whole case folder, including `out`, so results of an earlier test run cannot
    // satisfy a check. Cases need different names to keep their folders apart.
    const fs::path root = fs::path(JF_TOOL_TEST_DIR) / name;
    fs::remove_all(root);
    const fs::path art = root / "art";
    fs::create_directories(art);
    for (const auto& [sprite, size] : squares) {
        std::ofstream(art / (sprite + ".svg")) << "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 " << size << " "
                                               << size << "'><rect width='" << size << "' height='" << size
                                               << "' fill='#c04020'/></svg>";
    }
    // Empty settings leave atlas.json out altogether instead of writing an empty file.
    if (!settings.empty()) std::ofstream(art / "atlas.json") << settings;
    return art;
}

// `status` is what std::system returned: 0 means success, but another value need not be the exit
// code itself. `output` joins standard output and standard error.
struct PackerRun {
    int status = 0;
    std::string output;
};

// Runs the packer on `art` with extra scale 2, writing `<case>/out/art.json`.
PackerRun Pack(const fs::path& art) {
    const fs::path log = art.parent_path() / "packer.log";
    // Standard error is redirected after standard output so that both reach the log, which lies
    // beside `art` and not among the packer's input.
    const std::string command = std::string(JF_ATLAS_PACKER) + " --in " + art.string() + " --out " +
                                (art.parent_path() / "out" / "art.json").string() + " --scales 2 > " + log.string() +
                                " 2>&1";
    PackerRun run;
    run.status = std::system(command.c_str());
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

// Reads the index of the last Pack on this folder, so check that run's status first; parsing
// throws when there is no valid file.
nlohmann::json Index(const fs::path& art) {
    std::ifstream in(art.parent_path() / "out" / "art.json");
    return nlohmann::json::parse(in);
}

// The pages a set of sprites lands on in one scale's "sprites".
std::set<int> PagesOf(const nlohmann::json& sprites, const std::vector<std::string>& names) {
    std::set<int> pages;
    // The index puts the art folder's name before each sprite, as in "art/hud_jump", while group
    // prefixes match the bare "hud_jump". A missing sprite makes `at` throw.
    for (const std::string& name : names) pages.insert(sprites.at("art/" + name).at("page").get<int>());
    return pages;
}

// Three sprites match "hud", one matches "home" and two match neither, giving pages 0, 1 and 2 in
// the order the groups are written.
TEST(AtlasPacker, PacksEachGroupOnPagesOfItsOwnAtEveryScale) {
    const fs::path art = ArtFolder("grouped",
                                   {{"hud_jump", 40}, {"hud_left", 40}, {"portrait_a", 30}, {"home_bg", 300},
                                    {"panel", 60}, {"star", 20}},
                                   R"({"groups": {"hud": ["hud_", "portrait_"], "home": ["home_"]}})");
    const PackerRun run = Pack(art);
    ASSERT_EQ(run.status, 0) << run.output;
    const nlohmann::json index = Index(art);
    EXPECT_EQ(index.at("pages"), nlohmann::json({"art_0.png", "art_1.png", "art_2.png"}));
    ASSERT_EQ(index.at("variants").size(), 1u);
    EXPECT_EQ(index.at("variants")[0].at("pages"), nlohmann::json({"art@2_0.png", "art@2_1.png", "art@2_2.png"}));
    // Page numbers start at 0 within each scale, so the same expectations hold for the base
    // sprites and the scale 2 variant. The count of 6 shows that no sprite was dropped or added.
    for (const nlohmann::json* sprites : {&index.at("sprites"), &index.at("variants")[0].at("sprites")}) {
        EXPECT_EQ(sprites->size(), 6u);
        EXPECT_EQ(PagesOf(*sprites, {"hud_jump", "hud_left", "portrait_a"}), std::set<int>{0});
        EXPECT_EQ(PagesOf(*sprites, {"home_bg"}), std::set<int>{1});
        EXPECT_EQ(PagesOf(*sprites, {"panel", "star"}), std::set<int>{2});
    }
    for (const char* page : {"art_0.png", "art_1.png", "art_2.png", "art@2_2.png"})
        EXPECT_TRUE(fs::exists(art.parent_path() / "out" / page)) << page;

    // Without groups the same folder fits one page, and the pages of the grouped run are gone.
    fs::remove(art / "atlas.json");
    // Runs again in the same folder without ArtFolder, which would wipe `out`. The grouped pages
    // are therefore still there, and the packer itself has to remove those it no longer writes, at
    // both scales.
    ASSERT_EQ(Pack(art).status, 0);
    EXPECT_EQ(Index(art).at("pages"), nlohmann::json({"art_0.png"}));
    EXPECT_FALSE(fs::exists(art.parent_path() / "out" / "art_1.png"));
    EXPECT_FALSE(fs::exists(art.parent_path() / "out" / "art@2_2.png"));
}

TEST(AtlasPacker, BadGroupsFailNamingTheFileAndTheField) {
    struct Case {
        const char* name;
        const char* settings;
        const char* message;
    };
    const Case cases[] = {
        {"typo", R"({"groups": {"hud": ["hdu_"]}})", "field \"groups\", group \"hud\": prefix \"hdu_\" starts no sprite's name"},
        {"twice", R"({"groups": {"hud": ["hud_"], "jump": ["hud_jump"]}})",
         "field \"groups\": sprite \"hud_jump\" is in group \"hud\" (\"hud_\") and in group \"jump\" (\"hud_jump\")"},
        {"shape", R"({"groups": {"hud": "hud_"}})", "field \"groups\", group \"hud\": must list name prefixes"},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder. "hud_jump" starts with both "hud_" and "hud_jump", which
        // triggers the "twice" error.
        const fs::path art = ArtFolder(std::string("bad_") + c.name, {{"hud_jump", 40}, {"panel", 60}}, c.settings);
        const PackerRun run = Pack(art);
        EXPECT_NE(run.status, 0) << c.name;
        // Searches within the output, since other text may surround the message. The expected path
        // is canonical, meaning absolute with symbolic links resolved, so the folder must exist at
        // this point.
        EXPECT_NE(run.output.find((fs::canonical(art) / "atlas.json").string() + ": " + c.message), std::string::npos)
            << c.name << ": " << run.output;
    }
}

}  // namespace
