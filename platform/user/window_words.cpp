// Window words and longs, the window text, window coordinates, and the state a control keeps on
// its window.
//
// GWL_WNDPROC: a procedure address does not fit a 32-bit LONG on this host, so GetWindowLong
// hands out a token (0x7E000000 + n) that SetWindowLong and CallWindowProc turn back into the
// procedure. Tokens live as long as USER.
#include <algorithm>
#include <cstring>

#include "user/state.h"

namespace win16::user {

ControlInfo* ControlInfoOf(HWND hwnd) {
    Window* w = Peek(hwnd);
    return w ? w->control.get() : nullptr;
}

bool SetControlInfo(HWND hwnd, std::unique_ptr<ControlInfo> info) {
    Window* w = Peek(hwnd);
    if (!w) return false;
    w->control = std::move(info);
    return true;
}

namespace {
constexpr uint32_t kProcTokenBase = 0x7E000000;

LONG ProcToken(WNDPROC proc) {
    State& s = S();
    auto it = std::find(s.procTokens.begin(), s.procTokens.end(), proc);
    size_t n = static_cast<size_t>(it - s.procTokens.begin());
    if (it == s.procTokens.end()) s.procTokens.push_back(proc);
    return static_cast<LONG>(kProcTokenBase + n);
}

bool ExtraFits(const Window& w, int offset, int size) {
    return offset >= 0 && static_cast<size_t>(offset) + static_cast<size_t>(size) <= w.extra.size();
}
}  // namespace

WNDPROC ProcFromToken(WNDPROC proc) {
    uintptr_t v = reinterpret_cast<uintptr_t>(proc);
    if (v >= kProcTokenBase && v < kProcTokenBase + 0x10000) {
        State& s = S();
        size_t n = v - kProcTokenBase;
        return n < s.procTokens.size() ? s.procTokens[n] : nullptr;
    }
    return proc;
}

}  // namespace win16::user

using namespace win16;
using namespace win16::user;

extern "C" {

LONG WINAPI GetWindowLong(HWND hwnd, int offset) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (offset) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWL_WNDPROC: return ProcToken(w->proc);
    default: break;
    }
    if (!ExtraFits(*w, offset, 4)) return 0;
    LONG v;
    std::memcpy(&v, w->extra.data() + offset, 4);
    return v;
}

LONG WINAPI SetWindowLong(HWND hwnd, int offset, LONG value) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    LONG old = GetWindowLong(hwnd, offset);
    switch (offset) {
    case GWL_STYLE: w->style = static_cast<DWORD>(value); return old;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return old;
    case GWL_WNDPROC: {
        WNDPROC proc = ProcFromToken(reinterpret_cast<WNDPROC>(static_cast<uintptr_t>(static_cast<uint32_t>(value))));
        if (!proc) return 0;
        w->proc = proc;
        return old;
    }
    default: break;
    }
    if (!ExtraFits(*w, offset, 4)) return 0;
    std::memcpy(w->extra.data() + offset, &value, 4);
    return old;
}

WORD WINAPI GetWindowWord(HWND hwnd, int offset) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (offset) {
    case GWW_HINSTANCE: return HANDLE_WORD(w->instance);
    case GWW_HWNDPARENT:
        if (w->style & WS_CHILD) return HANDLE_WORD(w->parent);
        return HANDLE_WORD(w->owner);
    case GWW_ID: return w->id;
    default: break;
    }
    if (!ExtraFits(*w, offset, 2)) return 0;
    WORD v;
    std::memcpy(&v, w->extra.data() + offset, 2);
    return v;
}

WORD WINAPI SetWindowWord(HWND hwnd, int offset, WORD value) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    WORD old = GetWindowWord(hwnd, offset);
    switch (offset) {
    case GWW_ID: w->id = value; return old;
    case GWW_HINSTANCE: w->instance = WORD_HANDLE(HINSTANCE, value); return old;
    case GWW_HWNDPARENT: return 0;
    default: break;
    }
    if (!ExtraFits(*w, offset, 2)) return 0;
    std::memcpy(w->extra.data() + offset, &value, 2);
    return old;
}

void WINAPI SetWindowText(HWND hwnd, LPCSTR text) {
    if (!Find(hwnd)) return;
    SendMessage(hwnd, WM_SETTEXT, 0, PTR_LPARAM(text ? text : ""));
}

int WINAPI GetWindowText(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0 || !Find(hwnd)) return 0;
    buffer[0] = 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(std::min(size, 0xFFFF)), PTR_LPARAM(buffer)));
}

int WINAPI GetWindowTextLength(HWND hwnd) {
    if (!Find(hwnd)) return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

void WINAPI GetWindowRect(HWND hwnd, RECT FAR* r) {
    Window* w = Find(hwnd);
    if (!r) return;
    *r = w ? WindowRectScreen(*w) : RECT{};
}

void WINAPI GetClientRect(HWND hwnd, RECT FAR* r) {
    Window* w = Find(hwnd);
    if (!r) return;
    if (!w) {
        *r = RECT{};
        return;
    }
    *r = RECT{0, 0, static_cast<int16_t>(std::max(0, w->client.right - w->client.left)),
              static_cast<int16_t>(std::max(0, w->client.bottom - w->client.top))};
}

void WINAPI ClientToScreen(HWND hwnd, POINT FAR* pt) {
    Window* w = Find(hwnd);
    if (!w || !pt) return;
    POINT o = ClientOriginScreen(*w);
    pt->x = static_cast<int16_t>(pt->x + o.x);
    pt->y = static_cast<int16_t>(pt->y + o.y);
}

void WINAPI ScreenToClient(HWND hwnd, POINT FAR* pt) {
    Window* w = Find(hwnd);
    if (!w || !pt) return;
    POINT o = ClientOriginScreen(*w);
    pt->x = static_cast<int16_t>(pt->x - o.x);
    pt->y = static_cast<int16_t>(pt->y - o.y);
}

}  // extern "C"
