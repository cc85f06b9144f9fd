// Pointer press, release and click routed to the topmost control under each pointer.

#include <gtest/gtest.h>

#include "platform/ui/ui_fixture.hpp"

namespace jf {
namespace {

using Log = std::vector<std::string>;
using testing::UiScene;

TEST(PointerEvents, PressAndReleaseOnAButtonClickItWithThePointerButton) {
    UiScene ui;
    ui.AddControl("Play", {200, 200}, {100, 60});
    ui.Down(0, {210, 190});
    ui.Frame();
    EXPECT_EQ(ui.Take(), (Log{"Play down 0 0"}));
    ui.Up(0, {230, 210});
    ui.Frame();
    EXPECT_EQ(ui.Take(), (Log{"Play up 0 0", "Play click 0 0"}));

    // The right mouse button is a pointer of its own and says which button it is.
    ui.Down(MousePointerId(PointerButton::Right), {200, 200}, PointerButton::Right);
    ui.Up(MousePointerId(PointerButton::Right), {200, 200}, PointerButton::Right);
    ui.Frame();
    EXPECT_EQ(ui.Take(), (Log{"Play down 1 -2", "Play up 1 -2", "Play click 1 -2"}));
}

TEST(PointerEvents, ReleaseAwayFromTheControlIsNoClick) {
    UiScene ui;
    ui.AddControl("Play", {200, 200}, {100, 60});
    ui.AddControl("Other", {600, 200}, {100, 60});
    ui.Down(0, {200, 200});
    ui.Frame();
    ui.Up(0, {600, 200});  // over another control: neither is clicked
    ui.Frame();
    EXPECT_EQ(ui.Take(), (Log{"Play down 0 0", "Play up 0 0"}));
}

TEST(PointerEvents, TwoFingersHoldAndPressTwoControlsAtOnce) {
    UiScene ui;
    ui.AddControl("Right", {200, 100}, {120, 120});
    ui.AddControl("Jump", {1100, 100}, {120, 120});
    ui.Down(0, {200, 100});
    ui.Frame();
    ui.Down(1, {1100, 100});
    ui.Frame();
    ui.Up(1, {1100, 100});
    ui.Frame();
    ui.Down(1, {1100, 110});  // jump again while still holding right
    ui.Up(1, {1100, 110});
    ui.Frame();
    ui.Up(0, {200, 100});
    ui.Frame();
    EXPECT_EQ(ui.Take(), (Log{"Right down 0 0", "Jump down 0 1", "Jump up 0 1", "Jump click 0 1", "Jump down 0 1",
                              "Jump up 0 1", "Jump click 0 1", "Right up 0 0", "Right click 0 0"}));
}

TEST(PointerEvents, ControlUnderAnotherGetsNoPress) {
    UiScene ui;
    ui.AddControl("Button", {200, 200}, {100, 100});
    GameObject& cover = ui.AddImage("Cover", {230, 200}, {100, 100});  // drawn later: on top
    ui.Down(0, {220, 200});
    ui.Up(0, {220, 200});
    ui.Frame();
    EXPECT_EQ(ui.Take(), Log{});
    // Where the cover does not reach, the button answers.
    ui.Down(0, {160, 200});
    ui.Up(0, {160, 200});
    ui.Frame();
    EXPECT_EQ(ui.Take(), (Log{"Button down 0 0", "Button up 0 0", "Button click 0 0"}));
    // A cover that is no raycast target lets the press through.
    cover.GetComponent<Image>()->raycastTarget = false;
    ui.Down(0, {220, 200});
    ui.Frame();
    EXPECT_EQ(ui.Take(), (Log{"Button down 0 0"}));
    ui.Up(0, {220, 200});
    ui.Frame();
    ui.Take();
    // Nor does a cover in a group that does not block pointers; an inactive cover is not there.
    cover.GetComponent<Image>()->raycastTarget = true;
    cover.AddComponent<CanvasGroup>().blocksRaycasts = false;
    ui.Down(0, {220, 200});
    ui.Up(0, {220, 200});
    ui.Frame();
    EXPECT_EQ(ui.Take(), (Log{"Button down 0 0", "Button up 0 0", "Button click 0 0"}));
}

TEST(PointerEvents, EnterPressesTheSelectedControlOnlyWhileNothingCoversIt) {
    UiScene ui;
    GameObject& button = ui.AddControl("Button", {200, 200}, {100, 100});
    ui.AddImage("Label", {0, 0}, {80, 40}, &button);  // its own label is no cover
    ui.scene.System<UiSystem>().Select(&button);
    auto enter = [&ui] {
        ui.Input().Inject(InputEvent::KeyDown(Key::Return));
        ui.Frame();
        ui.Input().Inject(InputEvent::KeyUp(Key::Return));
        ui.Frame();
    };
    enter();
    EXPECT_EQ(ui.Take(), (Log{"Button down 0 -10", "Button up 0 -10", "Button click 0 -10"}));
    GameObject& cover = ui.AddImage("Cover", {640, 360}, {1280, 720});
    enter();
    EXPECT_EQ(ui.Take(), Log{});
    cover.SetActive(false);
    enter();
    EXPECT_EQ(ui.Take(), (Log{"Button down 0 -10", "Button up 0 -10", "Button click 0 -10"}));
}

TEST(PointerEvents, PressOnAChildGoesToTheControlAboveIt) {
    UiScene ui;
    GameObject& button = ui.AddControl("Button", {400, 300}, {200, 100});
    ui.AddImage("Label", {0, 0}, {150, 50}, &button);
    ui.Down(0, {400, 300});
    ui.Up(0, {400, 300});
    ui.Frame();
    EXPECT_EQ(ui.Take(), (Log{"Button down 0 0", "Button up 0 0", "Button click 0 0"}));
}

TEST(PointerEvents, ControlSwitchedOffWhileHeldGetsNoRelease) {
    UiScene ui;
    GameObject& button = ui.AddControl("Button", {400, 300}, {200, 100});
    ui.Down(0, {400, 300});
    ui.Frame();
    button.SetActive(false);
    ui.Up(0, {400, 300});
    ui.Frame();
    EXPECT_EQ(ui.Take(), (Log{"Button down 0 0"}));
}

// A menu of three buttons in a row over a wide one, walked with the arrows and the pad; a
// move with nothing that way keeps the choice, and with nothing selected the arrows are the
// game's.
TEST(PointerEvents, ArrowsAndThePadMoveTheMenuChoiceToTheNearestButtonThatWay) {
    UiScene ui;
    GameObject& left = ui.AddControl("Left", {400, 400}, {100, 60});
    GameObject& middle = ui.AddControl("Middle", {640, 400}, {100, 60});
    ui.AddControl("Right", {880, 400}, {100, 60});
    ui.AddControl("Below", {700, 200}, {500, 60});
    ui.AddImage("Picture", {640, 600}, {100, 60});  // not clickable: never chosen
    UiSystem& system = ui.scene.System<UiSystem>();
    ui.Frame();
    ui.Input().Inject(InputEvent::KeyDown(Key::Right));
    ui.Frame();
    EXPECT_EQ(system.selected(), nullptr);
    ui.Input().Inject(InputEvent::KeyUp(Key::Right));

    system.Select(&middle);
    struct Move {
        Key key;
        const char* then;
    };
    for (Move m : {Move{Key::Right, "Right"}, Move{Key::Right, "Right"}, Move{Key::GamepadDpadLeft, "Middle"},
                   Move{Key::Left, "Left"}, Move{Key::Down, "Below"}, Move{Key::Down, "Below"},
                   Move{Key::GamepadDpadUp, "Middle"}, Move{Key::Up, "Middle"}}) {
        ui.Input().Inject(InputEvent::KeyDown(m.key));
        ui.Frame();
        ui.Input().Inject(InputEvent::KeyUp(m.key));
        ui.Frame();
        ASSERT_NE(system.selected(), nullptr);
        EXPECT_EQ(system.selected()->name, m.then) << KeyName(m.key);
    }
    left.SetActive(false);  // a hidden button is passed over
    ui.Frame();
    ui.Input().Inject(InputEvent::KeyDown(Key::Left));
    ui.Frame();
    EXPECT_EQ(system.selected()->name, "Middle");
    EXPECT_TRUE(ui.Take().empty()) << "moving the choice presses nothing";
}

}  // namespace
}  // namespace jf
