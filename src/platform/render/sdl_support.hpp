#pragma once
// Private to the render, UI and input modules: one-time start of the SDL satellite libraries.

namespace jf::detail {

/// SDL_image: started on first use, kept for the whole run.
struct ImageLibrary {
    static void Ensure();
};

/// SDL_ttf: started on first use, kept for the whole run (fonts may outlive any window).
struct FontLibrary {
    /// False when the font library cannot start.
    static bool Ensure();
};

}  // namespace jf::detail
