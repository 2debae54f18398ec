/*
 * Tries the sources of a window in turn and stops at the first that is set, even if its value is
 * malformed, so a bad id is reported rather than passed over for a later source. The environment
 * and the X root come in as callables, asked only when their turn comes.
 */
#include "session/target_window.h"

#include "session/command_line.h"

namespace win16::session {

namespace {

// A window named by a variable; 0 for none. A variable set to something else is an error.
bool FromEnvironment(const EnvironmentLookup& environment, const char* name, WindowChoice& choice) {
    const char* value = environment(name);
    // A variable set to the empty string counts as unset.
    if (!value || !*value) return false;
    if (std::optional<uint32_t> id = ParseWindowId(value)) {
        choice.window = *id;
    } else {
        choice.exitCode = 2;
        choice.error = std::string("orvanel: ") + name + "='" + value + "' is not a window id (0x... or decimal)";
    }
    // True means the variable was set, not that its id was good; callers find a failure in
    // `exitCode`.
    return true;
}

}  // namespace

WindowChoice ChooseWindow(const WindowRequest& request, const EnvironmentLookup& environment, const RootLookup& root) {
    WindowChoice choice;
    if (request.windowId) {
        choice.window = *request.windowId;
        return choice;
    }
    if (request.root) {
        if (FromEnvironment(environment, "XSCREENSAVER_WINDOW", choice)) return choice;
        choice.window = root ? root() : 0;
        choice.screenRoot = choice.window != 0;
        if (!choice.window) {
            choice.exitCode = 1;
            choice.error = "orvanel: --root: no X display to draw on";
        }
        return choice;
    }
    if (FromEnvironment(environment, "WIN16_WINDOW", choice)) return choice;
    // The result can be ignored: if unset, `window` stays 0.
    FromEnvironment(environment, "XSCREENSAVER_WINDOW", choice);
    return choice;
}

}  // namespace win16::session
