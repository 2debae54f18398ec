// The settings store: the string resources, the defaults and ranges of ReadSettings and the
// text WriteSettingInt leaves in "control.ini", through real files in a Windows directory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/kernel.h"
#include "settings/settings.h"
#include "startup/startup.h"
#include "support/headless_session.h"
#include "support/program_start.h"

namespace {

using namespace win16::test;

// Puts text into control.ini in a Windows directory belonging to the session, calls ReadSettings
// or WriteSettingInt, and compares the program's globals or the resulting file with what is
// expected. Each test gets a new session, so no settings carry over from one test to the next.
// SetUp creates that session before StartProgram fills the string buffers, and the tests pass
// those buffers on as section, key and file names. Reading tests go from file to globals, writing
// tests from a call to the file, and the last test makes the whole round trip.
class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        session_ = std::make_unique<HeadlessSession>();
        // What the entry procedure does before either mode starts.
        win16::test::StartProgram(win16::test::ProgramStrings::All);
    }
    void TearDown() override { session_.reset(); }

    std::string IniPath() const { return session_->PathInWindowsDir("control.ini"); }
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper: the
    // calling test records the failure but carries on.
    void WriteIni(const std::string& text) { ASSERT_TRUE(WriteWholeFile(IniPath(), text)); }
    std::string ReadIni() const {
        std::string text;
        ReadWholeFile(IniPath(), text);
        return text;
    }

    std::unique_ptr<HeadlessSession> session_;
};

TEST_F(SettingsStore, LoadsEveryStringIntoItsBuffer) {
    struct {
        const char* buffer;
        const char* text;
    } strings[] = {
        {SaverSection, "ScreenSaver.ORVANEL"},
        {ProtectedKey, "PWProtected"},
        {SettingsFile, "control.ini"},
        {SharedSection, "ScreenSaver"},
        {PasswordKey, "Password"},
        {MismatchText, "The values for New Password and Retype New Password do not match.\n\nTry again."},
        {ChangePasswordCaption, "Change Password"},
        {WrongOldPasswordText,
         "The value for Old Password is not correct.\n\nCheck your screen-saver password, and then try again."},
        {HelpMemoryText,
         "Not enough memory to start Help.\n\nQuit one or more applications to increase available memory, and "
         "then try again."},
        {HelpFile, "control.hlp"},
    };
    for (const auto& s : strings) EXPECT_STREQ(s.buffer, s.text);
    // The line feeds are real line feeds (character 10), not a backslash and an n.
    EXPECT_EQ(MismatchText[65], '\n');
    // The first sentence takes indexes 0 to 64, so the blank line's two characters are at 65 and
    // 66; rewording the message moves both.
    EXPECT_EQ(MismatchText[66], '\n');
}

TEST_F(SettingsStore, NoFileGivesTheDefaults) {
    ReadSettings();
    EXPECT_EQ(DelaySeconds, 30);
    EXPECT_EQ(PasswordProtected, 0);
    for (int i = 0; i < BITMAP_COUNT; ++i) EXPECT_STREQ(BitmapTable[i], "none") << "entry " << i;
}

TEST_F(SettingsStore, OtherSectionsGiveTheDefaults) {
    // Every value here differs from its default, so a section matched by prefix or a fallback to
    // the shared section would show up as 45, 1 or a.bmp.
    WriteIni("[ScreenSaver]\nSpeed=45\nBITMAP1=a.bmp\n[ScreenSaver.OTHER]\nPWProtected=1\n");
    ReadSettings();
    EXPECT_EQ(DelaySeconds, 30);
    EXPECT_EQ(PasswordProtected, 0);
    EXPECT_STREQ(BitmapTable[0], "none");
}

TEST_F(SettingsStore, SpeedIsBroughtIntoTenToSixty) {
    struct {
        const char* stored;
        // 65535 must end at the upper limit: taken as a signed 16-bit number it would be -1 and
        // come out as 10.
        WORD read;
    } cases[] = {{"5", 10}, {"0", 10}, {"9", 10}, {"10", 10}, {"11", 11}, {"30", 30},
                 {"60", 60}, {"61", 60}, {"65535", 60}, {"1000", 60}};
    for (const auto& c : cases) {
        WriteIni(std::string("[ScreenSaver.ORVANEL]\nSpeed=") + c.stored + "\n");
        ReadSettings();
        EXPECT_EQ(DelaySeconds, c.read) << "Speed=" << c.stored;
    }
}

