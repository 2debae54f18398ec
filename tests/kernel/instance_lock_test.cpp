// The instance lock seen from two processes: a run on the same Windows directory (however it
// is spelt) sees the other; a run on another directory does not.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kernel/kernel_internal.h"
#include "support/temp_dir.h"

namespace {

using win16::test::FileExists;
using win16::test::ReadWholeFile;
using win16::test::TempDir;
using win16::test::WriteWholeFile;

using win16::kernel::PlatformSettings;

void UseWindowsDir(const std::string& dir) {
    PlatformSettings s = win16::kernel::Settings();
    s.windowsDir = dir;
    win16::kernel::SetSettings(s);
}

// A child process that claims the lock for dir, reports the result through a pipe and holds the
// lock until told to go.
class Holder {
public:
    explicit Holder(const std::string& dir) {
        if (pipe(report_) != 0 || pipe(release_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            UseWindowsDir(dir);
            char ok = win16::kernel::ClaimModuleInstance() ? 'y' : 'n';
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

TEST(InstanceLock, SecondRunOnTheSameWindowsDirectoryIsRefused) {
    TempDir a, b, lockDir;
    // Lock files go to the temporary directory; keep this test's own apart.
    const char* oldTmp = getenv("TMPDIR");
    std::string savedTmp = oldTmp ? oldTmp : "";
    setenv("TMPDIR", lockDir.Path().c_str(), 1);
    std::string link = b / "link-to-a";
    std::filesystem::create_directory_symlink(a.Path(), link);
    PlatformSettings saved = win16::kernel::Settings();
    {
        Holder holder(a.Path());
        ASSERT_EQ(holder.Result(), 'y');
        UseWindowsDir(a.Path());
        EXPECT_FALSE(win16::kernel::ClaimModuleInstance());
        UseWindowsDir(link);  // the same directory by another name
        EXPECT_FALSE(win16::kernel::ClaimModuleInstance());
        UseWindowsDir(b.Path());  // another directory: no conflict
        EXPECT_TRUE(win16::kernel::ClaimModuleInstance());
    }
    // The holder has ended: the lock is free again, and ours lasts.
    UseWindowsDir(a.Path());
    EXPECT_TRUE(win16::kernel::ClaimModuleInstance());
    EXPECT_TRUE(win16::kernel::ClaimModuleInstance());
    {
        Holder late(b.Path());
        EXPECT_EQ(late.Result(), 'y') << "the child inherited our claim on b, so it counts as ours";
    }
    // One lock file per Windows directory, named for the module.
    std::vector<std::string> locks;
    for (const auto& e : std::filesystem::directory_iterator(lockDir.Path())) locks.push_back(e.path().filename());
    ASSERT_EQ(locks.size(), 2u);
    EXPECT_EQ(locks[0].rfind("win16-ORVANEL-", 0), 0u);
    win16::kernel::SetSettings(saved);
    if (oldTmp) setenv("TMPDIR", savedTmp.c_str(), 1);
    else unsetenv("TMPDIR");
}

}  // namespace
