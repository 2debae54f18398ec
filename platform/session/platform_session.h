// The platform up on a display: the program's module and resources in KERNEL, GDI drawing on the
// display's screen, USER reading its input. The one place that knows both the layers and the
// display; the executable's start-up and the tests' driver both come through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "display/display.h"

namespace win16::session {

// The program's compiled resources and its module name.
struct ModuleImage {
    const uint8_t* resources = nullptr;
    size_t size = 0;
    const char* name = nullptr;  // null keeps the kernel's default
};

class ScreenBridge;

// Up until destroyed (which shuts USER down). One at a time: the layers' state is process-wide.
class PlatformSession final : private display::Host {
public:
    PlatformSession(std::unique_ptr<display::Display> display, const ModuleImage& module);
    ~PlatformSession() override;
    PlatformSession(const PlatformSession&) = delete;
    PlatformSession& operator=(const PlatformSession&) = delete;

    display::Display& GetDisplay() { return *display_; }

    // The program's WinMain returned `programResult`: how the run ends (the display may have
    // stopped it, or have something to report).
    display::RunEnd End(int programResult);

private:
    std::string DumpWindows() override;

    std::unique_ptr<display::Display> display_;
    std::unique_ptr<ScreenBridge> screen_;  // GDI's screen on display_
};

}  // namespace win16::session
