/*
 * Turns the events of the Wayland seats into display events appended to one shared queue. The
 * listeners find their Seat in the data pointer and reach the shared cursor state through its
 * owner. Keys pass through the seat's keymap; pointer motion becomes either a screen pixel
 * (PointAt) or travel in whole pixels (Travel). Key repeat is driven from outside: RepeatDue gives
 * the next deadline and Repeat makes the presses. The position that first places the cursor queues
 * no event; Pointer hands it out instead.
 */
#include "wayland_seat.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/kernel.h"

namespace win16::display {

// The listeners hold a raw pointer to this object, so it lives behind a unique_ptr: its address
// stays the same when seats_ grows.
struct WaylandSeats::Seat {
    WaylandSeats* owner = nullptr;
    uint32_t name = 0;
    WaylandPtr<wl_seat> seat;
    WaylandPtr<wl_keyboard> keyboard;
    WaylandPtr<wl_pointer> pointer;
    uint32_t version = 1;

    WaylandKeymap keymap;
    // No key appears twice. ReleaseHeld goes through this list to let go of keys whose release
    // will not reach us.
    std::vector<uint32_t> held;  // keys pressed on our surfaces, not yet released
    int32_t repeatRate = 25, repeatDelay = 600;  // wl_keyboard's defaults before repeat_info
    std::optional<uint32_t> repeatKey;
    Clock::time_point repeatDue{};

    // Wayland accepts a cursor picture only with the serial of the latest enter, so it is kept for
    // later calls of ShowCursor.
    uint32_t enterSerial = 0;
    bool pointerIn = false;
    wl_surface* under = nullptr;        // the surface under the pointer
    // Set whenever pointerIn is true, so test pointerIn before dereferencing it.
    std::optional<SurfacePlace> place;  // of that surface
    double sx = 0, sy = 0;              // where on it, in surface pixels

    void Capabilities(uint32_t caps);
    void ReleaseHeld();
    void ShowCursor();
};

// The listeners: C callbacks that find their seat in `data`.
struct SeatAccess {
    static void Capabilities(void* data, wl_seat*, uint32_t caps) { static_cast<WaylandSeats::Seat*>(data)->Capabilities(caps); }
    static void Name(void*, wl_seat*, const char*) {}

