// The native Wayland display: the saver's screen on the layer shell's overlay layer (or a full
// screen toplevel where the compositor has no layer shell) of the first output, every other
// output black, input from every seat; or the configuration dialog in a toplevel window.
// Built when libwayland-client, xkbcommon and wayland-scanner are found (WIN16_HAVE_WAYLAND).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "display.h"

namespace win16::display {

struct WaylandOptions {
    int width = 0;            // the screen's size; 0 means the first output's size, or 800x600
    int height = 0;
    bool fullScreen = false;  // the saver: every output covered
    bool pace = true;         // the reveal's strips take display time (platform setting WIN16_PACE)
};

// Null with a one-line reason in `error` when no compositor answers or it lacks what the
// display needs (shared memory, and the layer shell or xdg-shell).
std::unique_ptr<Display> CreateWaylandDisplay(const WaylandOptions& options, std::string& error);

// Whether the compositor at WAYLAND_DISPLAY offers a wl_seat (input of any kind); empty when no
// compositor answers there.
std::optional<bool> WaylandCompositorHasSeat();

}  // namespace win16::display
