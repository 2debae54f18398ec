/*
 * Binds a wl_output and lets C callbacks, which get the WaylandOutput as their data pointer, fill
 * in its fields as the compositor's events are dispatched.
 */
#include "wayland_output.h"

#include <algorithm>

namespace win16::display {

namespace {

void Geometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {
    auto* out = static_cast<WaylandOutput*>(data);
    out->x = x;
    out->y = y;
}

void Mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t refresh) {
    // An output may also announce modes it is not using; they must not overwrite the size.
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    auto* out = static_cast<WaylandOutput*>(data);
    out->width = width;
    out->height = height;
    out->refreshMilliHz = refresh;
}

void Done(void* data, wl_output*) { static_cast<WaylandOutput*>(data)->described = true; }

// Factors below 1 become 1, so the logical size is never divided by zero.
void Scale(void* data, wl_output*, int32_t factor) { static_cast<WaylandOutput*>(data)->scale = std::max(factor, 1); }

const wl_output_listener* Listener() {
    static wl_output_listener l{};
    l.geometry = Geometry;
    l.mode = Mode;
    l.done = Done;
    l.scale = Scale;
    return &l;
}

}  // namespace

WaylandOutput::WaylandOutput(wl_registry* registry, uint32_t global, uint32_t version) : name(global) {
    // Capped at 3 because version 4 adds events that Listener has no handlers for, and libwayland
    // aborts on a null handler.
    output.reset(static_cast<wl_output*>(wl_registry_bind(registry, global, &wl_output_interface, std::min<uint32_t>(version, 3))));
    wl_output_add_listener(output.get(), Listener(), this);
}

}  // namespace win16::display
