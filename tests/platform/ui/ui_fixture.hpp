#pragma once
// Test fixtures: a scene with an overlay canvas and controls that log their pointer events.

#include <string>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/pointer_events.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_system.hpp"

namespace jf::testing {

/// A control that writes "name down 0 -1" (event, button, pointer) for every event it gets.
class LoggingControl final : public Component,
                             public IPointerDownHandler,
                             public IPointerUpHandler,
                             public IPointerClickHandler {
public:
    explicit LoggingControl(std::vector<std::string>& log_) : log(log_) {}
    void OnPointerDown(const PointerEventData& e) override { Add("down", e); }
    void OnPointerUp(const PointerEventData& e) override { Add("up", e); }
    void OnPointerClick(const PointerEventData& e) override { Add("click", e); }

private:
    void Add(const char* what, const PointerEventData& e) {
        log.push_back(gameObject().name + " " + what + " " + std::to_string(static_cast<int>(e.button)) + " " +
                      std::to_string(e.pointerId));
    }
    std::vector<std::string>& log;
};

/// A scene with a 1280 × 720 screen and an overlay canvas at scale 1.
struct UiScene {
    Scene scene;
    GameObject* canvas = nullptr;
    std::vector<std::string> log;

    UiScene() {
        canvas = &scene.CreateObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
    }

    /// An image at `center` (canvas units from the bottom left) of `size`, under `parent`.
    GameObject& AddImage(const std::string& name, Vec2 center, Vec2 size, GameObject* parent = nullptr) {
        GameObject& go = scene.CreateObject(name, &(parent ? parent : canvas)->transform());
        auto& rt = go.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = parent ? Vec2{0.5f, 0.5f} : Vec2{0, 0};
        rt.anchoredPosition = center;
        rt.sizeDelta = size;
        go.AddComponent<Image>();
        return go;
    }
    /// An image that logs its pointer events.
    GameObject& AddControl(const std::string& name, Vec2 center, Vec2 size) {
        GameObject& go = AddImage(name, center, size);
        go.AddComponent<LoggingControl>(log);
        return go;
    }

    void Down(int id, Vec2 at, PointerButton b = PointerButton::Left) {
        Input().Inject(InputEvent::Pointer(InputEvent::Type::PointerDown, id, at, b));
    }
    void Up(int id, Vec2 at, PointerButton b = PointerButton::Left) {
        Input().Inject(InputEvent::Pointer(InputEvent::Type::PointerUp, id, at, b));
    }
    jf::Input& Input() { return scene.System<jf::Input>(); }
    void Frame() { scene.Frame(1.0f / 60.0f); }
    /// The log since the last call.
    std::vector<std::string> Take() {
        auto out = log;
        log.clear();
        return out;
    }
};

}  // namespace jf::testing
