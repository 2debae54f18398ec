// The drawing calls that Windows keeps in USER but that are pure GDI work: FillRect, FrameRect,
// DrawFocusRect, InvertRect, and the system colours behind COLOR_x + 1 brushes.
#include "device_rect.h"
#include "draw_target.h"
#include "objects.h"

namespace win16::gdi {

namespace {

// Windows 3.1's default colour scheme, indexed by COLOR_x.
constexpr COLORREF kDefaultSysColors[] = {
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
    RGB(255, 255, 232),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
};
constexpr int kSysColorCount = sizeof(kDefaultSysColors) / sizeof(kDefaultSysColors[0]);

// A brush handle as FillRect takes it: a brush, or COLOR_x + 1 for a system colour.
bool FillPixel(const Target& t, HBRUSH hbr, uint32_t& pixel) {
    WORD h = HANDLE_WORD(hbr);
    if (h >= 1 && h <= kSysColorCount && !Peek(h)) {
        pixel = ResolveColor(*t.dc, SysColor(h - 1), t.mono);
        return true;
    }
    return BrushPixel(t, h, pixel);
}

IRect DeviceRect(const Target& t, const RECT& r) {
    return t.Device(r.left, r.top, static_cast<long long>(r.right) - r.left, static_cast<long long>(r.bottom) - r.top);
}

// Every other pixel of a one-pixel-thick `line`, counted from the corner of `frame`, inverted.
void InvertDots(const Target& t, const IRect& line, const IRect& frame, IRect& touched) {
    for (const IRect& piece : t.Clip()) {
        IRect i = Intersect(piece, line);
        if (i.Empty()) continue;
        const uint32_t ones = Ones(t);
        for (int y = i.top; y < i.bottom; ++y) {
            uint32_t* row = t.surface->Row(y);
            for (int x = i.left; x < i.right; ++x)
                if (((x - frame.left) + (y - frame.top)) % 2 == 0) row[x] ^= ones;
        }
        UnionInto(touched, i);
    }
}

}  // namespace

void SetSysColorProvider(COLORREF (*provider)(int index)) { State().sysColor = provider; }

COLORREF SysColor(int index) {
    if (State().sysColor) return State().sysColor(index);
    return (index >= 0 && index < kSysColorCount) ? kDefaultSysColors[index] : 0;
}

}  // namespace win16::gdi

using namespace win16::gdi;

extern "C" {

int WINAPI FillRect(HDC hdc, const RECT FAR* lprc, HBRUSH hbr) {
    Target t;
    uint32_t pixel;
    if (!lprc || !MakeTarget(hdc, t) || !FillPixel(t, hbr, pixel)) return 0;
    IRect touched;
    FillDevice(t, DeviceRect(t, *lprc), pixel, 0xF0, &touched);
    NotifyScreen(t, touched);
    return 1;
}

int WINAPI FrameRect(HDC hdc, const RECT FAR* lprc, HBRUSH hbr) {
    Target t;
    uint32_t pixel;
    if (!lprc || !MakeTarget(hdc, t) || !FillPixel(t, hbr, pixel)) return 0;
    IRect r = DeviceRect(t, *lprc), touched;
    if (r.Empty()) return 1;
    FillDevice(t, {r.left, r.top, r.right, r.top + 1}, pixel, 0xF0, &touched);
    FillDevice(t, {r.left, r.bottom - 1, r.right, r.bottom}, pixel, 0xF0, &touched);
    FillDevice(t, {r.left, r.top + 1, r.left + 1, r.bottom - 1}, pixel, 0xF0, &touched);
    FillDevice(t, {r.right - 1, r.top + 1, r.right, r.bottom - 1}, pixel, 0xF0, &touched);
    NotifyScreen(t, touched);
    return 1;
}

void WINAPI DrawFocusRect(HDC hdc, const RECT FAR* lprc) {
    Target t;
    if (!lprc || !MakeTarget(hdc, t)) return;
    IRect r = DeviceRect(t, *lprc), touched;
    if (r.Empty()) return;
    InvertDots(t, {r.left, r.top, r.right, r.top + 1}, r, touched);
    if (r.bottom - r.top > 1) InvertDots(t, {r.left, r.bottom - 1, r.right, r.bottom}, r, touched);
    InvertDots(t, {r.left, r.top + 1, r.left + 1, r.bottom - 1}, r, touched);
    if (r.right - r.left > 1) InvertDots(t, {r.right - 1, r.top + 1, r.right, r.bottom - 1}, r, touched);
    NotifyScreen(t, touched);
}

void WINAPI InvertRect(HDC hdc, const RECT FAR* lprc) {
    Target t;
    if (!lprc || !MakeTarget(hdc, t)) return;
    IRect touched;
    FillDevice(t, DeviceRect(t, *lprc), 0, 0x55, &touched);
    NotifyScreen(t, touched);
}

}  // extern "C"
