/* Preloaded into the saver by tools/bench-display.sh: every SDL_UpdateWindowSurfaceRects call (a
 * present of the window's surface) is passed on and written to $PRESENT_LOG as one line, the
 * monotonic time in nanoseconds, the number of rectangles and each one's x y w h. The first line
 * gives the refresh rate SDL reports for the window's display. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef int (*UpdateRects)(SDL_Window*, const SDL_Rect*, int);

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    static UpdateRects next;
    static FILE* log;
    if (!next) next = (UpdateRects)dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    int result = next(window, rects, count);
    if (!log) {
        const char* path = getenv("PRESENT_LOG");
        if (!path || !(log = fopen(path, "w"))) return result;
        SDL_DisplayMode mode;
        fprintf(log, "refresh %d\n", SDL_GetWindowDisplayMode(window, &mode) == 0 ? mode.refresh_rate : 0);
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    fprintf(log, "%lld %d", (long long)now.tv_sec * 1000000000LL + now.tv_nsec, count);
    for (int i = 0; i < count; ++i) fprintf(log, " %d %d %d %d", rects[i].x, rects[i].y, rects[i].w, rects[i].h);
    fputc('\n', log);
    fflush(log);
    return result;
}
