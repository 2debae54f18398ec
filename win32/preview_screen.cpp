#include "preview_screen.h"

#include <algorithm>

namespace win16 {

namespace {

const char kPresenterClass[] = "Win16PreviewPresenter";
// While the program draws, the preview shows at most one frame this often; a release always shows.
const DWORD kFramePeriodMs = 16;
// How often the preview looks whether its window is still there.
const UINT kWatchPeriodMs = 200;

PreviewScreen* current = nullptr;

// A 32-bit top-down DIB section and the memory DC it is selected into.
bool MakeSurface(int width, int height, HDC* dc, HBITMAP* bitmap, HGDIOBJ* kept, uint32_t** bits)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    *bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (*bitmap == nullptr)
        return false;
    *dc = CreateCompatibleDC(nullptr);
    if (*dc == nullptr)
        return false;
    *kept = SelectObject(*dc, *bitmap);
    *bits = static_cast<uint32_t*>(pixels);
    return true;
}

void FreeSurface(HDC dc, HBITMAP bitmap, HGDIOBJ kept)
{
    if (dc != nullptr) {
        if (kept != nullptr)
            SelectObject(dc, kept);
        DeleteDC(dc);
    }
    if (bitmap != nullptr)
        DeleteObject(bitmap);
}

bool IsInputMessage(UINT msg)
{
    return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) ||
           msg == WM_ACTIVATE || msg == WM_ACTIVATEAPP || msg == WM_NCACTIVATE || msg == WM_SETCURSOR ||
           msg == WM_MOUSEACTIVATE || msg == WM_SYSCOMMAND;
}

} // namespace

PreviewScreen* PreviewScreen::Current()
{
    return current;
}

PreviewScreen::PreviewScreen(HINSTANCE instance, HWND parent) : instance_(instance), parent_(parent) {}

std::unique_ptr<PreviewScreen> PreviewScreen::Create(HINSTANCE instance, HWND parent)
{
    if (parent == nullptr || !IsWindow(parent) || current != nullptr)
        return nullptr;
    auto preview = std::make_unique<PreviewScreen>(instance, parent);
    if (!preview->Init())
        return nullptr;
    current = preview.get();
    return preview;
}

bool PreviewScreen::Init()
{
    // The screen the program would have had: the primary monitor's.
    width_ = GetSystemMetrics(SM_CXSCREEN);
    height_ = GetSystemMetrics(SM_CYSCREEN);
    RECT client;
    if (width_ <= 0 || height_ <= 0 || !GetClientRect(parent_, &client))
        return false;
    int targetWidth = std::max<int>(client.right - client.left, 1);
    int targetHeight = std::max<int>(client.bottom - client.top, 1);
    if (!MakeSurface(width_, height_, &screenDC_, &screenBitmap_, &screenKept_, &screenBits_) ||
        !MakeSurface(targetWidth, targetHeight, &scaledDC_, &scaledBitmap_, &scaledKept_, &scaledBits_))
        return false;
    scaler_ = std::make_unique<AreaScaler>(width_, height_, targetWidth, targetHeight);

    DWORD length = GetEnvironmentVariableA("WIN16_PREVIEW_CAPTURE", capturePath_, sizeof capturePath_);
    if (length == 0 || length >= sizeof capturePath_)
        capturePath_[0] = '\0';

    WNDCLASSA wc = {};
    wc.lpfnWndProc = PresenterProc;
    wc.hInstance = instance_;
    wc.lpszClassName = kPresenterClass;
    RegisterClassA(&wc);
    // Disabled: clicks and keys over the preview go to the window that shows it, never to the saver.
    presenter_ = CreateWindowExA(0, kPresenterClass, "", WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_CLIPSIBLINGS, 0, 0,
                                 targetWidth, targetHeight, parent_, nullptr, instance_, nullptr);
    if (presenter_ == nullptr)
        return false;
    watch_ = SetTimer(nullptr, 0, kWatchPeriodMs, WatchParent);
    return true;
}

PreviewScreen::~PreviewScreen()
{
    if (watch_ != 0)
        KillTimer(nullptr, watch_);
    if (presenter_ != nullptr && IsWindow(presenter_))
        DestroyWindow(presenter_);
    FreeSurface(scaledDC_, scaledBitmap_, scaledKept_);
    FreeSurface(screenDC_, screenBitmap_, screenKept_);
    if (current == this)
        current = nullptr;
}

HWND PreviewScreen::CreateProgramWindow(DWORD, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                                        int height, HINSTANCE instance, LPVOID param)
{
    // Hidden, so that it is never painted over the preview window and takes no input; the size is
    // the screen's, as the program asked.
    DWORD childStyle = (style & ~(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME)) | WS_CHILD;
    program_ = CreateWindowExA(0, className, title, childStyle, x, y, width, height, parent_, nullptr, instance, param);
    if (program_ == nullptr)
        return nullptr;
    programProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(program_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ProgramFilterProc)));

    // The first paint the saver would get when its window shows: the black screen and the banner.
    Acquire();
    SendMessageA(program_, WM_ERASEBKGND, reinterpret_cast<WPARAM>(screenDC_), 0);
    Changed(0, 0, width_, height_);
    Release();
    return program_;
}

