// OpenFile's search for a bare name (current, Windows, system directory, then PATH), DOS names
// matched without regard to case, and the _l* calls on the handles it gives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "kernel/kernel.h"
#include "support/temp_dir.h"
#include "win16.h"

namespace {

using namespace win16::test;

using win16::kernel::PlatformSettings;

// Runs the file calls against a real directory tree, so the search order can be checked by which
// file's contents come back. Before each test the fixture points the platform settings, the
// working directory and PATH into a temporary root, and afterwards it puts them back. These three
// are process-wide, so a test that left them changed would affect the ones after it. Most tests
// write files under the root, open them by a DOS-style name, and compare the contents, the
// OFSTRUCT or the handle counts.
class FileSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = win16::kernel::Settings();
        // Starts from a copy of the current settings, so the fields other than the two directories
        // keep their values.
        PlatformSettings s = saved_;
        s.windowsDir = root_ / "windows";
        s.systemDir = root_ / "windows/system";
        win16::kernel::SetSettings(s);
        for (const char* d : {"cwd", "windows/system", "path1", "path2"}) std::filesystem::create_directories(root_ / d);
        oldCwd_ = std::filesystem::current_path();
        std::filesystem::current_path(root_ / "cwd");
        const char* path = getenv("PATH");
        // A std::string can't be built from a null pointer, so an unset PATH is kept as an empty
        // string.
        oldPath_ = path ? path : "";
        // The double colon leaves an empty element in the middle of PATH; the path2 cases show
        // that the search goes on past it.
        std::string newPath = (root_ / "path1") + "::" + (root_ / "path2");
        setenv("PATH", newPath.c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        // Moves out of the temporary tree while root_ still exists, since members are destroyed
        // only after TearDown.
        std::filesystem::current_path(oldCwd_);
        win16::kernel::SetSettings(saved_);
    }
    // Opens name for reading and returns the file's contents, "" when OpenFile fails.
    std::string OpenAndRead(const char* name, OFSTRUCT& of) {
        HFILE hf = OpenFile(name, &of, OF_READ);
        if (hf == HFILE_ERROR) return "";
        char buf[64] = {};
        UINT n = _lread(hf, buf, sizeof buf - 1);
        EXPECT_EQ(_lclose(hf), 0);
        return n == static_cast<UINT>(HFILE_ERROR) ? "read error" : std::string(buf, n);
    }

    TempDir root_;
    PlatformSettings saved_;
    std::filesystem::path oldCwd_;
    std::string oldPath_;
};

TEST_F(FileSearchTest, BareNamesAreFoundInSearchOrder) {
    struct Case {
        std::vector<const char*> dirs;  // where a file of that name exists, holding the dir's name
        const char* expected;
    } cases[] = {
        {{"windows", "path1"}, "windows"},
        {{"cwd", "windows", "windows/system"}, "cwd"},
        {{"windows/system", "path1"}, "windows/system"},
        {{"path2", "path1"}, "path1"},
        {{"path2"}, "path2"},
    };
    int i = 0;
    for (const Case& c : cases) {
        // A new name for each case, pic0.bmp, pic1.bmp and so on, because files from earlier cases
        // stay in the directories and would otherwise be found first.
        std::string name = "pic" + std::to_string(i++) + ".bmp";
        SCOPED_TRACE(name);
        // Each file holds its directory's name, so the text read back tells which directory won.
        for (const char* d : c.dirs) WriteWholeFile(root_ / d + "/" + name, d);
        OFSTRUCT of;
        EXPECT_EQ(OpenAndRead(name.c_str(), of), c.expected);
        EXPECT_EQ(of.nErrCode, 0u);
        EXPECT_EQ(of.cBytes, sizeof(OFSTRUCT));
        EXPECT_EQ(std::string(of.szPathName), root_ / c.expected + "/" + name);
    }
}

