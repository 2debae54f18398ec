// The window dump (the `dump` step, user::DumpWindows) read back for checks: one record a window
// with its key=value fields (quoted values unescaped), its depth and its list box items.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace win16::test {

struct DumpedWindow {
    int line = 0;   // 1-based line in the dump
    int depth = 0;  // 0 for a top-level window
    std::map<std::string, std::string> fields;
    std::vector<std::string> items;  // list box items, in order

    bool Has(const std::string& key) const { return fields.count(key) != 0; }
    // The field's value; "<missing>" when the line has no such field.
    const std::string& Field(const std::string& key) const;
    std::string Text() const { return Field("text"); }
    std::string Class() const { return Field("class"); }
    std::string Hwnd() const { return Field("hwnd"); }
    std::string Owner() const { return Field("owner"); }
    int Id() const;
    bool Enabled() const { return Field("enabled") == "1"; }
    bool Focused() const { return Field("focus") == "1"; }
    bool Default() const { return Field("default") == "1"; }
    int Check() const;
    unsigned long Style() const;
    struct Rect {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    };
    Rect Bounds() const;  // the window rectangle on the screen
    // The rectangle's centre, in screen pixels.
    void Centre(int& x, int& y) const;
};

struct Dump {
    std::vector<DumpedWindow> windows;  // in the dump's order: a top-level window, then its descendants
    std::string raw;

    // The top-level window whose text is `caption`.
    std::optional<size_t> TopLevel(const std::string& caption) const;
    const DumpedWindow* Window(const std::string& caption) const;
    // A descendant of the top-level window `caption` (or `top`) by its control id.
    const DumpedWindow* Control(const std::string& caption, int id) const;
    const DumpedWindow* Control(const DumpedWindow& top, int id) const;
    // The windows whose field `key` equals `value`, in the dump's order.
    std::vector<DumpedWindow> FindAll(const std::string& key, const std::string& value) const;
    // The one window whose field `key` equals `value`; nullptr when there is none or more than one.
    const DumpedWindow* Find(const std::string& key, const std::string& value) const;
    // The top-level dialogs (class "#32770"), topmost first.
    std::vector<DumpedWindow> Dialogs() const;
    int TopLevelCount() const;
};

Dump ParseDump(const std::string& text);

}  // namespace win16::test
