// The pressable button: press shrink, release, click with its sound, through the UI's routing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_content.hpp"
#include "core/user_config.hpp"
#include "platform/content/template.hpp"
#include "platform/prefs/memory_prefs.hpp"
#include "platform/ui/ui_fixture.hpp"
#include "screens/animated_button.hpp"
#include "core/sound_and_audio_manager.hpp"
#include "support/case_names.hpp"
#include "support/recording_audio_source.hpp"

namespace jf {
namespace {

using testing::NamedClip;
using testing::RecordingAudioSource;
using testing::UiScene;

// With its size of 100 x 100 the button covers 150 to 250 on both axes. The template in
// BuildButton repeats this position, so the two have to change together.
constexpr Vec2 kAt{200, 200};

/// A button at `kAt` whose `tf` is its own object, beside a sound manager whose effects are
/// recorded; its two listeners write what they heard so far.
struct ButtonScene {
    // Declared before the scene, so it is destroyed after it.
    GameContent content;
    UiScene ui;
    std::vector<std::string> heard;  // "A after 1 sounds"
    AnimatedButton* button = nullptr;
    RecordingAudioSource* effects = nullptr;

    ButtonScene() {
        ui.scene.SetService<Prefs>(std::make_shared<MemoryPrefs>());
        ui.scene.CreateObject("UserConfig").AddComponent<UserConfig>().SetSound(1);
        GameObject& manager = ui.scene.CreateObject("SoundAndAudioManager");
        auto& sound = manager.AddComponent<SoundAndAudioManager>();
        effects = &ui.scene.CreateObject("Effects", &manager.transform()).AddComponent<RecordingAudioSource>();
        // The manager gets the recording source for its short effects, so a click sound ends up in
        // effects->shots.
        sound.shortAudioSource = effects->SelfRef<IAudioSource>(effects);
        sound.btn_Click = NamedClip("btn_Click");
        GameObject& go = BuildButton();
        button = go.GetComponent<AnimatedButton>();
        ButtonClickedEvent listeners;
        // Each listener writes how many sounds had been recorded when it ran: "A after 1" on the
        // first click means the sound came first, "A after 0" would mean it came later. The
        // lambdas keep a pointer to this object, so a ButtonScene must stay where it was made.
        for (const char* name : {"A", "B"})
            listeners.AddListener([this, name] { heard.push_back(std::string(name) + " after " + std::to_string(effects->shots.size())); });
        button->setOnClick(listeners);
        ui.Frame();
    }
    // The button as a scene file makes it, its `tf` the button itself.
    GameObject& BuildButton() {
        // The ref "." names the object itself, which is why Scale can read the shrink from the
        // button's own transform.
        auto doc = Json::parse(R"({"objects": [{"name": "Button", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [200, 200], "sizeDelta": [100, 100]},
            {"type": "Image"},
            {"type": "AnimatedButton", "tf": {"ref": "."}}]}]})");
        ParseOptions options;
        options.file = "button.json";
        options.name = "button";
        options.registry = &content.registry();
        std::vector<ContentError> errors;
        auto parsed = Template::Parse(doc, options, errors);
        // ASSERT_ macros need a function that returns void, so a parse error is reported here as a
        // failed expectation with its first message.
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front().What());
        return parsed->Build(ui.scene, &ui.canvas->transform());
    }
    float Scale() const { return button->transform().localScale().x; }
};

/// One finger's or mouse button's event.
struct Step {
    // The last two kinds set the button's flag and make no use of the pointer and mouse button
    // below.
    enum Kind { Down, Up, Interactable, NotInteractable } kind;
    int pointer = 0;
    PointerButton button = PointerButton::Left;
};

struct PressCase {
    const char* title;
    std::vector<Step> steps;
    // 0.9 while a press with feedback is held, otherwise 1.
    float scale;        // of tf afterwards
    bool pressed;       // isCLicked afterwards
    int clicks;         // times the listeners ran
};

class AnimatedButtonPresses : public ::testing::TestWithParam<PressCase> {};

TEST_P(AnimatedButtonPresses, ShrinkWhileHeldAndClickWithTheSoundFirst) {
    const PressCase& c = GetParam();
    ButtonScene s;
    for (const Step& step : c.steps) {
        if (step.kind == Step::Interactable || step.kind == Step::NotInteractable) {
            // The flag changes without a frame of its own, so it applies from the next pointer
            // step on.
            s.button->interactable = step.kind == Step::Interactable;
            continue;
        }
        if (step.kind == Step::Down) s.ui.Down(step.pointer, kAt, step.button);
        else s.ui.Up(step.pointer, kAt, step.button);
        s.ui.Frame();
    }
    EXPECT_NEAR(s.Scale(), c.scale, 1e-5f);
    EXPECT_EQ(s.button->pressed(), c.pressed);
    std::vector<std::string> expected;
    // Two clicks expect A after 1, B after 1, A after 2, B after 2: one sound per click, played
    // before both listeners.
    for (int i = 1; i <= c.clicks; ++i) {
        expected.push_back("A after " + std::to_string(i));
        expected.push_back("B after " + std::to_string(i));
    }
    EXPECT_EQ(s.heard, expected);
    EXPECT_EQ(s.effects->shots, std::vector<std::string>(static_cast<std::size_t>(c.clicks), "btn_Click@1"));
}

