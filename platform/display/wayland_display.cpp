// The native Wayland display.
//
// One surface per output (wayland_surface.h): the first output (the one at the desktop's
// origin, else the first announced) shows the screen, the others are black; outputs that come
// later are covered, and those that go are dropped, the screen moving to another output if its
// own goes. The screen is drawn straight into the shared memory the compositor reads (lent to
// the core) when the screen and its surface have one size, else copied into it through the
// letterbox. A present sends what changed as damage and asks for a frame callback; the next one
// waits for it, and the reveal's strips are paced on the output's refresh (pacing.h). Wait
// sleeps in poll on the compositor's socket, so an idle saver costs no CPU; no idle inhibitor
// is ever made, so the compositor's idle timeouts (swayidle's lock) go on firing. A window (the
// configuration dialog) stays unshown until USER says what its windows cover, then shows that
// part of the screen at its size, pixel for pixel, and follows it as it grows or shrinks.
#include "wayland_display.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "damage.h"
#include "kernel/kernel.h"
#include "letterbox.h"
#include "pacing.h"
#include "wayland_cursor.h"
#include "wayland_object.h"
#include "wayland_output.h"
#include "wayland_seat.h"
#include "wayland_shm.h"
#include "wayland_surface.h"

namespace win16::display {

namespace {

using Clock = std::chrono::steady_clock;

int CeilDiv(long long a, long long b) { return static_cast<int>((a + b - 1) / b); }

// The connection and the globals every use of the compositor needs.
struct Connection {
    WaylandPtr<wl_display> display;
    WaylandPtr<wl_registry> registry;
};

// Reads what the compositor sent, waiting at most `timeoutMs` (-1 for ever) for it; false when
// the connection is lost.
bool Pump(wl_display* display, int timeoutMs) {
    while (wl_display_prepare_read(display) != 0)
        if (wl_display_dispatch_pending(display) < 0) return false;
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        return false;
    }
    pollfd p{wl_display_get_fd(display), POLLIN, 0};
    int ready = poll(&p, 1, timeoutMs);
    if (ready > 0 && (p.revents & POLLIN)) {
        if (wl_display_read_events(display) < 0) return false;
    } else {
        wl_display_cancel_read(display);
        if (ready > 0 && (p.revents & (POLLERR | POLLHUP))) return false;
    }
    return wl_display_dispatch_pending(display) >= 0;
}

class WaylandDisplay final : public Display, private FrameOutput {
public:
    ~WaylandDisplay() override {
        pacer_.reset();
        surfaces_.clear();
        cursorSurface_.reset();
        cursor_.buffer.reset();
        seats_.reset();
        outputs_.clear();
        inhibitManager_.reset();
        layerShell_.reset();
        wmBase_.reset();
        shm_.reset();
        compositor_.reset();
        if (conn_.display) wl_display_flush(conn_.display.get());
    }

