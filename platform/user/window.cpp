// Windows: the handle table, the tree of parents and children, creation and destruction.
//
// Top-level windows are the desktop's children; each list of children is in z-order, top first.
// A popup or overlapped window created with a parent is owned by that window's top-level
// ancestor, not its child. New children go below their earlier siblings, so creation order is the
// GW_HWNDNEXT order and the tab order of a dialog.
#include <algorithm>

#include "kernel/kernel.h"
#include "user/state.h"
#include "user/user.h"

namespace win16::user {

Window* Find(HWND hwnd) {
    WORD h = HANDLE_WORD(hwnd);
    if (h == 0) return nullptr;
    State& s = S();
    if (h == kDesktopHandle) return s.desktop.get();
    return s.windows.Get(h);
}

Window* Peek(HWND hwnd) {
    WORD h = HANDLE_WORD(hwnd);
    if (h == 0) return nullptr;
    State& s = S();
    if (h == kDesktopHandle) return s.desktop.get();
    return s.windows.Peek(h);
}

bool IsTopLevel(const Window& w) { return HANDLE_WORD(w.parent) == kDesktopHandle; }

HWND TopLevelOf(HWND hwnd) {
    Window* w = Peek(hwnd);
    while (w && !IsTopLevel(*w)) {
        if (HANDLE_WORD(w->hwnd) == kDesktopHandle) return HWND{};
        w = Peek(w->parent);
    }
    return w ? w->hwnd : HWND{};
}

bool IsVisibleDeep(HWND hwnd) {
    Window* w = Peek(hwnd);
    if (!w) return false;
    while (w && HANDLE_WORD(w->hwnd) != kDesktopHandle) {
        if (!(w->style & WS_VISIBLE)) return false;
        w = Peek(w->parent);
    }
    return w != nullptr;
}

POINT ParentClientOrigin(const Window& w) {
    POINT p{0, 0};
    for (Window* a = Peek(w.parent); a && HANDLE_WORD(a->hwnd) != kDesktopHandle; a = Peek(a->parent)) {
        p.x = static_cast<int16_t>(p.x + a->client.left);
        p.y = static_cast<int16_t>(p.y + a->client.top);
    }
    return p;
}

RECT WindowRectScreen(const Window& w) {
    if (HANDLE_WORD(w.hwnd) == kDesktopHandle) return w.rect;
    POINT o = ParentClientOrigin(w);
    return Offset(w.rect, o.x, o.y);
}

RECT ClientRectScreen(const Window& w) {
    if (HANDLE_WORD(w.hwnd) == kDesktopHandle) return w.client;
    POINT o = ParentClientOrigin(w);
    return Offset(w.client, o.x, o.y);
}

POINT ClientOriginScreen(const Window& w) {
    RECT r = ClientRectScreen(w);
    return POINT{r.left, r.top};
}

std::vector<HWND>& Siblings(const Window& w) {
    Window* p = Peek(w.parent);
    return p ? p->children : S().desktop->children;
}

std::vector<HWND> TopLevelWindows() { return S().desktop->children; }

namespace {

void MarkDestroying(HWND hwnd) {
    Window* w = Peek(hwnd);
    if (!w) return;
    w->destroying = true;
    for (HWND c : w->children) MarkDestroying(c);
}

bool InSubtree(HWND root, HWND hwnd) {
    for (Window* w = Peek(hwnd); w; w = Peek(w->parent)) {
        if (w->hwnd == root) return true;
        if (HANDLE_WORD(w->hwnd) == kDesktopHandle) break;
    }
    return false;
}

// WM_DESTROY goes to a window before its children, as on Windows.
void SendDestroy(HWND hwnd) {
    if (!Peek(hwnd)) return;
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    Window* w = Peek(hwnd);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND c : children) SendDestroy(c);
}

// WM_NCDESTROY goes to the children first; then the window leaves every table.
void FreeWindow(HWND hwnd) {
    Window* w = Peek(hwnd);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND c : children) FreeWindow(c);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    w = Peek(hwnd);
    if (!w) return;
    KillTimersOf(hwnd);
    PurgeMessagesOf(hwnd);
    ForgetSystemMenu(hwnd);  // a later window given the same handle starts with the standard menu
    State& s = S();
    if (s.capture == hwnd) s.capture = HWND{};
    if (s.focus == hwnd) s.focus = HWND{};
    if (s.active == hwnd) s.active = HWND{};
    if (s.underCursor == hwnd) s.underCursor = HWND{};
    std::erase(Siblings(*w), hwnd);
    w->cls->windows--;
    s.windows.Remove(HANDLE_WORD(hwnd));
}