const int kRightMouse = MousePointerId(PointerButton::Right);

// Shrink and click are separate. A second finger does not take the scale from 0.9 to 0.81, and the
// first finger lifted brings it back to 1 while the other still holds; each finger lifted gives
// its own click. With interactable off, a press does not shrink and a release does not restore,
// yet the click still runs, so a button turned off while held stays at 0.9 until a release after
// it is turned on again. The right mouse button clicks without a change of scale.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatedButtonPresses,
    ::testing::Values(
        PressCase{"held", {{Step::Down}}, 0.9f, true, 0},
        PressCase{"pressed and released", {{Step::Down}, {Step::Up}}, 1.0f, false, 1},
        PressCase{"not interactable still clicks", {{Step::NotInteractable}, {Step::Down}, {Step::Up}}, 1.0f, false, 1},
        PressCase{"second finger does not shrink again",
                  {{Step::Down, 0}, {Step::Down, 1}}, 0.9f, true, 0},
        PressCase{"first release of two fingers restores",
                  {{Step::Down, 0}, {Step::Down, 1}, {Step::Up, 1}}, 1.0f, false, 1},
        PressCase{"both fingers lifted", {{Step::Down, 0}, {Step::Down, 1}, {Step::Up, 1}, {Step::Up, 0}}, 1.0f, false, 2},
        PressCase{"release while not interactable is ignored",
                  {{Step::Down}, {Step::NotInteractable}, {Step::Up}}, 0.9f, true, 1},
        PressCase{"a later release restores",
                  {{Step::Down, 0}, {Step::NotInteractable}, {Step::Up, 0}, {Step::Interactable}, {Step::Down, 1}, {Step::Up, 1}},
                  1.0f, false, 2},
        PressCase{"right mouse button clicks without feedback",
                  {{Step::Down, kRightMouse, PointerButton::Right}}, 1.0f, false, 0},
        PressCase{"right mouse click", {{Step::Down, kRightMouse, PointerButton::Right}, {Step::Up, kRightMouse, PointerButton::Right}},
                  1.0f, false, 1}),
    testing::ByTitle{});

TEST(AnimatedButton, AFingerSlidingOffReleasesWithoutAClick) {
    ButtonScene s;
    s.ui.Down(0, kAt);
    s.ui.Frame();
    // x = 220 is still inside the button's 150 to 250.
    s.ui.Input().Inject(InputEvent::Pointer(InputEvent::Type::PointerMove, 0, kAt + Vec2{20, 0}));
    s.ui.Frame();
    EXPECT_TRUE(s.button->pressed()) << "still on the button";
    // x = 500 is outside: the press ends here, which restores the scale without a click.
    s.ui.Input().Inject(InputEvent::Pointer(InputEvent::Type::PointerMove, 0, kAt + Vec2{300, 0}));
    s.ui.Frame();
    EXPECT_FALSE(s.button->pressed());
    EXPECT_NEAR(s.Scale(), 1.0f, 1e-5f);
    s.ui.Up(0, kAt);  // back over the button: the press was already let go
    s.ui.Frame();
    EXPECT_TRUE(s.heard.empty());
}

TEST(AnimatedButton, EnterAndTheSouthButtonPressTheButtonShownAsAMenuChoice) {
    ButtonScene s;
    GameObject& menu = s.button->gameObject();
    // Set before the object is hidden and shown again, because the selection is made on showing.
    s.button->selectOnShow = true;
    menu.SetActive(false);
    menu.SetActive(true);  // shown: selected
    for (Key key : {Key::Return, Key::GamepadSouth}) {
        // Press and release get a frame each, so one key's press is over before the next key goes
        // down.
        s.ui.Input().Inject(InputEvent::KeyDown(key));
        s.ui.Frame();
        s.ui.Input().Inject(InputEvent::KeyUp(key));
        s.ui.Frame();
    }
    EXPECT_EQ(s.heard, (std::vector<std::string>{"A after 1", "B after 1", "A after 2", "B after 2"}));
    EXPECT_NEAR(s.Scale(), 1.0f, 1e-5f);
    menu.SetActive(false);  // a hidden menu takes no keys
    s.ui.Input().Inject(InputEvent::KeyDown(Key::Return));
    s.ui.Frame();
    // Still the four lines from the two clicks above.
    EXPECT_EQ(s.heard.size(), 4u);
}

}  // namespace
}  // namespace jf