TEST_F(SettingsStore, ProtectionIsTakenAsStored) {
    struct {
        const char* stored;
        // The 2 shows that the value is not reduced to 0 or 1.
        int16_t read;
    } cases[] = {{"0", 0}, {"1", 1}, {"2", 2}};
    for (const auto& c : cases) {
        WriteIni(std::string("[ScreenSaver.ORVANEL]\nPWProtected=") + c.stored + "\n");
        ReadSettings();
        EXPECT_EQ(PasswordProtected, c.read) << "PWProtected=" << c.stored;
    }
}

TEST_F(SettingsStore, BitmapEntriesTellMissingFromEmpty) {
    // Keys count from 1 and the table from 0, so BITMAP4 lands in entry 3 and BITMAP15 in entry
    // 14.
    WriteIni("[ScreenSaver.ORVANEL]\nBITMAP1=first.bmp\nBITMAP2=\nBITMAP4=fourth.bmp\nBITMAP15=last.bmp\n");
    ReadSettings();
    EXPECT_STREQ(BitmapTable[0], "first.bmp");
    EXPECT_STREQ(BitmapTable[1], "") << "a key with an empty value is a free entry";
    EXPECT_STREQ(BitmapTable[2], "none") << "a missing key reads as \"none\"";
    EXPECT_STREQ(BitmapTable[3], "fourth.bmp");
    for (int i = 4; i < 14; ++i) EXPECT_STREQ(BitmapTable[i], "none") << "entry " << i;
    EXPECT_STREQ(BitmapTable[14], "last.bmp");
}

TEST_F(SettingsStore, LongBitmapValueIsCutToFortyNineCharacters) {
    std::string sixty;
    for (int i = 0; i < 60; ++i) sixty += char('a' + i % 26);
    WriteIni("[ScreenSaver.ORVANEL]\nBITMAP1=" + sixty + "\nBITMAP2=next.bmp\n");
    ReadSettings();
    // With the terminating null, 49 characters take 50 bytes.
    EXPECT_EQ(std::string(BitmapTable[0]), sixty.substr(0, 49));
    EXPECT_STREQ(BitmapTable[1], "next.bmp") << "the long value must not run into the next entry";
}

TEST_F(SettingsStore, WriteSettingIntWritesUnsignedDecimal) {
    struct {
        WORD value;
        // The last two values have the top bit set; signed formatting would write -32768 and -1.
        const char* text;
    } cases[] = {{0, "0"}, {5, "5"}, {60, "60"}, {32768, "32768"}, {65535, "65535"}};
    for (const auto& c : cases) {
        WriteSettingInt(SaverSection, "Speed", c.value);
        char back[16] = {};
        // This comparison is the exact one: the search of the file below would also accept
        // Speed=50 when looking for Speed=5. The default "missing" tells an absent key from a
        // stored value.
        GetPrivateProfileString(SaverSection, "Speed", "missing", back, sizeof(back), SettingsFile);
        EXPECT_STREQ(back, c.text) << "value " << c.value;
        EXPECT_NE(ReadIni().find(std::string("Speed=") + c.text), std::string::npos) << ReadIni();
    }
}

TEST_F(SettingsStore, ValuesWrittenOutOfRangeReadBackInRange) {
    WriteSettingInt(SaverSection, "Speed", 5);
    WriteSettingInt(SaverSection, ProtectedKey, 2);
    // The 5 is stored unchanged, since the range is applied on reading, where it becomes 10.
    EXPECT_NE(ReadIni().find("Speed=5"), std::string::npos) << ReadIni();
    ReadSettings();
    EXPECT_EQ(DelaySeconds, 10);
    EXPECT_EQ(PasswordProtected, 2);
}

}  // namespace