    static void Keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
        auto* seat = static_cast<WaylandSeats::Seat*>(data);
        std::string text;
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
            void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED) {
                const char* chars = static_cast<const char*>(map);
                // The text ends at the first NUL or at size, whichever comes first, so a keymap
                // without a terminator is not read past the mapping.
                text.assign(chars, strnlen(chars, size));
                munmap(map, size);
            }
        }
        // The descriptor belongs to the client once the event arrives, so it is closed whatever
        // the format and whether or not the mapping worked.
        close(fd);
        std::string error;
        if (text.empty() || !seat->keymap.Load(text, error))
            std::fprintf(stderr, "orvanel: %s; the keys keep the keymap they had\n",
                         text.empty() ? "the compositor's keymap cannot be read" : error.c_str());
    }
    static void KeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {
        // Keys already down when the keyboard arrives were pressed elsewhere: they type nothing here.
    }
    static void KeyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface*) { static_cast<WaylandSeats::Seat*>(data)->ReleaseHeld(); }
    static void Key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
        auto* seat = static_cast<WaylandSeats::Seat*>(data);
        WaylandSeats& owner = *seat->owner;
        const uint32_t now = kernel::Now();
        auto it = std::find(seat->held.begin(), seat->held.end(), key);
        if (state == WL_KEYBOARD_KEY_STATE_PRESSED) {
            // A second press of a held key adds no second entry, so one release is enough to
            // remove it.
            if (it == seat->held.end()) seat->held.push_back(key);
            seat->keymap.Press(key, now, owner.out_);
            // A key that does not repeat leaves repeatKey alone: a key already repeating goes on.
            // A repeating key takes over from the one before it.
            if (seat->repeatRate > 0 && seat->keymap.Repeats(key)) {
                seat->repeatKey = key;
                seat->repeatDue = WaylandSeats::Clock::now() + std::chrono::milliseconds(std::max(seat->repeatDelay, 0));
            }
        } else {
            if (it == seat->held.end()) return;  // pressed before the keyboard came to us
            seat->held.erase(it);
            seat->keymap.Release(key, now, owner.out_);
            // Only the repeating key's own release stops the repeat. With A and then B held, both
            // repeating keys, B repeats and letting A go changes nothing.
            if (seat->repeatKey == key) seat->repeatKey.reset();
        }
    }
    static void Modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                          uint32_t group) {
        static_cast<WaylandSeats::Seat*>(data)->keymap.Modifiers(depressed, latched, locked, group);
    }
    static void RepeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay) {
        auto* seat = static_cast<WaylandSeats::Seat*>(data);
        seat->repeatRate = rate;
        seat->repeatDelay = delay;
        // A rate of 0 turns repeat off, so a repeat under way ends too. A new positive rate is
        // picked up by Repeat when it computes its next period.
        if (rate <= 0) seat->repeatKey.reset();
    }

    static void PointerEnter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        auto* seat = static_cast<WaylandSeats::Seat*>(data);
        WaylandSeats& owner = *seat->owner;
        seat->enterSerial = serial;
        seat->under = surface;
        // A surface that is not ours has no place; pointerIn is then false, and motion and buttons
        // are ignored until another enter.
        seat->place = owner.placeOf_(surface);
        seat->pointerIn = seat->place.has_value();
        seat->sx = wl_fixed_to_double(x);
        seat->sy = wl_fixed_to_double(y);
        // The cursor's picture is undefined after each enter until the client sets it. This needs
        // the serial and pointerIn stored above.
        seat->ShowCursor();
        if (seat->pointerIn && seat->place->absolute) {
            owner.PointAt(*seat);
            return;
        }
        // Only a first enter on the screen, before USER has a cursor, places it.
        if (seat->pointerIn && seat->place->screen && !owner.placed_) {
            // Takes off the letterbox and scales: with ox 10 and scaleX 0.5, sx 111 gives 50.5.
            // The inner max keeps the upper bound at 0 or more for an empty screen, since
            // std::clamp needs ordered bounds.
            const double x = std::clamp((seat->sx - seat->place->ox) * seat->place->scaleX, 0.0, std::max(owner.screen_.width - 1.0, 0.0));
            const double y = std::clamp((seat->sy - seat->place->oy) * seat->place->scaleY, 0.0, std::max(owner.screen_.height - 1.0, 0.0));
            owner.startX_ = static_cast<int>(x);
            owner.startY_ = static_cast<int>(y);
            // The start is cut to a whole pixel, but the fraction goes to travel_: from 50.5,
            // motion of 0.5 already reaches the next pixel.
            owner.travel_.PlacedAt(x, y);
            owner.placed_ = true;
            owner.entered_ = true;
        }
    }
    static void PointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*) {
        auto* seat = static_cast<WaylandSeats::Seat*>(data);
        seat->pointerIn = false;
        seat->under = nullptr;
        seat->place.reset();
    }
    static void Motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
        auto* seat = static_cast<WaylandSeats::Seat*>(data);
        WaylandSeats& owner = *seat->owner;
        const double nx = wl_fixed_to_double(x), ny = wl_fixed_to_double(y);
        if (!seat->pointerIn) return;
        if (seat->place->absolute) {
            seat->sx = nx;
            seat->sy = ny;
            owner.PointAt(*seat);
            return;
        }
        // Only the difference from the last position counts, so the surface's ox and oy cancel
        // out. From 10 to 13 at scaleX 0.5 is 1.5 screen pixels; starting on a whole pixel, Travel
        // reports 1 and keeps 0.5.
        const double dx = (nx - seat->sx) * seat->place->scaleX, dy = (ny - seat->sy) * seat->place->scaleY;
        seat->sx = nx;
        seat->sy = ny;
        // Once motion has been reported, a later enter must not place the cursor anew.
        owner.placed_ = true;
        owner.Travel(dx, dy);
    }
    static void Button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
        auto* seat = static_cast<WaylandSeats::Seat*>(data);
        WaylandSeats& owner = *seat->owner;
        int which = button == BTN_LEFT ? 0 : button == BTN_RIGHT ? 1 : button == BTN_MIDDLE ? 2 : -1;
        if (which < 0 || !seat->pointerIn) return;  // side buttons: Windows 3.1 had none
        Event e;
        e.kind = state == WL_POINTER_BUTTON_STATE_PRESSED ? EventKind::ButtonDown : EventKind::ButtonUp;
        e.relative = true;  // no travel: pressed where USER has the cursor
        e.button = which;
        e.time = kernel::Now();
        owner.out_.push_back(e);
    }
    // These handlers do nothing but must be set: libwayland aborts when an event arrives whose
    // listener entry is null.
    static void Axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
    static void Frame(void*, wl_pointer*) {}
    static void AxisSource(void*, wl_pointer*, uint32_t) {}
    static void AxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
    static void AxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}

    static const wl_seat_listener* SeatListener() {
        static wl_seat_listener l{};
        l.capabilities = Capabilities;
        l.name = Name;
        return &l;
    }
    static const wl_keyboard_listener* KeyboardListener() {
        static wl_keyboard_listener l{};
        l.keymap = Keymap;
        l.enter = KeyboardEnter;
        l.leave = KeyboardLeave;
        l.key = Key;
        l.modifiers = Modifiers;
        l.repeat_info = RepeatInfo;
        return &l;
    }
    static const wl_pointer_listener* PointerListener() {
        static wl_pointer_listener l{};
        l.enter = PointerEnter;
        l.leave = PointerLeave;
        l.motion = Motion;
        l.button = Button;
        l.axis = Axis;
        l.frame = Frame;
        l.axis_source = AxisSource;
        l.axis_stop = AxisStop;
        l.axis_discrete = AxisDiscrete;
        return &l;
    }
};

