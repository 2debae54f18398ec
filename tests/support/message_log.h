// Shared by USER's tests: a display the test feeds by hand, and a message log with expected
// tables compared entry by entry (optional entries may be missing), printed side by side on a
// mismatch.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "display/display.h"
#include "gdi/gdi.h"
#include "gdi/surface.h"
#include "kernel/kernel.h"
#include "user/user.h"
#include "win16.h"

namespace win16::test {

// Events are queued by the test; an idle wait with a deadline moves the virtual clock there; an
// idle wait with nothing to come stops the run (GetMessage then returns WM_QUIT).
class FakeDisplay : public display::Display {
public:
    FakeDisplay(int w = 640, int h = 480) : size_{w, h} {}
    display::Size ScreenSize() const override { return size_; }
    void AttachScreen(const display::Framebuffer&) override {}
    bool Wait(std::optional<uint32_t> deadline) override {
        ++waits;
        if (!events.empty()) return true;
        if (deadline) {
            if (*deadline > kernel::Now()) kernel::AdvanceClockTo(*deadline);
            return true;
        }
        return false;
    }
    bool NextEvent(display::Event& e) override {
        if (events.empty()) return false;
        e = events.front();
        events.pop_front();
        return true;
    }
    void CursorMoved(int x, int y) override { moves.push_back({x, y}); }
    void CursorShown(bool shown) override { cursorShown = shown; }

    void Mouse(display::EventKind kind, int x, int y, int button = 0) {
        display::Event& e = Queue(kind);
        e.x = x;
        e.y = y;
        e.button = button;
    }
    // A pointer that reports travel, not places (SDL's): (dx, dy) from where it was last read.
    void Travel(display::EventKind kind, int dx, int dy, int button = 0) {
        Mouse(kind, dx, dy, button);
        events.back().relative = true;
    }
    void Key(display::EventKind kind, uint16_t vk, uint8_t ch = 0, bool alt = false) {
        display::Event& e = Queue(kind);
        e.vk = vk;
        e.ch = ch;
        e.alt = alt;
    }

    std::deque<display::Event> events;
    std::vector<std::pair<int, int>> moves;
    bool cursorShown = true;
    int waits = 0;

private:
    // A new event of `kind`, stamped now, at the end of the queue.
    display::Event& Queue(display::EventKind kind) {
        display::Event& e = events.emplace_back();
        e.kind = kind;
        e.time = kernel::Now();
        return e;
    }
    display::Size size_;
};

// How a message arrived (recorded, and compared when the expectation names one): sent (by
// SendMessage or by the platform calling the procedure) or posted (taken from the queue and handed
// over by DispatchMessage).
enum Flags : unsigned {
    kSent = 1,
    kPosted = 2,
    kOptional = 4,
    kWParam = 8,   // compare wParam
    kLParam = 16,  // compare lParam
};

struct Entry {
    UINT message;
    unsigned flags;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    HWND hwnd{};  // who got it (recorded; compared when the expectation names one)
};

inline std::vector<Entry>& Log() {
    static std::vector<Entry> log;
    return log;
}

// Messages the log leaves out unless a test asks for them: painting and cursor traffic.
inline bool& LogEverything() {
    static bool all = false;
    return all;
}

inline bool Noise(UINT m) {
    return m == WM_NCHITTEST || m == WM_SETCURSOR || m == WM_NCPAINT || m == WM_ERASEBKGND || m == WM_PAINT ||
           m == WM_GETTEXT || m == WM_GETTEXTLENGTH || m == WM_CTLCOLOR;
}

// The window procedure that records what it is sent and hands everything to DefWindowProc.
// `Veto` makes WM_NCACTIVATE(FALSE) answer FALSE.
inline HWND& VetoWindow() {
    static HWND h{};
    return h;
}

// Whether the procedure is being handed (hwnd, msg, wParam, lParam) by DispatchMessage.
inline unsigned Arrival(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const MSG* d = user::DispatchedMessage();
    bool posted = d && d->hwnd == hwnd && d->message == msg && d->wParam == wParam && d->lParam == lParam;
    return posted ? kPosted : kSent;
}

// Records a message the way LoggingProc does; for procedures of their own that log too.
inline void LogMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (LogEverything() || !Noise(msg)) Log().push_back(Entry{msg, Arrival(hwnd, msg, wParam, lParam), wParam, lParam, hwnd});
}

inline LRESULT CALLBACK LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LogMessage(hwnd, msg, wParam, lParam);
    if (msg == WM_NCACTIVATE && !wParam && hwnd == VetoWindow()) return FALSE;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

