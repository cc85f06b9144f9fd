#pragma once
// The game's window on SDL2: windowed (resizable, fullscreen) or headless on SDL's offscreen
// video driver, with its renderer.

#include <memory>
#include <string>
#include <string_view>

#include "platform/render/renderer.hpp"

struct SDL_Window;
union SDL_Event;

namespace jf {

/// Which SDL renderer back end to use.
enum class RendererKind {
    Default,   ///< the platform's best (OpenGL; Mesa's llvmpipe when headless)
    Software,  ///< SDL's software renderer: the same pixels on every machine (golden images)
    Auto,      ///< `Default` on a graphics card, `Software` where OpenGL itself draws on the CPU
};

/// True when `glRenderer` (OpenGL's GL_RENDERER text) names a driver that rasterises on the
/// CPU (llvmpipe, softpipe, swrast, lavapipe, the Windows and macOS fallbacks): there SDL's own
/// software renderer does the same work for less.
bool IsSoftwareGlRenderer(std::string_view glRenderer);

/// The renderer a window uses, and why, in words for the log.
struct RendererChoice {
    RendererKind kind = RendererKind::Default;
    std::string reason;
};

/// What the machine says about its graphics.
struct GraphicsFacts {
    /// False when the system shows no graphics device at all (on Linux nothing under /dev/dri,
    /// no /dev/nvidia0 and no /dev/dxg): any OpenGL there is drawn on the CPU. Known before any
    /// OpenGL is started, which by itself costs tens of MiB and a few tenths of a second.
    bool graphicsDevice = true;
    /// The GL_RENDERER text of the accelerated renderer; empty when it is no OpenGL renderer,
    /// the text could not be read or it was not asked for.
    std::string glRenderer;
};

/// False when the system shows no graphics device (see `GraphicsFacts::graphicsDevice`); true
/// where it cannot tell.
bool HasGraphicsDevice();

/// Chooses the renderer: what `asked` names (from --renderer), or for `Auto` the accelerated one
/// unless there is no graphics device or OpenGL's renderer is a software rasteriser.
RendererChoice ChooseRenderer(RendererKind asked, const GraphicsFacts& facts);

/// How to open the window. Defaults open a resizable 1280 × 720 window with vsync.
struct WindowSettings {
    std::string title = "Jestfall";   ///< window title
    int width = 1280;                 ///< width in screen pixels
    int height = 720;                 ///< height in screen pixels
    bool resizable = true;            ///< the player may resize the window
    bool fullscreen = false;          ///< start on the whole desktop
    bool vsync = true;                ///< wait for the display's refresh when presenting
    bool headless = false;            ///< no window on screen: SDL's offscreen video driver
    RendererKind renderer = RendererKind::Default;  ///< the renderer back end
    int logicalWidth = 0;             ///< > 0: draw at this fixed size, scaled to the window
    int logicalHeight = 0;            ///< > 0 together with `logicalWidth`

    /// A headless window of `w` × `h` pixels on the software renderer, without vsync: the
    /// same pixels on every machine (screenshots, golden images, headless runs).
    static WindowSettings HeadlessPictures(int w, int h) {
        WindowSettings s;
        s.width = w;
        s.height = h;
        s.headless = true;
        s.vsync = false;
        s.renderer = RendererKind::Software;
        return s;
    }
};

/// A window and its renderer. Opening starts SDL's video; closing stops it again.
class Window {
public:
    /// Opens a window; nullptr with `error` set when SDL cannot (no display, no driver).
    /// Headless windows use the offscreen driver unless SDL_VIDEODRIVER names another.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string* error = nullptr);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    /// The renderer that draws into this window.
    Renderer& renderer() { return *drawer; }
    /// Which renderer was chosen and why (for `Auto` the one that was picked).
    const RendererChoice& rendererChoice() const { return choice; }
    /// The settings it was opened with (fullscreen follows `SetFullscreen`).
    const WindowSettings& settings() const { return config; }
    /// Drawing width in pixels (the logical width when one is set).
    int width() const { return drawer->width(); }
    /// Drawing height in pixels.
    int height() const { return drawer->height(); }
    /// Switches between windowed and fullscreen (desktop resolution).
    void SetFullscreen(bool on);
    /// True while fullscreen.
    bool fullscreen() const { return config.fullscreen; }
    /// Handles window events (resize, fullscreen key F11 or Alt+Enter); true when the player
    /// asked to close the window.
    bool HandleEvent(const SDL_Event& event);
    /// Writes the frame drawn so far as a PNG (call before `Present`).
    bool Screenshot(const std::string& path, std::string* error = nullptr) { return drawer->Screenshot(path, error); }
    /// Shows the frame.
    void Present() { drawer->Present(); }

    /// The SDL window. Engine-internal.
    SDL_Window* sdl() const { return handle; }

private:
    Window() = default;

    WindowSettings config;
    SDL_Window* handle = nullptr;
    std::unique_ptr<Renderer> drawer;
    RendererChoice choice;
};

}  // namespace jf
