// The instance lock seen from two processes: a run on the same Windows directory (however it
// is spelt) and scope sees the other; a run on another directory or scope does not. The lock
// lives only where the user alone can write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "support/temp_dir.h"

namespace {

using namespace win16::test;

using win16::kernel::ClaimModuleInstance;
using win16::kernel::InstanceLockPath;
using win16::kernel::PlatformSettings;

void UseWindowsDir(const std::string& dir) {
    PlatformSettings s = win16::kernel::Settings();
    s.windowsDir = dir;
    win16::kernel::SetSettings(s);
}

// Sets an environment variable (or removes it, for nullopt) for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A child process that claims the lock for dir and scope, reports the result through a pipe and
// holds the lock until told to go.
class Holder {
public:
    Holder(const std::string& dir, const std::string& scope) {
        if (pipe(report_) != 0 || pipe(release_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            UseWindowsDir(dir);
            char ok = ClaimModuleInstance(scope) ? 'y' : 'n';
            (void)!write(report_[1], &ok, 1);
            char c;
            (void)!read(release_[0], &c, 1);
            _exit(0);
        }
        close(report_[1]);
        close(release_[0]);
    }
    char Result() {
        char c = '?';
        if (read(report_[0], &c, 1) != 1) return '?';
        return c;
    }
    ~Holder() {
        if (pid_ <= 0) return;
        char c = 'x';
        (void)!write(release_[1], &c, 1);
        int status = 0;
        waitpid(pid_, &status, 0);
        close(report_[0]);
        close(release_[1]);
    }

private:
    pid_t pid_ = -1;
    int report_[2] = {-1, -1};
    int release_[2] = {-1, -1};
};

// Runs body in a child process, so that the locks it claims go with it.
void InChild(const std::function<void()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's checks failed (see above)";
}

TEST(InstanceLock, SecondRunOnTheSameWindowsDirectoryAndScopeIsRefused) {
    TempDir a, b, runtime;
    ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.Path());
    std::string link = b / "link-to-a";
    std::filesystem::create_directory_symlink(a.Path(), link);
    PlatformSettings saved = win16::kernel::Settings();
    InChild([&] {
        {
            Holder holder(a.Path(), "x11::0.0");
            ASSERT_EQ(holder.Result(), 'y');
            struct Case {
                std::string dir, scope;
                bool claimed;
            } cases[] = {
                {a.Path(), "x11::0.0", false},  // the same directory and screen
                {link, "x11::0.0", false},      // the same directory by another name
                {a.Path(), "x11::0.1", true},   // another screen
                {a.Path(), "", true},           // no scope is a scope of its own
                {b.Path(), "x11::0.0", true},   // another directory
            };
            for (const Case& c : cases) {
                UseWindowsDir(c.dir);
                EXPECT_EQ(ClaimModuleInstance(c.scope), c.claimed) << c.dir << " scope '" << c.scope << "'";
            }
        }
        // The holder has ended: the lock is free again, and ours lasts.
        UseWindowsDir(a.Path());
        EXPECT_TRUE(ClaimModuleInstance("x11::0.0"));
        EXPECT_TRUE(ClaimModuleInstance("x11::0.0"));
        {
            Holder late(b.Path(), "x11::0.0");
            EXPECT_EQ(late.Result(), 'y') << "the child inherited our claim on b, so it counts as ours";
        }
    });
    // One lock file per Windows directory and scope, named for the module, readable by its owner only.
    std::vector<std::string> locks;
    for (const auto& e : std::filesystem::directory_iterator(runtime.Path())) {
        locks.push_back(e.path().filename());
        struct stat st;
        ASSERT_EQ(lstat(e.path().c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << e.path();
        EXPECT_EQ(st.st_mode & 0777, 0600u) << e.path();
    }
    ASSERT_EQ(locks.size(), 4u);
    for (const std::string& name : locks) EXPECT_EQ(name.rfind("win16-ORVANEL-", 0), 0u) << name;
    win16::kernel::SetSettings(saved);
}

// The lock files left in `dir`.
std::vector<std::string> LockFiles(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
    return names;
}

// A run's lock file goes with it however it ends; one a killed run left is removed by the next
// claim (of any scope), and one a live run holds is left alone.
TEST(InstanceLock, FilesOfEndedRunsDoNotStay) {
    struct Case {
        const char* name;
        int signal;  // how the holder ends: 0 by exit(), else this signal
        bool leftUntilNextClaim;
    } cases[] = {
        {"ended by exit", 0, false},
        {"ended by SIGTERM", SIGTERM, false},
        {"ended by SIGINT", SIGINT, false},
        {"killed by SIGKILL", SIGKILL, true},
    };
    TempDir win;
    PlatformSettings saved = win16::kernel::Settings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir runtime;
        ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.Path());
        int report[2], release[2];
        ASSERT_EQ(pipe(report), 0);
        ASSERT_EQ(pipe(release), 0);
        pid_t pid = fork();
        if (pid == 0) {
            UseWindowsDir(win.Path());
            char ok = ClaimModuleInstance("x11::0.0") ? 'y' : 'n';
            (void)!write(report[1], &ok, 1);
            char c;
            (void)!read(release[0], &c, 1);  // a signal ends the run here
            std::exit(0);
        }
        close(report[1]);
        close(release[0]);
        char ok = '?';
        ASSERT_EQ(read(report[0], &ok, 1), 1);
        close(report[0]);
        ASSERT_EQ(ok, 'y');
        EXPECT_EQ(LockFiles(runtime.Path()).size(), 1u);
        // A live holder's file survives another scope's claim.
        InChild([&] {
            UseWindowsDir(win.Path());
            EXPECT_TRUE(ClaimModuleInstance("x11::0.1"));
            EXPECT_FALSE(ClaimModuleInstance("x11::0.0"));
        });  // ends by _exit: its file stays, as a killed run's does
        if (c.signal) kill(pid, c.signal);
        else (void)!write(release[1], "x", 1);
        close(release[1]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (c.signal) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "the run ends by its signal";
        }
        // Left now: the other scope's file (its run died without removing it), and the holder's
        // when it was killed.
        EXPECT_EQ(LockFiles(runtime.Path()).size(), c.leftUntilNextClaim ? 2u : 1u);
        InChild([&] {
            UseWindowsDir(win.Path());
            EXPECT_TRUE(ClaimModuleInstance("x11::0.2"));
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        });
        EXPECT_EQ(LockFiles(runtime.Path()).size(), 0u) << "stale files were removed and the last run took its own";
    }
    win16::kernel::SetSettings(saved);
}

// Where the lock goes: $XDG_RUNTIME_DIR when it is the user's own, else a private directory
// under $TMPDIR, made 0700; a place anyone else can write is never used.
TEST(InstanceLock, LivesOnlyWhereTheUserAloneCanWrite) {
    const std::string uid = std::to_string(geteuid());
    struct Case {
        const char* name;
        // Prepares the runtime and temporary directories; returns the expected lock directory
        // ("" when none may be used).
        std::function<std::string(const TempDir& runtime, const TempDir& tmp)> setUp;
        bool runtimeSet;
    } cases[] = {
        {"the runtime directory", [](const TempDir& runtime, const TempDir&) { return runtime.Path(); }, true},
        {"no runtime directory: a private one under TMPDIR",
         [&](const TempDir&, const TempDir& tmp) { return tmp / ("win16-" + uid); }, false},
        {"a runtime directory others can write is passed over",
         [&](const TempDir& runtime, const TempDir& tmp) {
             chmod(runtime.Path().c_str(), 0777);
             return tmp / ("win16-" + uid);
         },
         true},
        {"a private directory others can write is refused",
         [&](const TempDir&, const TempDir& tmp) {
             mkdir((tmp / ("win16-" + uid)).c_str(), 0700);
             chmod((tmp / ("win16-" + uid)).c_str(), 0773);
             return std::string();
         },
         false},
        {"a link in the place of the private directory is refused",
         [&](const TempDir&, const TempDir& tmp) {
             mkdir((tmp / "elsewhere").c_str(), 0700);
             symlink((tmp / "elsewhere").c_str(), (tmp / ("win16-" + uid)).c_str());
             return std::string();
         },
         false},
        {"a plain file in the place of the private directory is refused",
         [&](const TempDir&, const TempDir& tmp) {
             WriteWholeFile(tmp / ("win16-" + uid), "x");
             return std::string();
         },
         false},
    };
    TempDir win;
    PlatformSettings saved = win16::kernel::Settings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir runtime, tmp;
        std::string expected = c.setUp(runtime, tmp);
        ScopedEnv xdg("XDG_RUNTIME_DIR", c.runtimeSet ? std::optional<std::string>(runtime.Path()) : std::nullopt);
        ScopedEnv tmpdir("TMPDIR", tmp.Path());
        UseWindowsDir(win.Path());
        std::string path = InstanceLockPath("headless");
        if (expected.empty()) {
            EXPECT_EQ(path, "");
        } else {
            EXPECT_EQ(std::filesystem::path(path).parent_path().string(), expected);
            struct stat st;
            ASSERT_EQ(lstat(expected.c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_mode & 077, 0u) << "the lock directory must be the user's alone";
        }
        // Whatever the place, this run is not stopped.
        InChild([] { EXPECT_TRUE(ClaimModuleInstance("headless")); });
    }
    win16::kernel::SetSettings(saved);
}

}  // namespace
