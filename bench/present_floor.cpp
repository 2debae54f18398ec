// The floor of a show's presents: a plain SDL loop that puts the same rectangles on the screen
// as the saver did (read from a present log of bench/present_log.c), each present's pixels
// copied from a picture into the window's surface and updated with one
// SDL_UpdateWindowSurfaceRects, as fast as it goes. Prints the CPU seconds of the whole process
// (opening the display included, as the saver pays it too) and the number of presents.
//   present_floor WIDTH HEIGHT PRESENT_LOG
#include <cstdio>
#include <cstdlib>

#include "present_replay.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: present_floor WIDTH HEIGHT PRESENT_LOG\n");
        return 2;
    }
    const int w = std::atoi(argv[1]), h = std::atoi(argv[2]);
    const auto presents = present_replay::ReadLog(argv[3]);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("floor", 0, 0, w, h, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) {
        std::fprintf(stderr, "present_floor: %s\n", SDL_GetError());
        return 1;
    }
    const auto picture = present_replay::Picture(w, h);
    for (const auto& rects : presents) {
        present_replay::PresentToSurface(window, surface, picture, w, h, rects);
        SDL_PumpEvents();
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    std::printf("%.4f %zu\n", present_replay::CpuSeconds(), presents.size());
    return 0;
}
