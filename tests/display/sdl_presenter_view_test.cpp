// A window that shows part of the screen (the configuration dialog's window on a desktop): the
// presenter puts exactly that part in the window surface, pixel for pixel, copies no change that
// lies outside it, and clips a change that crosses its edge; the pointer reads through the same
// place. Run on SDL's dummy driver, whose window surfaces are plain memory.
#include <gtest/gtest.h>

#ifdef WIN16_HAVE_SDL
#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "display/letterbox.h"
#include "display/sdl_presenter.h"

namespace win16::display {
namespace {

constexpr int kScreenW = 300, kScreenH = 200;

uint32_t Pattern(int x, int y, uint32_t generation) { return (generation << 20 | static_cast<uint32_t>(y) << 10 | static_cast<uint32_t>(x)) & 0xFFFFFF; }

class PresenterView : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no dummy video: " << SDL_GetError();
        pixels_.resize(kScreenW * kScreenH);
        Fill(0, {0, 0, kScreenW, kScreenH});
    }
    void TearDown() override {
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void Fill(uint32_t generation, const Rect& r) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) pixels_[y * kScreenW + x] = Pattern(x, y, generation);
    }
    Framebuffer Screen() const { return {pixels_.data(), kScreenW, kScreenH, kScreenW}; }
    // What window pixel (x, y) shows, as a screen colour.
    uint32_t Shown(int x, int y) const {
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        auto* row = reinterpret_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
        uint32_t v = reinterpret_cast<const uint32_t*>(row)[x];
        Uint8 r, g, b;
        SDL_GetRGB(v, s->format, &r, &g, &b);
        return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
    }

    SDL_Window* window_ = nullptr;
    std::vector<uint32_t> pixels_;
};

TEST_F(PresenterView, ShowsItsPartOfTheScreenPixelForPixel) {
    const Rect view{50, 40, 150, 120};  // 100 x 80
    window_ = SDL_CreateWindow("view", 0, 0, 100, 80, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window_) << SDL_GetError();
    SdlPresenter presenter(window_, {kScreenW, kScreenH});
    std::string error;
    ASSERT_TRUE(presenter.Start(error)) << error;
    presenter.SetView(view);
    EXPECT_EQ(presenter.Lend(), nullptr) << "a surface smaller than the screen was lent for it";
    presenter.Attach(Screen());
    ASSERT_TRUE(presenter.Present(&error)) << error;
    int wrong = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) wrong += Shown(x, y) != Pattern(x + 50, y + 40, 0);
    EXPECT_EQ(wrong, 0) << "window pixels unlike the screen's under them";

    // Changes: one outside the view, one across its corner, one inside.
    const Rect changes[] = {{0, 0, 40, 30}, {140, 110, 200, 160}, {60, 50, 70, 60}};
    for (const Rect& r : changes) {
        Fill(1, r);
        presenter.Changed(r);
    }
    ASSERT_TRUE(presenter.Present(&error)) << error;
    wrong = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) {
            int sx = x + 50, sy = y + 40;
            bool changed = false;
            for (const Rect& r : changes) changed |= sx >= r.left && sx < r.right && sy >= r.top && sy < r.bottom;
            wrong += Shown(x, y) != Pattern(sx, sy, changed ? 1 : 0);
        }
    EXPECT_EQ(wrong, 0);

    // The pointer reads through the same place, and a screen pixel's middle maps back to it.
    const Letterbox box = Letterbox::Shown({kScreenW, kScreenH}, view);
    const std::pair<int, int> points[] = {{0, 0}, {99, 79}, {-10, 5}, {37, 21}};
    for (auto [wx, wy] : points) {
        EXPECT_EQ(box.ScreenX(wx), std::max(0, wx + 50)) << wx;
        EXPECT_EQ(box.ScreenY(wy), wy + 40) << wy;
        EXPECT_EQ(box.WindowX(box.ScreenX(wx)), std::max(wx, -50)) << wx;
    }
}

}  // namespace
}  // namespace win16::display

#else
TEST(PresenterView, NeedsSdl) { GTEST_SKIP() << "built without SDL2"; }
#endif
