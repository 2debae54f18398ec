// What GDI offers USER and the displays: the screen surface, device contexts for windows, the
// accounting of objects and the record of copies to the screen. GDI knows nothing of windows:
// USER hands it an origin and a clip list in screen coordinates.
#pragma once

#include <string>
#include <vector>

#include "surface.h"
#include "win16.h"

namespace win16::gdi {

// The screen (screen.cpp): GDI's own surface of the display's size and `bits` deep (placed
// apart from every bitmap's pixels), made afresh by CreateScreen, or in memory a display lends
// (`lent`: width * height pixels, rows back to back, which it shows without a copy); or a
// caller's surface, attached for GDI's own tests. A screen of a palette depth is never made in
// lent memory (its pixels are indices, not what is shown).
Surface& CreateScreen(int width, int height, int bits = 24, uint32_t* lent = nullptr);
// The screen's pixels copied into GDI's own memory, for a display that takes back what it lent;
// null without a screen.
Surface* KeepScreen();
void AttachScreen(Surface* screen, int bits = 24);
// The screen, with every output made so far in its pixels.
Surface* Screen();
// At a palette depth (8 or 4 bits) the screen's pixels are indices into the hardware palette,
// the 256 colours (0x00RRGGBB) the monitor shows for them now, which change when a palette is
// realised (the screen is then reported changed as a whole); null at true colour.
const uint32_t* HardwareColors();
// GDI may hold output to the screen back for a while (one-pixel columns drawn side by side,
// carried out together); this puts it in the pixels. A display calls it before it reads them.
void SettleScreen();
// For tests: false carries every output out at once, as it is made (the default is true).
void HoldOutput(bool hold);

// A DC that draws on the screen with its logical (0, 0) at `origin` and output limited to the
// union of `clip` (screen coordinates). USER makes one for GetDC/BeginPaint and destroys it at
// ReleaseDC/EndPaint. Destroying resets nothing the program selected: the program must select
// its objects back, as on Windows.
HDC CreateScreenDC(POINT origin, const std::vector<RECT>& clip);
void DestroyScreenDC(HDC hdc);
// Updates the clip of an existing screen DC (USER calls it when windows move or change order).
void SetScreenDCClip(HDC hdc, POINT origin, const std::vector<RECT>& clip);

struct ObjectCounts {
    long dcs = 0;        // memory and screen DCs alive
    long bitmaps = 0;
    long brushes = 0;    // not counting stock objects
    long pens = 0;
    long fonts = 0;
    long palettes = 0;
    long icons = 0;
    long doubleDeletes = 0;    // DeleteObject/DeleteDC of a handle that names nothing
    long selectedDeletes = 0;  // DeleteObject of an object still selected into a DC (refused)
    long staleUses = 0;        // any other use of a handle that names nothing
};
ObjectCounts Counts();

// What kind of output reached the screen: a BitBlt from a source one pixel wide or high (a
// strip), a pen's line, or anything else.
enum class ScreenWrite : uint8_t { Drawn, Strip, Line };
// Told of every output that reaches the screen, as it is made: the screen rectangle it touched
// (after clipping, never empty) and its kind. The platform's session is the observer and passes
// each on to the display's screen sink, which presents it and paces by it.
class ScreenObserver {
public:
    virtual void ScreenWritten(const RECT& touched, ScreenWrite how) = 0;

protected:
    ~ScreenObserver() = default;
};
// Null tells nobody. Returns the observer it replaces.
ScreenObserver* SetScreenObserver(ScreenObserver* observer);

// A record of BitBlt calls whose destination is a screen DC, in call order, with the arguments
// as given (logical coordinates) and the rectangle actually written (screen, clipped).
struct BltRecord {
    int x, y, width, height;  // destination as passed
    int xSrc, ySrc;
    DWORD rop;
    RECT written;             // empty when clipped away entirely
};
void EnableBltLog(bool enable);
const std::vector<BltRecord>& BltLog();
void ClearBltLog();
// The same records, a line each, also to the file at `path` (made when the first is written);
// empty writes none.
void LogScreenBltsTo(const std::string& path);

// Text for USER's drawing of captions and controls in the dialog font.
HFONT DialogFont();   // 8-point sans serif, the font of "MS Sans Serif" and "Helv" templates
HFONT SystemFont();   // the stock SYSTEM_FONT

// The system's icons (IDI_HAND, IDI_EXCLAMATION, IDI_ASTERISK, IDI_QUESTION, IDI_APPLICATION),
// drawn by the platform; stock objects, never counted or deleted.
HICON SystemIcon(LPCSTR id);
// An icon from the bytes of an RT_ICON resource (a DIB with its AND mask).
HICON CreateIconFromResourceBits(const uint8_t* data, size_t size);

// System colours for brushes given as COLOR_x + 1 (class backgrounds), for grey text and for
// USER's GetSysColor: the Windows 3.1 default scheme, unless a provider replaces it.
void SetSysColorProvider(COLORREF (*provider)(int index));
COLORREF SysColor(int index);

}  // namespace win16::gdi
