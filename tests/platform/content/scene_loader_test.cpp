// Background scene loading: progress stops at exactly 0.9 until activation is allowed, then the
// old scene (all but its survivors) is replaced on the main thread; a broken scene changes nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/content/scene_loader.hpp"
#include "platform/content/template_library.hpp"
#include "test_components.hpp"

namespace jf::test {
namespace {

// Runs a scene frame by frame while SceneLoader reads a scene file in the background, and checks
// what the scene holds before, during and after the switch. The fixture gives the scene a
// TemplateLibrary as a service and two objects: LoadingScreen, which the switch removes, and
// Bridge, which outlives it. Each test starts a load, polls the operation through RunUntilReady
// and then looks objects up by name. The scene text puts a reference, a button binding and a
// nested template into one load.
const char* const kGameScene = R"({"objects": [
    {"name": "Managers", "components": [{"type": "Marker", "value": 3}]},
    {"name": "Canvas", "children": [
        {"name": "Home", "components": [{"type": "Screen"}]},
        {"name": "PlayBtn", "components": [{"type": "Gadget", "other": {"ref": "/Managers"}, "onClick": ["Screen.Pressed"]}]}
    ]},
    {"template": "coin", "position": [1, 2, 0]}
]})";

class SceneLoaderTest : public ::testing::Test {
protected:
    SceneLoaderTest() : dir("scene_loader") {
        RegisterTestComponents(registry);
        dir.Write("prefabs/coin.json", R"({"objects": [{"name": "Coin", "components": [{"type": "Marker", "value": 1}]}]})");
        dir.Write("scenes/game.json", kGameScene);
        // The value "open" is text where Marker takes an int, so this scene is valid JSON that
        // fails only when its fields are read.
        dir.Write("scenes/broken.json", R"({"objects": [{"name": "Managers", "children": [
            {"name": "Gate", "components": [{"type": "Marker", "value": "open"}]}]}]})");
        scene.SetService(std::make_shared<TemplateLibrary>(registry, dir.path));
        scene.CreateObject("LoadingScreen");
        scene.CreateObject("Bridge").DontDestroyOnLoad();
    }

    // Runs frames until the load is ready (or done); the loader thread needs real time.
    std::vector<float> RunUntilReady(const AsyncOperation& op) {
        std::vector<float> seen;
        // Each round sleeps at least 1 ms, so a load that never gets ready ends the loop after
        // 5000 rounds, some five seconds or more, and the expectations of the test fail instead of
        // the run hanging.
        for (int i = 0; i < 5000 && op.progress() < 0.9f && !op.isDone(); ++i) {
            scene.Frame(0.016f);
            seen.push_back(op.progress());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The loop stops at 0.9, where the new scene may not be in place yet. This further frame
        // lets an allowed activation happen: BuildIndexNamesTheScene expects isDone right after
        // the call.
        scene.Frame(0.016f);
        seen.push_back(op.progress());
        return seen;
    }

    Registry registry;
    TempDir dir;
    // Declared last and so destroyed first, while the registry and the folder that its library was
    // built from still exist.
    Scene scene;
};

TEST_F(SceneLoaderTest, ProgressHoldsAtExactlyNineTenthsUntilActivationIsAllowed) {
    auto op = scene.System<SceneLoader>().LoadAsync("game");
    // Set before the first frame runs; otherwise the switch could happen before the held state is
    // looked at.
    op->allowSceneActivation = false;
    const std::vector<float> seen = RunUntilReady(*op);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]) << "progress only grows";
    // The exact comparison is intended: 0.9f is the value callers wait for, and a result slightly
    // below it would keep a loop such as the one in RunUntilReady running.
    EXPECT_EQ(op->progress(), 0.9f);
    for (int i = 0; i < 10; ++i) scene.Frame(0.016f);
    EXPECT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_NE(scene.Find("LoadingScreen"), nullptr);
    EXPECT_EQ(scene.Find("Managers"), nullptr);

    op->allowSceneActivation = true;
    // One frame is enough for the whole switch once it is allowed, as nothing is left to read.
    scene.Frame(0.016f);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(scene.Find("LoadingScreen"), nullptr);
    EXPECT_NE(scene.Find("Bridge"), nullptr);
    GameObject* managers = scene.Find("Managers");
    ASSERT_NE(managers, nullptr);
    EXPECT_EQ(managers->GetComponent<Marker>()->value, 3);
    GameObject* coin = scene.Find("Coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->transform().position(), Vec3(1, 2, 0));
    auto* button = scene.FindObjectOfType<Gadget>();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->awokeWithOther);
    EXPECT_EQ(button->other.Get(), managers);
    button->onClick.Invoke();
    EXPECT_EQ(scene.FindObjectOfType<Screen>()->presses, 1);
    EXPECT_EQ(scene.System<SceneLoader>().pending(), 0u);
}

TEST_F(SceneLoaderTest, BrokenSceneFailsAndLeavesTheCurrentSceneAlone) {
    auto op = scene.System<SceneLoader>().LoadAsync("broken");
    RunUntilReady(*op);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    EXPECT_LT(op->progress(), 0.9f);
    ASSERT_EQ(op->errors().size(), 1u);
    EXPECT_EQ(op->errors()[0].What(), (dir.path / "scenes/broken.json").generic_string() +
                                          ": object \"Managers/Gate\", component \"Marker\", field \"value\": "
                                          "expected int, got \"open\"");
    EXPECT_NE(scene.Find("LoadingScreen"), nullptr);
    EXPECT_EQ(scene.Find("Managers"), nullptr);
    // The two are LoadingScreen and Bridge, so no part of the broken scene was built.
    EXPECT_EQ(scene.objectCount(), 2u);
}

TEST_F(SceneLoaderTest, BuildIndexNamesTheScene) {
    SceneLoader& loader = scene.System<SceneLoader>();
    loader.SetBuildScenes({"loading", "game"});
    // Indexes count from 0: 1 is "game" and 2 is one past the end. The operation for a bad index
    // comes back already failed, before a frame has run.
    auto missing = loader.LoadAsync(2);
    EXPECT_TRUE(missing->isDone());
    EXPECT_TRUE(missing->failed());
    auto op = loader.LoadAsync(1);
    RunUntilReady(*op);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_NE(scene.Find("Managers"), nullptr);
}

}  // namespace
}  // namespace jf::test
