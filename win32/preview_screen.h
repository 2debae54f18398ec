// The saver's preview ("/p <window>"): the program runs as for "/s", but its screen lives in
// memory. The window it creates becomes a hidden child of the preview window, the DCs it gets for
// that window draw into a bitmap of the monitor's size, and after every change the layer shows
// that bitmap scaled down (area-averaged) in a child window of its own that fills the preview
// window. Input never reaches the program's window, so it never asks for a password.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "area_scale.h"

namespace win16 {

class PreviewScreen {
public:
    // The preview for `parent`, or null when that is no window or the memory screen cannot be made.
    static std::unique_ptr<PreviewScreen> Create(HINSTANCE instance, HWND parent);
    PreviewScreen(HINSTANCE instance, HWND parent); // Create makes it and checks it works
    ~PreviewScreen();
    PreviewScreen(const PreviewScreen&) = delete;
    PreviewScreen& operator=(const PreviewScreen&) = delete;

    // The one that runs in this process, if any.
    static PreviewScreen* Current();

    // The program's main window, made a hidden child of the preview window.
    HWND CreateProgramWindow(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                             int height, HINSTANCE instance, LPVOID param);
    bool IsProgramWindow(HWND hwnd) const { return hwnd != nullptr && hwnd == program_; }
    bool IsScreenDC(HDC hdc) const { return hdc != nullptr && hdc == screenDC_; }

    // GetDC and ReleaseDC of the program's window: the memory screen's DC, its state saved and
    // restored around each use; the last release shows what was drawn.
    HDC Acquire();
    void Release();

    // A drawing call changed this rectangle of the memory screen (device coordinates).
    void Changed(int left, int top, int right, int bottom);

private:
    bool Init();
    void Present();
    void WriteCapture() const;
    static LRESULT CALLBACK PresenterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ProgramFilterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static void CALLBACK WatchParent(HWND, UINT, UINT_PTR, DWORD);

    HINSTANCE instance_;
    HWND parent_;
    HWND program_ = nullptr;
    WNDPROC programProc_ = nullptr;
    HWND presenter_ = nullptr;
    UINT_PTR watch_ = 0;

    int width_ = 0;
    int height_ = 0;
    HDC screenDC_ = nullptr;
    HBITMAP screenBitmap_ = nullptr;
    HGDIOBJ screenKept_ = nullptr;
    uint32_t* screenBits_ = nullptr;

    std::unique_ptr<AreaScaler> scaler_;
    HDC scaledDC_ = nullptr;
    HBITMAP scaledBitmap_ = nullptr;
    HGDIOBJ scaledKept_ = nullptr;
    uint32_t* scaledBits_ = nullptr;

    int uses_ = 0;
    RECT dirty_ = {};
    DWORD lastPresent_ = 0;
    char capturePath_[MAX_PATH] = "";
};

} // namespace win16