HDC PreviewScreen::Acquire()
{
    SaveDC(screenDC_);
    ++uses_;
    return screenDC_;
}

void PreviewScreen::Release()
{
    if (uses_ == 0)
        return;
    RestoreDC(screenDC_, -1);
    if (--uses_ == 0)
        Present();
}

void PreviewScreen::Changed(int left, int top, int right, int bottom)
{
    RECT change = {std::max(left, 0), std::max(top, 0), std::min(right, width_), std::min(bottom, height_)};
    if (change.left >= change.right || change.top >= change.bottom)
        return;
    UnionRect(&dirty_, &dirty_, &change);
    if (GetTickCount() - lastPresent_ >= kFramePeriodMs)
        Present();
}

void PreviewScreen::Present()
{
    lastPresent_ = GetTickCount();
    if (IsRectEmpty(&dirty_))
        return;
    GdiFlush(); // the memory screen's bits are read directly
    int left, top, right, bottom;
    scaler_->Update(screenBits_, width_, scaledBits_, scaler_->TargetWidth(), dirty_.left, dirty_.top, dirty_.right,
                    dirty_.bottom, &left, &top, &right, &bottom);
    SetRectEmpty(&dirty_);
    if (presenter_ != nullptr && IsWindow(presenter_)) {
        HDC dc = GetDC(presenter_);
        if (dc != nullptr) {
            BitBlt(dc, left, top, right - left, bottom - top, scaledDC_, left, top, SRCCOPY);
            ::ReleaseDC(presenter_, dc);
        }
    }
    if (uses_ == 0)
        WriteCapture();
}

// The test switch: WIN16_PREVIEW_CAPTURE names a file that receives what the preview shows, as a
// 24-bit bitmap file, after each complete drawing; written beside and renamed, so that a reader
// never sees half a file.
void PreviewScreen::WriteCapture() const
{
    if (capturePath_[0] == '\0')
        return;
    int width = scaler_->TargetWidth(), height = scaler_->TargetHeight();
    DWORD stride = static_cast<DWORD>((width * 3 + 3) & ~3);
    DWORD imageSize = stride * static_cast<DWORD>(height);
    std::vector<BYTE> file(14 + 40 + imageSize, 0);
    BYTE* p = file.data();
    auto put16 = [](BYTE* at, DWORD v) { at[0] = BYTE(v), at[1] = BYTE(v >> 8); };
    auto put32 = [](BYTE* at, DWORD v) { at[0] = BYTE(v), at[1] = BYTE(v >> 8), at[2] = BYTE(v >> 16), at[3] = BYTE(v >> 24); };
    p[0] = 'B', p[1] = 'M';
    put32(p + 2, static_cast<DWORD>(file.size()));
    put32(p + 10, 54);
    put32(p + 14, 40);
    put32(p + 18, static_cast<DWORD>(width));
    put32(p + 22, static_cast<DWORD>(height));
    put16(p + 26, 1);
    put16(p + 28, 24);
    put32(p + 34, imageSize);
    for (int y = 0; y < height; ++y) {
        BYTE* row = p + 54 + static_cast<size_t>(height - 1 - y) * stride;
        const uint32_t* from = scaledBits_ + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = BYTE(from[x]);
            row[3 * x + 1] = BYTE(from[x] >> 8);
            row[3 * x + 2] = BYTE(from[x] >> 16);
        }
    }
    char temporary[MAX_PATH + 8];
    wsprintfA(temporary, "%s.new", capturePath_);
    HANDLE out = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    BOOL ok = WriteFile(out, file.data(), static_cast<DWORD>(file.size()), &written, nullptr);
    CloseHandle(out);
    if (ok && written == file.size())
        MoveFileExA(temporary, capturePath_, MOVEFILE_REPLACE_EXISTING);
    else
        DeleteFileA(temporary);
}

LRESULT CALLBACK PreviewScreen::PresenterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (current != nullptr && current->presenter_ == hwnd)
            BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                   ps.rcPaint.bottom - ps.rcPaint.top, current->scaledDC_, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Whatever input might still come the program's way goes unanswered, as if nobody had touched.
LRESULT CALLBACK PreviewScreen::ProgramFilterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (current == nullptr || current->programProc_ == nullptr)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    if (IsInputMessage(msg))
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    WNDPROC proc = current->programProc_;
    if (msg == WM_NCDESTROY)
        current->program_ = nullptr;
    return CallWindowProcA(proc, hwnd, msg, wParam, lParam);
}

// The preview window went without taking ours with it (its process ended): end as if it had.
void CALLBACK PreviewScreen::WatchParent(HWND, UINT, UINT_PTR, DWORD)
{
    if (current == nullptr || IsWindow(current->parent_))
        return;
    if (current->program_ != nullptr && IsWindow(current->program_))
        DestroyWindow(current->program_);
    else
        PostQuitMessage(0);
}

} // namespace win16
