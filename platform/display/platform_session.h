// The platform's start-up, shared by the executable's main() and the tests: the display the
// platform settings ask for, then the module's resources, then USER on that display (USER
// attaches GDI to the display's screen).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "display.h"
#include "kernel/kernel_internal.h"

namespace win16::display {

struct DisplayChoice {
    std::unique_ptr<Display> display;  // null when none can be had
    int exitCode = 0;                  // then: 1 no display, 2 a script that cannot be used
    std::string error;                 // then: one line for stderr
};

// Opens the display of WIN16_DISPLAY ("headless" or "sdl"); without one, a script means
// headless, and otherwise SDL is used when the build has it and a desktop is there. A headless
// display with a script makes the platform clock virtual. `fullScreen`: the program is about to
// cover the screen (a saver run), which a real display shows full screen.
DisplayChoice OpenDisplay(const kernel::PlatformSettings& settings, bool fullScreen);

// The headless screen size the settings give: WIN16_SCREEN, else 640x480.
void HeadlessScreenSize(const kernel::PlatformSettings& settings, int& width, int& height);

// The program's compiled resources and its module name.
struct ModuleImage {
    const uint8_t* resources = nullptr;
    size_t size = 0;
    const char* name = nullptr;  // null keeps the kernel's default
};

// The platform up on a display until destroyed (which shuts USER down). One at a time: the
// layers' state is process-wide.
class PlatformSession final : private Host {
public:
    PlatformSession(std::unique_ptr<Display> display, const ModuleImage& module);
    ~PlatformSession() override;
    PlatformSession(const PlatformSession&) = delete;
    PlatformSession& operator=(const PlatformSession&) = delete;

    Display& GetDisplay() { return *display_; }

private:
    std::string DumpWindows() override;

    std::unique_ptr<Display> display_;
};

}  // namespace win16::display
