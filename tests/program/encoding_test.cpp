// The password encoding: upper-casing, the two scrambling passes and the acceptable-byte rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "password/password.h"

namespace {

std::string Encoded(const char* text) {
    char buffer[PASSWORD_SIZE] = {};
    std::strncpy(buffer, text, PASSWORD_SIZE - 1);
    EncodePassword(buffer);
    return buffer;
}

struct EncodingCase {
    const char* text;
    const char* encoded;
    const char* why;
};

// Worked out by hand, step by step, from the rules of the encoding.
const EncodingCase kEncodingCases[] = {
    {"", "", "no pass runs on the empty text"},
    {"a", "j", "one character: the forward pass only, 0x41^1=0x40, ^0x2A=0x6A"},
    {"ab", "A*", "two characters: in pass 2 the step with '*' at position 1 would give 0 and is refused"},
    {"abc", "kiC", "the worked example: the last step at position 0 is refused"},
    {"ABC", "kiC", "upper-cased first, so the case of the typed text does not matter"},
    {"aBc", "kiC", "mixed case as well"},
};

TEST(PasswordEncoding, EncodesKnownTexts) {
    for (const EncodingCase& c : kEncodingCases) {
        EXPECT_EQ(Encoded(c.text), c.encoded) << "text \"" << c.text << "\": " << c.why;
    }
}

TEST(PasswordEncoding, KeepsTheLengthOfTwentyCharacters) {
    const char* texts[] = {"abcdefghijklmnopqrst", "aaaaaaaaaaaaaaaaaaaa", "                    ",
                           "=[]=[]=[]=[]=[]=[]=]", "\x7f\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8d\x8e\x8f\x90\x93\x94"};
    for (const char* text : texts) {
        ASSERT_EQ(std::strlen(text), 20u);
        std::string encoded = Encoded(text);
        EXPECT_EQ(encoded.size(), 20u) << "text \"" << text << "\"";
    }
}

// Every text of every length up to 20 made of one repeated byte keeps its length: no step can
// ever store a NUL.
TEST(PasswordEncoding, NeverStoresANul) {
    for (int byte = 1; byte < 256; ++byte) {
        for (int length = 1; length <= 20; ++length) {
            std::string text(static_cast<size_t>(length), static_cast<char>(byte));
            EXPECT_EQ(Encoded(text.c_str()).size(), size_t(length)) << "byte " << byte << " x " << length;
        }
    }
}

TEST(PasswordEncoding, ScrambleAloneDoesNotUpperCase) {
    // From 0x61 0x62 0x63: pass 1 gives 0x48 0x28 0x4A, pass 2 gives 0x4B 0x49 0x63 (the last
    // step at position 0 would give 0x02 and is refused): the same letters as "kiC" in the other
    // case, which the case-insensitive match accepts.
    char lower[] = "abc";
    ScramblePassword(lower);
    EXPECT_STREQ(lower, "KIc");
    char upper[] = "ABC";
    ScramblePassword(upper);
    EXPECT_STREQ(upper, "kiC");
}

// The byte values XorIfAcceptable may store, as ranges.
bool AcceptableByTable(int b) {
    return (b >= 0x21 && b <= 0x3C) || (b >= 0x3E && b <= 0x5A) || b == 0x5C || (b >= 0x5E && b <= 0x7E) ||
           b == 0x91 || b == 0x92 || b >= 0xA0;
}

TEST(XorIfAcceptable, StoresOnlyAcceptableBytes) {
    int accepted = 0;
    for (int target = 0; target < 256; ++target) {
        // Start from a byte that is itself not acceptable and differs from the target, so that a
        // stored result and a refused step can be told apart.
        const BYTE start = target == 0x20 ? 0x7F : 0x20;
        BYTE c = start;
        XorIfAcceptable(&c, WORD(target ^ start));
        bool stored = c == target;
        EXPECT_EQ(stored, AcceptableByTable(target)) << "byte 0x" << std::hex << target;
        if (stored) {
            ++accepted;
        } else {
            EXPECT_EQ(c, start) << "a refused step leaves the byte as it was";
        }
    }
    EXPECT_EQ(accepted, 189);
}

TEST(XorIfAcceptable, UsesOnlyTheLowByteOfTheValue) {
    BYTE c = 0x41;
    XorIfAcceptable(&c, 0x0103);
    EXPECT_EQ(c, 0x42);
    c = 0x41;
    XorIfAcceptable(&c, 0xFF00);
    EXPECT_EQ(c, 0x41) << "0x41 ^ 0x00 is 0x41 itself";
}

TEST(XorIfAcceptable, RefusedStepsLeaveTheByte) {
    struct {
        BYTE start;
        WORD value;
    } refused[] = {{0x41, 0x41}, {0x41, 0x7C}, {0x41, 0x1A}, {0x41, 0x1C}, {0x41, 0xC1}, {0x41, 0xD6}};
    // 0x00, '=', '[', ']', 0x80, 0x97.
    for (auto r : refused) {
        BYTE c = r.start;
        XorIfAcceptable(&c, r.value);
        EXPECT_EQ(c, r.start) << "value 0x" << std::hex << r.value;
    }
}

}  // namespace
