// Choosing the display from the platform settings.
#include "session/open_display.h"

#include <cstdlib>
#include <string_view>

#include "display/headless_display.h"
#include "display/sdl_display.h"
#ifdef WIN16_HAVE_WAYLAND
#include "display/wayland_display.h"
#endif
#ifdef WIN16_HAVE_X11
#include "display/x11_root_window.h"
#endif

namespace win16::session {

using display::HeadlessDisplay;
using display::Script;

namespace {

DisplayChoice Failure(int exitCode, std::string error) {
    DisplayChoice choice;
    choice.exitCode = exitCode;
    choice.error = std::move(error);
    return choice;
}

DisplayChoice OpenHeadless(const kernel::PlatformSettings& settings) {
    int width = 0, height = 0;
    HeadlessScreenSize(settings, width, height);
    std::optional<Script> script;
    if (!settings.script.empty()) {
        std::vector<std::string> lines;
        std::string error;
        if (!display::ReadScriptLines(settings.script, lines, error)) return Failure(2, "orvanel: " + error);
        Script parsed;
        if (std::optional<display::ScriptError> bad = display::ParseScript(lines, width, height, parsed)) return Failure(2, bad->message);
        script = std::move(parsed);
        kernel::SetVirtualClock(true);
    }
    DisplayChoice choice;
    choice.display = std::make_unique<HeadlessDisplay>(width, height, std::move(script));
    choice.headless = true;
    return choice;
}

[[maybe_unused]] bool DesktopPresent() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

[[maybe_unused]] bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The window variables as the settings read them, for ChooseWindow; null for one not set.
[[maybe_unused]] EnvironmentLookup WindowSettings(const kernel::PlatformSettings& settings) {
    return [&settings](const char* name) -> const char* {
        const std::string* value = std::string_view(name) == "WIN16_WINDOW"          ? &settings.window
                                   : std::string_view(name) == "XSCREENSAVER_WINDOW" ? &settings.xscreensaverWindow
                                                                                     : nullptr;
        return value && !value->empty() ? value->c_str() : nullptr;
    };
}

#ifdef WIN16_HAVE_WAYLAND
DisplayChoice OpenWayland(const kernel::PlatformSettings& settings, const DisplayRequest& request, std::string& error) {
    display::WaylandOptions options;
    options.width = settings.screenWidth;
    options.height = settings.screenHeight;
    options.fullScreen = request.fullScreen;
    options.pace = settings.pace;
    DisplayChoice choice;
    choice.display = display::CreateWaylandDisplay(options, error);
    choice.wayland = choice.display != nullptr;
    return choice;
}

// The native display is the default on a Wayland desktop unless another program's (X) window
// is to be drawn into.
bool WaylandByDefault(const kernel::PlatformSettings& settings, const DisplayRequest& request) {
    return Set("WAYLAND_DISPLAY") && !request.window.windowId && !request.window.root && settings.window.empty() &&
           settings.xscreensaverWindow.empty();
}
#endif

#ifdef WIN16_HAVE_SDL
DisplayChoice OpenSdl(const kernel::PlatformSettings& settings, const DisplayRequest& request) {
    display::SdlOptions options;
    options.width = settings.screenWidth;
    options.height = settings.screenHeight;
    options.fullScreen = request.fullScreen;
    // The dialog on a desktop is a window of its own size; a screen size given asks for the screen.
    options.programWindow = !request.fullScreen && settings.screenWidth <= 0;
#ifdef WIN16_HAVE_X11
    RootLookup root = display::X11RootWindow;
#else
    RootLookup root;
#endif
    WindowChoice window = ChooseWindow(request.window, WindowSettings(settings), root);
    if (window.exitCode) return Failure(window.exitCode, window.error);
    options.foreignWindow = window.window;
    options.pace = settings.pace;
    std::string error;
    DisplayChoice choice;
    choice.display = display::CreateSdlDisplay(options, error);
    if (!choice.display) return Failure(1, "orvanel: " + error);
    choice.window = window.window;
    choice.screenRoot = window.screenRoot;
    return choice;
}
#endif

}  // namespace

void HeadlessScreenSize(const kernel::PlatformSettings& settings, int& width, int& height) {
    width = settings.screenWidth > 0 ? settings.screenWidth : 640;
    height = settings.screenHeight > 0 ? settings.screenHeight : 480;
}

DisplayChoice OpenDisplay(const kernel::PlatformSettings& settings, const DisplayRequest& request) {
    const std::string& name = settings.display;
    if (name == "headless" || (name.empty() && !settings.script.empty())) return OpenHeadless(settings);
    if (name == "sdl" && !settings.script.empty())
        return Failure(2, "orvanel: a script runs on the headless display only; set WIN16_DISPLAY=headless");
    if ((name == "sdl" || name == "wayland") && !settings.script.empty())
        return Failure(2, "orvanel: a script runs on the headless display only; set WIN16_DISPLAY=headless");
    if (name != "sdl" && name != "wayland" && !name.empty())
        return Failure(1, "orvanel: unknown display '" + name + "' (WIN16_DISPLAY is headless, wayland or sdl)");
#ifdef WIN16_HAVE_WAYLAND
    if (name == "wayland" || (name.empty() && WaylandByDefault(settings, request))) {
        std::string error;
        DisplayChoice choice = OpenWayland(settings, request, error);
        if (choice.display) return choice;
        // Asked for by name, it must be had; by default, SDL is tried next.
        if (name == "wayland") return Failure(1, "orvanel: " + error);
    }
#else
    if (name == "wayland") return Failure(1, "orvanel: this build has no Wayland display; set WIN16_DISPLAY=sdl");
#endif
#ifdef WIN16_HAVE_SDL
    if (name == "sdl" || DesktopPresent()) return OpenSdl(settings, request);
#else
    (void)request;
    if (name == "sdl") return Failure(1, "orvanel: this build has no SDL display; set WIN16_DISPLAY=headless");
#endif
    return Failure(1, "orvanel: no display available; set WIN16_DISPLAY=headless to run without one");
}

}  // namespace win16::session
