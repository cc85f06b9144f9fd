/*
 * Turns the canvases of a scene into flat lists of graphics, and uses those lists both to draw and
 * to find what lies under a pointer. Layout walks each root canvas and refills its list in drawing
 * order; drawing goes through a list forwards and hit tests go through it backwards, so what is
 * seen on top is also hit first. BeginFrame handles keys for the selected control, then routes the
 * frame's pointer events. Handlers may change or destroy objects, so presses and the selection are
 * held as references that are looked up again, and the lists are rebuilt before they are relied
 * on.
 */
#include "platform/ui/ui_system.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/grid_layout_group.hpp"
#include "platform/ui/gui.hpp"
#include "platform/ui/rect_transform.hpp"

namespace jf {
namespace {

// The first object from `go` upwards with an active, enabled component implementing T.
template <class T>
GameObject* HandlerAbove(GameObject* go) {
    for (; go; go = go->transform().parent() ? &go->transform().parent()->gameObject() : nullptr)
        for (T* h : go->GetComponents<T>())
            if (auto* c = dynamic_cast<Component*>(h); c && c->isActiveAndEnabled()) return go;
    return nullptr;
}

// Calls `call` on every active, enabled component of `go` implementing T; handlers may
// destroy or switch off anything.
template <class T, class F>
void Send(GameObject* go, F call) {
    if (!go) return;
    // The targets are gathered as references before the first call, because a handler may destroy
    // the ones after it. Whether a component is enabled is tested just before its own call, so an
    // earlier handler can still switch a later one off.
    std::vector<ComponentRef<T>> targets;
    for (T* h : go->GetComponents<T>())
        if (auto* c = dynamic_cast<Component*>(h)) targets.push_back(Ref<T>(h, c->Anchor()));
    for (auto& ref : targets)
        if (T* h = ref.Get())
            if (auto* c = dynamic_cast<Component*>(h); c && c->isActiveAndEnabled()) call(*h);
}

// True when `go` is `root` or lies below it.
bool IsSelfOrBelow(const GameObject& go, const GameObject& root) {
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (&t->gameObject() == &root) return true;
    return false;
}

// Turns points with y up into pixels with y down: at height 720, y 700 becomes 20.
Affine2D FlipToScreen(float screenHeight) { return Affine2D{1, 0, 0, -1, 0, screenHeight, 0}; }

// The length of the transformed x axis, which is the number of pixels per local unit. Unlike
// reading `a` alone, it holds under rotation: a = 0 and b = 2 still give 2.
float ColumnLength(const Affine2D& m) { return std::sqrt(m.a * m.a + m.b * m.b); }

}  // namespace

UiSystem::UiSystem(Scene& scene) : SceneSystem(scene) {
    scene.System<Input>();
    scene.System<RenderSystem>().AddOverlay(*this);
}

UiSystem::~UiSystem() {
    // Uses the lookup that can return null, so nothing is done when the scene has no render system
    // left.
    if (auto* rs = scene().FindSystem<RenderSystem>()) rs->RemoveOverlay(*this);
}

Fonts& UiSystem::fonts() {
    if (Fonts* shared = scene().Service<Fonts>()) return *shared;
    if (!ownFonts) ownFonts = std::make_unique<Fonts>();
    return *ownFonts;
}

void UiSystem::AddCanvas(Canvas& canvas) {
    if (std::find(canvases.begin(), canvases.end(), &canvas) != canvases.end()) return;
    // The number is given once and survives removal, so a canvas that is taken out and added again
    // keeps its place among canvases of equal sorting order. Counting starts at 1 because 0 means
    // not numbered yet.
    if (canvas.sequence == 0) canvas.sequence = nextCanvasSequence++;
    canvases.push_back(&canvas);
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
    canvases.erase(std::remove(canvases.begin(), canvases.end(), &canvas), canvases.end());
    // Navigate goes through all the lists, so one left behind would still offer the graphics of a
    // canvas that is gone.
    drawLists.erase(&canvas);
}

std::vector<Canvas*> UiSystem::SortedCanvases(bool topFirst) const {
    std::vector<Canvas*> out;
    for (Canvas* c : canvases)
        if (c->isRootCanvas()) out.push_back(c);
    // Overlays above the world-space canvases; then by sorting order and age.
    std::sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        bool oa = a->renderMode == Canvas::RenderMode::ScreenSpaceOverlay, ob = b->renderMode == Canvas::RenderMode::ScreenSpaceOverlay;
        if (oa != ob) return !oa;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        // std::sort does not keep the order of equal elements, so the sequence settles ties the
        // same way every frame, with the older canvas below.
        return a->sequence < b->sequence;
    });
    if (topFirst) std::reverse(out.begin(), out.end());
    return out;
}

