/*
 * Starts the SDL image and font libraries on demand; repeated calls do no further work once a
 * library is running.
 */
#include "platform/render/sdl_support.hpp"

#include <SDL_image.h>
#include <SDL_ttf.h>

namespace jf::detail {

void ImageLibrary::Ensure() {
    static const bool started = [] {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        return true;
    }();
    (void)started;
}

bool FontLibrary::Ensure() {
    if (TTF_WasInit()) return true;
    return TTF_Init() == 0;
}

}  // namespace jf::detail
