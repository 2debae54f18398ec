// The platform's own options and what the program receives, the window a real display draws
// into, and the instance lock's scope: tables of cases through the functions the start-up uses.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "session/command_line.h"
#include "session/instance_scope.h"
#include "session/program_forms.h"
#include "session/target_window.h"

namespace win16::test {

using namespace win16::session;
namespace {

struct LineCase {
    std::vector<std::string> arguments;
    std::string programLine;
    std::optional<uint32_t> windowId;
    bool root = false;
    bool help = false;
    bool version = false;
};

TEST(PlatformOptions, AreTakenOffWhereverTheyStandAndTheRestReachesTheProgram) {
    const LineCase cases[] = {
        {{}, ""},
        {{"/s"}, "/s"},
        {{"/s", "--root"}, "/s", std::nullopt, true},
        {{"-root", "/s"}, "/s", std::nullopt, true},
        {{"/s", "--window-id", "0x1a00007"}, "/s", 0x1a00007},
        {{"/s", "-window-id", "4194311"}, "/s", 4194311},
        {{"--window-id=0X2C", "/c"}, "/c", 0x2c},
        {{"-window-id=17", "/s"}, "/s", 17},
        {{"/s", "-root", "--window-id", "0x10"}, "/s", 0x10, true},  // a preview of "orvanel /s -root"
        {{"--window-id", "1", "--window-id", "2"}, "", 2},           // the last one counts
        {{"/p", "1234"}, "/p 1234"},                                  // the program's own, untouched
        {{"a", "--root", "b", "--help"}, "a b", std::nullopt, true, true},
        {{"--version", "/s"}, "/s", std::nullopt, false, false, true},
        {{"-help", "---root", "--roots", "-Root"}, "-help ---root --roots -Root"},  // not ours
        {{"/S", "", "x y"}, "/S  x y"},  // joined by single blanks, each kept as given
    };
    for (const LineCase& c : cases) {
        std::string shown;
        for (const std::string& a : c.arguments) shown += "[" + a + "]";
        PlatformOptions options;
        std::optional<std::string> error = ParseCommandLine(c.arguments, options);
        ASSERT_FALSE(error) << shown << ": " << *error;
        EXPECT_EQ(options.programLine, c.programLine) << shown;
        EXPECT_EQ(options.windowId, c.windowId) << shown;
        EXPECT_EQ(options.root, c.root) << shown;
        EXPECT_EQ(options.help, c.help) << shown;
        EXPECT_EQ(options.version, c.version) << shown;
    }
}

TEST(PlatformOptions, AMissingOrBadWindowIdIsOneLineThatNamesIt) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"/s", "--window-id"}, "orvanel: --window-id needs a window id (0x... or decimal)"},
        {{"-window-id"}, "orvanel: -window-id needs a window id (0x... or decimal)"},
        {{"--window-id", "0xzz", "/s"}, "orvanel: --window-id: '0xzz' is not a window id (0x... or decimal)"},
        {{"--window-id", "0"}, "orvanel: --window-id: '0' is not a window id (0x... or decimal)"},
        {{"--window-id", "0x100000000"}, "orvanel: --window-id: '0x100000000' is not a window id (0x... or decimal)"},
        {{"--window-id=", "/s"}, "orvanel: --window-id=: '' is not a window id (0x... or decimal)"},
        {{"--window-id", "/s"}, "orvanel: --window-id: '/s' is not a window id (0x... or decimal)"},
    };
    for (const auto& [arguments, message] : cases) {
        PlatformOptions options;
        std::optional<std::string> error = ParseCommandLine(arguments, options);
        ASSERT_TRUE(error) << message;
        EXPECT_EQ(*error, message);
    }
}

