// A window that goes away from over others (hidden, destroyed or moved) uncovers a parent, its
// children and its grandchildren: what they repaint of themselves, and the desktop, must leave
// the screen as a repaint of everything does: the same windows made afresh, where they end up,
// on a new screen. A window that repaints too little leaves a piece of the one that went away;
// one clipped wrongly paints over a child.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "support/message_log.h"

namespace win16::test {
namespace {

// Each window fills its client area with its own colour and marks its corner with a small block
// of another, so that a piece drawn in the wrong place shows.
std::map<WORD, COLORREF>& Colours() {
    static std::map<WORD, COLORREF> colours;
    return colours;
}

LRESULT CALLBACK TileProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        const COLORREF colour = Colours()[HANDLE_WORD(hwnd)];
        HBRUSH fill = CreateSolidBrush(colour);
        HBRUSH mark = CreateSolidBrush(colour ^ 0xFFFFFF);
        FillRect(dc, &client, fill);
        RECT corner{2, 2, 7, 5};
        FillRect(dc, &corner, mark);
        DeleteObject(reinterpret_cast<HGDIOBJ>(fill));
        DeleteObject(reinterpret_cast<HGDIOBJ>(mark));
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

enum class Over { TopLevel, Child, Grandchild };
enum class Away { Hide, Destroy, MoveAside, MoveFar };

class UncoverTest : public UserFixture {
protected:
    void SetUp() override {
        UserFixture::SetUp();
        RegisterTile();
    }
    void RegisterTile() {
        WNDCLASS wc{};
        wc.lpfnWndProc = TileProc;
        wc.hInstance = kernel::ModuleInstance();
        wc.lpszClassName = "Tile";
        wc.hbrBackground = WORD_HANDLE(HBRUSH, COLOR_WINDOW + 1);
        ASSERT_NE(RegisterClass(&wc), 0);
        Colours().clear();
    }
    // USER and the screen from the start, as for a new test.
    void Restart() {
        UserFixture::TearDown();
        SetUp();
    }
    HWND Tile(DWORD style, int x, int y, int w, int h, HWND parent, COLORREF colour) {
        HWND hwnd = CreateWindowEx(0, "Tile", "", style, x, y, w, h, parent, WORD_HANDLE(HMENU, 0),
                                   kernel::ModuleInstance(), nullptr);
        Colours()[HANDLE_WORD(hwnd)] = colour;
        return hwnd;
    }
    // A parent with two children, each with a child of its own, and the window that goes away
    // over them: a popup over the parent and the desktop beside it, a child of the parent over
    // both children and both grandchildren, or a child of the first child over its child. New
    // children go below their earlier siblings, so that one is made before its siblings. `at`
    // places it (its parent's client coordinates); null leaves it out.
    HWND Build(Over over, const RECT* at, HWND& parent) {
        const DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
        HWND gone{};
        auto make = [&](Over here, HWND in) {
            if (!at || over != here) return;
            const int x = at->left, y = at->top, w = at->right - at->left, h = at->bottom - at->top;
            const DWORD style = here == Over::TopLevel ? WS_POPUP | WS_VISIBLE | WS_BORDER
                                : here == Over::Child  ? kChild | WS_BORDER
                                                       : kChild;
            gone = Tile(style, x, y, w, h, in, RGB(255, 0, 60));
        };
        parent = Tile(WS_POPUP | WS_VISIBLE | WS_BORDER, 20, 20, 300, 220, HWND{}, RGB(200, 180, 40));
        make(Over::Child, parent);
        HWND child1 = Tile(kChild | WS_BORDER, 10, 10, 150, 130, parent, RGB(30, 160, 90));
        make(Over::Grandchild, child1);
        HWND grand1 = Tile(kChild, 20, 25, 70, 55, child1, RGB(150, 40, 170));
        HWND child2 = Tile(kChild, 171, 31, 110, 150, parent, RGB(60, 90, 220));
        HWND grand2 = Tile(kChild | WS_BORDER, 5, 61, 83, 79, child2, RGB(240, 120, 10));
        make(Over::TopLevel, HWND{});
        EXPECT_TRUE(parent && child1 && grand1 && child2 && grand2);
        return gone;
    }
    std::vector<uint32_t> ScreenPixels() {
        gdi::Surface& s = *gdi::Screen();
        return std::vector<uint32_t>(s.pixels.begin(), s.pixels.end());
    }
};

// Screen pixels that differ from the full repaint's, and the first of them.
std::string Stale(const std::vector<uint32_t>& got, const std::vector<uint32_t>& full, int width) {
    long n = 0;
    size_t first = 0;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != full[i] && n++ == 0) first = i;
    if (!n) return {};
    char text[120];
    std::snprintf(text, sizeof text, "%ld pixels unlike a full repaint, the first at %zu,%zu: %06X, not %06X", n,
                  first % width, first / width, got[first], full[first]);
    return text;
}

TEST_F(UncoverTest, WhatIsUncoveredIsWhatAFullRepaintShows) {
    struct Case {
        const char* name;
        Over over;
        Away away;
    } cases[] = {
        {"a top-level window hidden", Over::TopLevel, Away::Hide},
        {"a top-level window destroyed", Over::TopLevel, Away::Destroy},
        {"a top-level window moved partly aside", Over::TopLevel, Away::MoveAside},
        {"a top-level window moved away", Over::TopLevel, Away::MoveFar},
        {"a child over its siblings hidden", Over::Child, Away::Hide},
        {"a child over its siblings destroyed", Over::Child, Away::Destroy},
        {"a child over its siblings moved partly aside", Over::Child, Away::MoveAside},
        {"a child over its siblings moved to a corner", Over::Child, Away::MoveFar},
        {"a grandchild over its sibling hidden", Over::Grandchild, Away::Hide},
        {"a grandchild over its sibling destroyed", Over::Grandchild, Away::Destroy},
        {"a grandchild over its sibling moved partly aside", Over::Grandchild, Away::MoveAside},
        {"a grandchild over its sibling moved to a corner", Over::Grandchild, Away::MoveFar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Where the window first is, and where it moves to (its parent's client coordinates).
        RECT first{}, aside{}, far{};
        switch (c.over) {
        case Over::TopLevel:
            first = {147, 101, 147 + 253, 101 + 181};
            aside = {190, 140, 190 + 253, 140 + 181};
            far = {380, 290, 380 + 253, 290 + 181};
            break;
        case Over::Child:
            first = {63, 57, 63 + 151, 57 + 103};
            aside = {101, 83, 101 + 151, 83 + 103};
            far = {150, 120, 150 + 151, 120 + 103};
            break;
        case Over::Grandchild:
            first = {41, 47, 41 + 77, 47 + 61};
            aside = {59, 60, 59 + 77, 60 + 61};
            far = {70, 68, 70 + 77, 68 + 61};
            break;
        }
        const RECT* last = c.away == Away::MoveAside ? &aside : c.away == Away::MoveFar ? &far : nullptr;

        // The windows where they end up, on a screen of their own.
        Restart();
        HWND parent{};
        Build(c.over, last, parent);
        Pump();
        const std::vector<uint32_t> full = ScreenPixels();

        Restart();
        HWND gone = Build(c.over, &first, parent);
        ASSERT_TRUE(gone);
        Pump();
        const std::vector<uint32_t> covered = ScreenPixels();
        switch (c.away) {
        case Away::Hide: ShowWindow(gone, SW_HIDE); break;
        case Away::Destroy: DestroyWindow(gone); break;
        case Away::MoveAside:
        case Away::MoveFar:
            MoveWindow(gone, last->left, last->top, last->right - last->left, last->bottom - last->top, TRUE);
            break;
        }
        Pump();
        const std::vector<uint32_t> uncovered = ScreenPixels();

        EXPECT_NE(covered, full) << "the window going away changes nothing";
        EXPECT_EQ(Stale(uncovered, full, gdi::Screen()->width), "");
    }
}

}  // namespace
}  // namespace win16::test
