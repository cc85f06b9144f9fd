#pragma once
// The frame-rate overlay: the smoothed frame time and frame rate in red, top left.

#include <string>

#include "platform/engine/component.hpp"
#include "platform/ui/gui.hpp"

namespace jf {

/// A diagnostic overlay that writes "16.7 ms (60 fps)" in the top-left corner of the screen,
/// from a frame time smoothed over the last few dozen frames.
class ShowFps final : public Component, public IGuiHandler {
public:
    /// The smoothed frame time in seconds (0 until the first frame has been measured).
    float smoothedFrameTime() const { return deltaTime; }

    void OnGUI(Gui& gui) override;

protected:
    void Awake() override;
    void Update() override;

private:
    float deltaTime = 0.0f;
};

/// The overlay's text for a smoothed frame time of `deltaTime` seconds: the milliseconds with one
/// decimal and the frames per second with none, "16.7 ms (60 fps)". Empty while no frame has
/// been measured (`deltaTime` 0 or less), which would give no frame rate to show.
std::string FpsText(float deltaTime);

}  // namespace jf
