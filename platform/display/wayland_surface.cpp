/*
 * Gives a wl_surface either the layer-shell overlay role or that of an xdg toplevel, and shows
 * ShmBuffers on it. The constructor commits without a buffer; the compositor answers with a
 * configure, which the listeners acknowledge and whose size they record. Until then Show does
 * nothing. Each Show also requests a frame callback, held in frame_ until the compositor reports
 * it done. The listeners keep a raw pointer to the object, so it must stay at one address.
 */
#include "wayland_surface.h"

#include <algorithm>

namespace win16::display {

// Nested in the class so that these C callbacks can reach its private members.
struct WaylandSurface::Access {
    static void LayerConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t w, uint32_t h) {
        auto* self = static_cast<WaylandSurface*>(data);
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        self->size_ = {static_cast<int>(w), static_cast<int>(h)};
        self->configured_ = true;
    }
    static void LayerClosed(void* data, zwlr_layer_surface_v1*) {
        auto* self = static_cast<WaylandSurface*>(data);
        // Set before the callback runs, so a Show made from within it already does nothing. A
        // toplevel's close is only a request and leaves gone_ alone.
        self->gone_ = true;
        if (self->closed_) self->closed_();
    }
    static void ToplevelConfigure(void* data, xdg_toplevel*, int32_t w, int32_t h, wl_array*) {
        // Only noted here: the xdg_surface configure that follows ends the sequence, and
        // SurfaceConfigure then applies the size.
        static_cast<WaylandSurface*>(data)->pending_ = {w, h};
    }
    static void ToplevelClose(void* data, xdg_toplevel*) {
        auto* self = static_cast<WaylandSurface*>(data);
        if (self->closed_) self->closed_();
    }
    static void SurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
        auto* self = static_cast<WaylandSurface*>(data);
        xdg_surface_ack_configure(surface, serial);
        // 0 leaves the size to us: the window's own, or the size it has.
        Size size = self->pending_;
        // If either side is 0, both are replaced. A first configure of 0 x 0 takes window_; a
        // later one keeps size_, so an earlier size from the compositor is not lost.
        if (size.width <= 0 || size.height <= 0) size = self->configured_ ? self->size_ : self->window_;
        self->size_ = size;
        self->configured_ = true;
    }
    // An empty frame_ means that no frame callback is outstanding.
    static void FrameDone(void* data, wl_callback*, uint32_t) { static_cast<WaylandSurface*>(data)->frame_.reset(); }

    static const zwlr_layer_surface_v1_listener* Layer() {
        static zwlr_layer_surface_v1_listener l{};
        l.configure = LayerConfigure;
        l.closed = LayerClosed;
        return &l;
    }
    static const xdg_toplevel_listener* Toplevel() {
        static xdg_toplevel_listener l{};
        l.configure = ToplevelConfigure;
        l.close = ToplevelClose;
        return &l;
    }
    static const xdg_surface_listener* Xdg() {
        static xdg_surface_listener l{};
        l.configure = SurfaceConfigure;
        return &l;
    }
    static const wl_callback_listener* Frame() {
        static wl_callback_listener l{};
        l.done = FrameDone;
        return &l;
    }
};

