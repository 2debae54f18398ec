/*
 * Turns raw key codes into display events using an xkbcommon keymap and modifier state. Load must
 * succeed first; until then modifier updates are dropped and keys make no events. Modifiers then
 * keeps the state current, and Press and Release read it to find the keysym, its virtual key and,
 * for a press, the text. A press becomes a key-down carrying the first character, with further
 * characters sent as packet pairs; a key without a virtual key sends its text alone.
 */
#include "wayland_keymap.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include "kernel/kernel.h"
#include "keyboard.h"

namespace win16::display {

namespace {

// evdev key codes are XKB key codes less 8.
constexpr uint32_t kEvdevOffset = 8;

// Press asks this twice: to keep a control character the layout gave, and to supply one when the
// layout gave no text.
bool TypesControlCharacter(uint16_t vk) { return vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK || vk == VK_TAB; }

// Sends each byte as its own kVkPacket down and up, the character on the down only. Control bytes
// are dropped.
void Packets(const std::string& ansi, uint32_t time, std::deque<Event>& out) {
    for (char c : ansi) {
        // The cast matters where char is signed: byte 0xE9 would be negative, compare below 0x20
        // and be lost.
        if (static_cast<uint8_t>(c) < 0x20 || static_cast<uint8_t>(c) == 0x7F) continue;
        out.push_back(KeyEvent(EventKind::KeyDown, kVkPacket, static_cast<uint8_t>(c), false, time));
        out.push_back(KeyEvent(EventKind::KeyUp, kVkPacket, 0, false, time));
    }
}

}  // namespace

// Letters of both cases fold onto 'A' to 'Z' by their offset in the keysym range, so XKB_KEY_c and
// XKB_KEY_C both give 'A' + 2, 'C'.
uint16_t VirtualKeyOfKeysym(xkb_keysym_t sym) {
    if (sym >= XKB_KEY_a && sym <= XKB_KEY_z) return static_cast<uint16_t>('A' + (sym - XKB_KEY_a));
    if (sym >= XKB_KEY_A && sym <= XKB_KEY_Z) return static_cast<uint16_t>('A' + (sym - XKB_KEY_A));
    if (sym >= XKB_KEY_0 && sym <= XKB_KEY_9) return static_cast<uint16_t>('0' + (sym - XKB_KEY_0));
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12) return static_cast<uint16_t>(VK_F1 + (sym - XKB_KEY_F1));
    if (sym >= XKB_KEY_KP_0 && sym <= XKB_KEY_KP_9) return static_cast<uint16_t>(VK_NUMPAD0 + (sym - XKB_KEY_KP_0));
    switch (sym) {
    case XKB_KEY_Return: case XKB_KEY_KP_Enter: return VK_RETURN;
    case XKB_KEY_Escape: return VK_ESCAPE;
    case XKB_KEY_Tab: case XKB_KEY_ISO_Left_Tab: return VK_TAB;
    case XKB_KEY_BackSpace: return VK_BACK;
    case XKB_KEY_space: return VK_SPACE;
    case XKB_KEY_Left: return VK_LEFT;
    case XKB_KEY_Right: return VK_RIGHT;
    case XKB_KEY_Up: return VK_UP;
    case XKB_KEY_Down: return VK_DOWN;
    case XKB_KEY_Home: return VK_HOME;
    case XKB_KEY_End: return VK_END;
    case XKB_KEY_Prior: return VK_PRIOR;
    case XKB_KEY_Next: return VK_NEXT;
    case XKB_KEY_Insert: return VK_INSERT;
    case XKB_KEY_Delete: return VK_DELETE;
    case XKB_KEY_Shift_L: case XKB_KEY_Shift_R: return VK_SHIFT;
    case XKB_KEY_Control_L: case XKB_KEY_Control_R: return VK_CONTROL;
    case XKB_KEY_Alt_L: case XKB_KEY_Alt_R: case XKB_KEY_Meta_L: case XKB_KEY_Meta_R: return VK_MENU;
    case XKB_KEY_Caps_Lock: return VK_CAPITAL;
    // Both symbols of a key share one code, so a release still matches its press when Shift
    // changed in between.
    case XKB_KEY_semicolon: case XKB_KEY_colon: return kVkOem1;
    case XKB_KEY_equal: case XKB_KEY_plus: return kVkOemPlus;
    case XKB_KEY_comma: case XKB_KEY_less: return kVkOemComma;
    case XKB_KEY_minus: case XKB_KEY_underscore: return kVkOemMinus;
    case XKB_KEY_period: case XKB_KEY_greater: return kVkOemPeriod;
    case XKB_KEY_slash: case XKB_KEY_question: return kVkOem2;
    case XKB_KEY_grave: case XKB_KEY_asciitilde: return kVkOem3;
    case XKB_KEY_bracketleft: case XKB_KEY_braceleft: return kVkOem4;
    case XKB_KEY_backslash: case XKB_KEY_bar: return kVkOem5;
    case XKB_KEY_bracketright: case XKB_KEY_braceright: return kVkOem6;
    case XKB_KEY_apostrophe: case XKB_KEY_quotedbl: return kVkOem7;
    // The shifted digits of a US keyboard, for layouts whose keysym names the symbol.
    case XKB_KEY_exclam: return '1';
    case XKB_KEY_at: return '2';
    case XKB_KEY_numbersign: return '3';
    case XKB_KEY_dollar: return '4';
    case XKB_KEY_percent: return '5';
    case XKB_KEY_asciicircum: return '6';
    case XKB_KEY_ampersand: return '7';
    case XKB_KEY_asterisk: return '8';
    case XKB_KEY_parenleft: return '9';
    case XKB_KEY_parenright: return '0';
    default: return 0;
    }
}

