/*
 * Carries the process from its arguments to an exit code. Bad options, help, version and the
 * xscreensaver listing return before a display is opened. Otherwise the display is chosen from the
 * program's form and the window options, handed to a session that lives until the return, and
 * WinMain runs inside that session. The session then turns WinMain's result into the exit code and
 * any message for stderr.
 */
#include "session/run.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "session/command_line.h"
#include "session/instance_scope.h"
#include "session/open_display.h"
#include "session/program_forms.h"
#include "session/run_settings.h"
#include "session/usage.h"
#include "session/xscreensaver_list.h"

namespace win16::session {

namespace {

// Another process of the program runs on the same screen: any nonzero handle tells WinMain so.
HINSTANCE PreviousInstance(HINSTANCE instance, const std::string& scope) {
    if (kernel::ClaimModuleInstance(scope)) return nullptr;
    // Any value but 0 will do, and the sum is cut to 16 bits: 0xFFF0 + 0x10 wraps to 0, which
    // would read as no previous instance, so 0x10 stands in.
    WORD other = static_cast<WORD>(HANDLE_WORD(instance) + 0x10);
    return WORD_HANDLE(HINSTANCE, other ? other : 0x10);
}

}  // namespace

int Run(int argc, char** argv, const ModuleImage& module, WinMainProc winMain) {
    PlatformOptions options;
    if (std::optional<std::string> error = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options)) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return 2;
    }
    if (options.help || options.version) {
        std::fputs((options.help ? UsageText() : VersionText()).c_str(), stdout);
        return 0;
    }
    if (options.addToXscreensaver) return AddToXscreensaver(ListedCommand());

    DisplayRequest request;
    request.fullScreen = FormOf(options.programLine) == ProgramForm::Saver;
    request.window = WindowRequest{options.windowId, options.root};
    DisplayChoice choice = OpenDisplay(kernel::Settings(), request);
    if (!choice.display) {
        std::fprintf(stderr, "%s\n", choice.error.c_str());
        return choice.exitCode;
    }
    // The screen's root is the screen: a saver there and a full-screen one see each other.
    uint32_t window = choice.screenRoot ? 0 : choice.window;
    std::string scope = InstanceScope(choice.headless, window, choice.wayland ? nullptr : std::getenv("DISPLAY"),
                                      std::getenv("WAYLAND_DISPLAY"));
    // Read now, because the next line moves the display out of `choice` and leaves the pointer
    // null.
    const display::Size screen = choice.display->ScreenSize();
    PlatformSession session(std::move(choice.display), module);
    if (request.fullScreen) OverlaySettings(options, screen);
    HINSTANCE instance = kernel::ModuleInstance();
    int result = winMain(instance, PreviousInstance(instance, scope), options.programLine.data(), SW_SHOWNORMAL);
    display::RunEnd end = session.End(result);
    if (!end.message.empty()) std::fprintf(stderr, "%s\n", end.message.c_str());
    // Keeps the low 16 bits, so -1 becomes 65535 and 65536 becomes 0.
    return end.exitCode & 0xFFFF;
}

}  // namespace win16::session
