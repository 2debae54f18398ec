// Scripted runs of the configuration side of the real executable: where the controls of
// dialogs 2003 and 2000 are on the screen (read from the window dump of a first run, so that
// clicks land where a user would click), and the sections of "control.ini" as read back.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/window_dump.h"
#include "orvanel_ids.h"
#include "support/run_orvanel.h"
#include "support/temp_dir.h"

namespace win16::test {

inline const char kConfigureCaption[] = "Orvanel  -  Version 1.2  (Nov. 1994)";
inline const char kChangeCaption[] = "Change Password";

// The keys of one section in file order, and the file's sections.
using IniSection = std::vector<std::pair<std::string, std::string>>;

inline std::map<std::string, IniSection> ParseIni(const std::string& text) {
    std::map<std::string, IniSection> sections;
    std::istringstream in(text);
    std::string line, current;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            current = line.substr(1, line.find(']') - 1);
            sections[current];
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        sections[current].push_back({line.substr(0, eq), line.substr(eq + 1)});
    }
    return sections;
}

inline std::string IniValue(const IniSection& section, const std::string& key, const std::string& missing = "<missing>") {
    for (const auto& kv : section)
        if (kv.first == key) return kv.second;
    return missing;
}

// A top-level window that holds a control with this exact text (a message box and its text).
inline const DumpedWindow* WindowHoldingText(const Dump& dump, const std::string& text, std::string* caption = nullptr) {
    for (size_t i = 0; i < dump.windows.size(); ++i) {
        if (dump.windows[i].depth != 0) continue;
        for (size_t j = i + 1; j < dump.windows.size() && dump.windows[j].depth > 0; ++j) {
            if (dump.windows[j].Text() == text) {
                if (caption) *caption = dump.windows[i].Text();
                return &dump.windows[i];
            }
        }
    }
    return nullptr;
}

// The screen positions of the controls, found once by opening the dialogs and dumping them.
struct Layout {
    std::map<int, std::pair<int, int>> configure;  // id -> centre
    std::map<int, std::pair<int, int>> change;
    int listTop = 0;  // the list box's top edge, to click its first item
    int listX = 0;
};

inline const Layout& ControlLayout() {
    static Layout layout = [] {
        Layout l;
        win16::test::TempDir win;
        win.Write("control.ini", "[ScreenSaver.ORVANEL]\nPWProtected=1\n");
        win16::test::RunOptions options;
        options.args = {"/c"};
        options.windowsDir = win.Path();
        options.script = {"dump " + (win / "configure.txt"), "key ESCAPE"};
        auto r = win16::test::RunOrvanel(options);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        Dump configure = ParseDump(win.Read("configure.txt"));
        // Then Set Password is pressed through its mnemonic, and the dialog it opens is dumped.
        options.script = {"key ALT+S", "dump " + (win / "change.txt"), "key ESCAPE", "key ESCAPE"};
        r = win16::test::RunOrvanel(options);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        Dump change = ParseDump(win.Read("change.txt"));
        auto collect = [](const Dump& d, const char* caption, std::map<int, std::pair<int, int>>& out) {
            auto top = d.TopLevel(caption);
            if (!top) return;
            for (size_t i = *top + 1; i < d.windows.size() && d.windows[i].depth > 0; ++i) {
                int x, y;
                d.windows[i].Centre(x, y);
                out[d.windows[i].Id()] = {x, y};
            }
        };
        collect(configure, kConfigureCaption, l.configure);
        collect(change, kChangeCaption, l.change);
        if (const DumpedWindow* list = configure.Control(kConfigureCaption, IDC_BITMAPLIST)) {
            int left = 0, top = 0, right = 0, bottom = 0;
            std::sscanf(list->Field("rect").c_str(), "%d,%d,%d,%d", &left, &top, &right, &bottom);
            l.listTop = top;
            l.listX = (left + right) / 2;
        }
        EXPECT_FALSE(l.configure.empty()) << win.Read("configure.txt");
        EXPECT_FALSE(l.change.empty()) << win.Read("change.txt");
        return l;
    }();
    return layout;
}

inline std::string ClickAt(const std::map<int, std::pair<int, int>>& where, int id) {
    auto it = where.find(id);
    if (it == where.end()) {
        ADD_FAILURE() << "no control " << id << " in the layout";
        return "wait 0";
    }
    return "click " + std::to_string(it->second.first) + " " + std::to_string(it->second.second);
}
inline std::string ClickConfigure(int id) { return ClickAt(ControlLayout().configure, id); }
inline std::string ClickChange(int id) { return ClickAt(ControlLayout().change, id); }

// `orvanel /c` run on a temporary Windows directory, with its dumps read back.
class ConfigureRun : public ::testing::Test {
protected:
    std::string DumpStep(const std::string& name) { return "dump " + (win_ / name); }
    Dump DumpOf(const std::string& name) {
        std::string text = win_.Read(name);
        EXPECT_FALSE(text.empty()) << "no dump " << name << "; the run said: " << last_.err;
        return ParseDump(text);
    }
    win16::test::RunResult Run(const std::vector<std::string>& steps) {
        last_ = win16::test::RunOrvanel({"/c"}, win_.Path(), steps);
        return last_;
    }

    win16::test::TempDir win_;
    win16::test::RunResult last_;
};
// A click on the list box's first item.
inline std::string ClickFirstItem() {
    return "click " + std::to_string(ControlLayout().listX) + " " + std::to_string(ControlLayout().listTop + 5);
}

// The steps that replace the delay field's text with `text`, as a user would: click into it,
// go to its end and rub out what is there.
inline std::vector<std::string> TypeDelay(const std::string& text) {
    std::vector<std::string> steps = {ClickConfigure(IDC_DELAY), "key END"};
    for (int i = 0; i < 6; ++i) steps.push_back("key BACK");
    if (!text.empty()) steps.push_back("type " + text);
    return steps;
}

// The steps that type a name into the name field and press Add Bitmap.
inline std::vector<std::string> AddName(const std::string& name) {
    return {ClickConfigure(IDC_BITMAPNAME), "type " + name, ClickConfigure(IDC_ADDBITMAP)};
}

inline void Append(std::vector<std::string>& steps, const std::vector<std::string>& more) {
    steps.insert(steps.end(), more.begin(), more.end());
}

}  // namespace win16::test
