// The calls of the program that meet its screen, as the Windows build gives them: in the preview
// (preview_screen.h) the program's window is a hidden child and its DCs draw into the memory
// screen, which these calls tell of every change; otherwise each goes to Windows unchanged.
#include "win16.h"

#include <algorithm>

#include "preview_screen.h"

// The real calls, under the names the API header takes for these.
#undef GetDC
#undef ReleaseDC
#undef BitBlt
#undef LineTo
#undef FillRect

using win16::PreviewScreen;

extern "C" HWND WINAPI Win16CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                                           int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                           LPVOID param)
{
    PreviewScreen* preview = PreviewScreen::Current();
    // The saver's own window: the one top-level pop-up the program makes in the preview.
    if (preview != nullptr && parent == nullptr && (style & WS_POPUP) != 0)
        return preview->CreateProgramWindow(exStyle, className, title, style, x, y, width, height, instance, param);
    return CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent, menu, instance, param);
}

extern "C" HDC WINAPI Win16GetDC(HWND hwnd)
{
    PreviewScreen* preview = PreviewScreen::Current();
    if (preview != nullptr && preview->IsProgramWindow(hwnd))
        return preview->Acquire();
    return GetDC(hwnd);
}

extern "C" int WINAPI Win16ReleaseDC(HWND hwnd, HDC hdc)
{
    PreviewScreen* preview = PreviewScreen::Current();
    if (preview != nullptr && preview->IsScreenDC(hdc)) {
        preview->Release();
        return 1;
    }
    return ReleaseDC(hwnd, hdc);
}

extern "C" BOOL WINAPI Win16BitBlt(HDC hdc, int x, int y, int width, int height, HDC source, int xSource,
                                   int ySource, DWORD rop)
{
    BOOL done = BitBlt(hdc, x, y, width, height, source, xSource, ySource, rop);
    PreviewScreen* preview = PreviewScreen::Current();
    if (preview != nullptr && preview->IsScreenDC(hdc))
        preview->Changed(x, y, x + width, y + height);
    return done;
}

extern "C" BOOL WINAPI Win16LineTo(HDC hdc, int x, int y)
{
    PreviewScreen* preview = PreviewScreen::Current();
    POINT from = {x, y};
    if (preview != nullptr && preview->IsScreenDC(hdc))
        GetCurrentPositionEx(hdc, &from);
    BOOL done = LineTo(hdc, x, y);
    if (preview != nullptr && preview->IsScreenDC(hdc)) {
        // A wide pen reaches past the ends; the program draws with the default one.
        int reach = 1;
        HPEN pen = static_cast<HPEN>(GetCurrentObject(hdc, OBJ_PEN));
        LOGPEN info;
        if (pen != nullptr && GetObjectA(pen, sizeof info, &info) == sizeof info && info.lopnWidth.x > 1)
            reach = info.lopnWidth.x;
        preview->Changed(std::min<int>(from.x, x) - reach, std::min<int>(from.y, y) - reach,
                         std::max<int>(from.x, x) + reach, std::max<int>(from.y, y) + reach);
    }
    return done;
}

extern "C" int WINAPI Win16FillRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    int done = FillRect(hdc, rect, brush);
    PreviewScreen* preview = PreviewScreen::Current();
    if (preview != nullptr && preview->IsScreenDC(hdc) && rect != nullptr)
        preview->Changed(rect->left, rect->top, rect->right, rect->bottom);
    return done;
}

extern "C" BOOL WINAPI Win16TextOut(HDC hdc, int x, int y, LPCSTR text, int length)
{
    BOOL done = TextOutA(hdc, x, y, text, length);
    PreviewScreen* preview = PreviewScreen::Current();
    if (preview != nullptr && preview->IsScreenDC(hdc)) {
        // The program writes with the default alignment (top left); italics may lean past the
        // extent, so the rest of the line is taken too.
        SIZE extent = {};
        GetTextExtentPoint32A(hdc, text, length, &extent);
        preview->Changed(x, y, 0x7FFF, y + extent.cy + 1);
    }
    return done;
}

extern "C" int WINAPI Win16MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    // A box over the settings that show the preview would be the saver's alone to answer: the
    // preview shows none, and goes on as after OK.
    PreviewScreen* preview = PreviewScreen::Current();
    if (preview != nullptr && preview->IsProgramWindow(owner))
        return IDOK;
    return MessageBoxA(owner, text, caption, type);
}
