// One of the saver's surfaces on Wayland: on the layer shell's overlay layer over a whole output
// (anchored to every edge, exclusive zone -1, the keyboard exclusively its own), or, where the
// compositor has no layer shell, a toplevel made full screen on that output; or an ordinary
// toplevel window (the configuration dialog). It keeps the size the compositor configured and
// shows buffers with their damage, asking for a frame callback each time, so that presents
// follow the output's frames.
#pragma once

#include <wayland-client.h>

#include <functional>
#include <string>
#include <vector>

#include "display.h"
#include "wayland_object.h"
#include "wayland_shm.h"

namespace win16::display {

struct WaylandShells {
    wl_compositor* compositor = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    xdg_wm_base* wmBase = nullptr;
    zwp_keyboard_shortcuts_inhibit_manager_v1* inhibitManager = nullptr;
};

class WaylandSurface {
public:
    enum class Role { Overlay, FullScreen, Window };

    // `output` null for a window. `closed` runs when the compositor asks the surface to close.
    WaylandSurface(const WaylandShells& shells, Role role, wl_output* output, Size windowSize, const char* title,
                   std::function<void()> closed);
    ~WaylandSurface();
    WaylandSurface(const WaylandSurface&) = delete;
    WaylandSurface& operator=(const WaylandSurface&) = delete;

    wl_surface* Surface() const { return surface_.get(); }
    wl_output* Output() const { return output_; }
    // A configure came; the size is the compositor's (or the window's own where it leaves it).
    bool Configured() const { return configured_; }
    Size Configuration() const { return size_; }
    // The compositor closed the layer surface for good: it must be made again to cover.
    bool Gone() const { return gone_; }
    bool FramePending() const { return frame_ != nullptr; }

    // Shows `buffer` with `damage` (surface pixels; all of it when empty).
    void Show(const ShmBuffer& buffer, const std::vector<Rect>& damage);

    // A window's title (UTF-8), and the one size it takes: a dialog is not resized by the user,
    // and tiling compositors float a window of fixed size.
    void SetTitle(const std::string& title);
    void FixSize(Size size);

    // Holds the compositor's own key bindings off for `seat` while the surface has the keyboard.
    void InhibitShortcuts(wl_seat* seat);
    void ForgetSeat(wl_seat* seat);

private:
    struct Access;
    friend struct Access;

    wl_output* output_;
    Size window_;
    std::function<void()> closed_;
    WaylandPtr<wl_surface> surface_;
    WaylandPtr<zwlr_layer_surface_v1> layer_;
    WaylandPtr<xdg_surface> xdgSurface_;
    WaylandPtr<xdg_toplevel> toplevel_;
    WaylandPtr<wl_callback> frame_;
    zwp_keyboard_shortcuts_inhibit_manager_v1* inhibitManager_;
    struct Inhibitor {
        wl_seat* seat;
        WaylandPtr<zwp_keyboard_shortcuts_inhibitor_v1> inhibitor;
    };
    std::vector<Inhibitor> inhibitors_;
    bool configured_ = false;
    bool gone_ = false;
    Size size_;
    Size pending_;  // an xdg toplevel's configure, applied at its surface's
};

}  // namespace win16::display
