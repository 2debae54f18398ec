// Invalidation, WM_PAINT and the device contexts of windows.
//
// Each window keeps a bounding update rectangle (client coordinates), an erase flag and a
// frame flag. Invalidating a window invalidates what overlaps of its children too. A window DC
// is a GDI screen DC with its origin at the client area (or the window's corner for
// GetWindowDC), clipped to the window's visible region: its area within every ancestor's client
// area, minus its visible children (as far as they lie in its client area) and the visible
// top-level windows above its top-level window (and the siblings above it, and above each
// ancestor, that has WS_CLIPSIBLINGS). The desktop has no message queue of its
// own: what it gets uncovered is filled with COLOR_BACKGROUND at once.
#include <algorithm>

#include "gdi/gdi.h"
#include "user/state.h"

namespace win16::user {

namespace {

RECT ScreenRect() {
    gdi::Surface* screen = gdi::Screen();
    if (!screen) return S().desktop->rect;
    return RECT{0, 0, static_cast<int16_t>(screen->width), static_cast<int16_t>(screen->height)};
}

bool IsDesktop(const Window& w) { return HANDLE_WORD(w.hwnd) == kDesktopHandle; }

std::vector<RECT> MinusTopLevelsAbove(std::vector<RECT> region, HWND top) {
    for (HWND t : TopLevelWindows()) {
        if (t == top) break;
        Window* o = Peek(t);
        if (o && (o->style & WS_VISIBLE)) region = SubtractRect(region, WindowRectScreen(*o));
    }
    return region;
}

DcRecord* FindDC(HDC hdc) {
    for (DcRecord& d : S().dcs)
        if (d.hdc == hdc) return &d;
    return nullptr;
}

std::vector<RECT> ClipFor(const DcRecord& d, POINT& origin) {
    origin = POINT{0, 0};
    if (!d.hwnd) return {ScreenRect()};
    Window* w = Peek(d.hwnd);
    if (!w) return {};
    RECT r = d.window ? WindowRectScreen(*w) : ClientRectScreen(*w);
    origin = POINT{r.left, r.top};
    std::vector<RECT> region = VisibleRegion(d.hwnd, d.window);
    if (d.paint) region = IntersectRegion(region, d.paintScreen);
    return region;
}

HDC MakeDC(DcRecord d) {
    POINT origin;
    std::vector<RECT> clip = ClipFor(d, origin);
    d.hdc = gdi::CreateScreenDC(origin, clip);
    if (!d.hdc) return HDC{};
    S().dcs.push_back(d);
    return d.hdc;
}

void DropDC(HDC hdc) {
    State& s = S();
    gdi::DestroyScreenDC(hdc);
    std::erase_if(s.dcs, [&](const DcRecord& d) { return d.hdc == hdc; });
}

bool NeedsPaint(const Window& w) { return !Empty(w.update) || w.ncPaint; }

HWND FindIn(HWND hwnd, HWND filter) {
    Window* w = Peek(hwnd);
    if (!w || !(w->style & WS_VISIBLE)) return HWND{};
    if (NeedsPaint(*w) && (!filter || filter == hwnd)) return hwnd;
    for (HWND c : w->children)
        if (HWND found = FindIn(c, filter)) return found;
    return HWND{};
}

void UpdateTree(HWND hwnd) {
    Window* w = Peek(hwnd);
    if (!w || !IsVisibleDeep(hwnd)) return;
    if (NeedsPaint(*w)) SendMessage(hwnd, WM_PAINT, 0, 0);
    if (!(w = Peek(hwnd))) return;
    std::vector<HWND> children = w->children;
    for (HWND c : children) UpdateTree(c);
}

}  // namespace

void InvalidateScreen(HWND hwnd, const RECT& screen, bool erase, bool frame) {
    Window* w = Peek(hwnd);
    if (!w || IsDesktop(*w) || !IsVisibleDeep(hwnd)) return;
    RECT whole = WindowRectScreen(*w), part;
    if (!Intersect(part, screen, whole)) return;
    RECT client = ClientRectScreen(*w), inClient;
    bool touchesClient = Intersect(inClient, part, client);
    if (frame && (!touchesClient || inClient.left != part.left || inClient.top != part.top ||
                  inClient.right != part.right || inClient.bottom != part.bottom))
        w->ncPaint = true;
    if (!touchesClient) return;
    w->update = Bounds(w->update, Offset(inClient, -client.left, -client.top));
    if (erase) w->erase = true;
    for (HWND c : w->children) InvalidateScreen(c, inClient, erase, frame);
}

void InvalidateUncovered(HWND gone, const RECT& screen) {
    Window* g = Peek(gone);
    if (!g) return;
    if (IsTopLevel(*g)) {
        bool below = false;
        for (HWND t : TopLevelWindows()) {
            if (t == gone) {
                below = true;
                continue;
            }
            if (below) InvalidateScreen(t, screen, true, true);
        }
        PaintDesktop(screen);
        return;
    }
    // The siblings it uncovers repaint their frames too.
    InvalidateScreen(g->parent, screen, true, true);
}

void PaintDesktop(const RECT& screen) {
    if (!gdi::Screen()) return;
    RECT r;
    if (!Intersect(r, screen, ScreenRect())) return;
    std::vector<RECT> region = MinusTopLevelsAbove({r}, HWND{});
    if (region.empty()) return;
    HDC hdc = gdi::CreateScreenDC(POINT{0, 0}, region);
    if (!hdc) return;
    FillRect(hdc, &r, WORD_HANDLE(HBRUSH, COLOR_BACKGROUND + 1));
    gdi::DestroyScreenDC(hdc);
}

HWND FindWindowToPaint(HWND filter) {
    for (HWND t : TopLevelWindows())
        if (HWND found = FindIn(t, filter)) return found;
    return HWND{};
}

std::vector<RECT> VisibleRegion(HWND hwnd, bool windowArea) {
    Window* w = Peek(hwnd);
    if (!w || !IsVisibleDeep(hwnd)) return {};
    if (IsDesktop(*w)) return MinusTopLevelsAbove({ScreenRect()}, HWND{});
    RECT base = windowArea ? WindowRectScreen(*w) : ClientRectScreen(*w);
    if (!Intersect(base, base, ScreenRect())) return {};
    for (Window* a = Peek(w->parent); a && !IsDesktop(*a); a = Peek(a->parent))
        if (!Intersect(base, base, ClientRectScreen(*a))) return {};
    std::vector<RECT> region{base};
    // A child shows only within the client area: the frame beside it stays the window's own.
    const RECT client = ClientRectScreen(*w);
    for (HWND c : w->children) {
        Window* cw = Peek(c);
        RECT shown;
        if (cw && (cw->style & WS_VISIBLE) && Intersect(shown, WindowRectScreen(*cw), client))
            region = SubtractRect(region, shown);
    }
    // The siblings above the window, and above each ancestor, where that one clips its siblings.
    for (Window* a = w; a && !IsDesktop(*a) && !IsTopLevel(*a); a = Peek(a->parent)) {
        if (!(a->style & WS_CLIPSIBLINGS)) continue;
        for (HWND sib : Siblings(*a)) {
            if (sib == a->hwnd) break;
            Window* o = Peek(sib);
            if (o && (o->style & WS_VISIBLE)) region = SubtractRect(region, WindowRectScreen(*o));
        }
    }
    return MinusTopLevelsAbove(std::move(region), TopLevelOf(hwnd));
}

void RefreshDCClips() {
    for (const DcRecord& d : S().dcs) {
        POINT origin;
        std::vector<RECT> clip = ClipFor(d, origin);
        gdi::SetScreenDCClip(d.hdc, origin, clip);
    }
}

void ReleaseAllDCs() {
    State& s = S();
    for (const DcRecord& d : s.dcs) gdi::DestroyScreenDC(d.hdc);
    s.dcs.clear();
}

}  // namespace win16::user

