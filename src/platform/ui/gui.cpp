/*
 * Carries out each immediate-mode control call on the spot: it draws the control and, for a
 * button, tests the pointer. Buttons have no object of their own. A button is known by its place
 * in the order of calls, counted from zero in each run, and that number links a press to its
 * release, so handlers need to make the same calls in both frames. Rendered texts are cached
 * between runs.
 */
#include "platform/ui/gui.hpp"

#include <cmath>

#include "platform/input/input.hpp"
#include "platform/log/log.hpp"
#include "platform/ui/ui_system.hpp"

namespace jf {

GuiSkin::GuiSkin() {
    label.font = "ComicNeue-Regular";
    button.alignment = TextAnchor::MiddleCenter;
}

Gui::Gui(Scene& scene) : SceneSystem(scene) {
    scene.System<Input>();
    scene.System<UiSystem>();
    scene.System<RenderSystem>().AddOverlay(*this);
}

Gui::~Gui() {
    // The render system was handed this overlay in the constructor, so it is taken out again
    // unless that system is already gone.
    if (auto* rs = scene().FindSystem<RenderSystem>()) rs->RemoveOverlay(*this);
}

int Gui::screenWidth() const { return static_cast<int>(scene().System<RenderSystem>().screenSize().x); }
int Gui::screenHeight() const { return static_cast<int>(scene().System<RenderSystem>().screenSize().y); }

Vec2 Gui::PointerTopDown() const {
    Vec3 p = scene().System<Input>().mousePosition();
    // Input measures y from the bottom, rectangles from the top: on a screen 720 pixels high, y
    // 700 becomes 20.
    return {p.x, static_cast<float>(screenHeight()) - p.y};
}

void Gui::Run(Renderer* renderer) {
    target = renderer;
    controlCounter = 0;
    ++frame;
    // A frame drawn again (once the pictures it shows first were read) draws the same buttons
    // but clicks none of them a second time.
    repeat = scene().time().frameCount == lastRunFrame;
    // Set after the comparison above, or each run would count as a repeat.
    lastRunFrame = scene().time().frameCount;
    for (IGuiHandler* h : scene().FindObjectsOfType<IGuiHandler>()) {
        // The handler interface is not a component, so the enabled state is reached by a cross
        // cast.
        auto* c = dynamic_cast<Component*>(h);
        if (c && c->isActiveAndEnabled()) h->OnGUI(*this);
    }
    Input& input = scene().System<Input>();
    // Runs after the handlers, so the pressed button has seen the release first. It ends the hold
    // of a button that was not drawn this frame, whose number a later button could otherwise take
    // over.
    if (!repeat && input.GetMouseButtonUp(0) && !input.GetMouseButton(0)) activeControl = -1;
    // A text survives one run undrawn: in run 10, those last drawn in run 9 stay and those from
    // run 8 go.
    std::erase_if(texts, [this](const auto& kv) { return kv.second.lastFrame + 1 < frame; });
    target = nullptr;
}

void Gui::DrawText(Rect rect, std::string_view text, const GuiStyle& style, Color color) {
    if (!target || text.empty()) return;
    TextSettings s;
    s.font = style.font;
    s.pixelSize = std::max(1, style.fontSize);
    s.color = color;
    s.alignment = style.alignment;
    s.richText = true;
    s.maxWidth = style.wordWrap ? rect.width : 0.0f;
    std::string key = std::string(text) + '\x1f' + s.font + '\x1f' + std::to_string(s.pixelSize) + '\x1f' +
                      std::to_string(color.r) + ',' + std::to_string(color.g) + ',' + std::to_string(color.b) + ',' +
                      std::to_string(color.a) + '\x1f' + std::to_string(static_cast<int>(s.alignment)) + '\x1f' +
                      std::to_string(s.maxWidth);
    CachedText& cached = texts[key];
    if (!cached.picture) {
        cached.picture = Texture::Blank("gui text");
        std::string error;
        if (!scene().System<UiSystem>().fonts().Render(s, text, *cached.picture, cached.size, &error)) {
            Log::Warning("gui label: " + error);
            // The blank picture stays cached, so a failing text is not rendered and logged again
            // while it keeps being drawn.
            cached.size = {};
        }
    }
    cached.lastFrame = frame;
    if (cached.size.y <= 0) return;
    float w = static_cast<float>(cached.picture->width()), h = static_cast<float>(cached.picture->height());
    int hp = HorizontalPart(style.alignment), vp = VerticalPart(style.alignment);
    float x = hp == 0 ? rect.x : hp == 1 ? rect.x + (rect.width - cached.size.x) * 0.5f : rect.xMax() - cached.size.x;
    float y = vp == 0 ? rect.y : vp == 1 ? rect.y + (rect.height - cached.size.y) * 0.5f : rect.yMax() - cached.size.y;
    // Rounded to whole pixels: a text 41 wide centred in a rectangle at x 10, 100 wide, starts at
    // 39.5 and is drawn at 40.
    target->DrawTexture(*cached.picture, Rect(std::round(x), std::round(y), w, h), {1, 1, 1, color.a});
}

void Gui::Label(Rect rect, std::string_view text) { Label(rect, text, sharedSkin.label); }

void Gui::Label(Rect rect, std::string_view text, const GuiStyle& style) {
    // Labels take a number too, so putting a button in a label's place does not renumber the
    // controls after it.
    ++controlCounter;
    DrawText(rect, text, style, style.normal.textColor);
}

bool Gui::Button(Rect rect, std::string_view text) { return ButtonCore(rect, text, nullptr, sharedSkin.button); }

bool Gui::Button(Rect rect, std::string_view text, const GuiStyle& style) {
    return ButtonCore(rect, text, nullptr, style);
}

bool Gui::Button(Rect rect, const TextureRef& picture) { return ButtonCore(rect, {}, picture, sharedSkin.button); }

bool Gui::ButtonCore(Rect rect, std::string_view text, const TextureRef& picture, const GuiStyle& style) {
    int id = controlCounter++;
    Input& input = scene().System<Input>();
    bool inside = rect.Contains(PointerTopDown());
    bool clicked = false;
    if (!repeat && input.GetMouseButtonDown(0) && inside) activeControl = id;
    if (!repeat && input.GetMouseButtonUp(0) && activeControl == id) {
        // A release outside the button ends the hold without a click.
        clicked = inside;
        activeControl = -1;
    }
    // The pointer's place is not tested, so a held button keeps its pressed look when the pointer
    // slides off.
    bool held = activeControl == id && input.GetMouseButton(0);
    const GuiStyleState& state = held ? style.active : inside ? style.hover : style.normal;
    if (target) {
        if (state.background) {
            target->DrawTexture(*state.background, rect);
        } else if (style.normal.background) {
            target->DrawTexture(*style.normal.background, rect);
        } else {
            float shade = held ? 0.25f : inside ? 0.45f : 0.35f;
            target->FillRect(rect, {shade, shade, shade, 0.85f});
        }
        if (picture) target->DrawTexture(*picture, rect);
        DrawText(rect, text, style, state.textColor);
    }
    return clicked;
}

void Gui::DrawTexture(Rect rect, const TextureRef& picture) {
    ++controlCounter;
    if (target && picture) target->DrawTexture(*picture, rect);
}

}  // namespace jf
