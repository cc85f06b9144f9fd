// The shipped game scene and levels in-process: what a level start builds and logs, what a
// replay of a level finds, the idle gag of a player standing still, and how each character
// looks in the first level.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "core/character_view.hpp"
#include "core/map_controller.hpp"
#include "platform/content/json_file.hpp"
#include "support/game_fixture.hpp"
#include "support/test_files.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/virtual_camera.hpp"
#include "platform/render/window.hpp"
#include "platform/content/template_library.hpp"
#include "platform/ui/ui_system.hpp"

namespace jf {
namespace {

using testing::GameFixture;

TEST(GameScene, LevelStartLogsTheLevelAndTheCharacter) {
    struct Case {
        int skin;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {0, {"app_open", "game_play_level_1", "play_character_gorvin"}},
        {3, {"app_open", "game_play_level_1", "play_character_panda"}},
        {4, {"app_open", "game_play_level_1"}},  // no character of that number: only the level event
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin);
        // A new game for each skin, because events pile up over a game's life: a second start in
        // the same game would append to the list and not begin again with app_open. The whole list
        // is compared, so an extra, missing or reordered event fails too.
        GameFixture game(c.skin);
        ASSERT_TRUE(game.loaded) << JoinErrors(game.errors);
        game.StartLevel(1);
        EXPECT_EQ(game.analytics->events, c.events);
    }
}

TEST(GameScene, StartPlacesThePlayerAndTheCameraAtTheLevelsMarks) {
    GameFixture game;
    ASSERT_TRUE(game.loaded) << JoinErrors(game.errors);
    EXPECT_FALSE(game.player().gameObject().activeSelf());  // hidden until a level starts
    game.StartLevel(1);
    MapController* map = MapManager::Instance()->currentMap.Get();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(game.player().gameObject().activeSelf());
    EXPECT_TRUE(game.player().playerHasControl);
    Vec3 p = game.player().transform().position();
    EXPECT_NEAR(p.x, map->pointCharacter.x, 0.01f);
    VirtualCamera* cam = MapManager::Instance()->camVirtual.Get();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->followOffset, map->offsetCam);
    // The camera stays inside the level's bounds.
    Camera* view = Camera::Main(*game.scene);
    ASSERT_NE(view, nullptr);
    EXPECT_GE(view->ViewRect().x, -0.01f);
    EXPECT_GE(view->ViewRect().y, -0.01f);
}

TEST(GameScene, ReplayingALevelGivesAFreshMapAndEmptiesThePool) {
    GameFixture game;
    ASSERT_TRUE(game.loaded) << JoinErrors(game.errors);
    game.StartLevel(1);
    MapManager& maps = *MapManager::Instance();
    // A reference that turns false when its object is destroyed; a plain pointer to the old map
    // could not be tested after the replay.
    ObjectRef oldMap = maps.currentMap->gameObject().Self();
    GameObject* goal = game.scene->Find("Goal");
    ASSERT_NE(goal, nullptr);
    goal->SetActive(false);  // as if a trick had taken it away
    // Parented to the manager's pool and not to the map, so tearing down the old map alone would
    // leave it alive.
    GameObject& bullet = game.scene->CreateObject("Bullet", &maps.mapPool->transform());
    ObjectRef bulletRef = bullet.Self();
    game.Step(30);
    game.StartLevel(1);
    EXPECT_FALSE(oldMap);
    EXPECT_FALSE(bulletRef);
    ASSERT_TRUE(maps.currentMap);
    // If the replay kept the old map, its goal would still be switched off, and this lookup or the
    // activeSelf check below would fail.
    GameObject* freshGoal = game.scene->Find("Goal");
    ASSERT_NE(freshGoal, nullptr);
    EXPECT_TRUE(freshGoal->activeSelf());
}

