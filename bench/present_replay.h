// What the replays of a present log (bench/present_log.c) share: the log read back, a picture of
// the screen's size to copy from, each rectangle clipped to the screen, and the process's CPU
// time and peak RSS.
#ifndef ORVANEL_BENCH_PRESENT_REPLAY_H
#define ORVANEL_BENCH_PRESENT_REPLAY_H

#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace present_replay {

// Each present's rectangles, in the order the saver made them.
inline std::vector<std::vector<SDL_Rect>> ReadLog(const char* path) {
    std::vector<std::vector<SDL_Rect>> presents;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("refresh", 0) == 0) continue;
        std::istringstream words(line);
        long long t = 0;
        int n = 0;
        if (!(words >> t >> n) || n < 0) continue;
        std::vector<SDL_Rect> rects(static_cast<size_t>(n));
        for (SDL_Rect& r : rects) words >> r.x >> r.y >> r.w >> r.h;
        presents.push_back(std::move(rects));
    }
    return presents;
}

// XRGB pixels with no runs for a copy to shortcut.
inline std::vector<uint32_t> Picture(int w, int h) {
    std::vector<uint32_t> picture(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    return picture;
}

// The part of `r` inside a w x h screen (empty when none is).
inline SDL_Rect Clip(const SDL_Rect& r, int w, int h) {
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.w, w), y1 = std::min(r.y + r.h, h);
    return SDL_Rect{x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// Copies each rectangle of `picture` (w pixels a row) into the surface and updates them on the
// screen with one call: the way the SDL display presents.
inline void PresentToSurface(SDL_Window* window, SDL_Surface* surface, const std::vector<uint32_t>& picture, int w,
                             int h, const std::vector<SDL_Rect>& rects) {
    const int cw = std::min(w, surface->w), ch = std::min(h, surface->h);
    for (const SDL_Rect& full : rects) {
        const SDL_Rect r = Clip(full, cw, ch);
        for (int y = r.y; y < r.y + r.h; ++y) {
            auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                    static_cast<ptrdiff_t>(y) * surface->pitch);
            std::memcpy(out + r.x, picture.data() + static_cast<size_t>(y) * static_cast<size_t>(w) + r.x,
                        sizeof(uint32_t) * static_cast<size_t>(r.w));
        }
    }
    SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
}

// User plus system time of every thread of the process (a software renderer's included).
inline double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Peak RSS in KB of this program's own memory (VmHWM: ru_maxrss would carry over the parent's
// from before the exec).
inline long PeakRssKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

}  // namespace present_replay

#endif
