// Start-up: the command line chooses the mode, the dialog's owner and the exit code; a second
// instance never makes a second saver; the F1 hook lives exactly as long as the run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/window_dump.h"
#include "kernel/kernel.h"
#include "startup/startup.h"
#include "support/headless_session.h"
#include "support/program_start.h"
#include "support/run_orvanel.h"
#include "support/temp_dir.h"

namespace {

using namespace win16::test;

// Checks start-up at two levels. The EntryProcedure tests call WinMain or RunConfigureDialog in
// this process under a HeadlessSession whose script dumps the windows and then presses a key, and
// look in the parsed dump for the dialog by this caption or for the saver by its class. The
// ProgramExitCode tests start the real executable and judge it by exit code and dump. For the lock
// tests a holder must have the lock before the executable starts and keep it until the run has
// ended.
const char kConfigureCaption[] = "Orvanel  -  Version 1.2  (Nov. 1994)";

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A missing file is a recorded failure, not a stop, and the empty text is parsed like any other.
Dump ReadDump(const std::string& path) {
    std::string text;
    EXPECT_TRUE(ReadWholeFile(path, text)) << "no dump at " << path;
    return ParseDump(text);
}

// Writes the handle as the dumps do, with at least four digits, so that owner fields can be
// compared as text: 0x2A becomes "0x002A". Six characters and the terminator fit the buffer of 8.
std::string HexHandle(HWND hwnd) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%04X", HANDLE_WORD(hwnd));
    return buffer;
}

// Runs the entry procedure in this process with another window active, as the control panel
// would be; the script dumps the windows and presses Escape.
struct EntryRun {
    // The two numbers start at -1, which no test expects, so a value that was not filled in cannot
    // pass.
    int result = -1;
    Dump dump;
    std::string ownerHandle;
    long hooksAfter = -1;
    bool saverWindowSet = false;
};

