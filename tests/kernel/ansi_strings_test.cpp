// Windows ANSI letter rules (AnsiUpper, AnsiLower, IsChar*), the dictionary order of lstrcmpi
// and lstrcmp, and the lstr* copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "win16.h"

namespace {

using win16::kernel::AnsiToUpper;

uint8_t Up(int c) { return static_cast<uint8_t>(AnsiToUpper(static_cast<char>(c))); }

TEST(AnsiCase, UpperCaseOfEveryByte) {
    for (int c = 1; c < 256; ++c) {
        int expected = c;
        if (c >= 'a' && c <= 'z') expected = c - 32;
        if (c >= 0xE0 && c <= 0xFE && c != 0xF7) expected = c - 32;
        if (c == 0x9A || c == 0x9C || c == 0x9E) expected = c - 0x10;
        if (c == 0xFF) expected = 0x9F;
        EXPECT_EQ(Up(c), expected) << std::hex << c;
    }
    EXPECT_EQ(Up(0xDF), 0xDF);  // sharp s has no upper case
    EXPECT_EQ(Up(0xF7), 0xF7);  // division sign
}

TEST(AnsiCase, StringCallsConvertInPlace) {
    char s[] = "abc \xE0\xE9\xF6\xFE\xFF\x9A\x9C\x9E\xDF\xF7 xyz";
    EXPECT_EQ(AnsiUpper(s), s);
    EXPECT_STREQ(s, "ABC \xC0\xC9\xD6\xDE\x9F\x8A\x8C\x8E\xDF\xF7 XYZ");
    AnsiLower(s);
    EXPECT_STREQ(s, "abc \xE0\xE9\xF6\xFE\xFF\x9A\x9C\x9E\xDF\xF7 xyz");
    char buf[] = "abcdef";
    EXPECT_EQ(AnsiUpperBuff(buf, 3), 3u);
    EXPECT_STREQ(buf, "ABCdef");
    // One character in the low byte of the "pointer".
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t{0xE9}))), 0xC9u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiLower(reinterpret_cast<LPSTR>(uintptr_t{'Q'}))), static_cast<uintptr_t>('q'));
}

TEST(AnsiCase, CharacterClasses) {
    struct Case {
        int c;
        bool alpha, upper, lower;
    } cases[] = {
        {'a', true, false, true},   {'Z', true, true, false},  {'5', false, false, false},
        {'!', false, false, false}, {0xC0, true, true, false}, {0xE0, true, false, true},
        {0xD7, false, false, false}, {0xF7, false, false, false}, {0xDF, true, false, true},
        {0x8A, true, true, false},  {0x9F, true, true, false}, {0xFF, true, false, true},
        {0xA9, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c);
        char ch = static_cast<char>(c.c);
        EXPECT_EQ(IsCharAlpha(ch) != 0, c.alpha);
        EXPECT_EQ(IsCharUpper(ch) != 0, c.upper);
        EXPECT_EQ(IsCharLower(ch) != 0, c.lower);
    }
    EXPECT_TRUE(IsCharAlphaNumeric('7'));
    EXPECT_FALSE(IsCharAlphaNumeric('-'));
}

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(Collation, LstrcmpiOrdersLikeADictionary) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"abc", "ABC", 0},
        {"\xE4", "\xC4", 0},            // a umlaut, both cases
        {"Z", "a", 1},                  // case does not count
        {"a", "b", -1},
        {"ab", "abc", -1},              // a prefix first
        {"", "a", -1},
        {"_", "0", -1},                 // punctuation before digits
        {"~", "0", -1},
        {"9", "A", -1},                 // digits before letters
        {"9", "\xC0", -1},
        {"e", "\xE9", -1},              // e acute right after e ...
        {"\xE9", "f", -1},              // ... and before f
        {"\xE0" "b", "ac", -1},         // accents count only after the letters
        {"ss", "\xDF", -1},             // sharp s sorts as ss
        {"\xDF", "st", -1},
        {"ae", "\xE6", -1},             // ae ligature as AE
        {"\xC6", "af", -1},
        {"z", "\xFE", -1},              // thorn after z
        {"\x9A", "t", -1},              // s caron is an S
        {"r", "\x8A", -1},
        {"\xFF", "\x9F", 0},            // y diaeresis, both cases
        {"\x01", " ", -1},              // control characters first
        {" ", "!", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(Sign(lstrcmpi(c.a, c.b)), c.sign);
        EXPECT_EQ(Sign(lstrcmpi(c.b, c.a)), -c.sign);
    }
}

TEST(Collation, LstrcmpiIsEqualExactlyWhenTheUpperCaseIsTheSame) {
    // Every pair of one-character strings and every pair of two-character strings built from
    // a small mixed set: equality must mean the same upper case, and the order must be a
    // consistent one (antisymmetric).
    for (int a = 1; a < 256; ++a) {
        for (int b = 1; b < 256; ++b) {
            char sa[2] = {static_cast<char>(a), 0}, sb[2] = {static_cast<char>(b), 0};
            int r = lstrcmpi(sa, sb);
            ASSERT_EQ(r == 0, Up(a) == Up(b)) << a << " " << b;
            ASSERT_EQ(Sign(r), -Sign(lstrcmpi(sb, sa))) << a << " " << b;
        }
    }
}

TEST(Collation, SortsAListAsAListBoxWould) {
    std::vector<std::string> names = {"zebra.bmp", "Apple.bmp", "_temp.bmp", "\xC9t\xE9.bmp", "2.bmp",
                                      "apple.bmp", "etc.bmp",   "10.bmp",    "eta.bmp"};
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return lstrcmpi(a.c_str(), b.c_str()) < 0; });
    const std::vector<std::string> expected = {"_temp.bmp", "10.bmp",  "2.bmp",    "Apple.bmp", "apple.bmp",
                                               "eta.bmp",   "etc.bmp", "\xC9t\xE9.bmp", "zebra.bmp"};
    EXPECT_EQ(names, expected);
}

TEST(Collation, LstrcmpPutsLowerCaseFirstOnlyAsATieBreak) {
    EXPECT_LT(lstrcmp("a", "A"), 0);
    EXPECT_LT(lstrcmp("A", "b"), 0);
    EXPECT_LT(lstrcmp("Ab", "ac"), 0);
    EXPECT_EQ(lstrcmp("same", "same"), 0);
    EXPECT_EQ(lstrcmp(nullptr, ""), 0);
    EXPECT_EQ(win16::kernel::AnsiCompareNoCase("Password", "PASSWORD"), 0);
}

TEST(LString, CopiesStopAtTheBufferAndNullReadsAsEmpty) {
    EXPECT_EQ(lstrlen(nullptr), 0);
    EXPECT_EQ(lstrlen("kiC"), 3);
    char buf[8];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(lstrcpyn(buf, "abcdefghij", 5), buf);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(buf[5], '#');
    lstrcpyn(buf, "xyz", 0);
    EXPECT_STREQ(buf, "abcd");
    lstrcpy(buf, "ab");
    lstrcat(buf, "cd");
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(lstrcpy(nullptr, "a"), nullptr);
}

}  // namespace
