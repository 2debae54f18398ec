// Wayland proxies held as unique_ptr, each destroyed with its interface's own request.
#pragma once

#include <wayland-client.h>

#include <memory>

#include "keyboard-shortcuts-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"
// The layer shell's C names an argument "namespace".
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

namespace win16::display {

// Gives Wayland objects automatic lifetimes: one overload per interface names the call that ends
// it, and a shared deleter picks the overload from the pointer's type. The display's overload
// closes the connection itself, so the other objects must be released before it.
inline void WaylandRelease(wl_display* p) { wl_display_disconnect(p); }
inline void WaylandRelease(wl_registry* p) { wl_registry_destroy(p); }
inline void WaylandRelease(wl_compositor* p) { wl_compositor_destroy(p); }
inline void WaylandRelease(wl_shm* p) { wl_shm_destroy(p); }
inline void WaylandRelease(wl_buffer* p) { wl_buffer_destroy(p); }
inline void WaylandRelease(wl_output* p) { wl_output_destroy(p); }
inline void WaylandRelease(wl_seat* p) { wl_seat_destroy(p); }
inline void WaylandRelease(wl_keyboard* p) { wl_keyboard_destroy(p); }
inline void WaylandRelease(wl_pointer* p) { wl_pointer_destroy(p); }
inline void WaylandRelease(wl_surface* p) { wl_surface_destroy(p); }
inline void WaylandRelease(wl_callback* p) { wl_callback_destroy(p); }
inline void WaylandRelease(xdg_wm_base* p) { xdg_wm_base_destroy(p); }
inline void WaylandRelease(xdg_surface* p) { xdg_surface_destroy(p); }
inline void WaylandRelease(xdg_toplevel* p) { xdg_toplevel_destroy(p); }
inline void WaylandRelease(zwlr_layer_shell_v1* p) { zwlr_layer_shell_v1_destroy(p); }
inline void WaylandRelease(zwlr_layer_surface_v1* p) { zwlr_layer_surface_v1_destroy(p); }
inline void WaylandRelease(zwp_keyboard_shortcuts_inhibit_manager_v1* p) { zwp_keyboard_shortcuts_inhibit_manager_v1_destroy(p); }
inline void WaylandRelease(zwp_keyboard_shortcuts_inhibitor_v1* p) { zwp_keyboard_shortcuts_inhibitor_v1_destroy(p); }

// The overload is chosen at compile time, so holding a new interface needs a WaylandRelease
// overload for it, or the deleter does not compile.
struct WaylandDeleter {
    template <typename T>
    void operator()(T* object) const {
        // unique_ptr never passes null here; the test covers direct calls.
        if (object) WaylandRelease(object);
    }
};

// Members are destroyed in reverse order of declaration, so a class holding the display this way
// must declare it before the objects made from it.
template <typename T>
using WaylandPtr = std::unique_ptr<T, WaylandDeleter>;

}  // namespace win16::display