// Walks the tree depth first with its own stack, parents before children and siblings in order,
// which is the order of drawing. An inactive object drops its whole subtree.
void UiSystem::Collect(Canvas& canvas, std::vector<Drawn>& out) {
    struct Item {
        GameObject* go;
        float alpha;
        bool raycasts;
        bool interactable;
    };
    std::vector<Item> stack{{&canvas.gameObject(), 1.0f, true, true}};
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        GameObject* go = it.go;
        if (!go->activeInHierarchy()) continue;
        // Groups add up on the way down: alpha 0.5 inside alpha 0.5 gives 0.25, and an inner group
        // cannot turn raycasts or interaction back on once an outer one has turned them off.
        if (auto* group = go->GetComponent<CanvasGroup>(); group && group->isActiveAndEnabled()) {
            it.alpha *= group->alpha;
            it.raycasts = it.raycasts && group->blocksRaycasts;
            it.interactable = it.interactable && group->interactable;
        }
        // The canvas's own rectangle is left out, as the callers run UpdateForScreen on it first.
        if (go != &canvas.gameObject())
            if (auto* rt = go->GetComponent<RectTransform>()) rt->Sync();
        // Must come after this object's own Sync and before its children are popped, so that the
        // cells are worked out from the current rectangle and the children sync to their new
        // places.
        if (auto* grid = go->GetComponent<GridLayoutGroup>(); grid && grid->isActiveAndEnabled()) grid->Arrange();
        for (Graphic* g : go->GetComponents<Graphic>())
            if (g->isActiveAndEnabled()) out.push_back({g, it.alpha, it.raycasts, it.interactable});
        const auto& kids = go->transform().children();
        // Pushed in reverse, so the first child is popped and drawn first.
        for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back({&(*k)->gameObject(), it.alpha, it.raycasts, it.interactable});
    }
}

// Refills every root canvas's list, so a `Drawn` pointer from an earlier raycast must not be used
// after this call.
void UiSystem::Layout() {
    Vec2 screen = scene().System<RenderSystem>().screenSize();
    for (Canvas* c : SortedCanvases(false)) {
        c->UpdateForScreen(screen);
        auto& list = drawLists[c];
        list.clear();
        Collect(*c, list);
    }
}

Vec2 UiSystem::ToCanvasWorld(const Canvas& canvas, Vec2 p) const {
    if (canvas.renderMode == Canvas::RenderMode::ScreenSpaceOverlay) return p;
    Camera* cam = Camera::Main(scene());
    // Without a camera the point is put so far away that it misses any ordinary rectangle.
    if (!cam) return {1e30f, 1e30f};
    return cam->ScreenToWorldPoint({p.x, p.y, 0}).xy();
}

bool UiSystem::Hit(const Drawn& d, Vec2 p, const Canvas& canvas) const {
    if (!d.raycasts || !d.graphic->raycastTarget) return false;
    RectTransform* rt = d.graphic->rectTransform();
    return rt && rt->ContainsWorldPoint(ToCanvasWorld(canvas, p));
}

// The lists must be fresh, so callers run Layout first. A graphic that is not interactable is
// still returned and so blocks what lies under it; the caller reads the flag and treats the hit as
// no target. On a miss `interactable` is left as it was.
const UiSystem::Drawn* UiSystem::RaycastDrawn(Vec2 p, bool* interactable) {
    for (Canvas* c : SortedCanvases(true)) {
        auto it = drawLists.find(c);
        if (it == drawLists.end()) continue;
        for (auto d = it->second.rbegin(); d != it->second.rend(); ++d)
            if (d->graphic->isActiveAndEnabled() && Hit(*d, p, *c)) {
                if (interactable) *interactable = d->interactable;
                return &*d;
            }
    }
    return nullptr;
}

Graphic* UiSystem::Raycast(Vec2 p) {
    const Drawn* d = RaycastDrawn(p, nullptr);
    return d ? d->graphic : nullptr;
}