using namespace win16;
using namespace win16::user;

extern "C" {

void WINAPI InvalidateRect(HWND hwnd, const RECT FAR* lprc, BOOL erase) {
    State& s = S();
    if (!hwnd) {
        for (HWND t : TopLevelWindows()) InvalidateScreen(t, s.desktop->rect, true, true);
        PaintDesktop(s.desktop->rect);
        return;
    }
    Window* w = Find(hwnd);
    if (!w) return;
    if (w == s.desktop.get()) {
        PaintDesktop(lprc ? *lprc : w->rect);
        return;
    }
    RECT client = ClientRectScreen(*w);
    RECT r = lprc ? Offset(*lprc, client.left, client.top) : client;
    if (!Intersect(r, r, client)) return;
    InvalidateScreen(hwnd, r, erase != 0, false);
}

void WINAPI ValidateRect(HWND hwnd, const RECT FAR* lprc) {
    Window* w = Find(hwnd);
    if (!w) return;
    if (!lprc || (lprc->left <= w->update.left && lprc->top <= w->update.top && lprc->right >= w->update.right &&
                  lprc->bottom >= w->update.bottom)) {
        w->update = RECT{};
        w->erase = false;
    }
}

BOOL WINAPI GetUpdateRect(HWND hwnd, RECT FAR* lprc, BOOL erase) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    RECT r = w->update;
    if (lprc) *lprc = Empty(r) ? RECT{} : r;
    if (Empty(r)) return FALSE;
    if (erase && w->erase) {
        w->erase = false;
        DcRecord d;
        d.hwnd = hwnd;
        d.paint = true;
        RECT client = ClientRectScreen(*w);
        d.paintScreen = Offset(r, client.left, client.top);
        if (HDC hdc = MakeDC(d)) {
            SendMessage(hwnd, WM_ERASEBKGND, HANDLE_WORD(hdc), 0);
            DropDC(hdc);
        }
    }
    return TRUE;
}

