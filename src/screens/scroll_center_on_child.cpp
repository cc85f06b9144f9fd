#include "screens/scroll_center_on_child.hpp"

#include <cmath>

#include "core/map_manager.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/events/event_bus.hpp"
#include "platform/input/input.hpp"
#include "platform/tween/value_tweens.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_system.hpp"
#include "screens/level_select_ui.hpp"

namespace jf {

int ScrollCenterOnChild::LastPage() {
    MapManager* maps = MapManager::Instance();
    return LevelSelectUI::PageCount(maps ? maps->levelCount() : 0);
}

void ScrollCenterOnChild::Start() {
    index = 0;
    if (RectTransform* strip = content.Get()) strip->SetAnchoredPosition({0.0f, strip->anchoredPosition.y});
}

float ScrollCenterOnChild::Scale() const {
    // Pointer positions are screen pixels; the band and the swipe are measured in the layout's.
    float scale = 1.0f;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* canvas = t->gameObject().GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) scale = canvas->scaleFactor();
    return scale > 0.0f ? scale : 1.0f;
}

void ScrollCenterOnChild::SnapTo(int page, bool announce) {
    RectTransform* strip = content.Get();
    if (!strip) return;
    float target = -kPageWidth * static_cast<float>(page);
    float seconds = std::fabs(strip->anchoredPosition.x - target) * kSecondsPerUnit;
    scene().System<TweenSystem>().Kill(strip);
    DOAnchorPosX(
        *strip, [strip] { return strip->anchoredPosition; }, [strip](Vec2 p) { strip->SetAnchoredPosition(p); }, target,
        seconds)
        .SetEase(Ease::Linear);
    if (announce) scene().System<EventBus>().Emit(LevelSelectUI::kUpdatePageEvent, page);
}

void ScrollCenterOnChild::FollowSelection() {
    // A control chosen with the arrow keys on another page brings that page in.
    GameObject* selected = scene().System<UiSystem>().selected();
    if (selected == lastSelected.Get()) return;
    lastSelected = selected ? selected->Self() : ObjectRef{};
    RectTransform* strip = content.Get();
    if (!selected || !strip) return;
    for (Transform* t = &selected->transform(); t; t = t->parent())
        if (t->parent() == &strip->transform()) {
            int page = t->GetSiblingIndex();
            if (page != index) {
                index = page;
                SnapTo(index, true);
            }
            return;
        }
}

void ScrollCenterOnChild::Update() {
    FollowSelection();
    Input& input = scene().System<Input>();
    RectTransform* strip = content.Get();
    float scale = Scale();
    Vec3 pointer = input.mousePosition();
    auto inBand = [&] { return pointer.y / scale > kBandBottom && pointer.y / scale < kBandTop; };
    if (input.GetMouseButtonDown(0)) {
        pressed = true;
        if (!inBand()) return;
        startPos = pointer;
        dragging = true;
        dragFromX = strip ? strip->anchoredPosition.x : 0.0f;
        if (strip) scene().System<TweenSystem>().Kill(strip);
        return;
    }
    if (input.GetMouseButtonUp(0)) {
        // Only a release of a press made on this screen counts (not the click that opened it).
        if (!pressed) return;
        pressed = false;
        dragging = false;
        if (!inBand()) {
            SnapTo(index, false);
            return;
        }
        float dx = (pointer.x - startPos.x) / scale;
        if (dx >= kSwipe && index - 1 >= 0) {
            --index;
        } else if (dx < -kSwipe && index < LastPage()) {
            ++index;
        } else {
            // A short move, or a swipe past the first or the last page: back to this page.
            SnapTo(index, false);
            return;
        }
        SnapTo(index, true);
        return;
    }
    if (dragging && input.GetMouseButton(0) && strip) {
        float dx = (pointer.x - startPos.x) / scale;
        // The strip follows the finger; once it is a swipe, the button under the finger lets go.
        if (std::fabs(dx) >= kSwipe) scene().System<UiSystem>().CancelPressesBelow(strip->transform());
        strip->SetAnchoredPosition({dragFromX + dx, strip->anchoredPosition.y});
    }
}

void ScrollLevelUI::OnPointerDown(const PointerEventData&) { isCLick = true; }

void RegisterScrollCenterOnChild(Registry& r) {
    r.Component<ScrollCenterOnChild>("ScrollCenterOnChild").Required("content", &ScrollCenterOnChild::content);
    r.Component<ScrollLevelUI>("ScrollLevelUI");
}

}  // namespace jf