// The context may come back null; Load checks for that.
WaylandKeymap::WaylandKeymap() : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

bool WaylandKeymap::Load(const std::string& text, std::string& error) {
    if (!context_) {
        error = "xkbcommon has no context";
        return false;
    }
    // Both new objects stay local until each has been made, so a failure at either step leaves the
    // old pair working.
    std::unique_ptr<xkb_keymap, Unref> keymap(
        xkb_keymap_new_from_string(context_.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) {
        error = "the compositor's keymap does not compile";
        return false;
    }
    std::unique_ptr<xkb_state, Unref> state(xkb_state_new(keymap.get()));
    if (!state) {
        error = "no keyboard state for the compositor's keymap";
        return false;
    }
    // The pair is replaced together, so a non-null state_ implies a keymap_. The new state has no
    // modifiers set until the next call to Modifiers.
    state_ = std::move(state);
    keymap_ = std::move(keymap);
    return true;
}

// The group goes in as the locked layout, with the depressed and latched layouts left at 0.
void WaylandKeymap::Modifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
    if (state_) xkb_state_update_mask(state_.get(), depressed, latched, locked, 0, 0, group);
}

// Needs a loaded state, which Press and Release check first. A modifier the keymap lacks gives a
// negative result and counts as inactive.
bool WaylandKeymap::Active(const char* modifier) const {
    return xkb_state_mod_name_is_active(state_.get(), modifier, XKB_STATE_MODS_EFFECTIVE) > 0;
}

bool WaylandKeymap::Repeats(uint32_t key) const { return keymap_ && xkb_keymap_key_repeats(keymap_.get(), key + kEvdevOffset); }

void WaylandKeymap::Press(uint32_t key, uint32_t time, std::deque<Event>& out) const {
    if (!state_) return;
    const xkb_keycode_t code = key + kEvdevOffset;
    const uint16_t vk = VirtualKeyOfKeysym(xkb_state_key_get_one_sym(state_.get(), code));
    std::string typed;
    // The first call only measures. The length excludes the terminating NUL, so two bytes of UTF-8
    // need a buffer of three, trimmed back to two afterwards.
    if (int n = xkb_state_key_get_utf8(state_.get(), code, nullptr, 0); n > 0) {
        std::string utf8(static_cast<size_t>(n) + 1, '\0');
        xkb_state_key_get_utf8(state_.get(), code, utf8.data(), utf8.size());
        utf8.resize(static_cast<size_t>(n));
        typed = kernel::AnsiFromUtf8(utf8);
    }
    // xkbcommon gives Delete DEL and other keys control characters that Windows keys do not type.
    auto control = [](char c) { return static_cast<uint8_t>(c) < 0x20 || static_cast<uint8_t>(c) == 0x7F; };
    // Delete's 0x7F is cleared here, while Return's 0x0D stays.
    if (!typed.empty() && control(typed[0]) && !TypesControlCharacter(vk)) typed.clear();
    const KeyChord chord{Active(XKB_MOD_NAME_SHIFT), Active(XKB_MOD_NAME_CTRL), Active(XKB_MOD_NAME_ALT)};
    // The Alt key's own event is not marked as an Alt chord.
    const bool alt = chord.alt && vk != VK_MENU;
    uint8_t ch = 0;
    if (chord.alt || chord.ctrl) {
        ch = ChordCharacter(vk, UsKeyCharacter(vk), chord);  // mnemonics; Ctrl types nothing
        // No packets may follow a chord, so the layout's text goes.
        typed.clear();
    } else if (!typed.empty()) {
        ch = static_cast<uint8_t>(typed[0]);  // what the compositor's layout types
        // The rest stays for packets: "ab" puts 'a' in the key-down and leaves "b".
        typed.erase(0, 1);
    } else if (TypesControlCharacter(vk)) {
        ch = UsKeyCharacter(vk);
    }
    if (!vk) {  // a key Windows 3.1 has no virtual key for: only its text counts
        // Puts back the character taken off above, so the packets carry the whole text in order.
        if (ch) typed.insert(typed.begin(), static_cast<char>(ch));
        Packets(typed, time, out);
        return;
    }
    out.push_back(KeyEvent(EventKind::KeyDown, vk, ch, alt, time));
    Packets(typed, time, out);  // a key that typed more than one character
}

void WaylandKeymap::Release(uint32_t key, uint32_t time, std::deque<Event>& out) const {
    if (!state_) return;
    const uint16_t vk = VirtualKeyOfKeysym(xkb_state_key_get_one_sym(state_.get(), key + kEvdevOffset));
    const bool alt = Active(XKB_MOD_NAME_ALT) && vk != VK_MENU;
    // A key with no virtual key needs no release, since its packets already had their key-ups.
    if (vk) out.push_back(KeyEvent(EventKind::KeyUp, vk, 0, alt, time));
}

}  // namespace win16::display