// The event carries the full set of capabilities each time, so it is compared with the devices
// already held. Repeating the same set changes nothing.
void WaylandSeats::Seat::Capabilities(uint32_t caps) {
    const bool hasKeyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD, hasPointer = caps & WL_SEAT_CAPABILITY_POINTER;
    if (hasKeyboard && !keyboard) {
        keyboard.reset(wl_seat_get_keyboard(seat.get()));
        wl_keyboard_add_listener(keyboard.get(), SeatAccess::KeyboardListener(), this);
    } else if (!hasKeyboard && keyboard) {
        // No release events can come once the keyboard is gone, so held keys are let go first.
        ReleaseHeld();
        // The release request also destroys the proxy, so the owner gives the pointer up first.
        // Below the version that has the request, the reset destroys the proxy alone.
        if (version >= WL_KEYBOARD_RELEASE_SINCE_VERSION) wl_keyboard_release(keyboard.release());
        keyboard.reset();
    }
    if (hasPointer && !pointer) {
        pointer.reset(wl_seat_get_pointer(seat.get()));
        wl_pointer_add_listener(pointer.get(), SeatAccess::PointerListener(), this);
    } else if (!hasPointer && pointer) {
        pointerIn = false;
        if (version >= WL_POINTER_RELEASE_SINCE_VERSION) wl_pointer_release(pointer.release());
        pointer.reset();
    }
}

// Reports a release for each held key through the keymap, in the order they were pressed and with
// one shared time, and stops the repeat. With nothing held it adds no events.
void WaylandSeats::Seat::ReleaseHeld() {
    const uint32_t now = kernel::Now();
    for (uint32_t key : held) keymap.Release(key, now, owner->out_);
    held.clear();
    repeatKey.reset();
}

void WaylandSeats::Seat::ShowCursor() {
    // Does nothing while the pointer is outside our surfaces; PointerEnter calls it again with a
    // fresh serial. A null picture hides the cursor.
    if (pointer && pointerIn) wl_pointer_set_cursor(pointer.get(), enterSerial, owner->cursorPicture_, owner->hotX_, owner->hotY_);
}

WaylandSeats::WaylandSeats(Size screen, std::deque<Event>& out, PlaceOf placeOf, SeatChanged seatChanged)
    : screen_(screen),
      out_(out),
      placeOf_(std::move(placeOf)),
      seatChanged_(std::move(seatChanged)) {}

WaylandSeats::~WaylandSeats() = default;

void WaylandSeats::SetScreen(Size screen) {
    screen_ = screen;
}

void WaylandSeats::Add(wl_registry* registry, uint32_t name, uint32_t version) {
    auto seat = std::make_unique<Seat>();
    seat->owner = this;
    seat->name = name;
    // The listeners cover the events up to version 5; a higher version could send pointer events
    // that have no handler.
    seat->version = std::min<uint32_t>(version, 5);
    seat->seat.reset(static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, seat->version)));
    wl_seat_add_listener(seat->seat.get(), SeatAccess::SeatListener(), seat.get());
    seats_.push_back(std::move(seat));
    // Called after the seat is in seats_, so a callback that asks All finds it there.
    if (seatChanged_) seatChanged_(seats_.back()->seat.get(), true);
}

// Returns false when the name is not a seat's. Keys are released and the callback runs while the
// wl_seat still exists; erasing then destroys it with its devices.
bool WaylandSeats::Remove(uint32_t name) {
    auto it = std::find_if(seats_.begin(), seats_.end(), [&](const auto& s) { return s->name == name; });
    if (it == seats_.end()) return false;
    (*it)->ReleaseHeld();
    if (seatChanged_) seatChanged_((*it)->seat.get(), false);
    seats_.erase(it);
    return true;
}

std::vector<wl_seat*> WaylandSeats::All() const {
    std::vector<wl_seat*> all;
    for (const auto& s : seats_) all.push_back(s->seat.get());
    return all;
}

