/*
 * Makes 8.3 names from photo paths in two steps. DosStem reads the name as UTF-8, maps each
 * character to upper-case ASCII or drops it, and shortens the result; UniqueDosName then tries
 * that stem and numbered forms of it against the caller's test. The file system is not touched
 * here, so a name is free only as far as that test knows.
 */
#include "dos_names.h"

#include <cstdint>

namespace orvanel_import {
namespace {

constexpr size_t kStemLength = 8;
// The longest tail, ~999999, is seven characters and leaves one of the stem's eight.
constexpr int kMostNumbers = 999999;

// Latin-1 letters U+00C0 to U+00FF without their accents ("" for the signs among them).
const char* const kLatin1[64] = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O", "O", "O", "O", "O", "",  "O", "U", "U", "U", "U", "Y", "TH", "SS",
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O", "O", "O", "O", "O", "",  "O", "U", "U", "U", "U", "Y", "TH", "Y",
};

// Next code point of UTF-8 text; a malformed byte counts as one unknown character.
uint32_t NextCodePoint(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (c >= 0x80 && more == 0) return 0xFFFD;
    // Keeps the lead byte's own bits: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9, which DosStem
    // turns into E.
    uint32_t cp = more == 0 ? c : c & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        // i stays on the byte that does not fit, so it is read again as the start of the next
        // character.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = cp << 6 | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

bool IsDevice(const std::string& stem) {
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
    for (const char* d : kDevices)
        if (stem == d) return true;
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '1' &&
           stem[3] <= '9';
}

}  // namespace

std::string DosStem(const std::string& photoPath) {
    std::string name = photoPath.substr(photoPath.find_last_of('/') + 1);
    size_t dot = name.rfind('.');
    // A dot in first place starts no extension: .jpg gives JPG.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    std::string stem;
    for (size_t i = 0; i < name.size() && stem.size() < 4 * kStemLength;) {
        uint32_t cp = NextCodePoint(name, i);
        std::string add;
        if (cp >= 'a' && cp <= 'z') add = static_cast<char>(cp - 'a' + 'A');
        else if ((cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') || cp == '-' || cp == '_') add = static_cast<char>(cp);
        else if (cp >= 0xC0 && cp <= 0xFF) add = kLatin1[cp - 0xC0];
        stem += add;
    }
    // Too long: the separators go first, so that the letters and digits of more of it stay.
    if (stem.size() > kStemLength) {
        // MY-SUMMER-TRIP becomes MYSUMMERTRIP here and is cut to MYSUMMER below.
        std::string letters;
        for (char c : stem)
            if (c != '-' && c != '_') letters += c;
        // A name of separators alone keeps them.
        if (!letters.empty()) stem = letters;
    }
    if (stem.size() > kStemLength) stem.resize(kStemLength);
    if (stem.empty()) stem = "PHOTO";
    if (IsDevice(stem)) stem += "_";
    return stem;
}

std::string UniqueDosName(const std::string& stem, const std::function<bool(const std::string&)>& taken) {
    std::string name = stem + ".BMP";
    if (!taken(name)) return name;
    for (int n = 1; n <= kMostNumbers; ++n) {
        std::string tail = "~" + std::to_string(n);
        // HOLIDAY1 becomes HOLIDA~1.BMP, and from ~10 on HOLID~10.BMP.
        std::string candidate = stem.substr(0, kStemLength - tail.size()) + tail + ".BMP";
        if (!taken(candidate)) return candidate;
    }
    return {};
}

}  // namespace orvanel_import
