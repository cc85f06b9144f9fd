#pragma once
// The immediate-mode layer: labels, buttons and pictures drawn on top of everything by code
// that runs every frame (the frame-rate overlay, the promotion picture).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/engine/math.hpp"
#include "platform/engine/scene.hpp"
#include "platform/render/font.hpp"
#include "platform/render/rect.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/texture.hpp"

namespace jf {

class Gui;

/// Implemented by components that draw with the immediate-mode layer: `OnGUI` is called once
/// per drawn frame, after the canvas, while the component is active and enabled.
class IGuiHandler {
public:
    virtual ~IGuiHandler() = default;
    /// Draws this frame's labels and buttons with `gui`.
    virtual void OnGUI(Gui& gui) = 0;
};

/// The look of one state of a control.
struct GuiStyleState {
    TextureRef background;               ///< stretched over the rectangle; none: a plain box
    Color textColor = Color::White();    ///< colour of the label
};

/// The look of labels or buttons.
struct GuiStyle {
    GuiStyleState normal;                  ///< idle
    GuiStyleState hover;                   ///< under the mouse
    GuiStyleState active;                  ///< held down
    int fontSize = 16;                     ///< pixels
    std::string font = "ComicNeue-Bold";   ///< font file name without extension
    TextAnchor alignment = TextAnchor::UpperLeft;  ///< place of the text in the rectangle
    bool wordWrap = false;                 ///< wrap at the rectangle's width
};

/// The styles every control uses unless given one. Changing it changes every later control.
struct GuiSkin {
    GuiStyle label;
    GuiStyle button;
    GuiSkin();
};

/// The immediate-mode layer of a scene. Rectangles are in screen pixels from the top left.
/// A button is clicked when the primary pointer goes down and up again inside it.
class Gui final : public SceneSystem, public IScreenOverlay {
public:
    explicit Gui(Scene& scene);
    ~Gui() override;

    /// The shared styles.
    GuiSkin& skin() { return sharedSkin; }
    /// Screen width in pixels.
    int screenWidth() const;
    /// Screen height in pixels.
    int screenHeight() const;

    /// Draws `text` in `rect` with the skin's label style.
    void Label(Rect rect, std::string_view text);
    /// Draws `text` in `rect` with `style`.
    void Label(Rect rect, std::string_view text, const GuiStyle& style);
    /// Draws a button with the skin's button style; true in the frame it was clicked.
    bool Button(Rect rect, std::string_view text);
    /// Draws a button with `style` instead of the skin's; true in the frame it was clicked.
    bool Button(Rect rect, std::string_view text, const GuiStyle& style);
    /// Draws a button showing `picture`; true in the frame it was clicked.
    bool Button(Rect rect, const TextureRef& picture);
    /// Draws a picture stretched over `rect`.
    void DrawTexture(Rect rect, const TextureRef& picture);

    /// Runs every handler's `OnGUI`, drawing with `renderer` (nullptr: handles clicks only,
    /// for scenes that run without a window).
    void Run(Renderer* renderer);
    int OverlayOrder() const override { return 1000; }
    void DrawOverlay(Renderer& renderer) override { Run(&renderer); }

private:
    struct CachedText {
        TextureRef picture;
        Vec2 size;
        std::uint64_t lastFrame = 0;
    };
    bool ButtonCore(Rect rect, std::string_view text, const TextureRef& picture, const GuiStyle& style);
    void DrawText(Rect rect, std::string_view text, const GuiStyle& style, Color color);
    Vec2 PointerTopDown() const;

    GuiSkin sharedSkin;
    Renderer* target = nullptr;
    int controlCounter = 0;
    int activeControl = -1;
    std::uint64_t frame = 0;
    std::uint64_t lastRunFrame = ~std::uint64_t{0};  ///< the scene frame of the last run
    bool repeat = false;  ///< this run draws a scene frame again: its clicks were handled
    std::map<std::string, CachedText> texts;
};

}  // namespace jf
