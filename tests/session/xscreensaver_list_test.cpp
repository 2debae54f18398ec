// The saver's entry in ~/.xscreensaver: found in every spelling xscreensaver reads, added once at
// the end of the list with nothing else of the file touched, and a list from the defaults where
// the file has none.
#include <gtest/gtest.h>

#include <string>

#include "session/xscreensaver_list.h"

namespace win16::test {
namespace {

using namespace win16::session;

const std::string kDefaults =
    "! xscreensaver's app-defaults\n"
    "*timeout:\t\t0:10:00\n"
    "*programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\n"
    "*hacks.maze.name: Maze\n";
const std::string kEntry = XscreensaverEntry("orvanel");

TEST(XscreensaverList, FindsTheSaverInEverySpellingOfAnEntry) {
    const std::pair<const char*, bool> cases[] = {
        {"programs: \"Orvanel\"  orvanel -s --root \\n", true},
        {"programs:\tmaze --root \\n\\\n - GL:  orvanel /s --root \\n", true},
        {"programs: maze \\n\\\n-\t\"Old\" /usr/local/bin/orvanel -s \\n", true},  // disabled, a path
        {"*programs: env WIN16_WINDIR=/w ASAN_OPTIONS=x orvanel /s --root\\n", true},
        {"XScreenSaver.programs: orvanel -s", true},
        {"programs: maze --root \\n\\\n orvanel-import x \\n", false},
        {"programs: \"orvanel\" maze --root \\n", false},  // a name, not the command
        {"! programs: orvanel -s\nprograms: maze\\n", false},  // a comment
        {"otherprograms: orvanel -s\n", false},
        {"timeout: 0:10:00\n", false},
    };
    for (const auto& [file, listed] : cases) EXPECT_EQ(ListsOrvanel(file), listed) << file;
}

TEST(XscreensaverList, AddsTheEntryAfterTheLastAndKeepsEveryByte) {
    struct Case {
        const char* what;
        std::string before;  // the file up to where the entry goes
        std::string after;   // and after it
        bool endsEntry;      // the last entry ends in "\n" already
    };
    const std::string head = "# XScreenSaver Preferences File\n\ntimeout:\t0:30:00\nselected:\t1\nprograms:\t\t\\\n";
    const Case cases[] = {
        {"entries ending in \\n", head + "\t\tmaze --root\t\\n\\\n\t\tqix --root\t\\n", "\n\npointerHysteresis: 10\n", true},
        {"last entry without \\n", head + "\t\tmaze --root\t\\n\\\n\t\tqix --root", "\n", false},
        {"CR LF line ends, no final newline", "timeout: 0:30:00\r\nprograms: maze --root \\n", "", true},
        {"the list on one line", "programs:\tmaze --root \\n", "\nmode: one\n", true},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<std::string> made = AddToXscreensaverFile(c.before + c.after, kDefaults, kEntry, error);
        ASSERT_TRUE(made) << c.what << ": " << error;
        EXPECT_EQ(*made, c.before + (c.endsEntry ? "" : "\\n") + "\\\n" + kEntry + c.after) << c.what;
        EXPECT_TRUE(ListsOrvanel(*made)) << c.what;
    }
}

TEST(XscreensaverList, AFileWithoutAListGetsTheDefaultsListAfterItsOwnBytes) {
    std::string error;
    const std::string list = "programs:\t\t\t\t\t\t\t\t      \\\n\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
                             "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n" + kEntry + "\n";
    std::optional<std::string> made = AddToXscreensaverFile(std::string("timeout: 0:05:00"), kDefaults, kEntry, error);
    ASSERT_TRUE(made) << error;
    EXPECT_EQ(*made, "timeout: 0:05:00\n" + list);

    made = AddToXscreensaverFile(std::nullopt, kDefaults, kEntry, error);
    ASSERT_TRUE(made) << error;
    ASSERT_GE(made->size(), list.size());
    EXPECT_EQ(made->substr(made->size() - list.size()), list);
    for (size_t at = 0; at < made->size() - list.size();) {  // before the list: comments and blank lines
        size_t nl = made->find('\n', at);
        std::string line = made->substr(at, nl - at);
        EXPECT_TRUE(line.empty() || line[0] == '#') << line;
        at = nl + 1;
    }

    EXPECT_FALSE(AddToXscreensaverFile(std::nullopt, "*timeout: 0:10:00\n", kEntry, error));
    EXPECT_NE(error.find("no list"), std::string::npos) << error;
}

}  // namespace
}  // namespace win16::test