// A step is 0.02 s here, 1000 of them making the 20 s. The five seconds count from the end of a
// gag, not from its start: were the gag 1.5 s long, the switches would come at about 5.0 and 11.5.
TEST(GameScene, StandingStillPlaysTheIdleGagEveryFiveSecondsAfterTheLastOne) {
    GameFixture game;
    ASSERT_TRUE(game.loaded) << JoinErrors(game.errors);
    game.StartLevel(1);
    CharacterView& view = *game.player().View();
    SkeletonAnimation* skeleton = view.SkeletonCharacter();
    ASSERT_NE(skeleton, nullptr);
    ASSERT_GT(view.duration, 0.0f);
    auto playing = [&] { return skeleton->AnimationName(); };
    // Times of the switches into "idle 1" over 20 s of standing still.
    std::vector<double> gags;
    std::string last = playing();
    EXPECT_EQ(last, "idle");
    double started = game.scene->time().time;
    for (int i = 0; i < 1000; ++i) {
        game.Step(1);
        std::string now = playing();
        // Only the change into the gag counts. Without the look at the last name, each step during
        // which it plays would add a time.
        if (now == "idle 1" && last != "idle 1") gags.push_back(game.scene->time().time - started);
        last = now;
    }
    ASSERT_GE(gags.size(), 2u);
    EXPECT_NEAR(gags[0], 5.0, 0.1);
    EXPECT_NEAR(gags[1] - gags[0], 5.0 + view.duration, 0.1);
}

TEST(GameScene, EachCharacterInTheFirstLevel) {
    std::string error;
    auto window = Window::Open(WindowSettings::HeadlessPictures(640, 360), &error);
    ASSERT_TRUE(window) << error;
    std::string dir = std::string(JF_TEST_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);
    const char* names[] = {"gorvin", "nekoshi", "bruk", "panda"};
    std::vector<std::vector<Uint32>> figures;
    for (int skin = 0; skin < 4; ++skin) {
        GameFixture game(skin);
        ASSERT_TRUE(game.loaded) << JoinErrors(game.errors);
        game.StartLevel(1);
        game.Step(25);
        DrawScene(*game.scene, window->renderer());
        std::string path = dir + "/level_01_" + names[skin] + ".png";
        // Taken between drawing and Present, because SDL does not promise what the back buffer
        // holds once it has been presented.
        ASSERT_TRUE(window->Screenshot(path, &error)) << error;
        window->Present();
        // Read back the pixels around the player: each character must look different.
        Camera* cam = Camera::Main(*game.scene);
        ASSERT_NE(cam, nullptr);
        Vec3 feet = cam->WorldToScreenPoint(game.player().transform().position());
        SDL_Surface* shot = IMG_Load(path.c_str());
        ASSERT_NE(shot, nullptr);
        // One fixed format of four bytes a pixel, whatever the PNG was loaded as, so that a pixel
        // can be read and compared as one Uint32.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(shot);
        std::vector<Uint32> box;
        // Screen points count y upwards from the bottom, picture rows downwards from the top: in a
        // picture 360 high, feet at y 100 are in row 260.
        int cx = static_cast<int>(feet.x), cy = rgba->h - static_cast<int>(feet.y);
        // A box 28 wide and 36 high standing on the feet, which must lie wholly inside the
        // picture. The pitch is in bytes and may include padding, hence the division by 4 for the
        // row length in pixels.
        for (int y = cy - 36; y < cy; ++y)
            for (int x = cx - 14; x < cx + 14; ++x)
                box.push_back(static_cast<Uint32*>(rgba->pixels)[y * (rgba->pitch / 4) + x]);
        SDL_FreeSurface(rgba);
        figures.push_back(box);
    }
    // Each pair once, six in all: b starts after a, so no figure is compared with itself.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) EXPECT_NE(figures[a], figures[b]) << names[a] << " looks like " << names[b];
}

}  // namespace
}  // namespace jf