// xscreensaver's settings box puts its choices after "-s": they are the platform's, and the
// program sees only its own form.
TEST(PlatformOptions, TheSettingsBoxChoicesAreThePlatforms) {
    struct Case {
        std::vector<std::string> arguments;
        std::string programLine;
        std::optional<int> delay;
        std::string pictures;
        bool recursive, inTurn, addToXscreensaver;
    };
    const Case cases[] = {
        {{"-s", "--root"}, "-s", std::nullopt, "", false, false, false},
        {{"-s", "--root", "--delay", "10"}, "-s", 10, "", false, false, false},
        {{"-s", "--delay=60", "--pictures", "/home/u/Photos"}, "-s", 60, "/home/u/Photos", false, false, false},
        {{"-s", "--pictures=/p q", "--recursive", "--in-turn"}, "-s", std::nullopt, "/p q", true, true, false},
        {{"-recursive", "-in-turn", "-pictures", "x", "/s"}, "/s", std::nullopt, "x", true, true, false},
        {{"--add-to-xscreensaver"}, "", std::nullopt, "", false, false, true},
        {{"/s", "--delays", "--picture", "x"}, "/s --delays --picture x", std::nullopt, "", false, false, false},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.arguments) shown += "[" + a + "]";
        PlatformOptions options;
        std::optional<std::string> error = ParseCommandLine(c.arguments, options);
        ASSERT_FALSE(error) << shown << ": " << *error;
        EXPECT_EQ(options.programLine, c.programLine) << shown;
        EXPECT_EQ(options.delay, c.delay) << shown;
        EXPECT_EQ(options.pictures, c.pictures) << shown;
        EXPECT_EQ(options.recursive, c.recursive) << shown;
        EXPECT_EQ(options.inTurn, c.inTurn) << shown;
        EXPECT_EQ(options.addToXscreensaver, c.addToXscreensaver) << shown;
    }
    const std::pair<std::vector<std::string>, std::string> bad[] = {
        {{"-s", "--delay"}, "orvanel: --delay needs a number of seconds (10 to 60)"},
        {{"--delay", "9"}, "orvanel: --delay: '9' is not a number of seconds from 10 to 60"},
        {{"--delay=61"}, "orvanel: --delay=61: '61' is not a number of seconds from 10 to 60"},
        {{"--delay", "30s"}, "orvanel: --delay: '30s' is not a number of seconds from 10 to 60"},
        {{"--delay", ""}, "orvanel: --delay: '' is not a number of seconds from 10 to 60"},
        {{"-s", "--pictures"}, "orvanel: --pictures needs a folder"},
        {{"--pictures="}, "orvanel: --pictures= needs a folder"},
    };
    for (const auto& [arguments, message] : bad) {
        PlatformOptions options;
        std::optional<std::string> error = ParseCommandLine(arguments, options);
        ASSERT_TRUE(error) << message;
        EXPECT_EQ(*error, message);
    }
}

