// The benchmark level of bench/content/levels/ (never shipped) loads from the shipped templates
// and stays the busy scene the frame benchmarks and the window measurement play: twenty walkers
// pacing their platforms, three running belts, and the player idle at the start the whole time.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/enemy_controller.hpp"
#include "level_objects/grounds_and_movers.hpp"
#include "platform/content/template_library.hpp"
#include "support/game_fixture.hpp"

namespace jf::testing {
namespace {

TEST(BenchLevel, StaysBusyWhileThePlayerIdles) {
    GameFixture game;
    ASSERT_TRUE(game.loaded) << JoinErrors(game.errors);
    const std::string path = JF_SOURCE_CONTENT_DIR "/../bench/content/levels/busy_scene.tmj";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<ContentError> errors;
    PrefabRef map = game.content.library()->AddLevel("busy_scene", text.str(), path, errors);
    ASSERT_TRUE(map) << JoinErrors(errors);
    MapManager::Instance()->prefabMaps.push_back(map);
    game.StartLevel(MapManager::Instance()->levelCount());

    std::vector<EnemyController*> walkers = game.scene->FindObjectsOfType<EnemyController>();
    ASSERT_EQ(walkers.size(), 20u);
    EXPECT_EQ(game.scene->FindObjectsOfType<Conveyor>().size(), 3u);
    std::vector<float> heights;
    game.Step(25);  // the walkers land on their platforms
    for (EnemyController* w : walkers) heights.push_back(w->transform().position().y);
    const float start = game.player().transform().position().x;

    game.Step(500);  // ten seconds
    EXPECT_FALSE(game.player().dead());
    EXPECT_NEAR(game.player().transform().position().x, start, 0.05f);
    for (std::size_t i = 0; i < walkers.size(); ++i) {
        ASSERT_TRUE(walkers[i]->gameObject().activeInHierarchy()) << "walker " << i;
        EXPECT_NEAR(walkers[i]->transform().position().y, heights[i], 0.1f) << "walker " << i << " left its platform";
    }
}

}  // namespace
}  // namespace jf::testing
