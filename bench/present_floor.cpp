// The floor of a show's presents: a plain SDL loop that puts the same rectangles on the screen
// as the saver did (read from a present log of bench/present_log.c), each present's pixels
// copied from a picture into the window's surface and updated with one
// SDL_UpdateWindowSurfaceRects, as fast as it goes. Prints the CPU seconds of the whole process
// (opening the display included, as the saver pays it too) and the number of presents.
//   present_floor WIDTH HEIGHT PRESENT_LOG
#include <SDL.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: present_floor WIDTH HEIGHT PRESENT_LOG\n");
        return 2;
    }
    const int w = std::atoi(argv[1]), h = std::atoi(argv[2]);
    std::vector<std::vector<SDL_Rect>> presents;
    std::ifstream in(argv[3]);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("refresh", 0) == 0) continue;
        std::istringstream words(line);
        long long t = 0;
        int n = 0;
        words >> t >> n;
        std::vector<SDL_Rect> rects(static_cast<size_t>(n));
        for (SDL_Rect& r : rects) words >> r.x >> r.y >> r.w >> r.h;
        presents.push_back(std::move(rects));
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("floor", 0, 0, w, h, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) {
        std::fprintf(stderr, "present_floor: %s\n", SDL_GetError());
        return 1;
    }
    std::vector<uint32_t> picture(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    for (const auto& rects : presents) {
        for (const SDL_Rect& r : rects) {
            for (int y = r.y; y < r.y + r.h && y < surface->h && y < h; ++y) {
                int n = std::min(r.w, std::min(surface->w, w) - r.x);
                if (n <= 0) continue;
                auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch);
                std::memcpy(out + r.x, picture.data() + static_cast<size_t>(y) * w + r.x, sizeof(uint32_t) * static_cast<size_t>(n));
            }
        }
        SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
        SDL_PumpEvents();
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    std::printf("%.4f %zu\n", CpuSeconds(), presents.size());
    return 0;
}
