#pragma once
// A finger or a key pressed on the game scene's screens by the tests, as a player would: down,
// one frame, up, one frame.

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/scene.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/ui_system.hpp"

namespace jf::testing {

/// Taps the control at `path` (a control path of the screens) with finger `finger`, running
/// `step` (one frame) after the press and after the release. A path that names no control
/// fails the test and taps nothing.
template <class Step>
void TapControl(Scene& scene, const std::string& path, Step&& step, int finger = 7) {
    UiSystem& ui = scene.System<UiSystem>();
    ui.Layout();
    std::string why;
    GameObject* go = ui.FindControl(path, &why);
    if (!go) {
        ADD_FAILURE() << why;
        return;
    }
    const Vec2 at = ui.ScreenPointOf(*go).value_or(Vec2{-1000, -1000});
    Input& input = scene.System<Input>();
    input.Inject(InputEvent::Pointer(InputEvent::Type::PointerDown, finger, at));
    step();
    input.Inject(InputEvent::Pointer(InputEvent::Type::PointerUp, finger, at));
    step();
}

/// Presses and releases `key`, running `step` (one frame) after each.
template <class Step>
void PressKey(Scene& scene, Key key, Step&& step) {
    scene.System<Input>().Inject(InputEvent::KeyDown(key));
    step();
    scene.System<Input>().Inject(InputEvent::KeyUp(key));
    step();
}

}  // namespace jf::testing
