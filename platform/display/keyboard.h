// The keyboard as the displays see it: Windows virtual keys, the characters the keys of a US
// keyboard type (the script driver types on one), and the rules by which a key press with its
// modifiers carries a Windows ANSI character. The script driver and the SDL display both make
// their key events from here, so a key press means the same on either.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "display.h"
#include "win16.h"

namespace win16::display {

// Virtual keys of the punctuation keys of a US keyboard.
constexpr uint16_t kVkOem1 = 0xBA;       // ; :
constexpr uint16_t kVkOemPlus = 0xBB;    // = +
constexpr uint16_t kVkOemComma = 0xBC;   // , <
constexpr uint16_t kVkOemMinus = 0xBD;   // - _
constexpr uint16_t kVkOemPeriod = 0xBE;  // . >
constexpr uint16_t kVkOem2 = 0xBF;       // / ?
constexpr uint16_t kVkOem3 = 0xC0;       // ` ~
constexpr uint16_t kVkOem4 = 0xDB;       // [ {
constexpr uint16_t kVkOem5 = 0xDC;       // \ |
constexpr uint16_t kVkOem6 = 0xDD;       // ] }
constexpr uint16_t kVkOem7 = 0xDE;       // ' "
// A character that no key of the layout types (an input method's, or a script's "é"): it arrives
// as a press of this key carrying the character.
constexpr uint16_t kVkPacket = 0xE7;

struct KeyChord {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// What a key types on a US keyboard with no modifier held (0 for none): letters in lower case,
// digits, punctuation, and the control characters of Return, Escape, Backspace, Tab and Space.
uint8_t UsKeyCharacter(uint16_t vk);

// The character a key press carries, given what the key types on its own (`plain`, from the
// layout) and the modifiers held: Shift makes capitals and the upper symbols of a US keyboard;
// Ctrl types nothing; under Alt letters and digits carry their character (it becomes WM_SYSCHAR,
// the dialogs' mnemonics) and every other key types nothing.
uint8_t ChordCharacter(uint16_t vk, uint8_t plain, KeyChord chord);

// The key of a US keyboard that types `ch`, and whether Shift is held for it. Empty for a
// character no key types (control characters other than Tab, and everything beyond ASCII).
struct UsKey {
    uint16_t vk = 0;
    bool shift = false;
};
std::optional<UsKey> UsKeyFor(char ch);

// A key by the name a script gives it ("RETURN", "F1", "A", "7", "PAGEUP"); upper case.
std::optional<uint16_t> KeyByName(std::string_view upperName);

// A key event as both displays make it; `time` is the platform clock when it happened.
inline Event KeyEvent(EventKind kind, uint16_t vk, uint8_t ch, bool alt, uint32_t time = 0) {
    Event e;
    e.kind = kind;
    e.vk = vk;
    e.ch = ch;
    e.alt = alt;
    e.time = time;
    return e;
}

inline bool IsModifierKey(uint16_t vk) { return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU; }

}  // namespace win16::display