void UiSystem::BeginFrame() {
    // Cleared before anything is routed, so `framePointers` holds this frame's entries until the
    // next frame begins.
    routed.clear();
    Input& input = scene().System<Input>();
    // Submit runs before the moves, so Enter and an arrow in the same frame press the control that
    // was selected until then.
    if (input.GetKeyDown(Key::Return) || input.GetKeyDown(Key::GamepadSouth)) Submit();
    if (GameObject* current = selection.Get(); current && current->activeInHierarchy()) {
        static constexpr struct {
            Key key, pad;
            Vec2 direction;
        } kMoves[] = {{Key::Left, Key::GamepadDpadLeft, {-1, 0}},
                      {Key::Right, Key::GamepadDpadRight, {1, 0}},
                      {Key::Up, Key::GamepadDpadUp, {0, 1}},
                      {Key::Down, Key::GamepadDpadDown, {0, -1}}};
        for (const auto& move : kMoves)
            if (input.GetKeyDown(move.key) || input.GetKeyDown(move.pad)) Navigate(move.direction);
    }
    const auto& events = input.framePointerEvents();
    if (events.empty()) return;
    std::vector<InputEvent> copy = events;  // handlers may inject more input
    for (const InputEvent& e : copy) RoutePointer(e);
}

void UiSystem::Select(GameObject* control) { selection = control ? control->Self() : ObjectRef{}; }

void UiSystem::Navigate(Vec2 direction) {
    GameObject* current = selection.Get();
    if (!current) return;
    Layout();
    auto from = ScreenPointOf(*current);
    if (!from) return;
    // Clickable controls on screen, scored by the distance along the direction
    // plus twice the distance across it, so that a button in line wins over a nearer one
    // off to the side.
    GameObject* best = nullptr;
    // Moving right, a control at offset (100, 0) scores 100 and one at (60, 40) scores 60 + 2 * 40
    // = 140, so the first wins. On equal scores the one found first stays.
    float bestScore = 0.0f;
    for (const auto& [canvas, list] : drawLists)
        for (const Drawn& d : list) {
            if (!d.raycasts || !d.interactable || !d.graphic->raycastTarget || !d.graphic->isActiveAndEnabled()) continue;
            GameObject* control = HandlerAbove<IPointerClickHandler>(&d.graphic->gameObject());
            if (!control || control == current || !control->activeInHierarchy()) continue;
            auto at = ScreenPointOf(*control);
            if (!at) continue;
            Vec2 offset = *at - *from;
            float along = offset.x * direction.x + offset.y * direction.y;
            // Leaves out controls behind, level with or on the same centre as the current one; a
            // centre must lie more than one pixel ahead.
            if (along <= 1.0f) continue;
            float across = std::fabs(offset.x * direction.y - offset.y * direction.x);
            float score = along + 2.0f * across;
            if (!best || score < bestScore) best = control, bestScore = score;
        }
    if (best) Select(best);
}