void InsertIntoZOrder(Window& w) {
    std::vector<HWND>& list = Siblings(w);
    if (!IsTopLevel(w)) {
        list.push_back(w.hwnd);
        return;
    }
    size_t at = 0;
    if (!(w.exStyle & WS_EX_TOPMOST)) {
        while (at < list.size()) {
            Window* o = Peek(list[at]);
            if (!o || !(o->exStyle & WS_EX_TOPMOST)) break;
            ++at;
        }
    }
    list.insert(list.begin() + static_cast<long>(at), w.hwnd);
}

}  // namespace

void DestroyAllWindows() {
    State& s = S();
    std::vector<uint16_t> handles;
    s.windows.ForEach([&](uint16_t h, const Window&) { handles.push_back(h); });
    for (uint16_t h : handles) s.windows.Remove(h);
    s.desktop->children.clear();
}

}  // namespace win16::user

using namespace win16;
using namespace win16::user;

extern "C" {

HWND WINAPI CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx,
                           int cy, HWND hwndParent, HMENU hmenu, HINSTANCE hinst, void FAR* params) {
    State& s = S();
    auto cls = FindClass(className, hinst);
    if (!cls) return HWND{};
    HWND parent = s.desktop->hwnd;
    HWND owner{};
    if (style & WS_CHILD) {
        if (!Find(hwndParent)) return HWND{};
        parent = hwndParent;
    } else if (hwndParent && HANDLE_WORD(hwndParent) != kDesktopHandle) {
        if (!Find(hwndParent)) return HWND{};
        owner = TopLevelOf(hwndParent);
    }
    if (!(style & (WS_POPUP | WS_CHILD))) style |= WS_CAPTION;  // overlapped windows always have one
    if (static_cast<int16_t>(x) == CW_USEDEFAULT) x = y = 0;
    if (static_cast<int16_t>(cx) == CW_USEDEFAULT) {
        cx = (style & WS_CHILD) ? 0 : GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
        cy = (style & WS_CHILD) ? 0 : GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
    }

    auto w = std::make_unique<Window>();
    w->cls = cls;
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    if (Window* o = Peek(owner); o && (o->exStyle & WS_EX_TOPMOST)) w->exStyle |= WS_EX_TOPMOST;
    if (kernel::AnsiCompareNoCase(cls->name.c_str(), "#32770") == 0 && (style & DS_MODALFRAME)) w->exStyle |= WS_EX_DLGMODALFRAME;
    w->proc = cls->wc.lpfnWndProc;
    w->instance = hinst;
    w->id = (style & WS_CHILD) ? static_cast<WORD>(HANDLE_WORD(hmenu)) : 0;
    w->parent = parent;
    w->owner = owner;
    w->rect = RECT{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + cx),
                   static_cast<int16_t>(y + cy)};
    w->client = w->rect;
    w->extra.assign(static_cast<size_t>(cls->wc.cbWndExtra), 0);
    uint16_t h = s.windows.Add(std::move(w));
    if (!h) return HWND{};
    HWND hwnd = H(h);
    Window* win = Peek(hwnd);
    win->hwnd = hwnd;
    cls->windows++;
    InsertIntoZOrder(*win);

    CREATESTRUCT cs{};
    cs.lpCreateParams = params;
    cs.hInstance = hinst;
    cs.hMenu = hmenu;
    cs.hwndParent = hwndParent;
    cs.cy = static_cast<int16_t>(cy);
    cs.cx = static_cast<int16_t>(cx);
    cs.y = static_cast<int16_t>(y);
    cs.x = static_cast<int16_t>(x);
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = cls->name.c_str();
    cs.dwExStyle = exStyle;

    if (!SendMessage(hwnd, WM_NCCREATE, 0, PTR_LPARAM(&cs))) {
        MarkDestroying(hwnd);
        FreeWindow(hwnd);
        return HWND{};
    }
    RecalcClient(hwnd);
    if (SendMessage(hwnd, WM_CREATE, 0, PTR_LPARAM(&cs)) == -1) {
        DestroyWindow(hwnd);
        return HWND{};
    }
    if (!(win = Peek(hwnd))) return HWND{};
    RECT c = win->client;
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
    if ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY) && Peek(hwnd))
        SendMessage(parent, WM_PARENTNOTIFY, WM_CREATE, MAKELPARAM(h, static_cast<WORD>(HANDLE_WORD(hmenu))));
    if (!Peek(hwnd)) return HWND{};
    if (style & WS_VISIBLE) ShowInternal(hwnd, true, !(style & WS_CHILD) && !(style & WS_DISABLED));
    return Peek(hwnd) ? hwnd : HWND{};
}

