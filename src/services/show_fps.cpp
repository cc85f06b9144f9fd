/*
 * Draws a smoothed frame time and rate in the top left corner: Update feeds the average and OnGUI
 * formats and draws it.
 */
#include "services/show_fps.hpp"

#include <cmath>
#include <cstdio>

#include "platform/app/app.hpp"
#include "platform/engine/scene.hpp"

namespace jf {
namespace {

// Rounds half away from zero to `decimals` places, as the overlay's number format does.
double RoundAway(double value, int decimals) {
    // 2.5 becomes 3 here, where printf alone may round the tie to 2.
    double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

}  // namespace

std::string FpsText(float deltaTime) {
    // Written as a negation so that NaN is refused along with zero and negatives.
    if (!(deltaTime > 0.0f)) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", RoundAway(deltaTime * 1000.0, 1),
                  RoundAway(1.0 / deltaTime, 0));
    return text;
}

void ShowFps::Awake() {
    if (Application* app = scene().Service<Application>()) app->targetFrameRate = 60;
}

// Moves a tenth of the way to each new frame time: from 0.020, a 0.030 frame gives 0.021.
void ShowFps::Update() { deltaTime += (scene().time().unscaledDeltaTime - deltaTime) * 0.1f; }

void ShowFps::OnGUI(Gui& gui) {
    int w = gui.screenWidth();
    int h = gui.screenHeight();
    GuiStyle style;
    style.alignment = TextAnchor::UpperLeft;
    // Two percent of the height in whole pixels: 1080 gives 21.
    style.fontSize = h * 2 / 100;
    style.normal.textColor = Color{1.0f, 0.0f, 0.0f, 1.0f};
    std::string text = FpsText(deltaTime);
    if (text.empty()) return;
    gui.Label(Rect(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(style.fontSize)), text, style);
}

}  // namespace jf
