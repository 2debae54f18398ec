// The SDL display showing a 256-colour palette screen on a real X server (its own Xvfb): the
// window shows each index as the hardware palette does, the same screen the headless display
// writes, and a present after a palette realisation repaints what changed colour though nothing
// was drawn.
#include <gtest/gtest.h>

#ifdef WIN16_HAVE_SDL
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "display/sdl_display.h"
#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "session/screen_bridge.h"
#include "support/imagemagick.h"
#include "support/temp_dir.h"
#include "win16.h"

// SDL's D-Bus connection (it holds off the desktop's own screen saver) leaves an allocation behind
// at exit that is not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace win16::test {
namespace {

constexpr int kW = 320, kH = 240;

// An Xvfb of its own, on the display it picks (-displayfd), ended with the test.
class OwnXServer {
public:
    OwnXServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const std::string screen = std::to_string(kW) + "x" + std::to_string(kH) + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0",
                   screen.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        // Generous: a busy machine may take its time to start a server.
        while (poll(&p, 1, 60000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~OwnXServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The X server's root window as 0x00RRGGBB pixels, read by ImageMagick; empty when it cannot.
std::vector<uint32_t> RootPixels(const TempDir& dir) {
    const std::string file = dir / "root.rgb";
    if (RunImageMagick({"x:root", "-depth", "8", "rgb:" + file}) != 0) return {};
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint32_t> out;
    for (size_t i = 0; i + 2 < bytes.size(); i += 3) out.push_back(uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2]);
    return out;
}

// The GDI screen as the monitor shows it now.
std::vector<uint32_t> ShownScreen() {
    const gdi::Surface& s = *gdi::Screen();
    const uint32_t* colors = gdi::HardwareColors();
    std::vector<uint32_t> out;
    for (uint32_t p : s.pixels) out.push_back(colors ? colors[p & 0xFF] : p);
    return out;
}

HPALETTE OneColour(uint32_t rgb) {
    LOGPALETTE lp{0x300, 1, {{static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb), 0}}};
    return CreatePalette(&lp);
}

TEST(SdlPaletteScreen, ShowsTheIndicesThroughTheHardwarePaletteAndRepaintsWhenItChanges) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    if (ImageMagickConverter().empty()) GTEST_SKIP() << "ImageMagick is not installed";
    OwnXServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    kernel::PlatformSettings settings = kernel::Settings();
    settings.screenWidth = kW;
    settings.screenHeight = kH;
    settings.screenBits = 8;
    kernel::SetSettings(settings);

    display::SdlOptions options;
    options.width = kW;
    options.height = kH;
    options.fullScreen = true;
    options.pace = false;
    std::string error;
    std::unique_ptr<display::Display> display = display::CreateSdlDisplay(options, error);
    ASSERT_TRUE(display) << error;
    std::optional<session::ScreenBridge> bridge(std::in_place, *display, settings);
    HDC hdc = gdi::CreateScreenDC(POINT{0, 0}, {RECT{0, 0, kW, kH}});

    // The left half in a colour of the picture's palette, the right half in static ones.
    HPALETTE first = OneColour(0x2468AC);
    HPALETTE kept = SelectPalette(hdc, first, FALSE);
    ASSERT_EQ(RealizePalette(hdc), 1u);
    HBRUSH own = CreateSolidBrush(PALETTEINDEX(0));
    RECT left{0, 0, kW / 2, kH}, right{kW / 2, 0, kW, kH / 2};
    FillRect(hdc, &left, own);
    FillRect(hdc, &right, reinterpret_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    DeleteObject(reinterpret_cast<HGDIOBJ>(own));

    TempDir dir;
    auto differing = [](const std::vector<uint32_t>& seen, const std::vector<uint32_t>& want) {
        long n = seen.size() == want.size() ? 0 : -1;  // -1: no picture of the right size
        for (size_t i = 0; n >= 0 && i < want.size(); ++i) n += seen[i] != want[i];
        return n;
    };
    // The window comes up and is exposed in its own time: present until the X server shows what
    // the screen shows, then go on presenting for a while so that no late exposure is pending.
    std::vector<uint32_t> want = ShownScreen(), seen;
    for (int round = 0; round < 300 && seen != want; ++round) {
        display->Wait(kernel::Now());
        seen = RootPixels(dir);
        if (seen != want) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(differing(seen, want), 0) << "the window never showed the first palette's screen";
    ASSERT_EQ(want[10], 0x2468ACu);
    for (int round = 0; round < 20; ++round) {
        display->Wait(kernel::Now());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // Another palette takes the same entry: nothing is drawn, yet one present shows the left
    // half in its colour. (SDL waits for the X server at each present, so what it presented is
    // there to be read.)
    HPALETTE second = OneColour(0xC08040);
    SelectPalette(hdc, second, FALSE);
    ASSERT_EQ(RealizePalette(hdc), 1u);
    want = ShownScreen();
    ASSERT_EQ(want[10], 0xC08040u);
    display->Wait(kernel::Now());
    seen = RootPixels(dir);
    EXPECT_EQ(differing(seen, want), 0) << "the present after the realisation left the old colours";

    SelectPalette(hdc, kept, FALSE);
    DeleteObject(reinterpret_cast<HGDIOBJ>(first));
    DeleteObject(reinterpret_cast<HGDIOBJ>(second));
    gdi::DestroyScreenDC(hdc);
    bridge.reset();
    display.reset();
    settings.screenBits = 24;
    kernel::SetSettings(settings);
}

}  // namespace
}  // namespace win16::test

#endif  // WIN16_HAVE_SDL
