/*
 * Turns the text of a window dump into records and answers lookups on them. ParseDump walks the
 * lines, ReadFields splits each one into key=value pairs, and ReadQuoted decodes the quoted
 * values. Fields stay strings until an accessor converts them. The lookups scan the records in
 * order and rely on a depth of 0 starting a new group. Pointers they return point into the dump's
 * own vector, so they last only while that dump lives and its vector is unchanged.
 */
#include "support/window_dump.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace win16::test {
namespace {

// A quoted value with \" \\ \n \r escapes, from position i (at the opening quote); i ends after it.
std::string ReadQuoted(const std::string& line, size_t& i) {
    std::string out;
    for (++i; i < line.size() && line[i] != '"'; ++i) {
        // A backslash that ends the line has nothing to escape and is kept as it is.
        if (line[i] == '\\' && i + 1 < line.size()) {
            char c = line[++i];
            out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            out += line[i];
        }
    }
    // Steps over the closing quote. When the quote is missing, i ends one past the line's size,
    // which still stops the loop in ReadFields.
    ++i;
    return out;
}

// Reads pairs from position i on: id=7 text="a b" gives id -> 7 and text -> a b. Reading stops
// where no further '=' is found, and a repeated key keeps its last value.
std::map<std::string, std::string> ReadFields(const std::string& line, size_t i) {
    std::map<std::string, std::string> fields;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = line.substr(i, eq - i);
        i = eq + 1;
        std::string value;
        if (i < line.size() && line[i] == '"') {
            value = ReadQuoted(line, i);
        } else {
            size_t end = line.find(' ', i);
            if (end == std::string::npos) end = line.size();
            value = line.substr(i, end - i);
            i = end;
        }
        fields[key] = value;
    }
    return fields;
}

}  // namespace

const std::string& DumpedWindow::Field(const std::string& key) const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string none = "<missing>";
    auto it = fields.find(key);
    return it == fields.end() ? none : it->second;
}

// A missing field reads as 0, since atoi finds no digits in "<missing>"; an id of 0 therefore
// looks the same as none.
int DumpedWindow::Id() const { return std::atoi(Field("id").c_str()); }

int DumpedWindow::Check() const { return std::atoi(Field("check").c_str()); }

// Read as hexadecimal, with or without a 0x prefix.
unsigned long DumpedWindow::Style() const { return std::strtoul(Field("style").c_str(), nullptr, 16); }

DumpedWindow::Rect DumpedWindow::Bounds() const {
    Rect r;
    // Sides that cannot be parsed keep their initial 0.
    std::sscanf(Field("rect").c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom);
    return r;
}

void DumpedWindow::Centre(int& x, int& y) const {
    Rect r = Bounds();
    x = (r.left + r.right) / 2;
    y = (r.top + r.bottom) / 2;
}

// The first match wins when several top-level windows share a caption.
std::optional<size_t> Dump::TopLevel(const std::string& caption) const {
    for (size_t i = 0; i < windows.size(); ++i)
        if (windows[i].depth == 0 && windows[i].Text() == caption) return i;
    return std::nullopt;
}

const DumpedWindow* Dump::Window(const std::string& caption) const {
    auto top = TopLevel(caption);
    return top ? &windows[*top] : nullptr;
}

const DumpedWindow* Dump::Control(const std::string& caption, int id) const {
    const DumpedWindow* top = Window(caption);
    return top ? Control(*top, id) : nullptr;
}

// Finds top's record again by its hwnd, then searches the records after it up to the next one of
// depth 0. That covers descendants of every level, not just direct children.
const DumpedWindow* Dump::Control(const DumpedWindow& top, int id) const {
    for (size_t i = 0; i < windows.size(); ++i) {
        if (windows[i].depth != 0 || windows[i].Hwnd() != top.Hwnd()) continue;
        for (size_t k = i + 1; k < windows.size() && windows[k].depth > 0; ++k)
            if (windows[k].Id() == id) return &windows[k];
        return nullptr;
    }
    return nullptr;
}

std::vector<DumpedWindow> Dump::FindAll(const std::string& key, const std::string& value) const {
    std::vector<DumpedWindow> found;
    for (const DumpedWindow& w : windows)
        if (w.Has(key) && w.Field(key) == value) found.push_back(w);
    return found;
}

const DumpedWindow* Dump::Find(const std::string& key, const std::string& value) const {
    const DumpedWindow* found = nullptr;
    for (const DumpedWindow& w : windows) {
        if (!w.Has(key) || w.Field(key) != value) continue;
        // A second match makes the answer ambiguous, so the search gives up at once.
        if (found) return nullptr;
        found = &w;
    }
    return found;
}

std::vector<DumpedWindow> Dump::Dialogs() const {
    std::vector<DumpedWindow> dialogs;
    for (const DumpedWindow& w : windows)
        if (w.depth == 0 && w.Class() == "#32770") dialogs.push_back(w);
    return dialogs;
}

int Dump::TopLevelCount() const {
    int n = 0;
    for (const DumpedWindow& w : windows) n += w.depth == 0;
    return n;
}

Dump ParseDump(const std::string& text) {
    Dump dump;
    dump.raw = text;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // getline leaves the '\r' of a CRLF line ending, which would otherwise end up in the last
        // unquoted value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t indent = line.find_first_not_of(' ');
        // Blank lines are skipped but already counted, so line numbers agree with the raw text.
        if (indent == std::string::npos) continue;
        if (line.compare(indent, 7, "window ") == 0) {
            DumpedWindow w;
            w.line = number;
            // Two spaces of indent make one level: 4 spaces give depth 2.
            w.depth = static_cast<int>(indent / 2);
            w.fields = ReadFields(line, indent + 7);
            dump.windows.push_back(std::move(w));
        } else if (line.compare(indent, 5, "item ") == 0 && !dump.windows.empty()) {
            // An item belongs to the window line most recently read; items before the first window
            // are dropped. An item without a text field adds an empty string.
            dump.windows.back().items.push_back(ReadFields(line, indent + 5)["text"]);
        }
    }
    return dump;
}

}  // namespace win16::test