namespace jf {
namespace {

TEST(GameScene, MapManagerListsEveryLevelOnDiskInOrder) {
    GameFixture game;
    ASSERT_TRUE(game.loaded) << JoinErrors(game.errors);
    std::vector<std::string> listed;
    // An empty place is listed as (none), so it shows up in the failure message instead of being
    // dereferenced.
    for (const PrefabRef& map : MapManager::Instance()->prefabMaps) listed.push_back(map ? map->name() : "(none)");
    // Order matters because a level's number is its place in the list plus one: level_02 is
    // prefabMaps[1].
    EXPECT_EQ(listed, game.content.library()->LevelNames())
        << "list every level_NN.tmj in prefabMaps of content/scenes/game.json, in number order";
}

TEST(GameScene, ABrokenLevelIsLeftOutOnceAndTheOtherLevelsStillPlay) {
    testing::TempDir dir("broken_level");
    const std::filesystem::path copy = dir.path / "content";
    std::filesystem::copy(JF_SOURCE_CONTENT_DIR, copy, std::filesystem::copy_options::recursive);
    const std::filesystem::path level = copy / "levels/level_02.tmj";
    std::vector<ContentError> readErrors;
    auto map = ReadJsonFile(level, level.string(), readErrors);
    ASSERT_TRUE(map) << JoinErrors(readErrors);
    // The file stays valid JSON with one field of the wrong kind, so the failure comes from
    // filling in the component and not from parsing.
    for (Json& p : (*map)["properties"])
        if (p["name"] == "offsetCam") p["value"] = "sideways";
    // The temporary stream is closed at the end of this statement, so the whole file is written
    // out before a game reads it.
    std::ofstream(level, std::ios::binary | std::ios::trunc) << map->dump();

    // Read as a load reads it, and read ahead first as the game does while its window opens.
    for (bool readAhead : {false, true}) {
        SCOPED_TRACE(readAhead ? "read ahead" : "read by the load");
        // Created before the game, as the lines looked for are logged while it loads.
        testing::LogCatcher log;
        GameFixture game(0, copy.string(), nullptr, readAhead);
        ASSERT_TRUE(game.loaded) << JoinErrors(game.errors);
        MapManager& maps = *MapManager::Instance();
        ASSERT_EQ(maps.levelCount(), static_cast<int>(game.content.library()->LevelNames().size()))
            << "the broken level keeps its number";
        EXPECT_FALSE(maps.prefabMaps[1]);
        std::vector<std::string> aboutTheLevel;
        for (const std::string& line : log.lines)
            if (line.find("level_02") != std::string::npos) aboutTheLevel.push_back(line);
        // One line for the level and one for the field at fault. A read ahead that reported the
        // errors as well as the load would give more than two.
        ASSERT_EQ(aboutTheLevel.size(), 2u) << ::testing::PrintToString(log.lines);
        EXPECT_EQ(aboutTheLevel[0], "error: " + level.generic_string() + ": the level cannot be loaded and is left out of the game");
        EXPECT_TRUE(aboutTheLevel[1].starts_with("error: " + level.generic_string() +
                                                 ": object \"level_02\", component \"MapController\", field \"offsetCam\": "))
            << aboutTheLevel[1];

        game.StartLevel(1);
        ASSERT_TRUE(maps.currentMap);
        // Starting the empty place tears the last level down and builds nothing.
        game.StartLevel(2);
        EXPECT_FALSE(maps.currentMap);
        EXPECT_EQ(game.scene->Find("Goal"), nullptr);
        game.StartLevel(3);
        ASSERT_TRUE(maps.currentMap);
        EXPECT_EQ(maps.currentMap->gameObject().name, "level_03");
        // Starting the empty level 2 logs nothing, so the list goes from level 1 straight to level
        // 3.
        EXPECT_EQ(game.analytics->events,
                  (std::vector<std::string>{"app_open", "game_play_level_1", "play_character_gorvin", "game_play_level_3", "play_character_gorvin"}));
    }
}

}  // namespace
}  // namespace jf
