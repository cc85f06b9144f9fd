// The loading screen: the percentage and the bar for a progress, the gate at the held 0.9, and
// the shipped loading scene bringing up the game scene with and without tips.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/game_content.hpp"
#include "core/map_manager.hpp"
#include "platform/content/scene_loader.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/prefs/memory_prefs.hpp"
#include "platform/services/analytics.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "screens/loading_ui.hpp"
#include "screens/transition_ui.hpp"
#include "screens/ui_manager.hpp"
#include "support/case_names.hpp"
#include "support/scene_tree.hpp"

namespace jf {
namespace {

struct ProgressCase {
    const char* title;
    float progress;
    const char* text;
    float fill;
    bool activates;
};
void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.title; }

class LoadingUIProgress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(LoadingUIProgress, ShowsThePercentageAndTheBarAndOpensTheGateAtTheHold) {
    const ProgressCase& c = GetParam();
    Scene scene;
    GameObject& screen = scene.CreateObject("Loading");
    auto& ui = screen.AddComponent<LoadingUI>();
    auto& txt = scene.CreateObject("Percent", &screen.transform()).AddComponent<Text>();
    auto& img = scene.CreateObject("Fill", &screen.transform()).AddComponent<Image>();
    ui.loadingTxt = txt.SelfRef(&txt);
    ui.loadingImg = img.SelfRef(&img);
    EXPECT_EQ(ui.ShowProgress(c.progress), c.activates);
    EXPECT_EQ(txt.text, c.text);
    EXPECT_FLOAT_EQ(img.fillAmount, c.fill);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadingUIProgress,
    ::testing::Values(ProgressCase{"started", 0.0f, "0%", 0.0f, false},
                      ProgressCase{"partly loaded", 0.456f, "46%", 0.456f, false},
                      ProgressCase{"just below the hold", 0.899f, "90%", 0.899f, false},
                      ProgressCase{"held", 0.9f, "90%", 1.0f, true},
                      ProgressCase{"held a rounding step above", std::nextafter(0.9f, 1.0f), "90%", 1.0f, true},
                      ProgressCase{"held a little above", 0.9004f, "90%", 1.0f, true}),
    testing::ByTitle{});

/// The shipped loading scene in a headless scene, run the way a headless game runs it: the
/// loader's files are read before every frame.
struct LoadingRun {
    GameContent content;
    Scene scene{1};
    std::vector<std::string> texts;  // the percentage after each frame, as long as it shows

    LoadingRun() {
        scene.SetService<Prefs>(std::make_shared<MemoryPrefs>());
        scene.SetService<AnalyticsService>(std::make_shared<RecordingAnalytics>());
        content.Provide(scene);
        std::vector<ContentError> errors;
        EXPECT_TRUE(content.LoadSceneNow(scene, "loading", errors)) << (errors.empty() ? "" : errors.front().What());
    }
    LoadingUI* screen() { return scene.FindObjectOfType<LoadingUI>(); }
    /// Runs frames until the game scene's screen registry is up (at most `frames`).
    bool RunUntilTheGame(int frames) {
        for (int i = 0; i < frames; ++i) {
            if (SceneLoader* loader = scene.FindSystem<SceneLoader>()) loader->WaitUntilRead();
            scene.Frame(0.02f);
            if (scene.FindObjectOfType<UIManager>()) return true;
        }
        return false;
    }
};

struct TipsCase {
    const char* title;
    bool keepTips;
    int shown;  // tips switched on
};
void PrintTo(const TipsCase& c, std::ostream* os) { *os << c.title; }

class LoadingUIScene : public ::testing::TestWithParam<TipsCase> {};

TEST_P(LoadingUIScene, ShowsItsTipAndBringsUpTheGameSceneAtTheHold) {
    const TipsCase& c = GetParam();
    LoadingRun run;
    LoadingUI* screen = run.screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->tips.size(), 4u);
    if (!c.keepTips) screen->tips.clear();
    // The screen stays after the switch so that what it showed last can be read.
    GameObject& canvas = screen->gameObject();
    canvas.DontDestroyOnLoad();
    Text* percent = screen->loadingTxt.Get();
    Image* bar = screen->loadingImg.Get();
    ASSERT_TRUE(percent && bar);

    ASSERT_TRUE(run.RunUntilTheGame(200)) << "the game scene came up";
    int shown = 0;
    for (Transform* tip : testing::Child(canvas, "Tips").transform().children()) shown += tip->gameObject().activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(percent->text, "90%");
    EXPECT_EQ(bar->fillAmount, 1.0f);
    EXPECT_NE(MapManager::Registered(), nullptr);
    EXPECT_NE(TransitionUI::Current(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadingUIScene,
                         ::testing::Values(TipsCase{"with its tips", true, 1}, TipsCase{"without tips", false, 0}),
                         testing::ByTitle{});

}  // namespace
}  // namespace jf
