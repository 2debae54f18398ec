// Two ways of putting a show's presents on the screen, replayed from the same present log
// (bench/present_log.c) as fast as they go: the window's surface, each present's rectangles
// copied into it and updated with SDL_UpdateWindowSurfaceRects (what the SDL display does), or
// a streaming texture, the rectangles updated in it with SDL_UpdateTexture and the frame drawn
// and presented through a renderer (SDL's software one, or its OpenGL one on whatever GL the X
// server offers). A renderer's back buffer is undefined after a present, so each frame copies
// the whole texture. Prints one line:
//   METHOD RENDERER SETUP_CPU_S REPLAY_CPU_S PRESENTS PEAK_RSS_KB
// where the setup is SDL's start, the window and the surface or renderer and texture.
//   present_methods surface|software|opengl WIDTH HEIGHT PRESENT_LOG [ROUNDS]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "present_replay.h"

namespace {

// The GL implementation behind SDL's OpenGL renderer (its context is current once made).
std::string GlRenderer() {
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    std::string text = name ? reinterpret_cast<const char*>(name) : "unknown";
    for (char& c : text)
        if (c == ' ') c = '_';
    return text;
}

int Fail(const char* what) {
    std::fprintf(stderr, "present_methods: %s: %s\n", what, SDL_GetError());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || argc > 6) {
        std::fprintf(stderr, "usage: present_methods surface|software|opengl WIDTH HEIGHT PRESENT_LOG [ROUNDS]\n");
        return 2;
    }
    const std::string method = argv[1];
    const int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
    const int rounds = argc == 6 ? std::max(1, std::atoi(argv[5])) : 1;
    if (method != "surface" && method != "software" && method != "opengl") {
        std::fprintf(stderr, "present_methods: no method \"%s\"\n", method.c_str());
        return 2;
    }
    const auto presents = present_replay::ReadLog(argv[4]);
    const auto picture = present_replay::Picture(w, h);
    const double begun = present_replay::CpuSeconds();

    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (method != "surface") SDL_SetHint(SDL_HINT_RENDER_DRIVER, method.c_str());
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("SDL_Init");
    SDL_Window* window = SDL_CreateWindow("present", 0, 0, w, h, SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (!window) return Fail("SDL_CreateWindow");
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::string name = "window-surface";
    if (method == "surface") {
        if (!(surface = SDL_GetWindowSurface(window))) return Fail("SDL_GetWindowSurface");
    } else {
        renderer = SDL_CreateRenderer(window, -1, 0);
        SDL_RendererInfo info{};
        if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return Fail("SDL_CreateRenderer");
        if (method != info.name) {
            std::fprintf(stderr, "present_methods: asked for the %s renderer, SDL made %s\n", method.c_str(), info.name);
            return 1;
        }
        name = method == "opengl" ? "opengl:" + GlRenderer() : method;
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!texture) return Fail("SDL_CreateTexture");
    }
    const double ready = present_replay::CpuSeconds();

    for (int round = 0; round < rounds; ++round) {
        for (const auto& rects : presents) {
            if (surface) {
                present_replay::PresentToSurface(window, surface, picture, w, h, rects);
            } else {
                for (const SDL_Rect& full : rects) {
                    const SDL_Rect r = present_replay::Clip(full, w, h);
                    if (r.w == 0 || r.h == 0) continue;
                    SDL_UpdateTexture(texture, &r, picture.data() + static_cast<size_t>(r.y) * static_cast<size_t>(w) + r.x,
                                      w * 4);
                }
                SDL_RenderCopy(renderer, texture, nullptr, nullptr);
                SDL_RenderPresent(renderer);
            }
            SDL_PumpEvents();
        }
    }
    if (renderer) {
        // Waits for a GL renderer's queued work, so that its threads' CPU is all counted.
        Uint32 pixel = 0;
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGB888, &pixel, 4);
    }
    const double done = present_replay::CpuSeconds();
    const long peak = present_replay::PeakRssKb();

    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    std::printf("%s %s %.4f %.4f %zu %ld\n", method.c_str(), name.c_str(), ready - begun, done - ready,
                presents.size() * static_cast<size_t>(rounds), peak);
    return 0;
}