HWND WINAPI CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx, int cy,
                         HWND parent, HMENU hmenu, HINSTANCE hinst, void FAR* params) {
    return CreateWindowEx(0, className, windowName, style, x, y, cx, cy, parent, hmenu, hinst, params);
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
    State& s = S();
    Window* w = Find(hwnd);
    if (!w || w == s.desktop.get() || w->destroying) return FALSE;

    // Owned windows go first, as on Windows.
    for (HWND t : TopLevelWindows()) {
        Window* o = Peek(t);
        if (o && o->owner == hwnd && !o->destroying) DestroyWindow(t);
    }
    if (!(w = Peek(hwnd))) return TRUE;
    w->destroying = true;
    bool topLevel = IsTopLevel(*w);
    if (w->style & WS_VISIBLE) {
        RECT gone = WindowRectScreen(*w);
        bool wasVisible = IsVisibleDeep(hwnd);
        w->style &= ~WS_VISIBLE;
        if (wasVisible) InvalidateUncovered(hwnd, gone);
    }
    if (topLevel && s.active == hwnd) ActivateOther(hwnd);
    if (!(w = Peek(hwnd))) return TRUE;
    if (!topLevel && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
        SendMessage(w->parent, WM_PARENTNOTIFY, WM_DESTROY, MAKELPARAM(HANDLE_WORD(hwnd), w->id));
    if (s.focus && InSubtree(hwnd, s.focus)) FocusInternal(HWND{});
    if (s.capture && InSubtree(hwnd, s.capture)) s.capture = HWND{};
    MarkDestroying(hwnd);
    SendDestroy(hwnd);
    FreeWindow(hwnd);
    NoteWindowsChanged();
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) { return Peek(hwnd) != nullptr; }

BOOL WINAPI IsWindowVisible(HWND hwnd) { return IsVisibleDeep(hwnd); }

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable == !wasDisabled) return wasDisabled;
    State& s = S();
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus))) FocusInternal(HWND{});
        if (s.capture == hwnd) s.capture = HWND{};
    }
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

HWND WINAPI GetDesktopWindow(void) { return S().desktop->hwnd; }

HWND WINAPI GetParent(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || w == S().desktop.get()) return HWND{};
    if (w->style & WS_CHILD) return w->parent;
    if (w->style & WS_POPUP) return w->owner;
    return HWND{};
}

HWND WINAPI SetParent(HWND child, HWND newParent) {
    Window* w = Find(child);
    if (!w || w == S().desktop.get()) return HWND{};
    HWND old = w->parent;
    Window* p = newParent ? Find(newParent) : S().desktop.get();
    if (!p || p == w || InSubtree(child, p->hwnd)) return HWND{};
    std::erase(Siblings(*w), child);
    w->parent = p->hwnd;
    InsertIntoZOrder(*w);
    NoteWindowsChanged();
    return old;
}

HWND WINAPI GetWindow(HWND hwnd, UINT rel) {
    Window* w = Find(hwnd);
    if (!w) return HWND{};
    if (rel == GW_CHILD) return w->children.empty() ? HWND{} : w->children.front();
    if (rel == GW_OWNER) return w->owner;
    if (w == S().desktop.get()) return HWND{};
    const std::vector<HWND>& list = Siblings(*w);
    auto it = std::find(list.begin(), list.end(), hwnd);
    switch (rel) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    case GW_HWNDNEXT: return (it == list.end() || it + 1 == list.end()) ? HWND{} : *(it + 1);
    case GW_HWNDPREV: return (it == list.end() || it == list.begin()) ? HWND{} : *(it - 1);
    default: return HWND{};
    }
}

BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
    Window* w = Peek(hwnd);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent) return TRUE;
        w = Peek(w->parent);
    }
    return FALSE;
}

}  // extern "C"
