// A Wayland output (a monitor) as the compositor describes it: its place in the desktop, its
// current mode and its scale.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <string>

#include "wayland_object.h"

namespace win16::display {

struct WaylandOutput {
    // Binds registry global `name`; the description arrives with the next roundtrip.
    WaylandOutput(wl_registry* registry, uint32_t name, uint32_t version);
    WaylandOutput(const WaylandOutput&) = delete;
    WaylandOutput& operator=(const WaylandOutput&) = delete;

    // Its size in surface pixels (the mode divided by the scale); 0 x 0 before the mode is known.
    int LogicalWidth() const { return scale > 0 ? width / scale : width; }
    int LogicalHeight() const { return scale > 0 ? height / scale : height; }

    uint32_t name = 0;
    WaylandPtr<wl_output> output;
    int x = 0, y = 0;           // in the desktop
    int width = 0, height = 0;  // the current mode, in pixels
    int refreshMilliHz = 0;
    int scale = 1;
    bool described = false;     // a done event came
};

}  // namespace win16::display
