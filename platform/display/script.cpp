// Parsing the headless driver's script into steps and turning keys and text into key events.
#include "script.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>

#include "kernel/kernel_internal.h"

namespace win16::display {

namespace {

// Virtual keys of the OEM punctuation keys of a US keyboard.
constexpr uint16_t kVkOem1 = 0xBA, kVkOemPlus = 0xBB, kVkOemComma = 0xBC, kVkOemMinus = 0xBD, kVkOemPeriod = 0xBE,
                   kVkOem2 = 0xBF, kVkOem3 = 0xC0, kVkOem4 = 0xDB, kVkOem5 = 0xDC, kVkOem6 = 0xDD, kVkOem7 = 0xDE;

struct NamedKey {
    const char* name;
    uint16_t vk;
    uint8_t ch;  // what the key types, before Shift
};

constexpr NamedKey kNamedKeys[] = {
    {"RETURN", VK_RETURN, '\r'}, {"ENTER", VK_RETURN, '\r'},  {"ESCAPE", VK_ESCAPE, 0x1B}, {"ESC", VK_ESCAPE, 0x1B},
    {"TAB", VK_TAB, '\t'},       {"SPACE", VK_SPACE, ' '},    {"BACK", VK_BACK, 8},        {"BACKSPACE", VK_BACK, 8},
    {"DELETE", VK_DELETE, 0},    {"INSERT", VK_INSERT, 0},    {"HOME", VK_HOME, 0},        {"END", VK_END, 0},
    {"PRIOR", VK_PRIOR, 0},      {"PAGEUP", VK_PRIOR, 0},     {"NEXT", VK_NEXT, 0},        {"PAGEDOWN", VK_NEXT, 0},
    {"UP", VK_UP, 0},            {"DOWN", VK_DOWN, 0},        {"LEFT", VK_LEFT, 0},        {"RIGHT", VK_RIGHT, 0},
    {"SHIFT", VK_SHIFT, 0},      {"CTRL", VK_CONTROL, 0},     {"CONTROL", VK_CONTROL, 0},  {"ALT", VK_MENU, 0},
    {"MENU", VK_MENU, 0},
};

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

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

struct KeyInfo {
    uint16_t vk = 0;
    uint8_t ch = 0;
};

std::optional<KeyInfo> LookUpKey(const std::string& upper) {
    if (upper.size() == 1) {
        char c = upper[0];
        if (c >= 'A' && c <= 'Z') return KeyInfo{static_cast<uint16_t>(c), static_cast<uint8_t>(c - 'A' + 'a')};
        if (c >= '0' && c <= '9') return KeyInfo{static_cast<uint16_t>(c), static_cast<uint8_t>(c)};
    }
    if (upper.size() >= 2 && upper[0] == 'F') {
        int n = 0;
        auto [end, ec] = std::from_chars(upper.data() + 1, upper.data() + upper.size(), n);
        if (ec == std::errc() && end == upper.data() + upper.size() && n >= 1 && n <= 12)
            return KeyInfo{static_cast<uint16_t>(VK_F1 + n - 1), 0};
    }
    for (const NamedKey& k : kNamedKeys)
        if (upper == k.name) return KeyInfo{k.vk, k.ch};
    return std::nullopt;
}

Event KeyEvent(EventKind kind, uint16_t vk, uint8_t ch, bool alt) {
    Event e;
    e.kind = kind;
    e.vk = vk;
    e.ch = ch;
    e.alt = alt;
    return e;
}

// The character a chord types: Shift makes capitals and the upper symbol of a digit; Ctrl types
// nothing; under Alt letters and digits still carry their character, which becomes WM_SYSCHAR
// (the dialogs' mnemonics), and the other keys type nothing.
uint8_t ChordCharacter(const KeyInfo& key, bool shift, bool ctrl, bool alt) {
    if (ctrl || key.ch == 0) return 0;
    bool letter = key.vk >= 'A' && key.vk <= 'Z';
    bool digit = key.vk >= '0' && key.vk <= '9';
    if (alt && !letter && !digit) return 0;
    if (shift && letter) return static_cast<uint8_t>(key.vk);
    if (shift && digit) return static_cast<uint8_t>(kShiftedDigits[key.vk - '0']);
    return key.ch;
}

// ---- Lines ----

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        size_t start = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

bool ParseNumber(std::string_view word, long max, long& value) {
    if (word.empty() || word.size() > 10) return false;
    long v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size() || v < 0 || v > max) return false;
    value = v;
    return true;
}

// The script is UTF-8; the program types Windows ANSI.
bool AnsiFromScriptText(std::string_view text, std::string& out, std::string& error) {
    return kernel::AnsiFromUtf8Exactly(text, out, error);
}

struct LineParser {
    int width;
    int height;
    std::string error;

