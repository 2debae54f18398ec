// What WinMain sets up before either mode runs, for tests, fuzz targets and the bench that call
// the program's procedures themselves on a platform session they brought up: the module's
// instance and the saver's section name; with ProgramStrings::All also the strings both modes
// load first.
//
//   win16::test::HeadlessSession session;
//   win16::test::StartProgram();
//   CreateSaverWindow(AppInstance, nullptr);
//
// HeadlessSaver does all of it on a headless screen of its own, for the fuzz targets and the
// bench, which drive the saver window's procedures without reading its messages.
//
// Header-only, so that the fuzz targets and the bench use it without the test-support library.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "display/headless_display.h"
#include "kernel/kernel.h"
#include "orvanel_ids.h"
#include "saver/saver.h"
#include "session/platform_session.h"
#include "settings/settings.h"
#include "startup/startup.h"
#include "win16.h"

extern "C" const unsigned char orvanel_module_res[], orvanel_module_res_end[];

namespace win16::test {

enum class ProgramStrings { SectionOnly, All };

inline void StartProgram(ProgramStrings strings = ProgramStrings::SectionOnly) {
    AppInstance = win16::kernel::ModuleInstance();
    LoadString(AppInstance, IDS_SAVERSECTION, SaverSection, sizeof SaverSection);
    if (strings == ProgramStrings::All) LoadStrings();
}

// The program's compiled resources, under its module name (ORVANEL_MODULE_NAME, from its module
// definition file).
inline session::ModuleImage ProgramModule() {
    session::ModuleImage module;
    module.resources = orvanel_module_res;
    module.size = static_cast<size_t>(orvanel_module_res_end - orvanel_module_res);
    module.name = ORVANEL_MODULE_NAME;
    return module;
}

struct HeadlessSaverOptions {
    std::string windowsDir;
    int width = 640, height = 480;
    bool virtualClock = false;            // moved by hand; else the real clock
    std::optional<uint64_t> memoryLimit;  // the platform's, when given
};

// The platform on a headless screen and the program started on it with its saver window made,
// whose timer never fires because nothing here reads messages. Exits when there is no window.
struct HeadlessSaver {
    std::unique_ptr<session::PlatformSession> session;
    HWND window = nullptr;

    explicit HeadlessSaver(const HeadlessSaverOptions& options) {
        kernel::PlatformSettings settings = kernel::Settings();
        settings.windowsDir = options.windowsDir;
        settings.systemDir = options.windowsDir + "/system";
        settings.screenWidth = options.width;
        settings.screenHeight = options.height;
        settings.display = "headless";
        if (options.memoryLimit) settings.memoryLimit = *options.memoryLimit;
        kernel::SetSettings(settings);
        kernel::SetVirtualClock(options.virtualClock);
        session = std::make_unique<session::PlatformSession>(
            std::make_unique<display::HeadlessDisplay>(options.width, options.height, std::nullopt), ProgramModule());
        StartProgram();
        if (!CreateSaverWindow(AppInstance, nullptr)) {
            std::fprintf(stderr, "no saver window\n");
            std::exit(1);
        }
        window = SaverWindow;
    }
};

}  // namespace win16::test
