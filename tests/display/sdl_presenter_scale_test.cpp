// A window of another size than the screen shows it scaled: larger by whole-pixel sampling,
// smaller by area averaging. Presenting only what changed must leave the window as presenting
// everything does, for changes at every edge of the screen, where a window edge rounded the
// wrong way leaves a stale row or column. Run on SDL's dummy driver, whose window surfaces are
// plain memory.
#include <gtest/gtest.h>

#ifdef WIN16_HAVE_SDL
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/sdl_presenter.h"

namespace win16::display {
namespace {

constexpr int kScreenW = 60, kScreenH = 40;

// Neighbouring pixels differ, and a change (generation 1) differs from what it replaces.
uint32_t Pattern(int x, int y, uint32_t generation) {
    return generation ? 0xF0F0F0u ^ static_cast<uint32_t>(x * 0x0B0301 + y * 0x000517)
                      : static_cast<uint32_t>(x * 0x040A00 + y * 0x00030B) & 0x7F7F7F;
}

class PresenterScale : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no dummy video: " << SDL_GetError();
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

// The window surface's pixels, row after row.
std::vector<uint32_t> Snapshot(SDL_Window* window) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    std::vector<uint32_t> out(static_cast<size_t>(s->w) * s->h);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * s->w, static_cast<const uint8_t*>(s->pixels) + y * s->pitch,
                    sizeof(uint32_t) * s->w);
    return out;
}

// Window pixels that differ, and the first of them.
std::string Differences(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int w) {
    long n = 0;
    size_t first = 0;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i] && n++ == 0) first = i;
    if (!n) return {};
    return std::to_string(n) + " window pixels stale, the first at " + std::to_string(first % w) + "," +
           std::to_string(first / w);
}

TEST_F(PresenterScale, PresentingWhatChangedShowsWhatPresentingEverythingShows) {
    struct Window {
        int w, h;
        const char* how;
    } windows[] = {
        {120, 80, "twice"},           {150, 100, "two and a half times"}, {181, 120, "by 3.02, bars left and right"},
        {97, 71, "by 1.62, bars above and below"}, {61, 41, "one pixel larger"},
        {30, 20, "half, averaged"},   {37, 23, "by 0.61, averaged"},     {59, 39, "one pixel smaller, averaged"},
        {41, 50, "by 0.68, averaged, bars above and below"},
    };
    // Changes at the corners, along each edge, single pixels and odd-sized areas inside.
    const Rect changes[] = {
        {0, 0, 1, 1},   {kScreenW - 1, kScreenH - 1, kScreenW, kScreenH}, {kScreenW - 1, 0, kScreenW, 1},
        {0, kScreenH - 1, 1, kScreenH}, {0, 0, kScreenW, 1}, {0, kScreenH - 1, kScreenW, kScreenH},
        {0, 0, 1, kScreenH}, {kScreenW - 1, 0, kScreenW, kScreenH}, {13, 7, 14, 8},
        {17, 11, 30, 24},  {1, 1, kScreenW - 1, kScreenH - 1}, {33, 0, 34, kScreenH}, {0, 19, kScreenW, 20},
    };
    for (const Window& win : windows) {
        SCOPED_TRACE(std::to_string(win.w) + "x" + std::to_string(win.h) + ", " + win.how);
        SDL_Window* window = SDL_CreateWindow("scale", 0, 0, win.w, win.h, SDL_WINDOW_HIDDEN);
        ASSERT_TRUE(window) << SDL_GetError();
        std::vector<uint32_t> pixels(kScreenW * kScreenH);
        for (const Rect& r : changes) {
            SCOPED_TRACE("change " + std::to_string(r.left) + "," + std::to_string(r.top) + " to " +
                         std::to_string(r.right) + "," + std::to_string(r.bottom));
            for (int y = 0; y < kScreenH; ++y)
                for (int x = 0; x < kScreenW; ++x) pixels[y * kScreenW + x] = Pattern(x, y, 0);
            SdlPresenter presenter(window, {kScreenW, kScreenH});
            std::string error;
            ASSERT_TRUE(presenter.Start(error)) << error;
            presenter.Attach({pixels.data(), kScreenW, kScreenH, kScreenW});
            ASSERT_TRUE(presenter.Present(&error)) << error;
            const std::vector<uint32_t> before = Snapshot(window);

            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) pixels[y * kScreenW + x] = Pattern(x, y, 1);
            presenter.Changed(r);
            ASSERT_TRUE(presenter.Present(&error)) << error;
            const std::vector<uint32_t> changed = Snapshot(window);
            presenter.ChangedAll();
            ASSERT_TRUE(presenter.Present(&error)) << error;
            const std::vector<uint32_t> everything = Snapshot(window);

            EXPECT_NE(before, everything) << "the change shows nowhere in the window";
            EXPECT_EQ(Differences(changed, everything, win.w), "");
        }
        SDL_DestroyWindow(window);
    }
}

}  // namespace
}  // namespace win16::display

#else
TEST(PresenterScale, NeedsSdl) { GTEST_SKIP() << "built without SDL2"; }
#endif
