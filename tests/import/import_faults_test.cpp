// orvanel-import under faults: two imports at once each keep what they report, a SIGKILL at
// any moment leaves control.ini with the old list or the new one (never a mix), SIGTERM and
// SIGINT remove the temporary pictures before the tool ends, and the next import removes what a
// SIGKILL left.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "import/import_fixture.h"

extern char** environ;

namespace {

using namespace import_test;
using namespace win16::test;
using Clock = std::chrono::steady_clock;

// An import running in the background, its output in files.
class Background {
public:
    Background(const std::vector<std::string>& args, const std::string& windir, const std::string& logs) : logs_(logs) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("WIN16_", 0) != 0) env.push_back(*e);
        env.push_back("WIN16_WINDIR=" + windir);
        std::vector<std::string> argv = {ORVANEL_IMPORT_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        pid_ = fork();
        if (pid_ == 0) {
            int out = open((logs + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open((logs + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> a, e;
            for (std::string& s : argv) a.push_back(s.data());
            for (std::string& s : env) e.push_back(s.data());
            a.push_back(nullptr);
            e.push_back(nullptr);
            execve(a[0], a.data(), e.data());
            _exit(127);
        }
    }
    ~Background() {
        if (pid_ > 0 && !done_) {
            kill(pid_, SIGKILL);
            Wait();
        }
    }
    void Signal(int sig) { kill(pid_, sig); }
    int Wait() {
        if (!done_) {
            while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
            }
            done_ = true;
        }
        return status_;
    }
    bool Running() {
        if (done_) return false;
        if (waitpid(pid_, &status_, WNOHANG) == pid_) done_ = true;
        return !done_;
    }
    std::string Out() const { return win16::test::ReadWholeFile(logs_ + ".out"); }
    std::string Err() const { return win16::test::ReadWholeFile(logs_ + ".err"); }

private:
    std::string logs_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool done_ = false;
};

class ImportFaultsTest : public ImportTest {
protected:
    // A photo of one colour, large enough that decoding and writing take a while.
    void Solid(const std::string& path, int n, const char* size = "1600x1200") {
        std::filesystem::create_directories(std::filesystem::path(Photo(path)).parent_path());
        char colour[16];
        std::snprintf(colour, sizeof colour, "#%02X%02X%02X", (n * 29 + 10) % 256, (n * 71) % 256, 128);
        ASSERT_NO_FATAL_FAILURE(Make(path, {"-size", size, std::string("xc:") + colour}));
    }
    static int RedOf(int n) { return (n * 29 + 10) % 256; }
    int Red(const std::string& name) {
        std::optional<Rgb> picture = Decode(Win(name));
        return picture ? picture->At(0, 0)[0] : -1;
    }
    // Hidden entries of the Windows directory other than the tool's lock: temporary files.
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(windir_.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string n = e->d_name;
                if (n[0] == '.' && n != "." && n != ".." && n != ".orvanel-import.lock") names.push_back(n);
            }
            closedir(d);
        }
        return names;
    }
    size_t TemporaryPictures() const {
        size_t n = 0;
        for (const std::string& t : Temporaries())
            if (t.find(".BMP.") != std::string::npos) ++n;
        return n;
    }
    // Polls until `ready` holds or the import ends; true when it held first.
    static bool Until(Background& import, const std::function<bool()>& ready) {
        const auto limit = Clock::now() + std::chrono::seconds(240);
        while (Clock::now() < limit) {
            if (ready()) return true;
            if (!import.Running()) return false;
        }
        return false;
    }
    std::string Control() const { return win16::test::ReadWholeFile(Win("control.ini")); }
};

// The BITMAPn=NAME lines an import printed, as (n, NAME).
std::vector<std::pair<int, std::string>> Reported(const std::string& out) {
    std::vector<std::pair<int, std::string>> lines;
    size_t at = 0;
    while ((at = out.find("BITMAP", at)) != std::string::npos) {
        size_t eq = out.find('=', at), space = out.find("  ", at);
        lines.emplace_back(std::stoi(out.substr(at + 6, eq - at - 6)), out.substr(eq + 1, space - eq - 1));
        at = out.find('\n', at);
    }
    return lines;
}

// Two --add imports started together, their photos of the same names: the second waits for the
// first, so every picture each reports as listed is listed under that number and holds its own
// photo. Three rounds, as the fault showed in three of three.
TEST_F(ImportFaultsTest, TwoAddImportsAtOnceKeepWhatEachReports) {
    for (int i = 1; i <= 3; ++i) {
        ASSERT_NO_FATAL_FAILURE(Solid("a/photo" + std::to_string(i) + ".png", i, "1200x900"));
        ASSERT_NO_FATAL_FAILURE(Solid("b/photo" + std::to_string(i) + ".png", 10 + i, "1200x900"));
    }
    int waited = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::filesystem::remove_all(windir_);
        std::filesystem::create_directories(windir_);
        Background a({"--size", "1024x768", "--add", Photo("a")}, windir_, work_ / "a");
        Background b({"--size", "1024x768", "--add", Photo("b")}, windir_, work_ / "b");
        int sa = a.Wait(), sb = b.Wait();
        ASSERT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0) << a.Err();
        ASSERT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0) << b.Err();
        waited += (a.Err() + b.Err()).find("waiting for it to finish") != std::string::npos;
        IniSection list = List();
        for (auto [import, first] : {std::make_pair(&a, 1), std::make_pair(&b, 11)}) {
            auto reported = Reported(import->Out());
            ASSERT_EQ(reported.size(), 3u) << import->Out();
            for (size_t k = 0; k < reported.size(); ++k) {
                const auto& [n, name] = reported[k];
                EXPECT_EQ(IniValue(list, "BITMAP" + std::to_string(n)), name) << import->Out();
                EXPECT_EQ(Red(name), RedOf(first + static_cast<int>(k))) << name << " holds another photo";
            }
        }
        EXPECT_EQ(Listed().size(), 6u);
    }
    std::printf("the second import waited for the first in %d of 3 rounds\n", waited);
}