    bool Position(const std::vector<std::string_view>& w, Step& step, std::string_view what) {
        long x = 0, y = 0;
        if (w.size() < 3 || !ParseNumber(w[1], 32767, x) || !ParseNumber(w[2], 32767, y)) {
            error = std::string(what) + " needs a position: " + std::string(what) + " X Y";
            return false;
        }
        if (x >= width || y >= height) {
            error = std::string(what) + " " + std::to_string(x) + " " + std::to_string(y) + " lies outside the " +
                    std::to_string(width) + "x" + std::to_string(height) + " screen";
            return false;
        }
        Event move;
        move.kind = EventKind::MouseMove;
        move.x = static_cast<int>(x);
        move.y = static_cast<int>(y);
        step.events.push_back(move);
        return true;
    }

    bool Mouse(const std::vector<std::string_view>& w, Step& step) {
        if (!Position(w, step, "mouse")) return false;
        if (w.size() > 3) return TooMany("mouse X Y");
        return true;
    }

    bool Click(const std::vector<std::string_view>& w, Step& step) {
        if (!Position(w, step, "click")) return false;
        if (w.size() > 4) return TooMany("click X Y [left|right|middle]");
        int button = 0;
        if (w.size() == 4) {
            std::string b = Upper(w[3]);
            if (b == "LEFT") {
                button = 0;
            } else if (b == "RIGHT") {
                button = 1;
            } else if (b == "MIDDLE") {
                button = 2;
            } else {
                error = "unknown mouse button '" + std::string(w[3]) + "' (left, right or middle)";
                return false;
            }
        }
        Event e = step.events.front();
        e.button = button;
        e.kind = EventKind::ButtonDown;
        step.events.push_back(e);
        e.kind = EventKind::ButtonUp;
        step.events.push_back(e);
        return true;
    }

    bool Key(const std::vector<std::string_view>& w, Step& step) {
        if (w.size() < 2) {
            error = "key needs a key name: key NAME";
            return false;
        }
        if (w.size() > 2) return TooMany("key NAME");
        step.events = KeyPressEvents(w[1]);
        if (step.events.empty()) {
            error = "unknown key '" + std::string(w[1]) + "'";
            return false;
        }
        return true;
    }

    bool Type(std::string_view rest, Step& step) {
        std::string ansi;
        if (!AnsiFromScriptText(rest, ansi, error)) return false;
        step.events = TypingEvents(ansi);
        if (step.events.empty()) {
            error = "type: the text holds a control character no key types";
            return false;
        }
        return true;
    }

    bool File(std::string_view name, std::string_view rest, Step& step, bool png) {
        std::string_view file = Trim(rest);
        if (file.empty()) {
            error = std::string(name) + " needs a file name";
            return false;
        }
        if (png && (file.size() < 5 || Upper(file.substr(file.size() - 4)) != ".PNG")) {
            error = "shot writes PNG files: the name must end in .png";
            return false;
        }
        step.file = std::string(file);
        return true;
    }

    bool TooMany(const char* form) {
        error = std::string("too many words; the step is: ") + form;
        return false;
    }
};

}  // namespace

std::vector<Event> KeyPressEvents(std::string_view name) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t plus = name.find('+', start);
        parts.push_back(Upper(name.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start)));
        if (plus == std::string_view::npos) break;
        start = plus + 1;
    }
    std::optional<KeyInfo> key = LookUpKey(parts.back());
    if (!key) return {};
    std::vector<uint16_t> modifiers;
    bool shift = false, ctrl = false, alt = false;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        std::optional<KeyInfo> m = LookUpKey(parts[i]);
        if (!m || (m->vk != VK_SHIFT && m->vk != VK_CONTROL && m->vk != VK_MENU)) return {};
        bool& held = m->vk == VK_SHIFT ? shift : m->vk == VK_CONTROL ? ctrl : alt;
        if (held) return {};  // "SHIFT+SHIFT+A" names nothing
        held = true;
        modifiers.push_back(m->vk);
    }
    if ((key->vk == VK_SHIFT && shift) || (key->vk == VK_CONTROL && ctrl) || (key->vk == VK_MENU && alt)) return {};

    std::vector<Event> events;
    bool altDown = false;
    for (uint16_t vk : modifiers) {
        if (vk == VK_MENU) altDown = true;
        events.push_back(KeyEvent(EventKind::KeyDown, vk, 0, altDown));
    }
    bool lonelyAlt = key->vk == VK_MENU;  // Alt alone: both halves are system keys
    bool chordAlt = altDown || lonelyAlt;
    events.push_back(KeyEvent(EventKind::KeyDown, key->vk, ChordCharacter(*key, shift, ctrl, alt), chordAlt));
    events.push_back(KeyEvent(EventKind::KeyUp, key->vk, 0, chordAlt));
    for (size_t i = modifiers.size(); i-- > 0;) {
        // Alt released after a chord is an ordinary key-up; the keys released before it still
        // had Alt held.
        bool altHeld = altDown && modifiers[i] != VK_MENU;
        events.push_back(KeyEvent(EventKind::KeyUp, modifiers[i], 0, altHeld));
        if (modifiers[i] == VK_MENU) altDown = false;
    }
    return events;
}

