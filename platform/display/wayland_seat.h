// The Wayland seats: keyboards and pointers that come and go, as display events.
//
// Keys: each keyboard's keymap is compiled again whenever the compositor sends one; key repeat
// follows the compositor's rate and delay. Keys held when the keyboard leaves the saver's
// surfaces are let go, so no modifier stays down in USER.
//
// Pointer: the cursor travels only by the pointer's motion, reported as travel in screen pixels;
// USER alone keeps where the cursor is. Wayland gives positions only within the client's own
// surfaces and only from the moment the pointer enters one, and a compositor may send a fresh
// enter at another place while the pointer rests (when a surface is shown or changes size); so
// an enter is no travel, it only sets where the next motion is measured from. The first enter on
// the screen's surface before USER starts places the cursor there (PointerPosition). Wayland has
// no warp: the program's SetCursorPos moves the cursor as USER sees it, and motion goes on from
// there, but the pointer on the desktop stays.
#pragma once

#include <wayland-client.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "display.h"
#include "wayland_keymap.h"
#include "wayland_object.h"

namespace win16::display {

// Where a surface's pixels fall on the screen: the screen's own surface maps through its
// letterbox (a window showing part of the screen: scale 1, the part's corner negated as ox, oy);
// a black output's surface only scales motion.
struct SurfacePlace {
    bool screen = false;       // the surface that shows the screen
    double scaleX = 1, scaleY = 1;  // screen pixels per surface pixel
    int ox = 0, oy = 0;        // the screen's corner in the surface (the screen's surface only)
    // A window's pointer is where it points: its position maps straight onto the screen, where
    // a saver's follows the pointer's motion from where USER's cursor is.
    bool absolute = false;
};

// Motion in screen pixels, which USER's cursor takes in whole pixels: the fraction that slow
// motion leaves is kept, so many small motions add up to pixels. The fraction is the cursor's
// place within its pixel, as the pointer has moved it.
class PointerTravel {
public:
    // The cursor is on a whole pixel: USER started it there or the program put it there.
    void Whole() { fx_ = fy_ = 0; }
    // The cursor was placed at (x, y) in screen pixels, fraction and all.
    void PlacedAt(double x, double y) {
        fx_ = x - std::floor(x);
        fy_ = y - std::floor(y);
    }
    // Motion of (dx, dy) screen pixels: the whole pixels the cursor travels; false for none.
    bool Move(double dx, double dy, int& x, int& y) {
        const double tx = fx_ + dx, ty = fy_ + dy;
        const double wx = std::floor(tx), wy = std::floor(ty);
        fx_ = tx - wx;
        fy_ = ty - wy;
        x = static_cast<int>(wx);
        y = static_cast<int>(wy);
        return x != 0 || y != 0;
    }

private:
    double fx_ = 0, fy_ = 0;  // in [0, 1)
};

class WaylandSeats {
public:
    using Clock = std::chrono::steady_clock;
    // The place of one of our surfaces; empty for a surface that is not ours.
    using PlaceOf = std::function<std::optional<SurfacePlace>(wl_surface*)>;
    // A seat came (for the keyboard-shortcuts inhibitors) or went.
    using SeatChanged = std::function<void(wl_seat*, bool added)>;

    WaylandSeats(Size screen, std::deque<Event>& out, PlaceOf placeOf, SeatChanged seatChanged);
    ~WaylandSeats();
    WaylandSeats(const WaylandSeats&) = delete;
    WaylandSeats& operator=(const WaylandSeats&) = delete;

    // The screen's size, once the display knows it.
    void SetScreen(Size screen);

    // Registry globals named wl_seat.
    void Add(wl_registry* registry, uint32_t name, uint32_t version);
    bool Remove(uint32_t name);
    bool Empty() const { return seats_.empty(); }
    std::vector<wl_seat*> All() const;

    // The cursor's picture (null hides it) and its hot spot.
    void SetCursor(wl_surface* picture, int hotX, int hotY);

    // Where the pointer is in the screen, as USER starts; false when no enter has said.
    bool Pointer(int& x, int& y);
    // USER's cursor is at (x, y): the program put it there, or USER started it there.
    void CursorAt(int x, int y);

    // Key repeat: when the next repeat is due, and making it.
    std::optional<Clock::time_point> RepeatDue() const;
    void Repeat(Clock::time_point now);

    struct Seat;  // one wl_seat with its keyboard and pointer (wayland_seat.cpp)

private:
    friend struct SeatAccess;

    // A window's pointer at the seat's surface position: USER's cursor goes there.
    void PointAt(Seat& seat);
    // The travel of the cursor by (dx, dy) screen pixels, reported if it reaches a whole pixel.
    void Travel(double dx, double dy);

    Size screen_;
    std::deque<Event>& out_;
    PlaceOf placeOf_;
    SeatChanged seatChanged_;
    std::vector<std::unique_ptr<Seat>> seats_;
    wl_surface* cursorPicture_ = nullptr;
    int hotX_ = 0, hotY_ = 0;

    PointerTravel travel_;
    // Where a first enter placed the cursor, for USER to start it there.
    int startX_ = 0, startY_ = 0;
    // A window's pointer: the screen pixel last reported, which the next is reported only if it
    // leaves; none after the program put the cursor elsewhere.
    bool pointed_ = false;
    int pointedX_ = 0, pointedY_ = 0;
    bool placed_ = false;   // USER's cursor is known (started, or placed by a first enter)
    bool entered_ = false;  // a first enter placed it before USER asked
};

}  // namespace win16::display