EntryRun RunEntry(const char* commandLine, const std::vector<std::string>& moreSteps) {
    EntryRun run;
    TempDir win;
    // The dump comes first, while the saver or dialog is still up; the caller's steps then end it.
    // Without such a key WinMain would have no input to return on.
    std::vector<std::string> script = {"dump " + (win / "dump.txt")};
    script.insert(script.end(), moreSteps.begin(), moreSteps.end());
    // Declared after the directory, so the session is destroyed first, while its Windows directory
    // still exists.
    HeadlessSession session({.script = script, .windowsDir = win.Path()});

    WNDCLASS wc = {};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = win16::kernel::ModuleInstance();
    wc.lpszClassName = "ControlPanelStandIn";
    RegisterClass(&wc);
    HWND owner = CreateWindow("ControlPanelStandIn", "Control Panel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                              200, NULL, NULL, wc.hInstance, NULL);
    // The configuration forms take the active window as owner, so this one has to be active before
    // WinMain runs.
    SetActiveWindow(owner);
    run.ownerHandle = HexHandle(owner);

    // The global may still hold the window of an earlier call, and saverWindowSet would then be
    // true for a dialog run.
    SaverWindow = NULL;
    // WinMain takes a writable command line, so the constant argument is copied; snprintf would
    // cut anything over 63 characters.
    char line[64];
    std::snprintf(line, sizeof line, "%s", commandLine);
    run.result = WinMain(win16::kernel::ModuleInstance(), NULL, line, SW_SHOWNORMAL);
    run.saverWindowSet = SaverWindow != NULL;
    run.hooksAfter = session.Counts().hooks;
    // Read before returning, because the directory goes with this function.
    run.dump = ReadDump(win / "dump.txt");
    return run;
}

TEST(EntryProcedure, SaverFormsMakeTheSaverWindow) {
    for (const char* argument : {"/s", "/S", "-s", "-S", "s", "S"}) {
        SCOPED_TRACE(std::string("argument \"") + argument + "\"");
        EntryRun run = RunEntry(argument, {"key SPACE"});
        EXPECT_EQ(run.result, 0);
        EXPECT_TRUE(run.saverWindowSet);
        EXPECT_FALSE(run.dump.Window(kConfigureCaption)) << run.dump.raw;
        bool found = false;
        for (const auto& w : run.dump.windows) {
            // The saver window has no caption to search for, so the top-level windows (depth 0)
            // are gone through by class name.
            if (w.depth != 0 || w.Field("class") != "WindowsScreenSaverClass") continue;
            found = true;
            EXPECT_EQ(w.Field("rect"), "0,0,640,480");
            // 0x80000000 for WS_POPUP plus 0x10000000 for WS_VISIBLE; any border or caption bit
            // would change the sum.
            EXPECT_EQ(w.Style(), 0x90000000ul) << "WS_POPUP and WS_VISIBLE";
            EXPECT_EQ(w.Field("exstyle"), "0x00000008") << "WS_EX_TOPMOST";
            EXPECT_EQ(w.Field("text"), "");
        }
        EXPECT_TRUE(found) << run.dump.raw;
        EXPECT_EQ(run.hooksAfter, 0) << "the hook is removed at the end";
    }
}

TEST(EntryProcedure, ConfigurationFormsOpenTheDialogOwnedByTheActiveWindow) {
    for (const char* argument : {"/c", "/C", "-c", "-C", "c", "C"}) {
        SCOPED_TRACE(std::string("argument \"") + argument + "\"");
        EntryRun run = RunEntry(argument, {"key ESCAPE"});
        EXPECT_EQ(run.result, 1);
        EXPECT_FALSE(run.saverWindowSet);
        const auto* dialog = run.dump.Window(kConfigureCaption);
        // ASSERT, because the pointer is dereferenced on the next line.
        ASSERT_TRUE(dialog) << run.dump.raw;
        EXPECT_EQ(dialog->Field("owner"), run.ownerHandle);
        EXPECT_NE(run.dump.raw.find("hooks=1"), std::string::npos) << "the F1 hook is in place during the dialog";
        EXPECT_EQ(run.hooksAfter, 0);
    }
}

TEST(EntryProcedure, AnyOtherArgumentOpensTheDialogWithoutOwner) {
    // The match is on the whole argument: a space before or after, a second letter or a doubled
    // slash is enough to miss it. In "/c:12" and "/c 12" the number is not taken as an owner
    // either.
    for (const char* argument : {"", "/s ", " /s", "/c:12", "/c 12", "x", "/sc", "//s", "/x", "saver"}) {
        SCOPED_TRACE(std::string("argument \"") + argument + "\"");
        EntryRun run = RunEntry(argument, {"key ESCAPE"});
        EXPECT_EQ(run.result, 1);
        EXPECT_FALSE(run.saverWindowSet);
        const auto* dialog = run.dump.Window(kConfigureCaption);
        ASSERT_TRUE(dialog) << run.dump.raw;
        EXPECT_EQ(dialog->Field("owner"), "0x0000");
    }
}

TEST(EntryProcedure, RunConfigureDialogUsesTheOwnerOnlyWhenAsked) {
    TempDir win;
    // One script serves both dialogs: the first Escape closes the owned one, and the remaining
    // steps wait for the second.
    HeadlessSession session({.script = {"dump " + (win / "with.txt"), "key ESCAPE", "dump " + (win / "without.txt"),
                                        "key ESCAPE"},
                             .windowsDir = win.Path()});
    win16::test::StartProgram();
    WNDCLASS wc = {};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = AppInstance;
    wc.lpszClassName = "ControlPanelStandIn";
    RegisterClass(&wc);
    HWND owner = CreateWindow("ControlPanelStandIn", "Control Panel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                              200, NULL, NULL, AppInstance, NULL);
    SetActiveWindow(owner);
    EXPECT_EQ(RunConfigureDialog(AppInstance, TRUE), 1);
    // Made active again after the first dialog, so an owner is available and FALSE alone accounts
    // for its absence.
    SetActiveWindow(owner);
    EXPECT_EQ(RunConfigureDialog(AppInstance, FALSE), 1);
    EXPECT_EQ(ReadDump(win / "with.txt").Window(kConfigureCaption)->Field("owner"), HexHandle(owner));
    EXPECT_EQ(ReadDump(win / "without.txt").Window(kConfigureCaption)->Field("owner"), "0x0000");
    EXPECT_EQ(session.Counts().windows.live, 1) << "the dialogs are gone, the stand-in is left";
}

// The real executable, as the control panel starts it.
TEST(ProgramExitCode, ConfigurationEndsWithOneOnOkAndCancel) {
    for (const char* key : {"RETURN", "ESCAPE"}) {
        TempDir win;
        auto r = RunOrvanel({"/c"}, win.Path(), {"dump " + (win / "d.txt"), std::string("key ") + key});
        EXPECT_EQ(r.exitCode, 1) << key << "\n" << r.err;
        EXPECT_TRUE(ParseDump(win.Read("d.txt")).Window(kConfigureCaption)) << win.Read("d.txt");
    }
}

TEST(ProgramExitCode, SaverEndsWithZero) {
    TempDir win;
    // Half a second lies well before a first tick, so the dump shows the saver while it is still
    // waiting.
    auto r = RunOrvanel({"/s"}, win.Path(), {"wait 500", "dump " + (win / "d.txt"), "key SPACE"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(win.Read("d.txt").find("class=\"WindowsScreenSaverClass\""), std::string::npos) << win.Read("d.txt");
}

TEST(ProgramExitCode, NoArgumentOpensTheDialog) {
    TempDir win;
    auto r = RunOrvanel({}, win.Path(), {"dump " + (win / "d.txt"), "key ESCAPE"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(ParseDump(win.Read("d.txt")).Window(kConfigureCaption)) << win.Read("d.txt");
}

// The scope the executable claims its instance lock under for a headless run.
const char kHeadlessScope[] = "headless";

// While another instance holds the Windows directory, a saver start makes no window and ends
// with 0 before its script runs; the same holds with the lock in the runtime directory or in
// the private directory under TMPDIR.
TEST(ProgramExitCode, SecondSaverEndsAtOnce) {
    for (bool runtimeDir : {true, false}) {
        SCOPED_TRACE(runtimeDir ? "XDG_RUNTIME_DIR" : "TMPDIR");
        // The environment and the claimed instance belong to the whole process, so each round runs
        // isolated and leaves nothing for the next.
        win16::test::RunIsolated([runtimeDir] {
            TempDir win, runtime;
            if (runtimeDir) setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
            else unsetenv("XDG_RUNTIME_DIR");
            HeadlessSession session({.windowsDir = win.Path()});
            // Claimed before the executable starts, for the same Windows directory and under the
            // same scope; a difference in either would be another lock.
            ASSERT_TRUE(win16::kernel::ClaimModuleInstance(kHeadlessScope)) << "this process stands for the first instance";
            auto r = RunOrvanel({"/s"}, win.Path(), {"dump " + (win / "d.txt"), "key SPACE"});
            EXPECT_EQ(r.exitCode, 0) << r.err;
            // The dump is the script's first step, so its absence shows that the script did not
            // begin. The exit code cannot show this, as a normal saver run ends with 0 too.
            EXPECT_FALSE(win.Exists("d.txt")) << "the second saver must not wait for input: " << win.Read("d.txt");
        });
    }
}

// Another account ("nobody", through runuser) holding a lock where ours would be: in a private
// directory it made before us, or as a file of its own in our runtime directory. Neither is
// trusted, so the saver comes up.
class ForeignHolder {
public:
    explicit ForeignHolder(const std::string& lockPath) {
        pid_ = fork();
        if (pid_ == 0) {
            // A process group of its own lets the destructor reach runuser and whatever it starts.
            // The sleeping process inherits the locked file, so ending runuser alone could leave
            // the lock held.
            setpgid(0, 0);
            execlp("runuser", "runuser", "-u", "nobody", "--", "flock", lockPath.c_str(), "sleep", "60",
                   static_cast<char*>(nullptr));
            // Reached when execlp fails; _exit leaves without running the test program's own exit
            // handlers in the child.
            _exit(127);
        }
        // Held once our own non-blocking attempt on the same file fails.
        for (int i = 0; i < 500 && !held_; ++i) {
            // Up to 500 tries 10 ms apart, about five seconds. Until the file exists open fails
            // and the loop goes on. If the probe itself gets the lock, close gives it back, and
            // the flock command, which waits for its turn, is merely delayed.
            int fd = open(lockPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                held_ = flock(fd, LOCK_EX | LOCK_NB) != 0;
                close(fd);
            }
            if (!held_) usleep(10000);
        }
    }
    ~ForeignHolder() {
        // Needed when fork failed: with pid_ at -1, the second kill would signal every process
        // this account may reach.
        if (pid_ <= 0) return;
        kill(-pid_, SIGKILL);
        // Covers a child that has not yet reached setpgid, when the group does not exist and the
        // first kill finds nothing. waitpid then collects it.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    bool Held() const { return held_; }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

TEST(ProgramExitCode, AnotherAccountsLockDoesNotStopTheSaver) {
    if (geteuid() != 0 || system("command -v runuser >/dev/null && command -v flock >/dev/null") != 0)
        GTEST_SKIP() << "acting as another account needs root, runuser and flock; not tested here";
    struct Case {
        const char* name;
        bool runtimeDir;  // the lock would be in XDG_RUNTIME_DIR (else the private one under TMPDIR)
    } cases[] = {
        {"nobody made the private directory under a shared TMPDIR and holds a lock in it", false},
        {"nobody owns and holds a lock file in the runtime directory", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir win, shared;
        // A shared temporary directory as /tmp is, and a runtime directory others may enter.
        ASSERT_EQ(chmod(shared.Path().c_str(), c.runtimeDir ? 0711 : 01777), 0);
        std::string lockName;
        {
            // The name the lock would have here, found where it may be made.
            TempDir probe;
            // Uses the same Windows directory as the real run, so the name is the one the
            // executable will look for. It comes back through a file rather than the captured
            // lockName, and needs no memory shared with the isolated code.
            win16::test::RunIsolated([&] {
                setenv("XDG_RUNTIME_DIR", probe.Path().c_str(), 1);
                HeadlessSession session({.windowsDir = win.Path()});
                std::string path = win16::kernel::InstanceLockPath(kHeadlessScope);
                ASSERT_FALSE(path.empty());
                win16::test::WriteWholeFile(probe / "name", path.substr(path.rfind('/') + 1));
            });
            lockName = probe.Read("name");
            ASSERT_FALSE(lockName.empty());
        }
        std::string lockPath;
        std::vector<std::pair<std::string, std::string>> env;
        if (c.runtimeDir) {
            lockPath = shared / lockName;
            // With mode 0711 nobody may enter the directory but not create files in it, so the
            // file is made here and then given to 65534, the usual id of nobody on Linux.
            shared.Write(lockName, "");
            ASSERT_EQ(chown(lockPath.c_str(), 65534, 65534), 0);
            env = {{"XDG_RUNTIME_DIR", shared.Path()}};
        } else {
            // The directory name carries our own user id, not that of nobody: for root it is
            // "win16-0". Mode 01777 on the parent is what lets nobody make it first.
            std::string dir = shared / ("win16-" + std::to_string(geteuid()));
            ASSERT_EQ(system(("runuser -u nobody -- mkdir -m 0755 '" + dir + "'").c_str()), 0);
            lockPath = dir + "/" + lockName;
            env = {{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", shared.Path()}};
        }
        // Lives to the end of the round, so the lock is held for the whole run below.
        ForeignHolder holder(lockPath);
        ASSERT_TRUE(holder.Held()) << "nobody could not take " << lockPath;
        auto r = RunOrvanel({"/s"}, win.Path(), {"dump " + (win / "d.txt"), "key SPACE"}, env);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // Exit code 0 would also come from a saver that gave way to another instance; the window
        // in the dump is what tells the two apart.
        EXPECT_NE(win.Read("d.txt").find("class=\"WindowsScreenSaverClass\""), std::string::npos)
            << "the saver took another account's lock for a running instance\n" << r.err;
    }
}

}  // namespace
