// Which X window a real display draws into. In order: --window-id; --root, which is xscreensaver's
// window when it hands one in (its virtual root, as X screen savers find it) and else the screen's
// root; WIN16_WINDOW; XSCREENSAVER_WINDOW. Otherwise (0) a window of our own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace win16::session {

struct WindowRequest {
    std::optional<uint32_t> windowId;  // --window-id
    bool root = false;                 // --root
};

struct WindowChoice {
    uint32_t window = 0;  // 0: a window of our own
    bool screenRoot = false;  // the window is the screen's own root: drawing there is drawing on the screen
    int exitCode = 0;     // nonzero: no window can be had (2 a bad id, 1 no root)
    std::string error;    // then: one line for stderr
};

using EnvironmentLookup = std::function<const char*(const char* name)>;
using RootLookup = std::function<uint32_t()>;  // 0 when there is no X display

WindowChoice ChooseWindow(const WindowRequest& request, const EnvironmentLookup& environment, const RootLookup& root);

}  // namespace win16::session
