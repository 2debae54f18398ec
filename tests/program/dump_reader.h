// Reads the window dump of the headless driver (the `dump` step) into records, for the program's
// behaviour tests: one record a window, its key=value fields, its depth and its list items.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace orvanel_test {

struct DumpedWindow {
    int depth = 0;  // 0 for a top-level window
    std::map<std::string, std::string> fields;
    std::vector<std::string> items;  // list box items, in order

    const std::string& Field(const std::string& key) const {
        static const std::string none = "<missing>";
        auto it = fields.find(key);
        return it == fields.end() ? none : it->second;
    }
    std::string Text() const { return Field("text"); }
    int Id() const { return std::atoi(Field("id").c_str()); }
    bool Enabled() const { return Field("enabled") == "1"; }
    bool Focused() const { return Field("focus") == "1"; }
    bool Default() const { return Field("default") == "1"; }
    int Check() const { return std::atoi(Field("check").c_str()); }
    unsigned long Style() const { return std::strtoul(Field("style").c_str(), nullptr, 16); }
    // The rectangle's centre, in screen pixels.
    void Centre(int& x, int& y) const {
        int l = 0, t = 0, r = 0, b = 0;
        std::sscanf(Field("rect").c_str(), "%d,%d,%d,%d", &l, &t, &r, &b);
        x = (l + r) / 2;
        y = (t + b) / 2;
    }
};

// A quoted value with \" \\ \n \r escapes, from position i (at the opening quote); i ends after it.
inline std::string ReadQuoted(const std::string& line, size_t& i) {
    std::string out;
    for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            char c = line[++i];
            out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            out += line[i];
        }
    }
    ++i;
    return out;
}

inline std::map<std::string, std::string> ReadFields(const std::string& line, size_t i) {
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

struct Dump {
    std::vector<DumpedWindow> windows;
    std::string raw;

    // The top-level window whose text is `caption`, and its descendants after it.
    std::optional<size_t> TopLevel(const std::string& caption) const {
        for (size_t i = 0; i < windows.size(); ++i)
            if (windows[i].depth == 0 && windows[i].Text() == caption) return i;
        return std::nullopt;
    }
    const DumpedWindow* Control(const std::string& caption, int id) const {
        auto top = TopLevel(caption);
        if (!top) return nullptr;
        for (size_t i = *top + 1; i < windows.size() && windows[i].depth > 0; ++i)
            if (windows[i].Id() == id) return &windows[i];
        return nullptr;
    }
    const DumpedWindow* Window(const std::string& caption) const {
        auto top = TopLevel(caption);
        return top ? &windows[*top] : nullptr;
    }
    int TopLevelCount() const {
        int n = 0;
        for (const DumpedWindow& w : windows) n += w.depth == 0;
        return n;
    }
};

inline Dump ParseDump(const std::string& text) {
    Dump dump;
    dump.raw = text;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos) continue;
        if (line.compare(indent, 7, "window ") == 0) {
            DumpedWindow w;
            w.depth = int(indent / 2);
            w.fields = ReadFields(line, indent + 7);
            dump.windows.push_back(w);
        } else if (line.compare(indent, 5, "item ") == 0 && !dump.windows.empty()) {
            dump.windows.back().items.push_back(ReadFields(line, indent + 5)["text"]);
        }
    }
    return dump;
}

}  // namespace orvanel_test
