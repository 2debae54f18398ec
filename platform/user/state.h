// USER's own state and the helpers its files share. Not for the displays or the program: they
// use user.h and win16.h.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/display.h"
#include "kernel/handle_table.h"
#include "user/control_info.h"
#include "win16.h"

namespace win16::user {

struct WindowClass {
    std::string name;
    std::string menuName;
    WNDCLASS wc{};       // lpszClassName and lpszMenuName point into the strings above
    ATOM atom = 0;
    bool global = false;  // registered by the platform or with CS_GLOBALCLASS
    long windows = 0;     // live windows of the class (UnregisterClass refuses while any)
};

struct Window {
    HWND hwnd{};
    std::shared_ptr<WindowClass> cls;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance{};
    WORD id = 0;
    HWND parent{};               // the desktop for top-level windows
    HWND owner{};                // top-level windows only
    std::vector<HWND> children;  // z-order, top first (= creation order)
    RECT rect{};                 // window rectangle, in the parent's client coordinates
    RECT client{};               // client rectangle, same coordinates
    std::vector<uint8_t> extra;  // cbWndExtra bytes
    // Painting: a bounding update rectangle in client coordinates, the erase flag and whether the
    // frame needs drawing.
    RECT update{};
    bool erase = false;
    bool ncPaint = false;
    bool captionActive = false;  // what the frame shows (WM_NCACTIVATE)
    bool destroying = false;
    std::unique_ptr<ControlInfo> control;  // the control's own state (control_info.h)
};

struct Timer {
    HWND hwnd{};
    UINT id = 0;
    UINT period = 0;
    TIMERPROC proc = nullptr;
    uint32_t due = 0;
};

struct DcRecord {
    HDC hdc{};
    HWND hwnd{};
    bool paint = false;   // made by BeginPaint, released by EndPaint
    bool window = false;  // GetWindowDC: origin at the window's corner
    RECT paintScreen{};   // a paint DC's update rectangle, screen coordinates
};

struct Hook {
    int id = 0;
    HOOKPROC proc = nullptr;
};

struct State {
    display::Display* display = nullptr;
    HandleTable<Window> windows{0x0102, 2};
    std::unique_ptr<Window> desktop;
    std::vector<std::shared_ptr<WindowClass>> classes;
    std::vector<std::string> atoms;  // atom 0xC000 + i; window classes and registered messages

    std::deque<MSG> posted;
    bool quitPosted = false;
    int quitCode = 0;
    std::deque<MSG> input;       // converted input not yet taken (filters left it behind)
    bool mouseMovePending = false;
    HWND underCursor{};          // the window under the cursor when last looked at
    MSG last{};                  // the message last retrieved (GetMessageTime/Pos)
    const MSG* dispatching = nullptr;  // the message DispatchMessage hands to a window now

    std::vector<Timer> timers;
    UINT nextThreadTimer = 1;

    HWND active{};
    HWND focus{};
    HWND capture{};
    bool appActive = false;

    POINT cursor{};
    HCURSOR cursorShape{};
    int showCount = 0;
    bool displayCursorShown = true;  // what the display was last told
    uint8_t keys[256] = {};
    HWND composingIn{};  // where the dead key that began a composition went, until it completes
    bool composing = false;
    struct Click {
        HWND hwnd{};
        UINT message = 0;
        uint32_t time = 0;
        POINT pt{};
    } lastClick;

    RECT shownCovered{};       // what the display was last told the top-level windows cover
    std::string shownCaption;

    std::vector<Hook> hooks;  // newest first
    std::vector<DcRecord> dcs;
    std::vector<WNDPROC> procTokens;
};

State& S();
constexpr WORD kDesktopHandle = 0x0100;

// ---- Windows (window.cpp) ----
Window* Find(HWND hwnd);  // counts a stale use when hwnd names nothing
Window* Peek(HWND hwnd);  // never counts
inline HWND H(WORD w) { return WORD_HANDLE(HWND, w); }
bool IsTopLevel(const Window& w);
HWND TopLevelOf(HWND hwnd);
bool IsVisibleDeep(HWND hwnd);       // the window and every ancestor visible
RECT WindowRectScreen(const Window& w);
RECT ClientRectScreen(const Window& w);
POINT ClientOriginScreen(const Window& w);
std::vector<HWND>& Siblings(const Window& w);
std::vector<HWND> TopLevelWindows();  // z-order, top first
void DestroyAllWindows();             // Shutdown: no messages

WNDPROC ProcFromToken(WNDPROC proc);  // GWL_WNDPROC tokens back to procedures

// ---- Positions and z-order (window_pos.cpp) ----
void BringToTop(HWND hwnd);           // and its owned windows, within its band
void ShowInternal(HWND hwnd, bool show, bool activate);
void NoteWindowsChanged();            // a WM_MOUSEMOVE when the window under the cursor changed
void TellDisplayShownWindows();       // shown_windows.cpp: before the queue waits
HWND HitWindow(POINT screen);         // topmost visible window at a point, deepest child
HWND HitWindow(POINT screen, const std::vector<HWND>& skip);  // the same, looking beneath `skip`
void RecalcClient(HWND hwnd);         // WM_NCCALCSIZE

// ---- Activation and focus (activation.cpp, focus.cpp) ----
bool Activate(HWND hwnd, UINT how, bool vetoable);
void ActivateOther(HWND leaving);
void FocusInternal(HWND hwnd);

// ---- Painting (paint.cpp) ----
void InvalidateScreen(HWND hwnd, const RECT& screen, bool erase, bool frame);  // and its children
void InvalidateUncovered(HWND gone, const RECT& screen);  // what `gone` no longer covers
HWND FindWindowToPaint(HWND filter);
std::vector<RECT> VisibleRegion(HWND hwnd, bool windowArea);
void RefreshDCClips();  // windows moved, showed, hid or changed order
void PaintDesktop(const RECT& screen);
void ReleaseAllDCs();

// ---- Non-client area (nonclient.cpp) ----
void CalcClientRect(const Window& w, RECT& r);  // window rectangle in, client rectangle out
void DrawNonClient(HWND hwnd, bool active);
int NcHitTest(HWND hwnd, POINT screen);

// ---- Messages (queue.cpp, input.cpp, timer.cpp) ----
LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool TakeInput(HWND filter, UINT first, UINT last, bool remove, MSG& msg);
bool InputWaiting();
bool TakeTimer(HWND filter, UINT first, UINT last, bool remove, MSG& msg);
std::optional<uint32_t> NextTimerDue(HWND filter, UINT first, UINT last);
void KillTimersOf(HWND hwnd);
void PurgeMessagesOf(HWND hwnd);
bool InRange(UINT msg, UINT first, UINT last);

// ---- Classes and atoms (class.cpp) ----
std::shared_ptr<WindowClass> FindClass(LPCSTR name, HINSTANCE instance);
ATOM AddAtom(const char* name);
extern bool registeringSystemClasses;

// ---- Cursor (cursor.cpp) ----
void TellDisplayCursor();
HCURSOR ArrowCursor();

// ---- Region helpers (region.cpp) ----
bool Intersect(RECT& out, const RECT& a, const RECT& b);
bool Empty(const RECT& r);
std::vector<RECT> SubtractRect(const std::vector<RECT>& from, const RECT& cut);
std::vector<RECT> IntersectRegion(const std::vector<RECT>& from, const RECT& with);
RECT Offset(RECT r, int dx, int dy);
RECT Bounds(const RECT& a, const RECT& b);

}  // namespace win16::user
