#include "display/desktop_size.h"

#ifdef WIN16_HAVE_SDL
#include <SDL.h>
#endif

#include <cstdlib>

namespace win16::display {

std::optional<Size> DesktopSize(std::string& error) {
#ifdef WIN16_HAVE_SDL
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x11 && *x11) && !(wayland && *wayland)) {
        error = "no display to take the screen size from (DISPLAY and WAYLAND_DISPLAY are unset)";
        return std::nullopt;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display to take the screen size from (") + SDL_GetError() + ")";
        return std::nullopt;
    }
    SDL_DisplayMode mode;
    std::optional<Size> size;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) size = Size{mode.w, mode.h};
    else error = std::string("the desktop's size is unknown (") + SDL_GetError() + ")";
    SDL_Quit();
    return size;
#else
    error = "built without SDL2, so the desktop's size is unknown";
    return std::nullopt;
#endif
}

}  // namespace win16::display