TEST_F(FileSearchTest, MissingFileSetsErrorCode2) {
    OFSTRUCT of;
    EXPECT_EQ(OpenFile("nowhere.bmp", &of, OF_READ), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, 2u);
    EXPECT_EQ(OpenFile("none", &of, OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, 2u);
}

TEST_F(FileSearchTest, NamesMatchWithoutCaseAndBackslashesSeparate) {
    WriteWholeFile(root_ / "windows/PHOTO.BMP", "upper");
    // SetUp makes neither Sub Dir nor Deeper, so this relies on WriteWholeFile creating missing
    // parents.
    WriteWholeFile(root_ / "cwd/Sub Dir/Deeper/Pic.Bmp", "deep");
    OFSTRUCT of;
    EXPECT_EQ(OpenAndRead("photo.bmp", of), "upper");
    EXPECT_EQ(std::string(of.szPathName), root_ / "windows/PHOTO.BMP");
    EXPECT_EQ(OpenAndRead("sub dir\\DEEPER\\pic.bmp", of), "deep");
    // Mixes a drive letter, the root's forward slashes and backslashes, with the case wrong from
    // CWD onwards.
    std::string absolute = "C:" + root_.Path() + "\\CWD\\sub dir\\deeper\\PIC.BMP";
    EXPECT_EQ(OpenAndRead(absolute.c_str(), of), "deep");
    // A name with a directory is not searched for elsewhere.
    EXPECT_EQ(OpenAndRead(".\\photo.bmp", of), "");
    EXPECT_EQ(of.nErrCode, 2u);
}

TEST_F(FileSearchTest, ExistOpensAndClosesAgain) {
    WriteWholeFile(root_ / "windows/a.bmp", "x");
    auto before = win16::kernel::FileHandleCounts();
    OFSTRUCT of;
    EXPECT_GE(OpenFile("A.BMP", &of, OF_EXIST), 0);
    auto after = win16::kernel::FileHandleCounts();
    EXPECT_EQ(after.live, before.live);
    // One more handle created with the live count unchanged shows that the file was really opened,
    // then closed.
    EXPECT_EQ(after.created, before.created + 1);
}

TEST_F(FileSearchTest, DirectoriesAndStaleHandlesFailCleanly) {
    std::filesystem::create_directory(root_ / "windows/folder.bmp");
    OFSTRUCT of;
    EXPECT_EQ(OpenFile("folder.bmp", &of, OF_READ), HFILE_ERROR);
    EXPECT_EQ(_lopen((root_ / "windows").c_str(), READ), HFILE_ERROR);
    char buf[4];
    EXPECT_EQ(_lread(1234, buf, 4), 0xFFFFu);
    EXPECT_EQ(_lread(HFILE_ERROR, buf, 4), 0xFFFFu);
    EXPECT_EQ(_llseek(1234, 0, 0), HFILE_ERROR);
    EXPECT_EQ(_lclose(1234), HFILE_ERROR);
    WriteWholeFile(root_ / "windows/b.bmp", "x");
    HFILE hf = OpenFile("b.bmp", &of, OF_READ);
    ASSERT_NE(hf, HFILE_ERROR);
    EXPECT_EQ(_lclose(hf), 0);
    EXPECT_EQ(_lclose(hf), HFILE_ERROR);
    EXPECT_EQ(_lread(hf, buf, 4), 0xFFFFu);
}

TEST_F(FileSearchTest, ReadSeekWriteAndCreate) {
    OFSTRUCT of;
    HFILE hf = OpenFile("new.dat", &of, OF_CREATE | OF_WRITE);
    ASSERT_NE(hf, HFILE_ERROR);
    EXPECT_EQ(std::string(of.szPathName), root_ / "cwd/new.dat");
    EXPECT_EQ(_lwrite(hf, "0123456789", 10), 10u);
    EXPECT_EQ(_llseek(hf, 4, 0), 4);
    // The position is 4 after the seek, so a zero-length write leaves "0123" of the ten bytes.
    EXPECT_EQ(_lwrite(hf, "", 0), 0u);  // cuts the file here
    EXPECT_EQ(_lclose(hf), 0);
    EXPECT_EQ(ReadWholeFile(root_ / "cwd/new.dat"), "0123");

    std::string big(100000, 'b');
    // The pattern repeats every 251 bytes, which doesn't divide the 32768-byte first read, so a
    // chunk read from the wrong place would fail the comparison.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251);
    WriteWholeFile(root_ / "windows/big.bmp", big);
    hf = OpenFile("big.bmp", &of, OF_READ);
    ASSERT_NE(hf, HFILE_ERROR);
    std::string got(big.size(), '\0');
    EXPECT_EQ(_lread(hf, got.data(), 32768), 32768u);
    // A full read of 65535 bytes returns the same number as a failed one, 0xFFFF; the comparison
    // of the contents below tells them apart.
    EXPECT_EQ(_lread(hf, got.data() + 32768, 65535), 65535u);
    // 32768 + 65535 = 98303 bytes are already read, leaving 1697 of 100000.
    EXPECT_EQ(_lread(hf, got.data() + 98303, 65535), 1697u);  // short at the end
    EXPECT_EQ(got, big);
    EXPECT_EQ(_lread(hf, got.data(), 10), 0u);
    // Origin 2 counts from the end, 1 from the current position and 0 from the start, so -1 from
    // the start is refused.
    EXPECT_EQ(_llseek(hf, 0, 2), 100000);
    EXPECT_EQ(_llseek(hf, -10, 1), 99990);
    EXPECT_EQ(_llseek(hf, -1, 0), HFILE_ERROR);
    EXPECT_EQ(_lclose(hf), 0);
}

TEST_F(FileSearchTest, LongPathNameIsCutSafely) {
    std::string dir = "cwd";
    while (dir.size() < 200) dir += "/a_rather_long_directory_name";
    WriteWholeFile(root_ / dir + "/f.bmp", "long");
    OFSTRUCT of;
    // Filling the struct with 'Z' means a missing terminator would show up as a longer string.
    std::memset(&of, 'Z', sizeof of);
    std::string name = root_ / dir + "/f.bmp";
    // The open succeeds with the full name, over 200 characters; only the copy in szPathName is
    // cut, to 127 characters and a terminator.
    ASSERT_EQ(OpenAndRead(name.c_str(), of), "long");
    EXPECT_EQ(std::strlen(of.szPathName), 127u);
    EXPECT_EQ(std::string(of.szPathName), name.substr(0, 127));
}

TEST_F(FileSearchTest, ParseGivesTheFullNameWithoutOpening) {
    OFSTRUCT of;
    auto before = win16::kernel::FileHandleCounts();
    EXPECT_EQ(OpenFile("missing.bmp", &of, OF_PARSE), 0);
    EXPECT_EQ(std::string(of.szPathName), root_ / "cwd/missing.bmp");
    EXPECT_EQ(win16::kernel::FileHandleCounts().created, before.created);
}

TEST_F(FileSearchTest, WindowsAndSystemDirectoriesComeFromTheSettings) {
    char buf[512];
    UINT n = GetWindowsDirectory(buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n), root_ / "windows");
    n = GetSystemDirectory(buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n), root_ / "windows/system");
    char tiny[4] = "abc";
    // When the buffer is too small the result is the size needed with the terminator, and the
    // buffer is left alone; on success it is the length without it.
    EXPECT_EQ(GetWindowsDirectory(tiny, sizeof tiny), (root_ / "windows").size() + 1);
    EXPECT_STREQ(tiny, "abc");
}

}  // namespace
