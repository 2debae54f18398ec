// USER's start and end on a display: the state, the desktop window, the system classes.
#include <algorithm>

#include "user/state.h"
#include "user/user.h"

namespace win16::user {

namespace {
std::unique_ptr<State> state;

LRESULT CALLBACK DesktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void MakeDesktop(State& s) {
    auto desktop = std::make_unique<Window>();
    desktop->hwnd = H(kDesktopHandle);
    auto cls = std::make_shared<WindowClass>();
    cls->name = "#32769";
    cls->wc.lpfnWndProc = DesktopProc;
    cls->wc.lpszClassName = cls->name.c_str();
    cls->wc.hbrBackground = WORD_HANDLE(HBRUSH, COLOR_BACKGROUND + 1);
    cls->global = true;
    desktop->cls = cls;
    desktop->proc = DesktopProc;
    desktop->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    int w = s.display ? s.display->ScreenSize().width : 640;
    int h = s.display ? s.display->ScreenSize().height : 480;
    desktop->rect = RECT{0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)};
    desktop->client = desktop->rect;
    s.desktop = std::move(desktop);
}
}  // namespace

bool registeringSystemClasses = false;

State& S() {
    if (!state) {
        state = std::make_unique<State>();
        MakeDesktop(*state);
    }
    return *state;
}

void Startup(display::Display& display) {
    state.reset();
    state = std::make_unique<State>();
    State& s = *state;
    s.display = &display;
    MakeDesktop(s);
    const int width = s.desktop->rect.right, height = s.desktop->rect.bottom;
    int x = width / 2, y = height / 2;
    if (display.PointerPosition(x, y)) {  // the real pointer's place: the first move is not a jump
        x = std::clamp(x, 0, std::max(0, width - 1));
        y = std::clamp(y, 0, std::max(0, height - 1));
    }
    s.cursor = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    s.cursorShape = ArrowCursor();
    registeringSystemClasses = true;
    RegisterControlClasses();
    registeringSystemClasses = false;
    PaintDesktop(s.desktop->rect);
    TellDisplayCursor();
}

void Shutdown() {
    if (!state) return;
    DestroyAllWindows();
    ReleaseAllDCs();
    state.reset();
}

HandleCounts WindowCounts() { return S().windows.Counts(); }
long LiveTimers() { return static_cast<long>(S().timers.size()); }
long LiveHooks() { return static_cast<long>(S().hooks.size()); }

}  // namespace win16::user
