// The headless display on its own: how Wait moves the virtual clock and runs the steps, how a
// run ends when the script or the program runs out first, and how the start-up picks a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "display/headless_display.h"
#include "session/open_display.h"
#include "kernel/kernel.h"
#include "support/temp_dir.h"
#include "win16.h"

namespace win16::test {
namespace {

// Parses for a 640x480 screen, the size the displays below are built with. The message is streamed
// only when the check fails, so the empty optional is not dereferenced on success.
display::Script Parsed(const std::vector<std::string>& lines) {
    display::Script script;
    std::optional<display::ScriptError> error = display::ParseScript(lines, 640, 480, script);
    EXPECT_FALSE(error.has_value()) << error->message;
    return script;
}

// How the script stopped the run, or {-1, ""} while it runs.
display::RunEnd Stop(const display::HeadlessDisplay& d) { return d.StopReason().value_or(display::RunEnd{-1, {}}); }

TEST(HeadlessWait, AdvancesToEachDeadlineBeforeTheWaitEnds) {
    // The clock mode is shared by the whole process, so each test sets the one it needs before it
    // builds a display or reads the time.
    kernel::SetVirtualClock(true);
    display::HeadlessDisplay d(640, 480, Parsed({"wait 1000", "key A"}));
    uint32_t start = kernel::Now();

    // A timer due at +300 ends the first Wait there, one at +1000 (the wait's end) too; a
    // deadline beyond the wait lets the wait finish and the next step (input) run.
    ASSERT_TRUE(d.Wait(start + 300));
    EXPECT_EQ(kernel::Now(), start + 300);
    // A wait that was cut short is still the current step, so both steps count as left with 300 of
    // its 1000 ms gone.
    EXPECT_EQ(d.StepsLeft(), 2);
    ASSERT_TRUE(d.Wait(start + 1000));
    EXPECT_EQ(kernel::Now(), start + 1000);
    EXPECT_EQ(d.StepsLeft(), 1);  // the wait ended with that timer
    display::Event e;
    EXPECT_FALSE(d.NextEvent(e));
    // With no time left to pass, the key step runs and Wait returns for its input. The deadline at
    // +5000 plays no part, so the clock stays at +1000.
    ASSERT_TRUE(d.Wait(start + 5000));
    EXPECT_EQ(kernel::Now(), start + 1000) << "input steps take no time";
    ASSERT_TRUE(d.NextEvent(e));
    EXPECT_EQ(e.kind, display::EventKind::KeyDown);
    EXPECT_EQ(e.vk, 'A');
    EXPECT_EQ(e.time, start + 1000);
    ASSERT_TRUE(d.NextEvent(e));
    EXPECT_EQ(e.kind, display::EventKind::KeyUp);
    EXPECT_FALSE(d.NextEvent(e));

    // Used up: the run stops, and the timer at +5000 is never reached.
    EXPECT_FALSE(d.Wait(start + 5000));
    // Time does not jump ahead to the deadline once the script is used up.
    EXPECT_EQ(kernel::Now(), start + 1000);
    EXPECT_EQ(Stop(d).exitCode, 124);
    EXPECT_EQ(Stop(d).message, "orvanel: script used up while the program waits (after line 2)");
    EXPECT_FALSE(d.Wait(std::nullopt)) << "a stopped run stays stopped";
}

// Queued input and a deadline already reached both come before the script. This keeps a step from
// running until the program has taken the input of the step before it.
TEST(HeadlessWait, ReturnsAtOnceWhileEventsWaitOrATimerIsDue) {
    kernel::SetVirtualClock(true);
    display::HeadlessDisplay d(640, 480, Parsed({"mouse 1 2", "wait 50"}));
    uint32_t start = kernel::Now();
    ASSERT_TRUE(d.Wait(std::nullopt));
    EXPECT_EQ(d.StepsLeft(), 1);
    ASSERT_TRUE(d.Wait(std::nullopt)) << "the mouse move is still waiting";
    EXPECT_EQ(d.StepsLeft(), 1) << "no step runs while input waits";
    display::Event e;
    ASSERT_TRUE(d.NextEvent(e));
    // The clock still reads start, so a deadline equal to the present time counts as reached and
    // wait 50 is not begun.
    EXPECT_TRUE(d.Wait(start)) << "a deadline already reached";
    EXPECT_EQ(d.StepsLeft(), 1);
    // Without a deadline nothing cuts the wait short: the clock moves the full 50 ms, then Wait
    // finds no further step and returns false.
    EXPECT_FALSE(d.Wait(std::nullopt)) << "wait 50 runs, then the script is used up";
    EXPECT_EQ(kernel::Now(), start + 50);
}

TEST(HeadlessWait, EndStopsTheScriptAndNamesItsLine) {
    kernel::SetVirtualClock(true);
    display::HeadlessDisplay d(640, 480, Parsed({"wait 5", "", "end", "key A"}));
    EXPECT_FALSE(d.Wait(std::nullopt));
    EXPECT_EQ(Stop(d).exitCode, 124);
    EXPECT_EQ(Stop(d).message, "orvanel: script used up while the program waits (after line 3)");
    // The program then ends through its message loop; the run ends with the stop, not its code.
    display::RunEnd end = d.ProgramEnded(0);
    // The program's own 0 is replaced by the stop's 124, so a run whose script gave out cannot
    // pass for a success.
    EXPECT_EQ(end.exitCode, 124);
    EXPECT_EQ(end.message, Stop(d).message);
}

TEST(HeadlessWait, WithoutAScriptSleepsOnTheRealClockUntilTheDeadline) {
    kernel::SetVirtualClock(false);
    display::HeadlessDisplay d(640, 480, std::nullopt);
    uint32_t deadline = kernel::Now() + 20;
    ASSERT_TRUE(d.Wait(deadline));
    // The signed difference stays right if the 32-bit clock wraps during the sleep: a deadline of
    // 0xFFFFFFFE and a time of 5 give 7, where comparing the values directly would say it was too
    // early.
    EXPECT_GE(static_cast<int32_t>(kernel::Now() - deadline), 0);
    display::Event e;
    EXPECT_FALSE(d.NextEvent(e));
    // Puts the shared clock back to virtual, so that later tests in this process do not run on
    // real time.
    kernel::SetVirtualClock(true);
}

TEST(HeadlessProgramEnd, ReportsTheStepsNotRun) {
    kernel::SetVirtualClock(true);
    display::HeadlessDisplay d(640, 480, Parsed({"key A", "wait 100", "key B", "end", "key C"}));
    ASSERT_TRUE(d.Wait(kernel::Now() + 10));  // key A runs; the wait then starts and is cut short
    display::Event e;
    // The queue has to be emptied first. Wait returns at once while events are queued, so the
    // second call would otherwise never start the wait step.
    while (d.NextEvent(e)) {
    }
    ASSERT_TRUE(d.Wait(kernel::Now() + 10));
    // The two steps are the unfinished wait 100 and key B. The end line is no step itself, and key
    // C behind it is not read.
    display::RunEnd end = d.ProgramEnded(3);
    EXPECT_EQ(end.exitCode, 3);
    EXPECT_EQ(end.message, "orvanel: program ended with 3; 2 script steps not run");

    // Counts steps, not events: key A has run although its key-down and key-up were never taken
    // from the queue, so nothing is reported.
    display::HeadlessDisplay done(640, 480, Parsed({"key A"}));
    ASSERT_TRUE(done.Wait(std::nullopt));
    end = done.ProgramEnded(0);
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_EQ(end.message, "") << "nothing to say when every step ran";
}

// ---- Choosing the display from the platform settings ----

TEST(DisplayChoice, AScriptThatDoesNotParseStopsTheStartWithItsLine) {
    test::TempDir dir;
    dir.Write("steps.txt", "wait 10\nkey RETURN\nshot here.bmp\n");
    kernel::PlatformSettings settings;
    settings.display = "headless";
    settings.script = dir / "steps.txt";
    session::DisplayChoice choice = session::OpenDisplay(settings);
    EXPECT_FALSE(choice.display);
    EXPECT_EQ(choice.exitCode, 2);
    EXPECT_EQ(choice.error, "script line 3: shot writes PNG files: the name must end in .png");

    // A script that cannot be read gives the same exit code, 2, as one that does not parse. The
    // choice that finds no usable display gives 1.
    settings.script = dir / "missing.txt";
    choice = session::OpenDisplay(settings);
    EXPECT_EQ(choice.exitCode, 2);
    EXPECT_NE(choice.error.find("cannot read the script"), std::string::npos) << choice.error;
}

TEST(DisplayChoice, HeadlessTakesTheScreenSizeAndAScriptMeansHeadless) {
    test::TempDir dir;
    dir.Write("steps.txt", "mouse 799 599\n");
    kernel::PlatformSettings settings;
    // settings.display stays empty, so the script alone selects the headless display. Position
    // 799,599 also shows that the script is parsed against the configured 800x600, since it would
    // be refused on a 640x480 screen.
    settings.script = dir / "steps.txt";
    settings.screenWidth = 800;
    settings.screenHeight = 600;
    session::DisplayChoice choice = session::OpenDisplay(settings, {.fullScreen = true});
    ASSERT_TRUE(choice.display) << choice.error;
    EXPECT_EQ(choice.display->ScreenSize().width, 800);
    EXPECT_EQ(choice.display->ScreenSize().height, 600);
    EXPECT_TRUE(kernel::ClockIsVirtual());

    settings.script.clear();
    settings.display = "headless";
    // Zero means no size was given, and the display falls back to 640x480.
    settings.screenWidth = settings.screenHeight = 0;
    choice = session::OpenDisplay(settings);
    ASSERT_TRUE(choice.display);
    EXPECT_EQ(choice.display->ScreenSize().width, 640);
    EXPECT_EQ(choice.display->ScreenSize().height, 480);
}

TEST(DisplayChoice, WithoutADesktopOrAKnownDisplayNothingStarts) {
    kernel::PlatformSettings settings;
    settings.display = "vga";
    session::DisplayChoice choice = session::OpenDisplay(settings);
    EXPECT_FALSE(choice.display);
    EXPECT_EQ(choice.exitCode, 1);
    EXPECT_NE(choice.error.find("unknown display 'vga'"), std::string::npos) << choice.error;

    // Copied into strings before the variables are removed, because a pointer from getenv may no
    // longer be valid after unsetenv.
    std::string x = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    settings.display.clear();
    choice = session::OpenDisplay(settings);
    // Restored straight after the call under test, ahead of the checks, so the rest of the process
    // sees its desktop variables again.
    if (!x.empty()) setenv("DISPLAY", x.c_str(), 1);
    if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    EXPECT_FALSE(choice.display);
    EXPECT_EQ(choice.exitCode, 1);
    EXPECT_EQ(choice.error, "orvanel: no display available; set WIN16_DISPLAY=headless to run without one");
}

}  // namespace
}  // namespace win16::test
