// wsprintf: the conversions and flags programs use, 16-bit ints, and the 1024-character cap.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "win16.h"

namespace {

struct Case {
    const char* expected;
    std::function<int(char*)> format;
};

TEST(Wsprintf, Conversions) {
    const Case cases[] = {
        {"30", [](char* b) { return wsprintf(b, "%u", 30); }},
        {"65535", [](char* b) { return wsprintf(b, "%u", static_cast<UINT>(65535)); }},
        {"0", [](char* b) { return wsprintf(b, "%u", static_cast<UINT>(0)); }},
        {"4464", [](char* b) { return wsprintf(b, "%u", 70000); }},  // an int is 16 bits
        {"-1", [](char* b) { return wsprintf(b, "%d", -1); }},
        {"-1", [](char* b) { return wsprintf(b, "%d", 65535); }},
        {"-32768", [](char* b) { return wsprintf(b, "%i", -32768); }},
        {"-70000", [](char* b) { return wsprintf(b, "%ld", static_cast<LONG>(-70000)); }},
        {"4000000000", [](char* b) { return wsprintf(b, "%lu", static_cast<DWORD>(4000000000u)); }},
        {"deadbeef", [](char* b) { return wsprintf(b, "%lx", static_cast<DWORD>(0xDEADBEEF)); }},
        {"-2147483648", [](char* b) { return wsprintf(b, "%li", static_cast<LONG>(INT32_MIN)); }},
        {"ff FF", [](char* b) { return wsprintf(b, "%x %X", 255, 255); }},
        {"0x1f 0X1F 0", [](char* b) { return wsprintf(b, "%#x %#X %#x", 31, 31, 0); }},
        {"00042|42   |   42", [](char* b) { return wsprintf(b, "%05d|%-5d|%5d", 42, 42, 42); }},
        {"-0042", [](char* b) { return wsprintf(b, "%05d", -42); }},
        {"0001A", [](char* b) { return wsprintf(b, "%05X", 26); }},
        {"'a.bmp'", [](char* b) { return wsprintf(b, "'%ls'", "a.bmp"); }},
        {"[  abc][abc  ][ab]", [](char* b) { return wsprintf(b, "[%5s][%-5s][%.2s]", "abc", "abc", "abc"); }},
        {"x=Q", [](char* b) { return wsprintf(b, "x=%c", 'Q'); }},
        {"100%", [](char* b) { return wsprintf(b, "%d%%", 100); }},
        {"(null)", [](char* b) { return wsprintf(b, "%s", static_cast<const char*>(nullptr)); }},
        {"Can't open file - check name and path for 'none'",
         [](char* b) { return wsprintf(b, "Can't open file - check name and path for '%ls'", "none"); }},
        {"", [](char* b) { return wsprintf(b, ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        char buf[256];
        std::memset(buf, '#', sizeof buf);
        int n = c.format(buf);
        EXPECT_STREQ(buf, c.expected);
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)));
    }
}

TEST(Wsprintf, OutputIsCappedAt1024Characters) {
    std::string longText(3000, 'x');
    std::string buf(2048, '#');
    int n = wsprintf(buf.data(), "<%s>", longText.c_str());
    EXPECT_EQ(n, 1024);
    EXPECT_EQ(buf[0], '<');
    EXPECT_EQ(buf[1023], 'x');
    EXPECT_EQ(buf[1024], '\0');
    EXPECT_EQ(buf.find_first_not_of('#', 1025), std::string::npos) << "wrote past 1025 bytes";
    // Padding counts against the cap as well.
    buf.assign(2048, '#');
    EXPECT_EQ(wsprintf(buf.data(), "%2000d", 1), 1024);
    EXPECT_EQ(buf[1024], '\0');
    EXPECT_EQ(buf[1025], '#');
}

int CallV(char* out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = wvsprintf(out, format, args);
    va_end(args);
    return n;
}

TEST(Wsprintf, VaListForm) {
    char buf[64];
    EXPECT_EQ(CallV(buf, "%s=%u", "Speed", 45), 8);
    EXPECT_STREQ(buf, "Speed=45");
}

}  // namespace
