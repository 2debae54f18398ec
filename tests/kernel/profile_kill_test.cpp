// A settings write that is cut short by the process being killed never leaves a broken
// "control.ini": a child rewrites one key over and over with values of very different lengths,
// and the parent kills it with SIGKILL at many random moments. After every kill the file is
// exactly the old text or the new text, byte for byte, and a stale temporary file never stands
// in for it. A copy the killed writer left (it holds the password) has the file's own mode and
// is gone after the next write.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "support/temp_dir.h"
#include "win16.h"

namespace {

using namespace win16::test;

// The value of key "Big" in each of the two versions: long enough that writing the file takes
// several write calls' worth of time, and different in length so that a torn write shows.
std::string Value(int version) { return std::string(version == 0 ? 150000 : 90001, version == 0 ? 'a' : 'b'); }

// Other sections and keys around the one that changes; they must survive every kill.
std::string FileText(int version) {
    return "[Desktop]\r\nPattern=(None)\r\n\r\n[ScreenSaver.ORVANEL]\r\nSpeed=17\r\nBig=" + Value(version) +
           "\r\nBITMAP1=forest.bmp\r\n\r\n[ScreenSaver]\r\nPassword=XYZ\r\n";
}

void Sleep(long microseconds) {
    timespec ts{microseconds / 1000000, (microseconds % 1000000) * 1000};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

// The child: the two versions in turn, for ever, through the platform's write.
[[noreturn]] void WriteForever(const std::string& ini) {
    for (int version = 1;; version ^= 1)
        WritePrivateProfileString("ScreenSaver.ORVANEL", "Big", Value(version).c_str(), ini.c_str());
}

mode_t ModeOf(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::vector<std::string> OtherNames(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        if (e.path().filename() != "control.ini") names.push_back(e.path().filename());
    return names;
}

TEST(ProfileKillTest, KilledWriterLeavesOldOrNewFileWhole) {
    TempDir dir;
    const std::string ini = dir / "control.ini";
    WriteWholeFile(ini, FileText(0));
    // Readable by the group but not by others: the temporary copy must not be more open.
    chmod(ini.c_str(), 0640);
    const std::string versions[2] = {FileText(0), FileText(1)};

    // How long one write takes on this machine, so that the kills spread over whole writes.
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(WritePrivateProfileString("ScreenSaver.ORVANEL", "Big", Value((i + 1) & 1).c_str(), ini.c_str()));
    long perWrite = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                        .count() / 4;
    ASSERT_EQ(ReadWholeFile(ini), versions[0]);

    std::mt19937 random(20240601);
    std::uniform_int_distribution<long> delay(0, 3 * perWrite + 200);
    int seen[2] = {0, 0};
    int copiesLeft = 0;
    const int kKills = 200;
    for (int kill_ = 0; kill_ < kKills; ++kill_) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) WriteForever(ini);
        Sleep(delay(random));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended on its own";

        std::string now = ReadWholeFile(ini);
        int which = now == versions[0] ? 0 : now == versions[1] ? 1 : -1;
        ASSERT_NE(which, -1) << "kill " << kill_ << " after " << perWrite << " us a write: control.ini is "
                             << now.size() << " bytes, neither version";
        ++seen[which];
        // The reader's view agrees: the surrounding keys are all there.
        char buf[32];
        GetPrivateProfileString("ScreenSaver", "Password", "", buf, sizeof buf, ini.c_str());
        ASSERT_STREQ(buf, "XYZ");
        // A killed writer's copy, if any, is no more open than the file; the next write removes it.
        std::vector<std::string> others = OtherNames(dir);
        ASSERT_LE(others.size(), 1u) << "more than one copy beside control.ini";
        if (!others.empty()) {
            ++copiesLeft;
            EXPECT_EQ(ModeOf(dir / others[0]), 0640u) << others[0];
        }
        ASSERT_TRUE(WritePrivateProfileString("ScreenSaver.ORVANEL", "Big", Value(which ^ 1).c_str(), ini.c_str()));
        ASSERT_EQ(ReadWholeFile(ini), versions[which ^ 1]);
        ASSERT_EQ(OtherNames(dir), std::vector<std::string>{}) << "after kill " << kill_ << " and one more write";
        ASSERT_EQ(ModeOf(ini), 0640u);
    }
    EXPECT_GT(copiesLeft, 0) << "no kill landed while a copy was being written; the clean-up went untested";
    // Kills landed both before and after a finished write; otherwise the loop proved nothing.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

}  // namespace
