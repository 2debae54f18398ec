// A Wayland keyboard's keys as display events, through xkbcommon: the compositor's keymap
// (compiled again at each keymap event), its modifier state, and the keyboard model's rules for
// the character a key press carries (keyboard.h), as on the other displays.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "display.h"

namespace win16::display {

// The Windows virtual key of an XKB keysym; 0 for a key Windows 3.1 has none for.
uint16_t VirtualKeyOfKeysym(xkb_keysym_t sym);

class WaylandKeymap {
public:
    WaylandKeymap();

    // The compositor's keymap (the text of a XKB_KEYMAP_FORMAT_TEXT_V1 map); false with the
    // reason when it does not compile, and the last good one stays.
    bool Load(const std::string& text, std::string& error);
    bool Loaded() const { return state_ != nullptr; }
    void Modifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);

    // A key (an evdev key code) pressed or released: the events it makes, stamped `time`.
    void Press(uint32_t key, uint32_t time, std::deque<Event>& out) const;
    // The virtual key the release reports, with the state as it is now.
    void Release(uint32_t key, uint32_t time, std::deque<Event>& out) const;
    bool Repeats(uint32_t key) const;

private:
    struct Unref {
        void operator()(xkb_context* c) const { xkb_context_unref(c); }
        void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
        void operator()(xkb_state* s) const { xkb_state_unref(s); }
    };
    bool Active(const char* modifier) const;

    std::unique_ptr<xkb_context, Unref> context_;
    std::unique_ptr<xkb_keymap, Unref> keymap_;
    std::unique_ptr<xkb_state, Unref> state_;
};

}  // namespace win16::display
