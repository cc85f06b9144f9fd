/*
 * Opens an SDL window with a renderer that suits the machine, and handles its fullscreen and close
 * input. `Open` starts SDL's video, creates the window, then asks `ChooseRenderer` up to twice for
 * `Auto`: first from the presence of a graphics device, then again with the OpenGL text of the
 * renderer it created. A failed step undoes the earlier ones and returns nullptr. After a
 * successful `Open` the destructor undoes them.
 */
#include "platform/render/window.hpp"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace jf {
namespace {

// The GL_RENDERER text of the OpenGL context that `r` draws with; empty for other back ends.
std::string GlRendererText(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name) return {};
    // `glGetString` needs a current context, and the prefix test accepts SDL's OpenGL ES back ends
    // as well, such as "opengles2".
    if (std::string_view(info.name).rfind("opengl", 0) != 0 || !SDL_GL_GetCurrentContext()) return {};
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* text = get ? get(GL_RENDERER) : nullptr;
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

}  // namespace

bool IsSoftwareGlRenderer(std::string_view glRenderer) {
    std::string text(glRenderer);
    // `std::tolower` is undefined for most negative values, which a plain char can hold, hence the
    // unsigned parameter.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Mesa's rasterisers (also under zink), the Windows and macOS fallbacks.
    static constexpr std::array<std::string_view, 8> kSoftware = {
        "llvmpipe", "softpipe", "swrast", "software rasterizer", "lavapipe",
        "microsoft basic render driver", "gdi generic", "apple software renderer"};
    // Drivers add details around the name, so "llvmpipe (LLVM ...)" must match by substring rather
    // than equality.
    return std::any_of(kSoftware.begin(), kSoftware.end(),
                       [&](std::string_view name) { return text.find(name) != std::string::npos; });
}

bool HasGraphicsDevice() {
#ifdef __linux__
    // With an error code, a missing /dev/dri gives an empty loop and so false, instead of an
    // exception.
    std::error_code ignored;
    for (const char* device : {"/dev/nvidia0", "/dev/dxg"})
        if (std::filesystem::exists(device, ignored)) return true;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
    }
    return false;
#else
    return true;
#endif
}

RendererChoice ChooseRenderer(RendererKind asked, const GraphicsFacts& facts) {
    switch (asked) {
        case RendererKind::Default: return {RendererKind::Default, "the accelerated renderer, as asked"};
        case RendererKind::Software: return {RendererKind::Software, "SDL's software renderer, as asked"};
        case RendererKind::Auto: break;
    }
    if (!facts.graphicsDevice)
        return {RendererKind::Software,
                "SDL's software renderer: there is no graphics device, so OpenGL would be drawn on the CPU, "
                "which costs more CPU and memory for the same pixels"};
    // Empty on the first call from `Open`, before any renderer exists, and also for a back end
    // other than OpenGL; neither is a reason to turn acceleration down.
    if (facts.glRenderer.empty()) return {RendererKind::Default, "the accelerated renderer"};
    if (IsSoftwareGlRenderer(facts.glRenderer))
        return {RendererKind::Software, "SDL's software renderer: OpenGL here is drawn on the CPU (" + facts.glRenderer +
                                            "), which costs more CPU and memory for the same pixels"};
    return {RendererKind::Default, "the accelerated renderer: OpenGL on " + facts.glRenderer};
}

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string* error) {
    // SDL picks its video driver when the subsystem starts, so the hint is of use only before
    // that. A non-empty SDL_VIDEODRIVER is left to decide.
    if (settings.headless && !SDL_WasInit(SDL_INIT_VIDEO)) {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (!driver || !*driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    // Touches come as touches; the mouse is the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("cannot start video: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    w->config = settings;
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    // Hidden as well, because SDL_VIDEODRIVER may have chosen a driver with a real screen.
    if (settings.headless) flags |= SDL_WINDOW_HIDDEN;
    else flags |= SDL_WINDOW_SHOWN;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.fullscreen && !settings.headless) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->handle = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 settings.width, settings.height, flags);
    if (!w->handle) {
        if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
        // With a null `handle` the destructor does not stop the video, so this path must.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_Renderer* r = nullptr;
    GraphicsFacts facts;
    if (settings.renderer == RendererKind::Auto) facts.graphicsDevice = HasGraphicsDevice();
    RendererChoice choice = ChooseRenderer(settings.renderer, facts);
    if (choice.kind != RendererKind::Software) {
        Uint32 rflags = settings.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
        r = SDL_CreateRenderer(w->handle, -1, rflags);
        if (r && settings.renderer == RendererKind::Auto) {
            facts.glRenderer = GlRendererText(r);
            choice = ChooseRenderer(RendererKind::Auto, facts);
            if (choice.kind == RendererKind::Software) {
                // SDL allows one renderer per window, so this one must go before the software one
                // can be created below.
                SDL_DestroyRenderer(r);
                r = nullptr;
            }
        } else if (!r) {
            choice = {RendererKind::Software,
                      std::string("SDL's software renderer: there is no accelerated one (") + SDL_GetError() + ")"};
        }
    }
    // Reached when software was chosen at the start, when `Auto` turned the OpenGL renderer down,
    // or when creating the accelerated one failed.
    if (!r) {
        // The software renderer draws into the window's own pixels; without this SDL would first
        // make an accelerated renderer just to show that surface.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        r = SDL_CreateRenderer(w->handle, -1, SDL_RENDERER_SOFTWARE);
        choice.kind = RendererKind::Software;
    }
    if (!r) {
        if (error) *error = std::string("cannot create a renderer: ") + SDL_GetError();
        SDL_DestroyWindow(w->handle);
        // Cleared so that the destructor of `w` does not destroy the window and stop the video a
        // second time.
        w->handle = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    w->choice = std::move(choice);
    if (settings.logicalWidth > 0 && settings.logicalHeight > 0)
        SDL_RenderSetLogicalSize(r, settings.logicalWidth, settings.logicalHeight);
    w->drawer = std::make_unique<Renderer>(r);
    return w;
}

Window::~Window() {
    // The renderer goes before the window it draws into, and the window before the video
    // subsystem.
    drawer.reset();
    if (handle) {
        SDL_DestroyWindow(handle);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void Window::SetFullscreen(bool on) {
    if (config.headless || on == config.fullscreen) return;
    // Recorded only on success, so after a failed switch `fullscreen()` keeps its old answer and
    // the next key press tries again.
    if (SDL_SetWindowFullscreen(handle, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) config.fullscreen = on;
}

bool Window::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            return true;
        case SDL_WINDOWEVENT:
            // A close request for another window of the program is ignored here.
            return event.window.event == SDL_WINDOWEVENT_CLOSE && event.window.windowID == SDL_GetWindowID(handle);
        case SDL_KEYDOWN:
            // Holding the key sends repeats, which would flip the mode back and forth.
            if (event.key.repeat) return false;
            if (event.key.keysym.scancode == SDL_SCANCODE_F11 ||
                (event.key.keysym.scancode == SDL_SCANCODE_RETURN && (event.key.keysym.mod & KMOD_ALT)))
                SetFullscreen(!config.fullscreen);
            return false;
        default:
            return false;
    }
}

}  // namespace jf