    bool Open(const WaylandOptions& options, std::string& error) {
        fullScreen_ = options.fullScreen;
        conn_.display.reset(wl_display_connect(nullptr));
        if (!conn_.display) {
            error = "no Wayland compositor answers at WAYLAND_DISPLAY";
            return false;
        }
        wl_display* d = conn_.display.get();
        seats_ = std::make_unique<WaylandSeats>(
            Size{}, events_, [this](wl_surface* s) { return PlaceOf(s); },
            [this](wl_seat* seat, bool added) {
                for (auto& cover : surfaces_) {
                    if (added) cover.surface->InhibitShortcuts(seat);
                    else cover.surface->ForgetSeat(seat);
                }
            });
        conn_.registry.reset(wl_display_get_registry(d));
        wl_registry_add_listener(conn_.registry.get(), RegistryListener(), this);
        // The globals, then what the outputs and seats say of themselves.
        if (wl_display_roundtrip(d) < 0 || wl_display_roundtrip(d) < 0) {
            error = "the Wayland compositor does not answer";
            return false;
        }
        if (!compositor_ || !shm_) {
            error = "the Wayland compositor offers no shared-memory surfaces";
            return false;
        }
        if (fullScreen_) {
            if (!layerShell_ && !wmBase_) {
                error = "the Wayland compositor offers neither the layer shell nor xdg-shell";
                return false;
            }
            if (outputs_.empty()) {
                error = "the Wayland compositor has no output";
                return false;
            }
        } else if (!wmBase_) {
            error = "the Wayland compositor offers no xdg-shell windows";
            return false;
        }

        Size window{options.width > 0 ? options.width : 800, options.height > 0 ? options.height : 600};
        if (fullScreen_) {
            for (auto& output : outputs_) CoverOutput(*output);
        } else {
            surfaces_.push_back({nullptr, MakeSurface(WaylandSurface::Role::Window, nullptr, window)});
        }
        primary_ = 0;
        if (fullScreen_) primary_ = FirstOutput();
        for (int i = 0; i < 20 && !AllConfigured(); ++i)
            if (wl_display_roundtrip(d) < 0) break;
        if (!AllConfigured()) {
            error = "the Wayland compositor did not place the saver's surfaces";
            return false;
        }

        Size configured = surfaces_[primary_].surface->Configuration();
        if (options.width > 0 && options.height > 0) size_ = {options.width, options.height};
        else if (fullScreen_ && configured.width > 0 && configured.height > 0) size_ = configured;
        else size_ = window;
        seats_->SetScreen(size_);
        std::string why;
        cursor_ = DrawArrowCursor(shm_.get(), why);
        if (cursor_.buffer) {
            cursorSurface_.reset(wl_compositor_create_surface(compositor_.get()));
            wl_surface_attach(cursorSurface_.get(), cursor_.buffer->Buffer(), 0, 0);
            wl_surface_commit(cursorSurface_.get());
        }
        seats_->SetCursor(ShownCursor(), cursor_.hotX, cursor_.hotY);
        if (!Refresh(why)) {
            error = why;
            return false;
        }

        int refreshMilliHz = 60000;
        if (fullScreen_ && surfaces_[primary_].output && surfaces_[primary_].output->refreshMilliHz > 0)
            refreshMilliHz = surfaces_[primary_].output->refreshMilliHz;
        if (options.pace)
            pacer_.emplace(static_cast<FrameOutput&>(*this), size_,
                           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1000.0 / refreshMilliHz)));

        // Shown once, so that the compositor says where the pointer is before USER starts. A
        // window waits for USER to say what it shows (ShowWindows): it comes up at that size.
        if (fullScreen_) {
            PresentScreen();
            for (int i = 0; i < 20 && surfaces_[primary_].surface->FramePending(); ++i)
                if (!Pump(d, 100)) break;
        }
        wl_display_roundtrip(d);
        if (fullScreen_ && seats_->Empty())
            std::fprintf(stderr, "orvanel: the Wayland compositor has no seat: no key or pointer can end the saver; "
                                 "only a signal (kill) ends it\n");
        return true;
    }

    Size ScreenSize() const override { return size_; }

    uint32_t* LendScreen(ScreenBorrower& borrower) override {
        if (!screenBuffer_ || screenBuffer_->Width() != size_.width || screenBuffer_->Height() != size_.height) return nullptr;
        borrower_ = &borrower;
        return screenBuffer_->Pixels();
    }

    void AttachScreen(const Framebuffer& screen) override {
        fb_ = screen;
        inLent_ = screen.pixels && screenBuffer_ && screen.pixels == screenBuffer_->Pixels();
        if (!inLent_) borrower_ = nullptr;
        damage_.Clear();
        whole_ = true;
    }

    bool Wait(std::optional<uint32_t> deadline) override {
        wl_display* d = conn_.display.get();
        for (;;) {
            std::string why;
            if (!Refresh(why)) {
                lost_ = why;
                return false;
            }
            PresentScreen();
            if (!events_.empty()) return true;
            int timeout = -1;
            if (deadline) timeout = std::max(0, static_cast<int32_t>(*deadline - kernel::Now()));
            if (auto due = seats_->RepeatDue()) {
                auto ms = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()).count();
                int repeatIn = static_cast<int>(std::clamp<long long>(ms, 0, 60000));
                timeout = timeout < 0 ? repeatIn : std::min(timeout, repeatIn);
            }
            if (!Pump(d, timeout)) {
                lost_ = "the Wayland compositor went away";
                return false;
            }
            seats_->Repeat(Clock::now());
            if (!events_.empty()) return true;
            if (deadline && static_cast<int32_t>(*deadline - kernel::Now()) <= 0) return true;
        }
    }

    bool NextEvent(Event& event) override {
        if (events_.empty() && !lost_) Pump(conn_.display.get(), 0);
        if (events_.empty()) return false;
        event = events_.front();
        events_.pop_front();
        return true;
    }

    bool PointerPosition(int& x, int& y) override { return seats_->Pointer(x, y); }
    void CursorMoved(int x, int y) override { seats_->CursorAt(x, y); }  // no warp on Wayland
    void CursorShown(bool shown) override {
        cursorShown_ = shown;
        seats_->SetCursor(ShownCursor(), cursor_.hotX, cursor_.hotY);
    }

    void ScreenChanged(const Rect& changed, Change how) override {
        damage_.Add(changed, size_);
        if (pacer_) pacer_->Charge(changed, how);
    }

    // A window becomes what the program's windows cover: that part of the screen, pixel for
    // pixel, with their caption as its title. It cannot be moved (Wayland leaves placing to the
    // compositor), so a part that grows to the left or up just makes it larger.
    void ShowWindows(const Rect& covered, const std::string& caption) override {
        if (fullScreen_ || surfaces_.empty()) return;
        const Rect view{std::max(covered.left, 0), std::max(covered.top, 0), std::min(covered.right, size_.width),
                        std::min(covered.bottom, size_.height)};
        if (view.Empty()) return;
        WaylandSurface& surface = *surfaces_[primary_].surface;
        surface.SetTitle(kernel::Utf8FromAnsi(caption));
        if (view.left == view_.left && view.top == view_.top && view.right == view_.right && view.bottom == view_.bottom) return;
        view_ = view;
        surface.FixSize(ViewSize());
        whole_ = true;
    }

    RunEnd ProgramEnded(int exitCode) override {
        if (lost_) return {1, "orvanel: " + *lost_};
        return {exitCode, {}};
    }