// SIGKILL at moments spread over an import of eight photos, from the first temporary picture to
// the list's own write: control.ini is each time the old file, byte for byte, or holds the whole
// new list. Then one more import leaves no temporary file.
TEST_F(ImportFaultsTest, SigkillLeavesTheOldListOrTheNew) {
    ASSERT_NO_FATAL_FAILURE(Solid("old/first.png", 1, "64x48"));
    ASSERT_NO_FATAL_FAILURE(Solid("old/second.png", 2, "64x48"));
    for (int i = 1; i <= 8; ++i) ASSERT_NO_FATAL_FAILURE(Solid("new/p" + std::to_string(i) + ".png", 10 + i));
    std::vector<std::string> newList;
    for (int i = 1; i <= 8; ++i) newList.push_back("P" + std::to_string(i) + ".BMP");

    RunResult r = Import({"--size", "640x480", Photo("old")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string old = Control();
    const std::string imported = win16::test::ReadWholeFile(Win("imported.ini"));

    auto exists = [&](const std::string& name) { return access(Win(name).c_str(), F_OK) == 0; };
    struct Moment {
        const char* when;
        std::function<bool()> reached;
        int afterMicroseconds;
    } moments[] = {
        {"the first temporary picture", [&] { return TemporaryPictures() >= 1; }, 0},
        {"half the temporary pictures", [&] { return TemporaryPictures() >= 4; }, 0},
        {"imported.ini rewritten", [&] { return win16::test::ReadWholeFile(Win("imported.ini")) != imported; }, 0},
        {"a picture in place", [&] { return exists("P1.BMP"); }, 0},
        {"control.ini being written", [&] { return exists(".control.ini.new"); }, 0},
        {"all eight temporary pictures", [&] { return TemporaryPictures() >= 8; }, 0},
        {"all eight temporary pictures", [&] { return TemporaryPictures() >= 8; }, 300},
        {"all eight temporary pictures", [&] { return TemporaryPictures() >= 8; }, 1000},
        {"all eight temporary pictures", [&] { return TemporaryPictures() >= 8; }, 3000},
        {"all eight temporary pictures", [&] { return TemporaryPictures() >= 8; }, 10000},
        {"all eight temporary pictures", [&] { return TemporaryPictures() >= 8; }, 30000},
    };
    int oldLists = 0, newLists = 0;
    for (const Moment& m : moments) {
        SCOPED_TRACE(std::string(m.when) + " + " + std::to_string(m.afterMicroseconds) + " us");
        // Back to the old state: its list, its pictures, its record.
        ASSERT_TRUE(win16::test::WriteWholeFile(Win("control.ini"), old));
        ASSERT_TRUE(win16::test::WriteWholeFile(Win("imported.ini"), imported));
        for (const std::string& name : newList) std::filesystem::remove(Win(name));
        for (const std::string& name : Temporaries()) std::filesystem::remove(Win(name));
        Background import({"--size", "640x480", Photo("new")}, windir_, work_ / "kill");
        if (Until(import, m.reached)) {
            const auto at = Clock::now() + std::chrono::microseconds(m.afterMicroseconds);
            while (Clock::now() < at) {
            }
            import.Signal(SIGKILL);
        }
        import.Wait();
        std::string after = Control();
        if (after == old) {
            ++oldLists;
            continue;
        }
        ++newLists;
        EXPECT_EQ(Listed(), newList) << "a mixed list:\n" << after;
        for (size_t i = 0; i < newList.size(); ++i) EXPECT_EQ(Red(newList[i]), RedOf(11 + static_cast<int>(i)));
    }
    std::printf("killed %zu times: the old list %d times, the new %d times\n", std::size(moments), oldLists, newLists);

    r = Import({"--size", "640x480", Photo("new")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Listed(), newList);
    EXPECT_EQ(Temporaries(), std::vector<std::string>{}) << "left by the killed imports";
    EXPECT_EQ(Files(), newList) << "the old pictures go once unlisted";
}

// SIGTERM and SIGINT while the pictures are being written: the tool ends by that signal, its
// temporary pictures already gone and control.ini as it was. SIGKILL cannot be caught: what it
// leaves goes with the next import.
TEST_F(ImportFaultsTest, StoppedImportsLeaveNoTemporaryPicture) {
    for (int i = 1; i <= 8; ++i) ASSERT_NO_FATAL_FAILURE(Solid("new/p" + std::to_string(i) + ".png", i));
    const std::string old = "[ScreenSaver.ORVANEL]\r\nBITMAP1=mine.bmp\r\n";
    for (int sig : {SIGTERM, SIGINT, SIGKILL}) {
        SCOPED_TRACE(strsignal(sig));
        ASSERT_TRUE(win16::test::WriteWholeFile(Win("control.ini"), old));
        Background import({"--size", "640x480", Photo("new")}, windir_, work_ / "stop");
        ASSERT_TRUE(Until(import, [&] { return TemporaryPictures() >= 2; })) << import.Err();
        import.Signal(sig);
        int status = import.Wait();
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status) << ": " << import.Err();
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(Control(), old);
        if (sig == SIGKILL) {
            EXPECT_GE(TemporaryPictures(), 2u) << "the fixture meant them to be left";
        } else {
            EXPECT_EQ(Temporaries(), std::vector<std::string>{});
        }
    }
    RunResult r = Import({"--size", "640x480", Photo("new/p1.png")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Temporaries(), std::vector<std::string>{}) << "the killed import's pictures are still there";
    EXPECT_EQ(Listed(), std::vector<std::string>{"P1.BMP"});
}

}  // namespace
