// The order of lstrcmp and lstrcmpi, the one list boxes sort by: a dictionary order, not the
// byte order.
//
// Each character has a primary weight (what it is), a secondary weight (its accent) and, for
// lstrcmp only, a case weight. Two strings are compared by their primary weights first, then
// by the accents, then (lstrcmp) by case, lower case before upper case. The primary order is:
//   1. control characters (0x01-0x1F, 0x7F and the unassigned 0x81, 0x8D, 0x8F, 0x90, 0x9D);
//   2. the blank, punctuation and symbols, among themselves in byte order
//      (space ! " # ... / : ; < = > ? @ [ \ ] ^ _ ` { | } ~ then the symbols of 0x80-0xBF, x, /);
//   3. the digits 0-9, with superscripts one, two, three as accented forms of 1, 2, 3;
//   4. the letters A-Z, each accented letter as an accented form of its base letter (a grave,
//      a acute ... are A with accents, in byte order of their upper case; ordinal a and o are A
//      and O; eth is D; f hook is F); thorn after Z.
// The ligatures expand: ae is A E, oe is O E and sharp s is S S, each with an accent weight of
// its own, so "AE" < ae ligature < "AF". A shorter string that is
// a prefix of a longer one sorts first. lstrcmpi ignores case and nothing else: two strings are
// equal for it exactly when their upper-case forms are the same bytes.
#include <vector>

#include "kernel/kernel.h"

namespace win16::kernel {
namespace {

struct Weight {
    uint16_t primary;
    uint8_t accent;
    uint8_t upper;  // 1 for an upper-case letter
};

constexpr uint16_t kControl = 0x0100;
constexpr uint16_t kSymbol = 0x0200;
constexpr uint16_t kDigit = 0x0400;
constexpr uint16_t kLetter = 0x0500;

uint16_t LetterWeight(char base) { return static_cast<uint16_t>(kLetter + (base - 'A')); }

// The base letter of an upper-case (or caseless) accented Windows ANSI letter, 0 for none.
char BaseLetter(uint8_t u) {
    if (u >= 'A' && u <= 'Z') return static_cast<char>(u);
    if (u >= 0xC0 && u <= 0xC5) return 'A';
    if (u == 0xC7) return 'C';
    if (u >= 0xC8 && u <= 0xCB) return 'E';
    if (u >= 0xCC && u <= 0xCF) return 'I';
    if (u == 0xD0) return 'D';
    if (u == 0xD1) return 'N';
    if ((u >= 0xD2 && u <= 0xD6) || u == 0xD8) return 'O';
    if (u >= 0xD9 && u <= 0xDC) return 'U';
    if (u == 0xDD || u == 0x9F) return 'Y';
    if (u == 0x8A) return 'S';
    if (u == 0x8E) return 'Z';
    if (u == 0x83) return 'F';
    if (u == 0xAA) return 'A';
    if (u == 0xBA) return 'O';
    return 0;
}

bool IsControl(uint8_t c) {
    return (c >= 0x01 && c <= 0x1F) || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

void AppendWeights(uint8_t c, std::vector<Weight>& out) {
    uint8_t u = static_cast<uint8_t>(AnsiToUpper(static_cast<char>(c)));
    uint8_t upper = (u == c && AnsiToLower(static_cast<char>(c)) != static_cast<char>(c)) ? 1 : 0;
    uint8_t accent = static_cast<uint8_t>(u >= 0x80 ? u - 0x7F : 0);
    auto pair = [&](char a, char b) {
        out.push_back({LetterWeight(a), accent, upper});
        out.push_back({LetterWeight(b), accent, upper});
    };
    if (u == 0xC6) return pair('A', 'E');  // ae
    if (u == 0x8C) return pair('O', 'E');  // oe
    if (u == 0xDF) return pair('S', 'S');  // sharp s
    if (u == 0xDE) return out.push_back({static_cast<uint16_t>(LetterWeight('Z') + 1), 0, upper});  // thorn
    if (char base = BaseLetter(u)) return out.push_back({LetterWeight(base), accent, upper});
    if (c >= '0' && c <= '9') return out.push_back({static_cast<uint16_t>(kDigit + (c - '0')), 0, 0});
    if (c == 0xB9) return out.push_back({kDigit + 1, 1, 0});
    if (c == 0xB2) return out.push_back({kDigit + 2, 1, 0});
    if (c == 0xB3) return out.push_back({kDigit + 3, 1, 0});
    if (IsControl(c)) return out.push_back({static_cast<uint16_t>(kControl + c), 0, 0});
    out.push_back({static_cast<uint16_t>(kSymbol + c), 0, 0});
}

std::vector<Weight> WeightsOf(const char* s) {
    std::vector<Weight> w;
    if (!s) return w;
    for (; *s; ++s) AppendWeights(static_cast<uint8_t>(*s), w);
    return w;
}

template <typename Key>
int CompareBy(const std::vector<Weight>& a, const std::vector<Weight>& b, Key key) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        int ka = key(a[i]), kb = key(b[i]);
        if (ka != kb) return ka < kb ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
}

int Collate(const char* a, const char* b, bool withCase) {
    std::vector<Weight> wa = WeightsOf(a), wb = WeightsOf(b);
    if (int r = CompareBy(wa, wb, [](const Weight& w) { return int{w.primary}; })) return r;
    if (int r = CompareBy(wa, wb, [](const Weight& w) { return int{w.accent}; })) return r;
    if (withCase) return CompareBy(wa, wb, [](const Weight& w) { return int{w.upper}; });
    return 0;
}

}  // namespace

int AnsiCompareNoCase(const char* a, const char* b) { return Collate(a, b, false); }

}  // namespace win16::kernel

extern "C" {

int WINAPI lstrcmp(LPCSTR lpszString1, LPCSTR lpszString2) {
    return win16::kernel::Collate(lpszString1, lpszString2, true);
}

int WINAPI lstrcmpi(LPCSTR lpszString1, LPCSTR lpszString2) {
    return win16::kernel::AnsiCompareNoCase(lpszString1, lpszString2);
}

}