std::vector<Event> TypingEvents(std::string_view text) {
    std::vector<Event> events;
    auto press = [&](uint16_t vk, char ch, bool shift) {
        if (shift) events.push_back(KeyEvent(EventKind::KeyDown, VK_SHIFT, 0, false));
        events.push_back(KeyEvent(EventKind::KeyDown, vk, static_cast<uint8_t>(ch), false));
        events.push_back(KeyEvent(EventKind::KeyUp, vk, 0, false));
        if (shift) events.push_back(KeyEvent(EventKind::KeyUp, VK_SHIFT, 0, false));
    };
    for (char c : text) {
        uint8_t u = static_cast<uint8_t>(c);
        if (c >= 'a' && c <= 'z') {
            press(static_cast<uint16_t>(c - 'a' + 'A'), c, false);
        } else if (c >= 'A' && c <= 'Z') {
            press(static_cast<uint16_t>(c), c, true);
        } else if (c >= '0' && c <= '9') {
            press(static_cast<uint16_t>(c), c, false);
        } else if (c == ' ') {
            press(VK_SPACE, c, false);
        } else if (c == '\t') {
            press(VK_TAB, c, false);
        } else if (const char* d = std::strchr(kShiftedDigits, c); d && c) {
            press(static_cast<uint16_t>('0' + (d - kShiftedDigits)), c, true);
        } else if (u >= 0x80) {
            Event e;
            e.kind = EventKind::Char;
            e.ch = u;
            events.push_back(e);
        } else {
            const PunctuationKey* key = nullptr;
            for (const PunctuationKey& p : kPunctuation)
                if (p.plain == c || p.shifted == c) key = &p;
            if (!key) return {};  // a control character
            press(key->vk, c, key->shifted == c);
        }
    }
    return events;
}

std::optional<ScriptError> ParseScript(const std::vector<std::string>& lines, int screenWidth, int screenHeight,
                                       Script& out) {
    out = Script{};
    LineParser parser{screenWidth, screenHeight, {}};
    for (size_t i = 0; i < lines.size(); ++i) {
        int lineNo = static_cast<int>(i + 1);
        std::string_view line = lines[i];
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // written on DOS
        std::vector<std::string_view> w = Words(line);
        if (w.empty() || w[0].front() == '#') continue;
        std::string name = Upper(w[0]);
        // Everything after the step's name and the one blank that follows it.
        size_t nameEnd = static_cast<size_t>(w[0].data() - line.data()) + w[0].size();
        std::string_view rest = nameEnd < line.size() ? line.substr(nameEnd + 1) : std::string_view{};

        Step step;
        step.line = lineNo;
        bool ok = true;
        if (name == "WAIT") {
            long ms = 0;
            step.kind = StepKind::Wait;
            if (w.size() != 2 || !ParseNumber(w[1], 0x7FFFFFFF, ms)) {
                parser.error = "wait needs a number of milliseconds: wait MS";
                ok = false;
            }
            step.ms = static_cast<uint32_t>(ms);
        } else if (name == "MOUSE") {
            ok = parser.Mouse(w, step);
        } else if (name == "CLICK") {
            ok = parser.Click(w, step);
        } else if (name == "KEY") {
            ok = parser.Key(w, step);
        } else if (name == "TYPE") {
            if (rest.empty()) {
                parser.error = "type needs text: type TEXT";
                ok = false;
            } else {
                ok = parser.Type(rest, step);
            }
        } else if (name == "SHOT") {
            step.kind = StepKind::Shot;
            ok = parser.File("shot", rest, step, true);
        } else if (name == "DUMP") {
            step.kind = StepKind::Dump;
            ok = parser.File("dump", rest, step, false);
        } else if (name == "END") {
            if (w.size() > 1) {
                parser.error = "end takes nothing after it";
                ok = false;
            } else {
                out.endLine = lineNo;
                return std::nullopt;
            }
        } else {
            parser.error = "unknown step '" + std::string(w[0]) +
                           "' (wait, mouse, click, key, type, shot, dump or end)";
            ok = false;
        }
        if (!ok) return ScriptError{lineNo, "script line " + std::to_string(lineNo) + ": " + parser.error};
        out.steps.push_back(std::move(step));
    }
    return std::nullopt;
}

bool ReadScriptLines(const std::string& path, std::vector<std::string>& lines, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the script '" + path + "': " + std::strerror(errno);
        return false;
    }
    lines.clear();
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    if (in.bad()) {
        error = "cannot read the script '" + path + "'";
        return false;
    }
    return true;
}

}  // namespace win16::display