inline std::string Name(UINT m) {
    switch (m) {
#define N(x) \
    case x: return #x;
        N(WM_CREATE) N(WM_DESTROY) N(WM_MOVE) N(WM_SIZE) N(WM_ACTIVATE) N(WM_SETFOCUS) N(WM_KILLFOCUS) N(WM_ENABLE)
        N(WM_SETTEXT) N(WM_GETTEXT) N(WM_PAINT) N(WM_CLOSE) N(WM_QUIT) N(WM_ERASEBKGND) N(WM_SHOWWINDOW)
        N(WM_ACTIVATEAPP) N(WM_SETCURSOR) N(WM_MOUSEACTIVATE) N(WM_NCCREATE) N(WM_NCDESTROY) N(WM_NCCALCSIZE)
        N(WM_NCHITTEST) N(WM_NCPAINT) N(WM_NCACTIVATE) N(WM_KEYDOWN) N(WM_KEYUP) N(WM_CHAR) N(WM_SYSKEYDOWN)
        N(WM_SYSKEYUP) N(WM_SYSCHAR) N(WM_SYSCOMMAND) N(WM_TIMER) N(WM_MOUSEMOVE) N(WM_LBUTTONDOWN)
        N(WM_LBUTTONUP) N(WM_LBUTTONDBLCLK) N(WM_PARENTNOTIFY) N(WM_NCLBUTTONDOWN) N(WM_NCMOUSEMOVE) N(WM_COMMAND)
        N(BM_SETCHECK) N(BM_GETSTATE) N(BM_SETSTATE) N(BM_SETSTYLE) N(WM_USER)
#undef N
    default: {
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%04X", m);
        return buf;
    }
    }
}

inline std::string Describe(const Entry& e) {
    char buf[96];
    const char* how = (e.flags & kPosted) ? "posted" : (e.flags & kSent) ? "sent" : "";
    std::snprintf(buf, sizeof buf, "%-18s %-6s w=%-6u l=0x%08lX", Name(e.message).c_str(), how, e.wParam,
                  static_cast<unsigned long>(static_cast<uint32_t>(e.lParam)));
    return buf;
}

// Whether a recorded entry is what the expected one asks for.
inline bool Matches(const Entry& got, const Entry& e) {
    unsigned how = e.flags & (kSent | kPosted);
    return got.message == e.message && (!how || (got.flags & how) != 0) && (!(e.flags & kWParam) || got.wParam == e.wParam) &&
           (!(e.flags & kLParam) || got.lParam == e.lParam) && (!e.hwnd || got.hwnd == e.hwnd);
}

// Compares the log with the expected table; optional expected entries may be absent.
inline void ExpectSequence(const std::vector<Entry>& expected, const char* what) {
    const std::vector<Entry>& got = Log();
    size_t g = 0, x = 0;
    bool ok = true;
    size_t failAt = 0;
    while (x < expected.size()) {
        const Entry& e = expected[x];
        bool match = g < got.size() && Matches(got[g], e);
        if (match) {
            ++g, ++x;
        } else if (e.flags & kOptional) {
            ++x;
        } else {
            ok = false;
            failAt = x;
            break;
        }
    }
    if (ok && g != got.size()) {
        ok = false;
        failAt = x;
    }
    if (ok) return;
    std::string table = std::string(what) + ": sequences part at expected entry " + std::to_string(failAt) + "\n";
    size_t n = std::max(got.size(), expected.size());
    for (size_t i = 0; i < n; ++i) {
        std::string l = i < expected.size() ? Describe(expected[i]) : "";
        std::string r = i < got.size() ? Describe(got[i]) : "";
        char line[256];
        std::snprintf(line, sizeof line, "%3zu %-51s | %s\n", i, l.c_str(), r.c_str());
        table += line;
    }
    ADD_FAILURE() << table;
}

// A fresh USER on a fake display with one logging class, "Logged".
class UserFixture : public ::testing::Test {
protected:
    void SetUp() override {
        kernel::SetVirtualClock(true);
        gdi::CreateScreen(display.ScreenSize().width, display.ScreenSize().height);
        user::Startup(display);
        WNDCLASS wc{};
        wc.lpfnWndProc = LoggingProc;
        wc.hInstance = kernel::ModuleInstance();
        wc.lpszClassName = "Logged";
        wc.hbrBackground = WORD_HANDLE(HBRUSH, COLOR_WINDOW + 1);
        wc.style = CS_DBLCLKS;
        ASSERT_NE(RegisterClass(&wc), 0);
        Log().clear();
        LogEverything() = false;
        VetoWindow() = HWND{};
    }
    void TearDown() override {
        user::Shutdown();
        gdi::AttachScreen(nullptr);
    }

    HWND Make(DWORD style, int x, int y, int w, int h, HWND parent = HWND{}, DWORD ex = 0, int id = 0) {
        return CreateWindowEx(ex, "Logged", "t", style, x, y, w, h, parent, WORD_HANDLE(HMENU, id),
                              kernel::ModuleInstance(), nullptr);
    }
    // Runs the message loop until nothing is ready.
    void Pump() {
        MSG msg;
        while (PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    FakeDisplay display;
};

}  // namespace win16::test
