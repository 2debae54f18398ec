// The US keyboard layout and the character rules of key chords.
#include "keyboard.h"

#include <charconv>
#include <cstring>
#include <string>

namespace win16::display {

namespace {

// Punctuation of a US keyboard: the character unshifted and shifted on each key.
struct PunctuationKey {
    uint16_t vk;
    char plain;
    char shifted;
};
constexpr PunctuationKey kPunctuation[] = {
    {kVkOem1, ';', ':'},      {kVkOemPlus, '=', '+'}, {kVkOemComma, ',', '<'}, {kVkOemMinus, '-', '_'},
    {kVkOemPeriod, '.', '>'}, {kVkOem2, '/', '?'},    {kVkOem3, '`', '~'},     {kVkOem4, '[', '{'},
    {kVkOem5, '\\', '|'},     {kVkOem6, ']', '}'},    {kVkOem7, '\'', '"'},
};
constexpr char kShiftedDigits[] = ")!@#$%^&*(";  // Shift with 0..9

struct NamedKey {
    const char* name;
    uint16_t vk;
};
constexpr NamedKey kNamedKeys[] = {
    {"RETURN", VK_RETURN}, {"ENTER", VK_RETURN},  {"ESCAPE", VK_ESCAPE}, {"ESC", VK_ESCAPE},      {"TAB", VK_TAB},
    {"SPACE", VK_SPACE},   {"BACK", VK_BACK},     {"BACKSPACE", VK_BACK}, {"DELETE", VK_DELETE},  {"INSERT", VK_INSERT},
    {"HOME", VK_HOME},     {"END", VK_END},       {"PRIOR", VK_PRIOR},   {"PAGEUP", VK_PRIOR},    {"NEXT", VK_NEXT},
    {"PAGEDOWN", VK_NEXT}, {"UP", VK_UP},         {"DOWN", VK_DOWN},     {"LEFT", VK_LEFT},       {"RIGHT", VK_RIGHT},
    {"SHIFT", VK_SHIFT},   {"CTRL", VK_CONTROL},  {"CONTROL", VK_CONTROL}, {"ALT", VK_MENU},      {"MENU", VK_MENU},
};

bool IsLetter(uint16_t vk) { return vk >= 'A' && vk <= 'Z'; }
bool IsDigit(uint16_t vk) { return vk >= '0' && vk <= '9'; }

}  // namespace

uint8_t UsKeyCharacter(uint16_t vk) {
    if (IsLetter(vk)) return static_cast<uint8_t>(vk - 'A' + 'a');
    if (IsDigit(vk)) return static_cast<uint8_t>(vk);
    switch (vk) {
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 0x1B;
    case VK_BACK: return 8;
    case VK_TAB: return '\t';
    case VK_SPACE: return ' ';
    default: break;
    }
    for (const PunctuationKey& p : kPunctuation)
        if (p.vk == vk) return static_cast<uint8_t>(p.plain);
    return 0;
}

uint8_t ChordCharacter(uint16_t vk, uint8_t plain, KeyChord chord) {
    if (chord.ctrl || plain == 0) return 0;
    if (chord.alt && !IsLetter(vk) && !IsDigit(vk)) return 0;
    if (chord.shift) {
        if (IsLetter(vk) && plain >= 'a' && plain <= 'z') return static_cast<uint8_t>(plain - 'a' + 'A');
        if (IsDigit(vk) && plain == vk) return static_cast<uint8_t>(kShiftedDigits[vk - '0']);
        for (const PunctuationKey& p : kPunctuation)
            if (p.vk == vk && p.plain == static_cast<char>(plain)) return static_cast<uint8_t>(p.shifted);
    }
    return plain;
}

std::optional<UsKey> UsKeyFor(char c) {
    if (c >= 'a' && c <= 'z') return UsKey{static_cast<uint16_t>(c - 'a' + 'A'), false};
    if (c >= 'A' && c <= 'Z') return UsKey{static_cast<uint16_t>(c), true};
    if (c >= '0' && c <= '9') return UsKey{static_cast<uint16_t>(c), false};
    if (c == ' ') return UsKey{VK_SPACE, false};
    if (c == '\t') return UsKey{VK_TAB, false};
    if (const char* d = std::strchr(kShiftedDigits, c); d && c) return UsKey{static_cast<uint16_t>('0' + (d - kShiftedDigits)), true};
    for (const PunctuationKey& p : kPunctuation) {
        if (p.plain == c) return UsKey{p.vk, false};
        if (p.shifted == c) return UsKey{p.vk, true};
    }
    return std::nullopt;
}

std::optional<uint16_t> KeyByName(std::string_view upper) {
    if (upper.size() == 1 && (IsLetter(static_cast<uint8_t>(upper[0])) || IsDigit(static_cast<uint8_t>(upper[0]))))
        return static_cast<uint16_t>(upper[0]);
    if (upper.size() >= 2 && upper[0] == 'F') {
        int n = 0;
        auto [end, ec] = std::from_chars(upper.data() + 1, upper.data() + upper.size(), n);
        if (ec == std::errc() && end == upper.data() + upper.size() && n >= 1 && n <= 12)
            return static_cast<uint16_t>(VK_F1 + n - 1);
    }
    for (const NamedKey& k : kNamedKeys)
        if (upper == k.name) return k.vk;
    return std::nullopt;
}

}  // namespace win16::display