WaylandSurface::WaylandSurface(const WaylandShells& shells, Role role, wl_output* output, Size windowSize, const char* title,
                               std::function<void()> closed)
    : output_(output), window_(windowSize), closed_(std::move(closed)), inhibitManager_(shells.inhibitManager) {
    surface_.reset(wl_compositor_create_surface(shells.compositor));
    if (role == Role::Overlay) {
        layer_.reset(zwlr_layer_shell_v1_get_layer_surface(shells.layerShell, surface_.get(), output,
                                                           ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "screensaver"));
        zwlr_layer_surface_v1_add_listener(layer_.get(), Access::Layer(), this);
        // Anchoring to all four edges stretches the surface over the output; without a size of its
        // own, it needs opposite edges anchored.
        zwlr_layer_surface_v1_set_anchor(layer_.get(), ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                           ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // With -1 the surface ignores the zones that panels reserve and covers them too.
        zwlr_layer_surface_v1_set_exclusive_zone(layer_.get(), -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(layer_.get(), ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    } else {
        xdgSurface_.reset(xdg_wm_base_get_xdg_surface(shells.wmBase, surface_.get()));
        // Listening starts before the commit below, so the first configure finds its handlers.
        xdg_surface_add_listener(xdgSurface_.get(), Access::Xdg(), this);
        toplevel_.reset(xdg_surface_get_toplevel(xdgSurface_.get()));
        xdg_toplevel_add_listener(toplevel_.get(), Access::Toplevel(), this);
        xdg_toplevel_set_title(toplevel_.get(), title);
        xdg_toplevel_set_app_id(toplevel_.get(), "orvanel");
        // A window's size is fixed (FixSize) before it first shows.
        if (role == Role::FullScreen) xdg_toplevel_set_fullscreen(toplevel_.get(), output);
    }
    wl_surface_commit(surface_.get());  // the first commit, without a buffer, asks for a configure
}

// The role objects must go before the wl_surface, and the toplevel before its xdg_surface, or the
// compositor raises a protocol error. The inhibitors and the frame callback, made for this
// surface, go first.
WaylandSurface::~WaylandSurface() {
    inhibitors_.clear();
    frame_.reset();
    layer_.reset();
    toplevel_.reset();
    xdgSurface_.reset();
}

void WaylandSurface::Show(const ShmBuffer& buffer, const std::vector<Rect>& damage) {
    // Attaching a buffer to such a surface before its first configure is acknowledged is a
    // protocol error.
    if (!configured_ || gone_) return;
    wl_surface_attach(surface_.get(), buffer.Buffer(), 0, 0);
    // An empty list stands for the whole picture, not for no change.
    if (damage.empty()) {
        wl_surface_damage(surface_.get(), 0, 0, buffer.Width(), buffer.Height());
    } else {
        // Rects hold edges while Wayland wants a size: left 10, top 20, right 30, bottom 50
        // becomes 20 x 30 at (10, 20).
        for (const Rect& r : damage) wl_surface_damage(surface_.get(), r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    // The request belongs to the next commit, so it has to come before it. A callback still
    // waiting from an earlier Show is dropped.
    frame_.reset(wl_surface_frame(surface_.get()));
    wl_callback_add_listener(frame_.get(), Access::Frame(), this);
    wl_surface_commit(surface_.get());
}

void WaylandSurface::SetTitle(const std::string& title) {
    // An overlay has no toplevel and so no title; the call is ignored.
    if (toplevel_) xdg_toplevel_set_title(toplevel_.get(), title.c_str());
}

void WaylandSurface::FixSize(Size size) {
    if (!toplevel_ || size.width <= 0 || size.height <= 0) return;
    // Equal maximum and minimum sizes leave the user nothing to resize. Both take effect with the
    // surface's next commit, which is not made here.
    xdg_toplevel_set_max_size(toplevel_.get(), size.width, size.height);
    xdg_toplevel_set_min_size(toplevel_.get(), size.width, size.height);
}

// Asking twice for the same seat and surface is a protocol error, so a seat already in the list is
// skipped. Without the manager nothing is inhibited.
void WaylandSurface::InhibitShortcuts(wl_seat* seat) {
    if (!inhibitManager_) return;
    for (const Inhibitor& i : inhibitors_)
        if (i.seat == seat) return;
    Inhibitor i{seat, {}};
    i.inhibitor.reset(zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(inhibitManager_, surface_.get(), seat));
    inhibitors_.push_back(std::move(i));
}

// Seats are matched by address. A stale entry could match a later seat at the same address, and
// InhibitShortcuts would then skip that one.
void WaylandSurface::ForgetSeat(wl_seat* seat) {
    std::erase_if(inhibitors_, [&](const Inhibitor& i) { return i.seat == seat; });
}

}  // namespace win16::display
