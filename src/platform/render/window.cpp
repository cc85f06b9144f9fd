#include "platform/render/window.hpp"

#include <SDL.h>

#include <cstdlib>

namespace jf {

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string* error) {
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
    if (settings.headless) flags |= SDL_WINDOW_HIDDEN;
    else flags |= SDL_WINDOW_SHOWN;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.fullscreen && !settings.headless) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->handle = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 settings.width, settings.height, flags);
    if (!w->handle) {
        if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The software renderer draws into the window's own pixels; without this SDL would first
    // make an accelerated renderer just to show that surface.
    if (settings.renderer == RendererKind::Software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Uint32 rflags = settings.renderer == RendererKind::Software ? SDL_RENDERER_SOFTWARE : 0;
    if (settings.vsync && settings.renderer != RendererKind::Software) rflags |= SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* r = SDL_CreateRenderer(w->handle, -1, rflags);
    if (!r && settings.renderer == RendererKind::Default) r = SDL_CreateRenderer(w->handle, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        if (error) *error = std::string("cannot create a renderer: ") + SDL_GetError();
        SDL_DestroyWindow(w->handle);
        w->handle = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    if (settings.logicalWidth > 0 && settings.logicalHeight > 0)
        SDL_RenderSetLogicalSize(r, settings.logicalWidth, settings.logicalHeight);
    w->drawer = std::make_unique<Renderer>(r);
    return w;
}

Window::~Window() {
    drawer.reset();
    if (handle) {
        SDL_DestroyWindow(handle);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void Window::SetFullscreen(bool on) {
    if (config.headless || on == config.fullscreen) return;
    if (SDL_SetWindowFullscreen(handle, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) config.fullscreen = on;
}

bool Window::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            return true;
        case SDL_WINDOWEVENT:
            return event.window.event == SDL_WINDOWEVENT_CLOSE && event.window.windowID == SDL_GetWindowID(handle);
        case SDL_KEYDOWN:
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
