// Parsing the headless driver's script into steps and turning keys and text into key events.
#include "script.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>

#include "kernel/kernel.h"
#include "keyboard.h"

namespace win16::display {

namespace {

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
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
        e.x = e.y = kWhereTheCursorIs;  // the program may move the cursor while the button is down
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
    std::optional<uint16_t> key = KeyByName(parts.back());
    if (!key) return {};
    std::vector<uint16_t> modifiers;
    KeyChord chord;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        std::optional<uint16_t> m = KeyByName(parts[i]);
        if (!m || !IsModifierKey(*m)) return {};
        bool& held = *m == VK_SHIFT ? chord.shift : *m == VK_CONTROL ? chord.ctrl : chord.alt;
        if (held) return {};  // "SHIFT+SHIFT+A" names nothing
        held = true;
        modifiers.push_back(*m);
    }
    if ((*key == VK_SHIFT && chord.shift) || (*key == VK_CONTROL && chord.ctrl) || (*key == VK_MENU && chord.alt)) return {};

    std::vector<Event> events;
    bool altDown = false;
    for (uint16_t vk : modifiers) {
        if (vk == VK_MENU) altDown = true;
        events.push_back(KeyEvent(EventKind::KeyDown, vk, 0, altDown));
    }
    bool lonelyAlt = *key == VK_MENU;  // Alt alone: both halves are system keys
    bool chordAlt = altDown || lonelyAlt;
    events.push_back(KeyEvent(EventKind::KeyDown, *key, ChordCharacter(*key, UsKeyCharacter(*key), chord), chordAlt));
    events.push_back(KeyEvent(EventKind::KeyUp, *key, 0, chordAlt));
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
    auto press = [&](uint16_t vk, uint8_t ch, bool shift) {
        if (shift) events.push_back(KeyEvent(EventKind::KeyDown, VK_SHIFT, 0, false));
        events.push_back(KeyEvent(EventKind::KeyDown, vk, ch, false));
        events.push_back(KeyEvent(EventKind::KeyUp, vk, 0, false));
        if (shift) events.push_back(KeyEvent(EventKind::KeyUp, VK_SHIFT, 0, false));
    };
    for (char c : text) {
        uint8_t u = static_cast<uint8_t>(c);
        if (std::optional<UsKey> key = UsKeyFor(c)) {
            press(key->vk, u, key->shift);
        } else if (u >= 0x80) {
            press(kVkPacket, u, false);
        } else {
            return {};  // a control character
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
        } else if (name == "CLOSE") {
            if (w.size() > 1) {
                parser.error = "close takes nothing after it";
                ok = false;
            }
            Event close;
            close.kind = EventKind::Close;
            step.events.push_back(close);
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
                           "' (wait, mouse, click, key, type, close, shot, dump or end)";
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