// Sends down, up and click in one go. Nothing is added to `routed`, so `framePointers` does not
// list presses made by key.
void UiSystem::Submit() {
    GameObject* control = selection.Get();
    if (!control || !control->activeInHierarchy()) return;
    auto point = ScreenPointOf(*control);
    // A control that something else covers (a full-screen fade, a dialog over its menu) takes
    // no key press, as it takes no pointer press.
    if (point) {
        Layout();
        // The control's own graphics and those of its children, such as a label, do not count as
        // covering it; nor does finding no graphic at all.
        if (Graphic* top = Raycast(*point); top && !IsSelfOrBelow(top->gameObject(), *control)) return;
    }
    PointerEventData data{kSubmitPointerId, PointerButton::Left, point.value_or(Vec2{}), point.value_or(Vec2{}), selection};
    // A handler may select something else or destroy the control. The copy keeps the up and the
    // click on the control that got the down, and they are skipped once it is gone.
    ObjectRef keep = selection;
    Send<IPointerDownHandler>(control, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    if (GameObject* c = keep.Get()) Send<IPointerUpHandler>(c, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    if (GameObject* c = keep.Get()) Send<IPointerClickHandler>(c, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
}

// A press on `root` itself is cancelled too. The pointer stays in the map with an empty press and
// click, so its later release reaches no control.
void UiSystem::CancelPressesBelow(const Transform& root) {
    std::vector<std::pair<int, Pointer>> held;
    for (auto& [id, state] : pointers) {
        GameObject* press = state.press.Get();
        if (!press || !(&press->transform() == &root || press->transform().IsChildOf(root))) continue;
        held.emplace_back(id, state);
        state.press = {};
        state.click = {};
    }
    // The handlers run after the bookkeeping, as they may press or switch off anything.
    for (auto& [id, state] : held) {
        PointerEventData data{id, state.button, state.pressPosition, state.pressPosition, state.press};
        routed.push_back({id, true, state.press});
        Send<IPointerUpHandler>(state.press.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    }
}

GameObject* UiSystem::PressTargetAt(Vec2 p) {
    Layout();
    bool interactable = false;
    const Drawn* hit = RaycastDrawn(p, &interactable);
    if (!hit || !interactable) return nullptr;
    GameObject* go = &hit->graphic->gameObject();
    // The order down, click, up must match the one for PointerDown in RoutePointer. If they
    // differed, a small move within a held control would look like sliding off it.
    if (GameObject* down = HandlerAbove<IPointerDownHandler>(go)) return down;
    if (GameObject* click = HandlerAbove<IPointerClickHandler>(go)) return click;
    return HandlerAbove<IPointerUpHandler>(go);
}

void UiSystem::RoutePointer(const InputEvent& e) {
    using T = InputEvent::Type;
    if (e.type == T::PointerMove) {
        // A pointer that slides off the control it holds lets go of it there.
        auto it = pointers.find(e.pointerId);
        // A pointer that holds nothing is left here, so plain hovering costs no layout.
        if (it == pointers.end() || !it->second.press) return;
        if (PressTargetAt(e.position) == it->second.press.Get()) return;
        Pointer state = it->second;
        // Cleared before the handler runs, so the same press is not let go twice. The pointer
        // stays known without a press, so sliding back onto the control neither presses nor clicks
        // it.
        it->second.press = {};
        it->second.click = {};
        PointerEventData data{e.pointerId, state.button, e.position, state.pressPosition, state.press};
        routed.push_back({e.pointerId, true, state.press});
        Send<IPointerUpHandler>(state.press.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        return;
    }
    if (e.type == T::PointerDown) {
        Layout();
        bool interactable = false;
        const Drawn* hit = RaycastDrawn(e.position, &interactable);
        Pointer state;
        state.button = e.button;
        state.pressPosition = e.position;
        if (hit && interactable) {
            GameObject* go = &hit->graphic->gameObject();
            GameObject* down = HandlerAbove<IPointerDownHandler>(go);
            GameObject* click = HandlerAbove<IPointerClickHandler>(go);
            GameObject* up = HandlerAbove<IPointerUpHandler>(go);
            // The press and the click may belong to different objects, such as a child that
            // handles the down inside a parent that handles the click, so the two are kept apart.
            GameObject* press = down ? down : click ? click : up;
            if (press) state.press = press->Self();
            if (click) state.click = click->Self();
            // Stored before the handlers run, so that one which calls CancelPressesBelow finds
            // this press.
            pointers[e.pointerId] = state;
            if (press) routed.push_back({e.pointerId, false, press->Self()});
            PointerEventData data{e.pointerId, e.button, e.position, e.position, state.press};
            Send<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
        } else {
            // A press that hits nothing usable is stored too, replacing any older state under this
            // id, so its release does nothing.
            pointers[e.pointerId] = state;
        }
        return;
    }
    // Every type other than a move or a press is handled as a release.
    auto it = pointers.find(e.pointerId);
    if (it == pointers.end()) return;
    Pointer state = it->second;
    // Erased before the handlers run; the rest works on the copy.
    pointers.erase(it);
    PointerEventData data{e.pointerId, state.button, e.position, state.pressPosition, state.press};
    if (GameObject* press = state.press.Get()) {
        routed.push_back({e.pointerId, true, state.press});
        Send<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    }
    if (!state.click) return;
    // A click needs the release over the control that got the press.
    Layout();
    bool interactable = false;
    const Drawn* hit = RaycastDrawn(e.position, &interactable);
    if (!hit || !interactable) return;
    GameObject* clickNow = HandlerAbove<IPointerClickHandler>(&hit->graphic->gameObject());
    if (clickNow && clickNow == state.click.Get()) {
        routed.push_back({e.pointerId, true, clickNow->Self(), true});
        Send<IPointerClickHandler>(clickNow, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    }
}

GameObject* UiSystem::FindControl(std::string_view path, std::string* error) const {
    // A ":" wins wherever it stands, so "A/B:C" looks for a root object named "A/B". With neither
    // sign the whole path is the root's name.
    auto colon = path.find(':');
    // Without ":" the first name of a path is the object's ("LevelSelectUI/Pages/Page0/Level1").
    if (colon == std::string_view::npos) colon = path.find('/');
    std::string_view rootName = path.substr(0, colon);
    GameObject* root = scene().Find(rootName);
    if (!root) {
        if (error) *error = "no active object named \"" + std::string(rootName) + "\"";
        return nullptr;
    }
    if (colon == std::string_view::npos) return root;
    std::string_view below = path.substr(colon + 1);
    Transform* t = root->transform().Find(below);
    if (!t) {
        if (error) *error = "no object \"" + std::string(below) + "\" under \"" + std::string(rootName) + "\"";
        return nullptr;
    }
    return &t->gameObject();
}

std::string UiSystem::ControlPath(const GameObject& control) const {
    // From the root canvas (or the top of the tree) down to the control.
    std::vector<const GameObject*> chain;
    for (const GameObject* go = &control; go;
         go = go->transform().parent() ? &go->transform().parent()->gameObject() : nullptr) {
        chain.push_back(go);
        if (auto* c = go->GetComponent<Canvas>(); c && c->isRootCanvas()) break;
    }
    std::string out = chain.back()->name;
    if (chain.size() == 1) return out;
    out += ":";
    // The chain runs from the control upwards, so it is read backwards. For {BtnJump, HUD, Canvas}
    // the text starts as "Canvas:", then i = 1 adds "HUD/" and i = 0 adds "BtnJump".
    for (std::size_t i = chain.size() - 1; i-- > 0;) {
        out += chain[i]->name;
        if (i > 0) out += "/";
    }
    return out;
}

std::optional<Vec2> UiSystem::ScreenPointOf(const GameObject& control) const {
    auto* rt = control.GetComponent<RectTransform>();
    if (!rt) return std::nullopt;
    Vec2 local = rt->rect().center();
    Vec3 world = control.transform().LocalToWorld().Apply({local.x, local.y, 0});
    // The loop does not stop at the first canvas, so the outermost one is left and its render mode
    // decides. On an overlay, and without any canvas, world coordinates already are screen pixels.
    const Canvas* canvas = nullptr;
    for (const GameObject* go = &control; go;
         go = go->transform().parent() ? &go->transform().parent()->gameObject() : nullptr)
        if (auto* c = go->GetComponent<Canvas>()) canvas = c;
    if (!canvas || canvas->renderMode == Canvas::RenderMode::ScreenSpaceOverlay) return world.xy();
    Camera* cam = Camera::Main(scene());
    if (!cam) return std::nullopt;
    return cam->WorldToScreenPoint(world).xy();
}

void UiSystem::DrawList(const std::vector<Drawn>& list, Renderer& renderer, const Affine2D& worldToPixels) {
    for (const Drawn& d : list) {
        // Tested again, as a graphic may have been switched off since the list was filled.
        if (!d.graphic->isActiveAndEnabled()) continue;
        Affine2D m = worldToPixels * d.graphic->transform().LocalToWorld();
        UiDrawContext ctx{renderer, m, d.alpha, ColumnLength(m), fonts()};
        d.graphic->DrawGraphic(ctx);
    }
}

void UiSystem::DrawOverlay(Renderer& renderer) {
    // The scene may have changed since the events were routed, so the lists are refilled before
    // drawing. World-space canvases are laid out here as well, but drawn in DrawWorldCanvas.
    Layout();
    Affine2D flip = FlipToScreen(static_cast<float>(renderer.height()));
    for (Canvas* c : SortedCanvases(false))
        if (c->renderMode == Canvas::RenderMode::ScreenSpaceOverlay) DrawList(drawLists[c], renderer, flip);
}

void UiSystem::DrawWorldCanvas(Canvas& canvas, WorldDrawContext& context) {
    // Rebuilds this canvas's list by itself, so drawing it does not depend on when Layout last
    // ran.
    auto& list = drawLists[&canvas];
    list.clear();
    canvas.UpdateForScreen(scene().System<RenderSystem>().screenSize());
    Collect(canvas, list);
    DrawList(list, context.renderer(), context.view());
}

void DrawScene(Scene& scene, Renderer& renderer) {
    // Asked for before rendering because UiSystem adds itself as an overlay in its constructor;
    // first made later, it would miss this frame.
    scene.System<UiSystem>();
    scene.System<Gui>();
    scene.System<RenderSystem>().Render(renderer);
}

}  // namespace jf
