// System metrics and the Windows 3.1 default colours.
#include "gdi/gdi_internal.h"
#include "user/state.h"

using namespace win16;
using namespace win16::user;

namespace {

const COLORREF kDefaultColors[] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(192, 192, 192),  // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 255),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
};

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
    case SM_CYFULLSCREEN: return ScreenSize(false) - 20;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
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
    default: return 0;
    }
}

COLORREF WINAPI GetSysColor(int index) {
    if (index < 0 || index >= static_cast<int>(sizeof kDefaultColors / sizeof kDefaultColors[0])) return 0;
    return kDefaultColors[index];
}

}  // extern "C"