HDC WINAPI BeginPaint(HWND hwnd, PAINTSTRUCT FAR* ps) {
    Window* w = Find(hwnd);
    if (!w || !ps) return HDC{};
    if (w->ncPaint) {
        w->ncPaint = false;
        SendMessage(hwnd, WM_NCPAINT, 1, 0);
        if (!(w = Peek(hwnd))) return HDC{};
    }
    RECT update = w->update;
    bool erase = w->erase;
    w->update = RECT{};
    w->erase = false;
    RECT client;
    GetClientRect(hwnd, &client);
    Intersect(update, update, client);
    DcRecord d;
    d.hwnd = hwnd;
    d.paint = true;
    RECT screenClient = ClientRectScreen(*w);
    d.paintScreen = Offset(update, screenClient.left, screenClient.top);
    *ps = PAINTSTRUCT{};
    ps->rcPaint = update;
    HDC hdc = MakeDC(d);
    ps->hdc = hdc;
    if (hdc && erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, HANDLE_WORD(hdc), 0) == 0;
    return hdc;
}

void WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT FAR* ps) {
    if (!ps) return;
    DcRecord* d = FindDC(ps->hdc);
    if (d && d->paint) DropDC(ps->hdc);
}

void WINAPI UpdateWindow(HWND hwnd) {
    if (!Find(hwnd)) return;
    UpdateTree(hwnd);
}

HDC WINAPI GetDC(HWND hwnd) {
    DcRecord d;
    if (hwnd && HANDLE_WORD(hwnd) != kDesktopHandle) {
        if (!Find(hwnd)) return HDC{};
        d.hwnd = hwnd;
    }
    return MakeDC(d);
}

HDC WINAPI GetWindowDC(HWND hwnd) {
    DcRecord d;
    if (hwnd && HANDLE_WORD(hwnd) != kDesktopHandle) {
        if (!Find(hwnd)) return HDC{};
        d.hwnd = hwnd;
        d.window = true;
    }
    return MakeDC(d);
}

int WINAPI ReleaseDC(HWND hwnd, HDC hdc) {
    DcRecord* d = FindDC(hdc);
    if (!d || d->paint) return 0;
    DropDC(hdc);
    return 1;
}

}  // extern "C"
