#include "wayland_cursor.h"

namespace win16::display {

namespace {
// The classic arrow: X black outline, . white, space clear.
constexpr const char* kArrow[] = {
    "X           ", "XX          ", "X.X         ", "X..X        ", "X...X       ", "X....X      ",
    "X.....X     ", "X......X    ", "X.......X   ", "X........X  ", "X.....XXXXX ", "X..X..X     ",
    "X.X X..X    ", "XX  X..X    ", "X    X..X   ", "     X..X   ", "      X..X  ", "      X..X  ",
    "       XX   ",
};
}  // namespace

CursorPicture DrawArrowCursor(wl_shm* shm, std::string& error) {
    CursorPicture picture;
    constexpr int w = 12, h = static_cast<int>(sizeof kArrow / sizeof kArrow[0]);
    // ARGB, so that the pixels around the arrow are clear.
    picture.buffer = ShmBuffer::Create(shm, w, h, error, /*alpha=*/true);
    if (!picture.buffer) return picture;
    uint32_t* p = picture.buffer->Pixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const char c = kArrow[y][x];
            p[y * w + x] = c == 'X' ? 0xFF000000u : c == '.' ? 0xFFFFFFFFu : 0u;
        }
    return picture;
}

}  // namespace win16::display
