// The fade of the game scene: to black, the action at full black, a hold and back; presses
// stopped while it runs; a second call waits for the first.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "platform/content/template.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/ui_system.hpp"
#include "screens/animated_button.hpp"
#include "screens/home_ui.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/setting_ui.hpp"
#include "screens/transition_ui.hpp"
#include "screens/ui_manager.hpp"
#include "support/case_names.hpp"
#include "support/game_fixture.hpp"

namespace jf {
namespace {

using testing::GameFixture;

constexpr float kFrame = 0.02f;

/// The shipped game scene with its transition, and what the actions saw when they ran.
struct Fade {
    GameFixture game;
    TransitionUI* transition = nullptr;
    struct Run {
        std::string name;
        double at;    // seconds after the first fade was started
        float alpha;  // of the fade image then
    };
    std::vector<Run> runs;
    double start = 0.0;
    long frames = 0;  // since the first fade was started

    Fade() {
        EXPECT_TRUE(game.loaded) << (game.errors.empty() ? "" : game.errors.front().What());
        transition = TransitionUI::Current();
    }
    double now() const { return game.scene->time().time; }
    float alpha() const { return transition->transitionImg->color.a; }
    bool shown() const { return transition->gameObject().activeSelf(); }
    ListenerList Action(std::string name) {
        ListenerList list;
        list.AddListener([this, name] { runs.push_back({name, now() - start, alpha()}); });
        return list;
    }
    /// Starts the first fade; times count from here.
    void Begin(ListenerList callback = {}) {
        start = now();
        frames = 0;
        transition->OnStart(std::move(callback));
    }
    void Step() {
        game.Step(1);
        ++frames;
    }
    /// Runs frames of 0.02 s until `seconds` have passed since `Begin`.
    void RunTo(double seconds) {
        while (frames < std::lround(seconds / kFrame)) Step();
    }
};

TEST(TransitionUI, TheGameSceneHoldsOneTransitionSwitchedOffAndClear) {
    Fade f;
    ASSERT_NE(f.transition, nullptr);
    ASSERT_NE(f.transition->transitionImg.Get(), nullptr);
    EXPECT_FALSE(f.shown());
    EXPECT_FALSE(f.transition->fading());
    EXPECT_EQ(f.transition->transitionImg->color, Color::Clear());
}

TEST(TransitionUI, FadesToBlackRunsTheActionOnceHoldsAndFadesBack) {
    Fade f;
    f.Begin(f.Action("change"));
    EXPECT_TRUE(f.shown());
    EXPECT_EQ(f.transition->transitionImg->color, (Color{0, 0, 0, 0}));
    f.RunTo(0.24);
    EXPECT_NEAR(f.alpha(), 0.48f, 1e-4f) << "linear to black";
    f.RunTo(0.48);
    EXPECT_TRUE(f.runs.empty());
    f.RunTo(0.5);
    ASSERT_EQ(f.runs.size(), 1u);
    EXPECT_NEAR(f.runs[0].at, 0.5, 1e-4);
    EXPECT_EQ(f.runs[0].alpha, 1.0f) << "the action runs at full black";
    f.RunTo(0.98);
    EXPECT_EQ(f.alpha(), 1.0f) << "black for half a second after the action";
    f.RunTo(1.02);
    EXPECT_NEAR(f.alpha(), 0.96f, 1e-4f);
    f.RunTo(1.26);
    EXPECT_NEAR(f.alpha(), 0.48f, 1e-4f) << "linear back to the picture";
    f.RunTo(1.48);
    EXPECT_TRUE(f.shown());
    f.RunTo(1.5);
    EXPECT_FALSE(f.shown());
    EXPECT_FALSE(f.transition->fading());
    EXPECT_EQ(f.alpha(), 0.0f);
    f.RunTo(3.0);
    EXPECT_EQ(f.runs.size(), 1u);
}

TEST(TransitionUI, WithoutAnActionItOnlyFadesOutAndIn) {
    Fade f;
    f.Begin();
    f.RunTo(0.5);
    EXPECT_EQ(f.alpha(), 1.0f);
    f.RunTo(1.5);
    EXPECT_FALSE(f.shown());
    EXPECT_EQ(f.alpha(), 0.0f);
}

/// A second call during a fade, at some moment of it.
struct SecondCallCase {
    const char* title;
    double at;  // seconds after the first call; < 0: from inside the first action
};
void PrintTo(const SecondCallCase& c, std::ostream* os) { *os << c.title; }

class TransitionUISecondCall : public ::testing::TestWithParam<SecondCallCase> {};

TEST_P(TransitionUISecondCall, WaitsForTheFirstFadeAndRunsItsActionOnce) {
    const SecondCallCase& c = GetParam();
    Fade f;
    ListenerList first = f.Action("first");
    if (c.at < 0) first.AddListener([&f] { f.transition->OnStart(f.Action("second")); });
    f.Begin(first);
    if (c.at >= 0) {
        f.RunTo(c.at);
        f.transition->OnStart(f.Action("second"));
    }
    f.RunTo(1.5);
    EXPECT_TRUE(f.shown()) << "the second fade follows at once";
    EXPECT_TRUE(f.transition->fading());
    f.RunTo(4.0);
    ASSERT_EQ(f.runs.size(), 2u);
    EXPECT_EQ(f.runs[0].name, "first");
    EXPECT_EQ(f.runs[1].name, "second");
    for (const Fade::Run& r : f.runs) EXPECT_EQ(r.alpha, 1.0f) << r.name << " runs at full black";
    // The second fade starts when the first is over: its action comes a whole fade later.
    EXPECT_NEAR(f.runs[1].at, 2.0, 1e-4);
    EXPECT_FALSE(f.shown());
    EXPECT_FALSE(f.transition->fading());
}

INSTANTIATE_TEST_SUITE_P(Cases, TransitionUISecondCall,
                         ::testing::Values(SecondCallCase{"while_fading_to_black", 0.2},
                                           SecondCallCase{"from_inside_the_first_action", -1},
                                           SecondCallCase{"while_holding_black", 0.8},
                                           SecondCallCase{"while_fading_back", 1.3}),
                         testing::ByTitle{});

TEST(TransitionUI, ASceneWithoutTheFadeImageDoesNotLoad) {
    GameContent content;
    for (const char* img : {"", R"(, "transitionImg": null)"}) {
        std::string text = std::string(R"({"objects": [{"name": "Transition", "components": [{"type": "TransitionUI")") + img + "}]}]}";
        ParseOptions options;
        options.file = "fade.json";
        options.registry = &content.registry();
        options.singleRoot = false;
        std::vector<ContentError> errors;
        EXPECT_EQ(Template::Parse(Json::parse(text), options, errors), nullptr);
        ASSERT_EQ(errors.size(), 1u) << text;
        for (const char* named : {"fade.json", "Transition", "TransitionUI", "transitionImg"})
            EXPECT_NE(errors[0].What().find(named), std::string::npos) << errors[0].What();
    }
}

/// A way of pressing a button of the HUD.
struct PressCase {
    const char* title;
    bool byKey;  // Enter on the button as the selected menu choice; else a finger on it
};
void PrintTo(const PressCase& c, std::ostream* os) { *os << c.title; }

class TransitionUIPress : public ::testing::TestWithParam<PressCase> {};

TEST_P(TransitionUIPress, APressOnAButtonUnderTheFadeDoesNotReachIt) {
    const PressCase& c = GetParam();
    Fade f;
    InGameUI* hud = UIManager::Instance()->ingameUI.Get();
    ASSERT_NE(hud, nullptr);
    hud->OnStart();
    // A level start leaves the home screen, which would cover the HUD.
    if (HomeUI* home = HomeUI::Current()) home->gameObject().SetActive(false);
    f.game.Step(1);
    AnimatedButton* button = hud->settingBtn.Get();
    ASSERT_NE(button, nullptr);
    int clicks = 0;
    button->onClick().AddListener([&clicks] { ++clicks; });
    UiSystem& ui = f.game.scene->System<UiSystem>();
    ui.Layout();
    ui.Select(&button->gameObject());
    const Vec2 at = ui.ScreenPointOf(button->gameObject()).value();
    Input& input = f.game.scene->System<Input>();
    auto press = [&] {
        input.Inject(c.byKey ? InputEvent::KeyDown(Key::Return) : InputEvent::Pointer(InputEvent::Type::PointerDown, 0, at));
        f.Step();
        input.Inject(c.byKey ? InputEvent::KeyUp(Key::Return) : InputEvent::Pointer(InputEvent::Type::PointerUp, 0, at));
        f.Step();
    };
    press();
    ASSERT_EQ(clicks, 1) << "the button works while no fade runs";
    // It opened the settings over the HUD: back to the level, and to the button.
    UIManager::Instance()->settingUI->PressedResume();
    ui.Select(&button->gameObject());

    f.Begin();
    for (double t : {0.0, 0.3, 0.7, 1.2, 1.44}) {
        f.RunTo(t);
        press();
        EXPECT_FALSE(button->pressed()) << "pressed at " << t << " s";
    }
    EXPECT_EQ(clicks, 1) << "no press reached the button under the fade";
    f.RunTo(1.5);
    press();
    EXPECT_EQ(clicks, 2) << "the button works again once the fade is over";
}

INSTANTIATE_TEST_SUITE_P(Cases, TransitionUIPress,
                         ::testing::Values(PressCase{"by_finger", false}, PressCase{"by_enter", true}),
                         testing::ByTitle{});

}  // namespace
}  // namespace jf
