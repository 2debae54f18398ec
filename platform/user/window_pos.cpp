// Showing, moving, sizing and ordering windows, and what lies under a point.
//
// Z-order: WS_EX_TOPMOST windows form a band above the others; a window's owned windows stay
// above it; bringing a top-level window to the top of its band brings its owned windows along.
// Whatever a change uncovers is invalidated (with erase) for the windows below, and whatever of
// the moved or shown window becomes visible is invalidated for it.
#include <algorithm>

#include "user/state.h"

namespace win16::user {

namespace {

bool PtIn(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// `skip` holds windows that answered HTTRANSPARENT: the point then belongs to what lies beneath
// them (a group box lets clicks through to the check box inside it).
HWND Descend(HWND hwnd, POINT pt, const std::vector<HWND>& skip) {
    Window* w = Peek(hwnd);
    if (!w || !PtIn(ClientRectScreen(*w), pt)) return hwnd;
    for (HWND c : w->children) {
        Window* cw = Peek(c);
        if (!cw || !(cw->style & WS_VISIBLE) || !PtIn(WindowRectScreen(*cw), pt)) continue;
        if (std::find(skip.begin(), skip.end(), c) != skip.end()) continue;
        if (cw->style & WS_DISABLED) return hwnd;  // a disabled child's input goes to its parent
        return Descend(c, pt, skip);
    }
    return hwnd;
}

bool OwnedBy(HWND hwnd, HWND owner) {
    for (Window* w = Peek(hwnd); w && w->owner; w = Peek(w->owner))
        if (w->owner == owner) return true;
    return false;
}

bool CoveredByWindowAbove(HWND hwnd) {
    Window* w = Peek(hwnd);
    if (!w) return false;
    RECT mine = WindowRectScreen(*w), i;
    for (HWND t : Siblings(*w)) {
        if (t == hwnd) return false;
        Window* o = Peek(t);
        if (o && (o->style & WS_VISIBLE) && Intersect(i, mine, WindowRectScreen(*o))) return true;
    }
    return false;
}

void SetVisible(HWND hwnd, bool show, bool notify) {
    Window* w = Peek(hwnd);
    if (!w || ((w->style & WS_VISIBLE) != 0) == show) return;
    if (notify) {
        SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if (!(w = Peek(hwnd)) || ((w->style & WS_VISIBLE) != 0) == show) return;
    }
    State& s = S();
    if (show) {
        w->style |= WS_VISIBLE;
        if (IsVisibleDeep(hwnd)) InvalidateScreen(hwnd, WindowRectScreen(*w), true, true);
    } else {
        bool was = IsVisibleDeep(hwnd);
        RECT gone = WindowRectScreen(*w);
        w->style &= ~WS_VISIBLE;
        if (was) InvalidateUncovered(hwnd, gone);
        if (IsTopLevel(*w) && s.active == hwnd) ActivateOther(hwnd);
    }
    NoteWindowsChanged();
}

void PlaceBelow(HWND hwnd, HWND after) {
    Window* w = Peek(hwnd);
    if (!w) return;
    std::vector<HWND>& list = Siblings(*w);
    std::erase(list, hwnd);
    auto it = std::find(list.begin(), list.end(), after);
    if (it == list.end()) list.push_back(hwnd);
    else list.insert(it + 1, hwnd);
}

}  // namespace

HWND HitWindow(POINT pt, const std::vector<HWND>& skip) {
    for (HWND t : TopLevelWindows()) {
        Window* w = Peek(t);
        if (w && (w->style & WS_VISIBLE) && PtIn(WindowRectScreen(*w), pt)) return Descend(t, pt, skip);
    }
    return HWND{};
}

HWND HitWindow(POINT pt) { return HitWindow(pt, {}); }

void NoteWindowsChanged() {
    State& s = S();
    if (HitWindow(s.cursor) != s.underCursor) s.mouseMovePending = true;
    RefreshDCClips();
}

void RecalcClient(HWND hwnd) {
    Window* w = Peek(hwnd);
    if (!w) return;
    RECT r = w->rect;
    SendMessage(hwnd, WM_NCCALCSIZE, FALSE, PTR_LPARAM(&r));
    if (!(w = Peek(hwnd))) return;
    r.right = std::max(r.left, r.right);
    r.bottom = std::max(r.top, r.bottom);
    w->client = r;
}

void BringToTop(HWND hwnd) {
    Window* w = Peek(hwnd);
    if (!w) return;
    std::vector<HWND>& list = Siblings(*w);
    bool covered = CoveredByWindowAbove(hwnd);
    if (!IsTopLevel(*w)) {
        std::erase(list, hwnd);
        list.insert(list.begin(), hwnd);
    } else {
        // The window and the windows it owns, owned ones first (above), in their present order.
        std::vector<HWND> group;
        for (HWND t : list)
            if (OwnedBy(t, hwnd)) group.push_back(t);
        group.push_back(hwnd);
        for (HWND g : group) std::erase(list, g);
        for (auto it = group.rbegin(); it != group.rend(); ++it) {
            Window* g = Peek(*it);
            size_t at = 0;
            if (g && !(g->exStyle & WS_EX_TOPMOST)) {
                while (at < list.size()) {
                    Window* o = Peek(list[at]);
                    if (!o || !(o->exStyle & WS_EX_TOPMOST)) break;
                    ++at;
                }
            }
            list.insert(list.begin() + static_cast<long>(at), *it);
        }
    }
    if (covered && IsVisibleDeep(hwnd)) InvalidateScreen(hwnd, WindowRectScreen(*w), true, true);
    NoteWindowsChanged();
}

void ShowInternal(HWND hwnd, bool show, bool activate) {
    SetVisible(hwnd, show, true);
    Window* w = Peek(hwnd);
    if (show && activate && w && IsTopLevel(*w) && !(w->style & WS_DISABLED) && (w->style & WS_VISIBLE))
        Activate(hwnd, WA_ACTIVE, true);
}

}  // namespace win16::user

using namespace win16;
using namespace win16::user;

extern "C" {

BOOL WINAPI ShowWindow(HWND hwnd, int cmd) {
    Window* w = Find(hwnd);
    if (!w || w == S().desktop.get()) return FALSE;
    BOOL was = (w->style & WS_VISIBLE) != 0;
    switch (cmd) {
    case SW_HIDE: ShowInternal(hwnd, false, false); break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE: ShowInternal(hwnd, true, false); break;
    default: ShowInternal(hwnd, true, true); break;
    }
    return was;
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    State& s = S();
    Window* w = Find(hwnd);
    if (!w || w == s.desktop.get()) return FALSE;
    if (flags & SWP_SHOWWINDOW) SetVisible(hwnd, true, false);
    if (!(w = Peek(hwnd))) return FALSE;

    RECT nr = w->rect;
    if (!(flags & SWP_NOMOVE)) nr = Offset(nr, x - nr.left, y - nr.top);
    if (!(flags & SWP_NOSIZE)) {
        nr.right = static_cast<int16_t>(nr.left + std::max(0, cx));
        nr.bottom = static_cast<int16_t>(nr.top + std::max(0, cy));
    }
    bool moved = nr.left != w->rect.left || nr.top != w->rect.top || nr.right != w->rect.right ||
                 nr.bottom != w->rect.bottom;
    if (moved || (flags & SWP_FRAMECHANGED)) {
        RECT oldScreen = WindowRectScreen(*w);
        RECT oldClient = w->client;
        bool visible = IsVisibleDeep(hwnd);
        w->rect = nr;
        RecalcClient(hwnd);
        if (!(w = Peek(hwnd))) return FALSE;
        if (visible && moved) InvalidateUncovered(hwnd, oldScreen);
        if (visible && (!(flags & SWP_NOREDRAW) || (flags & SWP_FRAMECHANGED)))
            InvalidateScreen(hwnd, WindowRectScreen(*w), true, true);
        RECT c = w->client;
        if (c.right - c.left != oldClient.right - oldClient.left || c.bottom - c.top != oldClient.bottom - oldClient.top)
            SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
        if (!(w = Peek(hwnd))) return FALSE;
        c = w->client;
        if (c.left != oldClient.left || c.top != oldClient.top) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
        NoteWindowsChanged();
    }
    if (!(w = Peek(hwnd))) return FALSE;
    if (!(flags & SWP_NOZORDER)) {
        if (after == HWND_TOPMOST) {
            if (IsTopLevel(*w)) w->exStyle |= WS_EX_TOPMOST;
            BringToTop(hwnd);
        } else if (after == HWND_NOTOPMOST) {
            w->exStyle &= ~WS_EX_TOPMOST;
            BringToTop(hwnd);
        } else if (after == HWND_TOP) {
            BringToTop(hwnd);
        } else if (after == HWND_BOTTOM) {
            PlaceBelow(hwnd, HWND{});
            NoteWindowsChanged();
        } else if (Peek(after)) {
            PlaceBelow(hwnd, after);
            NoteWindowsChanged();
        }
    }
    if (!(w = Peek(hwnd))) return FALSE;
    if (IsTopLevel(*w) && !(flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)) && (w->style & WS_VISIBLE) &&
        !(w->style & WS_DISABLED))
        Activate(hwnd, WA_ACTIVE, true);
    if (flags & SWP_HIDEWINDOW) SetVisible(hwnd, false, false);
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
    return SetWindowPos(hwnd, HWND{}, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

HWND WINAPI WindowFromPoint(POINT pt) { return HitWindow(pt); }

HWND WINAPI ChildWindowFromPoint(HWND parent, POINT pt) {
    Window* w = Find(parent);
    if (!w) return HWND{};
    RECT c;
    GetClientRect(parent, &c);
    if (!PtInRect(&c, pt)) return HWND{};
    for (HWND ch : w->children) {
        Window* cw = Peek(ch);
        if (cw && PtInRect(&cw->rect, pt)) return ch;
    }
    return parent;
}

}  // extern "C"

