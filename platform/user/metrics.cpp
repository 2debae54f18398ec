// System metrics and colours.
#include "gdi/gdi.h"
#include "user/state.h"

using namespace win16;
using namespace win16::user;

namespace {


// Answers queries for system metrics and colours. The screen size comes from GDI's screen surface
// or, when there is none, from the desktop window's rectangle. The other sizes are constants, and
// colours are passed straight to GDI.
int ScreenSize(bool width) {
    if (gdi::Surface* screen = gdi::Screen()) return width ? screen->width : screen->height;
    const RECT& r = S().desktop->rect;
    return width ? r.right - r.left : r.bottom - r.top;
}

}  // namespace

extern "C" {

int WINAPI GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN: return ScreenSize(true);
    case SM_CYSCREEN: return ScreenSize(false);
    case SM_CXFULLSCREEN: return ScreenSize(true);
    // The screen less one caption of SM_CYCAPTION's height: 480 gives 460.
    case SM_CYFULLSCREEN: return ScreenSize(false) - 20;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    // The list box takes the width of its scroll bar from here, for layout and hit testing alike.
    case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 4;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 18;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXMIN: return 100;
    case SM_CYMIN: return 24;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_MOUSEPRESENT: return 1;
    case SM_DEBUG:
    case SM_SWAPBUTTON:
    case SM_PENWINDOWS: return 0;
    // Unknown indexes answer 0, just like a feature that is absent.
    default: return 0;
    }
}

// The colour scheme is GDI's, which paints COLOR_x + 1 brushes with it.
COLORREF WINAPI GetSysColor(int index) {
    return gdi::SysColor(index);
}

}  // extern "C"
