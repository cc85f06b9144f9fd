#pragma once
// Page snapping of the level selection: the strip of pages follows a swipe and settles on the
// next page, the previous one, or back on its own.

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/math.hpp"
#include "platform/ui/pointer_events.hpp"

namespace jf {

class RectTransform;
class Registry;

/// Registers ScrollCenterOnChild and ScrollLevelUI (called by `RegisterHomeAndLevelSelection`).
void RegisterScrollCenterOnChild(Registry& registry);

/// Snaps the strip of pages to a page after a swipe of the primary pointer, and emits
/// "Update_Page" when the page changes.
class ScrollCenterOnChild final : public Component {
public:
    /// Width of a page in canvas units; page n lies at anchored x −kPageWidth × n.
    static constexpr float kPageWidth = 1210.0f;
    /// Seconds the strip takes per canvas unit it still has to travel.
    static constexpr float kSecondsPerUnit = 0.00015f;
    /// The swipe is read only between these heights (in pixels of the 720-high layout).
    static constexpr float kBandBottom = 250.0f, kBandTop = 750.0f;
    /// A swipe of at least this many pixels (of the 720-high layout) changes the page.
    static constexpr float kSwipe = 10.0f;

    // Designer-set.
    /// The strip of pages.
    ComponentRef<RectTransform> content;

    /// The current page, from 0.
    int page() const { return index; }
    /// The last page: the coming-soon page after the pages of levels.
    static int LastPage();

protected:
    void Start() override;
    void Update() override;

private:
    friend void RegisterScrollCenterOnChild(Registry& registry);

    void SnapTo(int page, bool announce);
    void FollowSelection();
    float Scale() const;

    Vec3 startPos;
    int index = 0;
    bool pressed = false;
    bool dragging = false;
    float dragFromX = 0.0f;
    ObjectRef lastSelected;
};

/// Remembers that it was pressed; nothing reads it.
class ScrollLevelUI final : public Component, public IPointerDownHandler {
public:
    void OnPointerDown(const PointerEventData& eventData) override;

private:
    bool isCLick = false;
};

}  // namespace jf
