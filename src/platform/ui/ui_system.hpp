#pragma once
// The UI of a scene: canvases, layout, pointer routing and drawing of the canvas.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/handle.hpp"
#include "platform/engine/scene.hpp"
#include "platform/input/input.hpp"
#include "platform/render/font.hpp"
#include "platform/render/render_system.hpp"
#include "platform/ui/pointer_events.hpp"

namespace jf {

class Canvas;
class Graphic;

/// A press or release that the UI handed to a control this frame (for recording).
struct RoutedPointer {
    int pointerId = 0;
    bool release = false;   ///< false: a press
    ObjectRef control;      ///< the control that got it
    bool click = false;     ///< a release that clicked `control` (listed after the release itself)
};

/// The UI: lays out the canvases (before routing and before drawing), routes each frame's
/// pointer events to the topmost raycast target under each pointer, and draws the overlay
/// canvases over the world. Events bubble from the graphic hit to the first object above it
/// that handles them; graphics drawn later are on top. Each finger and each mouse button is
/// its own pointer, so one finger can hold a control while another presses a second one. A
/// pointer that slides off the control it pressed releases it there (without a click).
/// Enter, the keypad's Enter and a controller's south button press and release the selected
/// control (see `Select`) as a click would, unless another graphic covers its centre. While a
/// control is selected, the arrow keys and the controller's pad move the selection to the
/// nearest control in that direction; with nothing selected (in play) they are left to the game.
class UiSystem final : public SceneSystem, public IScreenOverlay {
public:
    explicit UiSystem(Scene& scene);
    ~UiSystem() override;
    /// Right after the input.
    int Order() const override { return -900; }
    void BeginFrame() override;

    /// Registers a canvas. Called by `Canvas`.
    void AddCanvas(Canvas& canvas);
    /// Unregisters a canvas.
    void RemoveCanvas(Canvas& canvas);
    /// Brings every rectangle of every canvas in step with the screen and the transforms.
    void Layout();

    /// The topmost graphic under a screen point (pixels from the bottom left) that takes
    /// pointers, or nullptr.
    Graphic* Raycast(Vec2 screenPoint);
    /// Hands one pointer event to the controls (the frame's events are routed in
    /// `BeginFrame`; this is for code that makes its own).
    void RoutePointer(const InputEvent& event);
    /// Makes `control` the one that Enter and the south button press (nullptr: none). A
    /// selected control that is switched off or destroyed takes no keys until it is back.
    void Select(GameObject* control);
    /// The selected control, or nullptr.
    GameObject* selected() const { return selection.Get(); }
    /// Moves the selection to the nearest clickable control on screen whose centre lies in
    /// `direction` (screen axes, y up) from the selected one; keeps it when there is none.
    void Navigate(Vec2 direction);
    /// The pointer id of presses made from the keyboard or a controller.
    static constexpr int kSubmitPointerId = -10;

    /// Lets go, without a click, of every control below `root` that a pointer holds (a swipe
    /// that carries the controls along with the finger is no press of them).
    void CancelPressesBelow(const Transform& root);

    /// The presses and releases handed to controls this frame.
    const std::vector<RoutedPointer>& framePointers() const { return routed; }

    /// The control named by `path`: an active object's name, optionally ":" or "/" and the
    /// path of a descendant ("HUD:Controls/BtnJump", "LevelSelectUI/Pages/Page0/Level1");
    /// nullptr with `error` saying what is missing.
    GameObject* FindControl(std::string_view path, std::string* error = nullptr) const;
    /// The name by which `FindControl` finds `control` ("Canvas:HUD/BtnJump").
    std::string ControlPath(const GameObject& control) const;
    /// The centre of a control's rectangle in screen pixels from the bottom left.
    std::optional<Vec2> ScreenPointOf(const GameObject& control) const;

    /// The fonts texts are set in: the scene's `Fonts` service, else the game's fonts.
    Fonts& fonts();

    int OverlayOrder() const override { return 0; }
    void DrawOverlay(Renderer& renderer) override;
    /// Draws a world-space canvas through the camera. Called by `Canvas`.
    void DrawWorldCanvas(Canvas& canvas, WorldDrawContext& context);

private:
    struct Drawn {
        Graphic* graphic;
        float alpha;
        bool raycasts;
        bool interactable;
    };
    struct Pointer {
        ObjectRef press;
        ObjectRef click;
        PointerButton button = PointerButton::Left;
        Vec2 pressPosition;
    };
    void Collect(Canvas& canvas, std::vector<Drawn>& out);
    std::vector<Canvas*> SortedCanvases(bool topFirst) const;
    Vec2 ToCanvasWorld(const Canvas& canvas, Vec2 screenPoint) const;
    bool Hit(const Drawn& d, Vec2 screenPoint, const Canvas& canvas) const;
    const Drawn* RaycastDrawn(Vec2 screenPoint, bool* interactable);
    GameObject* PressTargetAt(Vec2 screenPoint);
    void Submit();
    void DrawList(const std::vector<Drawn>& list, Renderer& renderer, const Affine2D& worldToPixels);

    std::vector<Canvas*> canvases;
    std::map<Canvas*, std::vector<Drawn>> drawLists;
    std::map<int, Pointer> pointers;
    std::vector<RoutedPointer> routed;
    ObjectRef selection;
    std::uint64_t nextCanvasSequence = 1;
    std::unique_ptr<Fonts> ownFonts;
};

/// Draws a scene's frame: the world through its main camera, the canvases, then the
/// immediate-mode layer; call `Present` (or take a screenshot) afterwards.
void DrawScene(Scene& scene, Renderer& renderer);

}  // namespace jf