TEST(PlatformOptions, WindowIdsAreHexWith0xOrDecimalWithin32Bits) {
    const std::pair<const char*, std::optional<uint32_t>> cases[] = {
        {"0x1", 1u},          {"0XaBc", 0xabcu},      {"4294967295", 0xffffffffu}, {"0xffffffff", 0xffffffffu},
        {"010", 10u},  // decimal, not octal
        {"0", std::nullopt},  {"0x", std::nullopt},   {"", std::nullopt},          {"4294967296", std::nullopt},
        {"-1", std::nullopt}, {"12a", std::nullopt},  {" 12", std::nullopt},       {"0x1g", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const auto& [text, id] : cases) EXPECT_EQ(ParseWindowId(text), id) << "'" << text << "'";
}

TEST(ProgramForms, AreTheProgramsOwnSpellings) {
    for (const char* line : {"/s", "/S", "-s", "-S", "s", "S"}) EXPECT_EQ(FormOf(line), ProgramForm::Saver) << line;
    for (const char* line : {"/c", "-C", "c"}) EXPECT_EQ(FormOf(line), ProgramForm::ConfigureOwned) << line;
    for (const char* line : {"", "/s ", " /s", "/s /c", "/p", "/a", "//s", "ss"})
        EXPECT_EQ(FormOf(line), ProgramForm::Configure) << "'" << line << "'";
}

struct WindowCase {
    const char* what;
    WindowRequest request;
    std::map<std::string, std::string> environment;
    uint32_t root;  // what the X display's root is; 0 for no display
    uint32_t window;
    int exitCode;
    bool screenRoot = false;
};

TEST(TargetWindow, TheOptionThenXscreensaversRootThenTheEnvironment) {
    const WindowCase cases[] = {
        {"nothing", {}, {}, 0x100, 0, 0},
        {"WIN16_WINDOW", {}, {{"WIN16_WINDOW", "0x42"}}, 0x100, 0x42, 0},
        {"XSCREENSAVER_WINDOW", {}, {{"XSCREENSAVER_WINDOW", "66"}}, 0x100, 66, 0},
        {"ours before xscreensaver's", {}, {{"WIN16_WINDOW", "0x42"}, {"XSCREENSAVER_WINDOW", "0x43"}}, 0, 0x42, 0},
        {"the option first", {0x7, false}, {{"WIN16_WINDOW", "0x42"}, {"XSCREENSAVER_WINDOW", "0x43"}}, 0x100, 0x7, 0},
        {"--window-id over --root", {0x7, true}, {{"XSCREENSAVER_WINDOW", "0x43"}}, 0x100, 0x7, 0},
        {"--root: the screen's root", {std::nullopt, true}, {{"WIN16_WINDOW", "0x42"}}, 0x100, 0x100, 0, true},
        {"--root: xscreensaver's virtual root", {std::nullopt, true}, {{"XSCREENSAVER_WINDOW", "0x43"}}, 0x100, 0x43, 0},
        {"--root without X", {std::nullopt, true}, {}, 0, 0, 1},
        {"a bad WIN16_WINDOW", {}, {{"WIN16_WINDOW", "window"}}, 0x100, 0, 2},
        {"an empty variable is none", {}, {{"WIN16_WINDOW", ""}, {"XSCREENSAVER_WINDOW", "0x43"}}, 0, 0x43, 0},
    };
    for (const WindowCase& c : cases) {
        auto environment = [&](const char* name) -> const char* {
            auto it = c.environment.find(name);
            return it == c.environment.end() ? nullptr : it->second.c_str();
        };
        WindowChoice choice = ChooseWindow(c.request, environment, [&] { return c.root; });
        EXPECT_EQ(choice.exitCode, c.exitCode) << c.what << ": " << choice.error;
        EXPECT_EQ(choice.window, c.window) << c.what;
        EXPECT_EQ(choice.screenRoot, c.screenRoot) << c.what;
        EXPECT_EQ(choice.error.empty(), c.exitCode == 0) << c.what << ": " << choice.error;
    }
    WindowChoice bad = ChooseWindow({}, [](const char* name) { return std::string(name) == "WIN16_WINDOW" ? "window" : nullptr; }, {});
    EXPECT_EQ(bad.error, "orvanel: WIN16_WINDOW='window' is not a window id (0x... or decimal)");
}

TEST(InstanceScope, NamesTheScreenOrWindowTheRunDrawsOn) {
    struct Case {
        bool headless;
        uint32_t window;
        const char* x;
        const char* wayland;
        const char* scope;
    } cases[] = {
        {true, 0, ":0", nullptr, "headless"},
        {true, 0x42, ":0", nullptr, "headless"},  // a headless run draws into no X window
        {false, 0, ":0", nullptr, "x11::0.0"},
        {false, 0, ":0.0", nullptr, "x11::0.0"},
        {false, 0, "unix:0", nullptr, "x11::0.0"},
        {false, 0, ":0.1", nullptr, "x11::0.1"},
        {false, 0, ":01.01", nullptr, "x11::1.1"},
        {false, 0, "host:10.0", nullptr, "x11:host:10.0"},
        {false, 0, "host:10", "wayland-0", "x11:host:10.0"},
        {false, 0x1a00007, ":0.1", nullptr, "x11::0/window:0x1a00007"},
        {false, 0x1a00007, ":0", nullptr, "x11::0/window:0x1a00007"},  // ids are per display, not screen
        {false, 0, nullptr, "wayland-1", "wayland:wayland-1"},
        {false, 0, "", nullptr, "wayland:wayland-0"},
        {false, 0, "/tmp/launch-x/org.x:0", nullptr, "x11:/tmp/launch-x/org.x:0.0"},
        {false, 0, "weird", nullptr, "x11:weird"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstanceScope(c.headless, c.window, c.x, c.wayland), c.scope)
            << c.headless << " " << c.window << " " << (c.x ? c.x : "(null)");
}

}  // namespace
}  // namespace win16::test