private:
    struct Cover {
        WaylandOutput* output;  // null for a window
        std::unique_ptr<WaylandSurface> surface;
        std::unique_ptr<ShmBuffer> black;  // the other outputs' picture
    };

    bool Viewed() const { return !fullScreen_ && !view_.Empty(); }
    Size ViewSize() const { return {view_.right - view_.left, view_.bottom - view_.top}; }

    wl_surface* ShownCursor() const { return cursorShown_ && cursorSurface_ ? cursorSurface_.get() : nullptr; }

    std::unique_ptr<WaylandSurface> MakeSurface(WaylandSurface::Role role, WaylandOutput* output, Size window) {
        auto surface = std::make_unique<WaylandSurface>(Shells(), role, output ? output->output.get() : nullptr, window, "Orvanel",
                                                        [this] { Closed(); });
        for (wl_seat* seat : seats_->All()) surface->InhibitShortcuts(seat);
        return surface;
    }

    void CoverOutput(WaylandOutput& output) {
        auto role = layerShell_ ? WaylandSurface::Role::Overlay : WaylandSurface::Role::FullScreen;
        surfaces_.push_back({&output, MakeSurface(role, &output, {}), nullptr});
    }

    WaylandShells Shells() const { return {compositor_.get(), layerShell_.get(), wmBase_.get(), inhibitManager_.get()}; }

    // The output the screen goes on: the one at the desktop's origin, else the first announced.
    size_t FirstOutput() const {
        for (size_t i = 0; i < surfaces_.size(); ++i)
            if (surfaces_[i].output && surfaces_[i].output->x == 0 && surfaces_[i].output->y == 0) return i;
        return 0;
    }

    bool AllConfigured() const {
        return std::all_of(surfaces_.begin(), surfaces_.end(), [](const auto& c) { return c.surface->Configured(); });
    }

    std::optional<SurfacePlace> PlaceOf(wl_surface* s) const {
        for (size_t i = 0; i < surfaces_.size(); ++i) {
            if (surfaces_[i].surface->Surface() != s) continue;
            SurfacePlace place;
            place.absolute = !fullScreen_;
            if (Viewed()) {
                place.screen = true;
                place.ox = -view_.left;
                place.oy = -view_.top;
                return place;
            }
            const Size shown = surfaces_[primary_].surface->Configuration();
            const Letterbox box = Letterbox::Fit(size_, shown.width, shown.height);
            place.scaleX = static_cast<double>(size_.width) / box.width;
            place.scaleY = static_cast<double>(size_.height) / box.height;
            if (i == primary_) {
                place.screen = true;
                place.ox = box.ox;
                place.oy = box.oy;
            }
            return place;
        }
        return std::nullopt;
    }

    // The compositor asks a surface to close: the program decides, as for a click on the close box.
    void Closed() {
        Event e;
        e.kind = EventKind::Close;
        e.time = kernel::Now();
        events_.push_back(e);
    }

    // Follows the outputs and the surfaces' configurations: covers what came, drops what went,
    // makes pictures of the sizes configured. False with the reason when memory runs out.
    bool Refresh(std::string& error) {
        if (fullScreen_) {
            for (auto& output : outputs_) {
                bool covered = std::any_of(surfaces_.begin(), surfaces_.end(), [&](const auto& c) { return c.output == output.get(); });
                if (!covered && output->described) CoverOutput(*output);
            }
            // A layer surface the compositor closed is made again: the saver still covers.
            for (auto& cover : surfaces_)
                if (cover.surface->Gone() && cover.output) {
                    cover.surface = MakeSurface(WaylandSurface::Role::Overlay, cover.output, {});
                    cover.black.reset();
                    if (&cover == &surfaces_[primary_]) shown_ = {};
                }
        }
        for (size_t i = 0; i < surfaces_.size(); ++i) {
            Cover& cover = surfaces_[i];
            if (!cover.surface->Configured()) continue;
            // A window shows nothing until USER says what its windows cover: it comes up at
            // their size (the screen's memory is then the core's own, never lent).
            if (i == primary_ && !fullScreen_ && !Viewed()) continue;
            // A window showing part of the screen has that part's size, whatever the compositor
            // suggests (a window of fixed size may be smaller than a tile it is offered).
            const Size want = i == primary_ && Viewed() ? ViewSize() : cover.surface->Configuration();
            if (want.width <= 0 || want.height <= 0) continue;
            if (i == primary_) {
                if (shown_.width == want.width && shown_.height == want.height && screenBuffer_) continue;
                if (!ScreenBufferFor(want, error)) return false;
                if (screenBuffer_->Width() != want.width || screenBuffer_->Height() != want.height) continue;
                shown_ = want;
                cover.black.reset();
                whole_ = true;
            } else if (!cover.black || cover.black->Width() != want.width || cover.black->Height() != want.height) {
                cover.black = ShmBuffer::Create(shm_.get(), want.width, want.height, error);
                if (!cover.black) return false;
                cover.black->Fill(0);
                cover.surface->Show(*cover.black, {});
                // Some compositors (sway) put their own cursor back when an output comes.
                seats_->SetCursor(ShownCursor(), cursor_.hotX, cursor_.hotY);
            }
        }
        return true;
    }

    // The screen's picture at `want`: kept when it fits, else made again (the core giving back
    // the screen first when it was drawn in it).
    bool ScreenBufferFor(Size want, std::string& error) {
        if (screenBuffer_ && screenBuffer_->Width() == want.width && screenBuffer_->Height() == want.height) return true;
        if (inLent_ && borrower_) std::exchange(borrower_, nullptr)->ReturnScreen();  // the core attaches memory of its own
        if (inLent_) return true;  // not given back: the old size goes on showing
        screenBuffer_ = ShmBuffer::Create(shm_.get(), want.width, want.height, error);
        if (!screenBuffer_) return false;
        screenBuffer_->Fill(0);
        return true;
    }

    // Drops an output that went, and its surface; the screen moves to another output.
    void DropOutput(uint32_t name) {
        auto it = std::find_if(outputs_.begin(), outputs_.end(), [&](const auto& o) { return o->name == name; });
        if (it == outputs_.end()) return;
        for (size_t i = 0; i < surfaces_.size(); ++i) {
            if (surfaces_[i].output != it->get()) continue;
            const bool wasPrimary = i == primary_;
            surfaces_.erase(surfaces_.begin() + static_cast<ptrdiff_t>(i));
            if (i < primary_) --primary_;
            if (wasPrimary) {
                primary_ = FirstOutput();
                shown_ = {};
                if (!surfaces_.empty()) surfaces_[primary_].black.reset();
            }
            break;
        }
        outputs_.erase(it);
    }

    // Shows what changed; with nothing changed nothing is done, so an idle saver stays asleep. A
    // present waits for the frame callback of the one before.
    void PresentScreen() {
        if (surfaces_.empty() || !screenBuffer_ || shown_.width <= 0) return;
        WaylandSurface& surface = *surfaces_[primary_].surface;
        if (!surface.Configured() || surface.FramePending()) return;
        if (!whole_ && damage_.Empty()) return;
        fb_.Settle();  // what GDI holds back goes into the pixels, lent or not
        out_.clear();
        if (Viewed()) {
            PresentView(surface);
            return;
        }
        const Letterbox box = Letterbox::Fit(size_, shown_.width, shown_.height);
        const bool identity = box.Identity() && box.ox == 0 && box.oy == 0 && shown_.width == size_.width;
        if (fb_.pixels && !(inLent_ && identity)) {
            if (whole_) {
                screenBuffer_->Fill(0);
                Copy(box, {0, 0, size_.width, size_.height});
            } else {
                for (const Rect& r : damage_.Rects()) Copy(box, r);
            }
        }
        if (!whole_) {
            for (const Rect& r : damage_.Rects()) out_.push_back(ToSurface(box, r));
        }
        damage_.Clear();
        whole_ = false;
        surface.Show(*screenBuffer_, out_);
        wl_display_flush(conn_.display.get());
    }

    // A window shows the view, pixel for pixel: its picture is never the screen's own memory.
    void PresentView(WaylandSurface& surface) {
        const Size view = ViewSize();
        if (shown_.width != view.width || shown_.height != view.height) return;  // its picture comes with the next refresh
        const Rect all{view_.left, view_.top, view_.right, view_.bottom};
        auto copy = [&](const Rect& r) {
            const Rect c{std::max(r.left, all.left), std::max(r.top, all.top), std::min(r.right, all.right), std::min(r.bottom, all.bottom)};
            if (c.Empty()) return;
            // The view is the whole screen in the screen's own memory: nothing to copy.
            if (fb_.pixels && fb_.pixels != screenBuffer_->Pixels()) {
                uint32_t* base = screenBuffer_->Pixels();
                const int stride = screenBuffer_->Width();
                for (int y = c.top; y < c.bottom; ++y) {
                    // On a palette screen the pixels are indices into the hardware palette.
                    ShownRow(fb_, fb_.Row(y) + c.left, c.right - c.left,
                             base + static_cast<ptrdiff_t>(y - all.top) * stride + (c.left - all.left));
                }
            }
            out_.push_back({c.left - all.left, c.top - all.top, c.right - all.left, c.bottom - all.top});
        };
        if (whole_) {
            copy(all);
            out_.clear();  // all of it
        } else {
            for (const Rect& r : damage_.Rects()) copy(r);
            if (out_.empty()) {
                damage_.Clear();
                return;  // nothing changed within the view
            }
        }
        damage_.Clear();
        whole_ = false;
        surface.Show(*screenBuffer_, out_);
        wl_display_flush(conn_.display.get());
    }

    Rect ToSurface(const Letterbox& box, const Rect& r) const {
        const long long w = std::max(size_.width, 1), h = std::max(size_.height, 1);
        return {box.ox + CeilDiv(static_cast<long long>(r.left) * box.width, w), box.oy + CeilDiv(static_cast<long long>(r.top) * box.height, h),
                box.ox + CeilDiv(static_cast<long long>(r.right) * box.width, w), box.oy + CeilDiv(static_cast<long long>(r.bottom) * box.height, h)};
    }

    // Copies screen rectangle `r` into the picture through the letterbox (whole-pixel sampling).
    void Copy(const Letterbox& box, const Rect& r) {
        const Rect out = ToSurface(box, r);
        uint32_t* base = screenBuffer_->Pixels();
        const int stride = screenBuffer_->Width();
        const int w = std::min(shown_.width, stride), h = std::min(shown_.height, screenBuffer_->Height());
        for (int y = std::max(out.top, 0); y < std::min(out.bottom, h); ++y) {
            const uint32_t* src = fb_.Row(box.ScreenY(y));
            uint32_t* dst = base + static_cast<ptrdiff_t>(y) * stride;
            // On a palette screen the pixels are indices into the hardware palette.
            if (fb_.colors) {
                for (int x = std::max(out.left, 0); x < std::min(out.right, w); ++x) dst[x] = fb_.colors[src[box.ScreenX(x)] & 0xFF];
            } else {
                for (int x = std::max(out.left, 0); x < std::min(out.right, w); ++x) dst[x] = src[box.ScreenX(x)];
            }
        }
    }

    // The frame output its pacer drives: sleeping reads the compositor's events, so frame callbacks land.
    Clock::time_point Now() override { return Clock::now(); }
    void SleepUntil(Clock::time_point when) override {
        for (;;) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
            if (left <= 0 || lost_) return;
            if (!Pump(conn_.display.get(), static_cast<int>(left))) {
                lost_ = "the Wayland compositor went away";
                return;
            }
        }
    }
    void PumpEvents() override {
        if (!lost_ && !Pump(conn_.display.get(), 0)) lost_ = "the Wayland compositor went away";
    }
    void PresentFrame() override { PresentScreen(); }

    // The registry.
    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        auto* self = static_cast<WaylandDisplay*>(data);
        auto bind = [&](const wl_interface* iface, uint32_t most) {
            return wl_registry_bind(registry, name, iface, std::min(version, most));
        };
        if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
            self->compositor_.reset(static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4)));
        } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
            self->shm_.reset(static_cast<wl_shm*>(bind(&wl_shm_interface, 1)));
        } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
            self->outputs_.push_back(std::make_unique<WaylandOutput>(registry, name, version));
        } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
            self->seats_->Add(registry, name, version);
        } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
            self->layerShell_.reset(static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 3)));
        } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
            self->wmBase_.reset(static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 2)));
            xdg_wm_base_add_listener(self->wmBase_.get(), WmBaseListener(), self);
        } else if (std::strcmp(interface, zwp_keyboard_shortcuts_inhibit_manager_v1_interface.name) == 0) {
            self->inhibitManager_.reset(static_cast<zwp_keyboard_shortcuts_inhibit_manager_v1*>(
                bind(&zwp_keyboard_shortcuts_inhibit_manager_v1_interface, 1)));
        }
    }
    static void GlobalRemove(void* data, wl_registry*, uint32_t name) {
        auto* self = static_cast<WaylandDisplay*>(data);
        if (self->seats_->Remove(name)) return;
        self->DropOutput(name);
    }
    static const wl_registry_listener* RegistryListener() {
        static wl_registry_listener l{};
        l.global = Global;
        l.global_remove = GlobalRemove;
        return &l;
    }
    static void Ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
    static const xdg_wm_base_listener* WmBaseListener() {
        static xdg_wm_base_listener l{};
        l.ping = Ping;
        return &l;
    }

    Connection conn_;
    WaylandPtr<wl_compositor> compositor_;
    WaylandPtr<wl_shm> shm_;
    WaylandPtr<zwlr_layer_shell_v1> layerShell_;
    WaylandPtr<xdg_wm_base> wmBase_;
    WaylandPtr<zwp_keyboard_shortcuts_inhibit_manager_v1> inhibitManager_;
    std::vector<std::unique_ptr<WaylandOutput>> outputs_;
    std::unique_ptr<WaylandSeats> seats_;
    std::vector<struct Cover> surfaces_;
    size_t primary_ = 0;
    bool fullScreen_ = false;

    Size size_;
    Size shown_;  // the screen's surface's size, that its picture has
    Rect view_;   // a window's part of the screen, as USER reported it; empty: all, letterboxed
    std::unique_ptr<ShmBuffer> screenBuffer_;
    Framebuffer fb_;
    bool inLent_ = false;
    ScreenBorrower* borrower_ = nullptr;  // of the screen drawn in screenBuffer_
    Damage damage_;
    bool whole_ = true;
    std::vector<Rect> out_;
    std::optional<Pacer> pacer_;

    CursorPicture cursor_;
    WaylandPtr<wl_surface> cursorSurface_;
    bool cursorShown_ = true;

    std::deque<Event> events_;
    std::optional<std::string> lost_;
};

}  // namespace

std::unique_ptr<Display> CreateWaylandDisplay(const WaylandOptions& options, std::string& error) {
    auto display = std::make_unique<WaylandDisplay>();
    if (!display->Open(options, error)) return nullptr;
    return display;
}

std::optional<bool> WaylandCompositorHasSeat() {
    WaylandPtr<wl_display> display(wl_display_connect(nullptr));
    if (!display) return std::nullopt;
    bool seat = false;
    wl_registry_listener listener{};
    listener.global = [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
        if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
    };
    listener.global_remove = [](void*, wl_registry*, uint32_t) {};
    WaylandPtr<wl_registry> registry(wl_display_get_registry(display.get()));
    wl_registry_add_listener(registry.get(), &listener, &seat);
    if (wl_display_roundtrip(display.get()) < 0) return std::nullopt;
    return seat;
}

}  // namespace win16::display
