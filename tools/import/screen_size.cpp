#include "screen_size.h"

#ifdef ORVANEL_IMPORT_SDL
#include <SDL.h>
#endif

#include <cstdlib>

#include "kernel/kernel_internal.h"

namespace orvanel_import {

std::optional<Size> ScreenSize(const Options& options, std::string& error) {
    if (options.size) return options.size;
    const auto& settings = win16::kernel::Settings();
    if (settings.screenWidth > 0 && settings.screenHeight > 0) return Size{settings.screenWidth, settings.screenHeight};
#ifdef ORVANEL_IMPORT_SDL
    // The saver takes a desktop to be there when one of these is set; so does this.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x11 && *x11) && !(wayland && *wayland)) {
        error = "no display to take the screen size from (DISPLAY and WAYLAND_DISPLAY are unset); give --size WxH";
        return std::nullopt;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display to take the screen size from (") + SDL_GetError() + "); give --size WxH";
        return std::nullopt;
    }
    SDL_DisplayMode mode;
    std::optional<Size> size;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) size = Size{mode.w, mode.h};
    else error = std::string("the desktop's size is unknown (") + SDL_GetError() + "); give --size WxH";
    SDL_Quit();
    return size;
#else
    error = "built without SDL2, so the desktop's size is unknown; give --size WxH";
    return std::nullopt;
#endif
}

}  // namespace orvanel_import