void WaylandSeats::SetCursor(wl_surface* picture, int hotX, int hotY) {
    // Kept as a raw pointer and used again at every enter, so the surface must live until another
    // picture or null replaces it.
    cursorPicture_ = picture;
    hotX_ = hotX;
    hotY_ = hotY;
    for (const auto& s : seats_) s->ShowCursor();
}

// Asking has an effect even when the answer is false: from then on an enter no longer chooses the
// start, and x and y are left as they were.
bool WaylandSeats::Pointer(int& x, int& y) {
    const bool known = entered_;
    placed_ = true;  // USER has a cursor from now on: enters no longer place it
    if (!known) return false;
    x = startX_;
    y = startY_;
    return true;
}

void WaylandSeats::PointAt(Seat& seat) {
    // Asked again: the window may show another part of the screen since the pointer came in.
    if (auto place = placeOf_(seat.under)) seat.place = place;
    const SurfacePlace& place = *seat.place;
    // The floor picks the pixel the pointer is in. For a window showing the screen from column
    // 100, ox is -100: sx 20.7 at scale 1 gives 120.7, so pixel 120.
    const int x = static_cast<int>(std::clamp(std::floor((seat.sx - place.ox) * place.scaleX), 0.0, std::max(screen_.width - 1.0, 0.0)));
    const int y = static_cast<int>(std::clamp(std::floor((seat.sy - place.oy) * place.scaleY), 0.0, std::max(screen_.height - 1.0, 0.0)));
    // Both are read before the state below is overwritten. A pixel counts as the same only while
    // pointed_ holds; after relative travel it is reported again.
    const bool first = !placed_, same = pointed_ && x == pointedX_ && y == pointedY_;
    placed_ = true;
    pointed_ = true;
    pointedX_ = x;
    pointedY_ = y;
    travel_.Whole();  // relative motion after it goes on from this pixel
    // The first position becomes the start that Pointer returns, so no move is queued for it.
    if (first) {
        startX_ = x;  // USER starts with the cursor here
        startY_ = y;
        entered_ = true;
        return;
    }
    if (same) return;
    Event e;
    e.kind = EventKind::MouseMove;
    e.x = x;
    e.y = y;
    e.time = kernel::Now();
    out_.push_back(e);
}

// Queues whole pixels only and leaves the rest in travel_. Three motions of 0.4 from a whole pixel
// give 0.4, 0.8 and 1.2: only the third is reported, as 1, with 0.2 kept. Leftwards, -0.25 from a
// whole pixel reports -1 at once and keeps 0.75.
void WaylandSeats::Travel(double dx, double dy) {
    Event e;
    if (!travel_.Move(dx, dy, e.x, e.y)) return;
    pointed_ = false;  // the cursor left the pixel a window's pointer was last reported on
    e.kind = EventKind::MouseMove;
    e.relative = true;
    e.time = kernel::Now();
    out_.push_back(e);
}

void WaylandSeats::CursorAt(int x, int y) {
    // USER has the cursor on this pixel now: a window's pointer is reported again when it moves,
    // even within the pixel it was last reported on.
    pointed_ = pointedX_ == x && pointedY_ == y && pointed_;
    // The kept fraction belonged to the pixel the cursor was on before; motion now starts from a
    // whole one.
    travel_.Whole();
    placed_ = true;
}

// The earliest deadline over the seats, or empty when no key repeats. Seats without a keyboard are
// passed over, just as Repeat does.
std::optional<WaylandSeats::Clock::time_point> WaylandSeats::RepeatDue() const {
    std::optional<Clock::time_point> due;
    for (const auto& s : seats_)
        if (s->repeatKey && s->keyboard && (!due || s->repeatDue < *due)) due = s->repeatDue;
    return due;
}

// Makes at most one press per seat and call, however late the call comes.
void WaylandSeats::Repeat(Clock::time_point now) {
    for (const auto& s : seats_) {
        if (!s->repeatKey || !s->keyboard || s->repeatDue > now) continue;
        s->keymap.Press(*s->repeatKey, kernel::Now(), out_);
        // A rate of 25 keys a second gives 40000 microseconds. The max guards the division against
        // 0.
        const auto period = std::chrono::microseconds(1000000 / std::max(s->repeatRate, 1));
        // Counted from the deadline, not from now, so small delays do not add up: due at 600 ms
        // and served at 605, the next is at 640. Served at 700, 640 has already passed, and the
        // line below makes it 740.
        s->repeatDue += period;
        if (s->repeatDue <= now) s->repeatDue = now + period;  // behind: no burst of repeats
    }
}

}  // namespace win16::display
