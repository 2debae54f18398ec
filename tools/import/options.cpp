/*
 * Turns argv into an Options value in one pass from left to right, and holds the usage text.
 * ParseOptions hands the values of --size, --seed and --jobs to ParseSize, ParseSeed and
 * ParseJobs, which answer nullopt for bad text; it then puts the reason in `error` and stops at
 * that first fault. Nothing is printed here: help and version come back as flags, and a size or
 * job count not given stays empty.
 */
#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "settings/settings.h"

// The saver's limit, spelled out in the usage text.
#define ORVANEL_TEXT(n) #n
// Two steps, because # takes its argument unexpanded: ORVANEL_TEXT(BITMAP_COUNT) alone would give
// the text "BITMAP_COUNT", while passing through this macro expands the argument first.
#define ORVANEL_NUMBER_TEXT(n) ORVANEL_TEXT(n)

namespace orvanel_import {

const char kUsage[] =
    "Usage: orvanel-import [--size WxH] [--add] [-r] [--shuffle] [--seed N] [--jobs N]\n"
    "                      PHOTO-OR-FOLDER...\n"
    "Turns photos (JPEG, PNG, WebP, TIFF, HEIF, AVIF, GIF, BMP, PPM/PGM, JPEG 2000, JPEG XL, SVG)\n"
    "into pictures the Orvanel screen saver shows, and lists them in its control.ini, in the order\n"
    "given (a folder's photos in name order).\n"
    "\n"
    "  --size WxH       fit the pictures to this screen size (default: WIN16_SCREEN, else the\n"
    "                   desktop's)\n"
    "  --add            list them after the pictures already listed (default: they replace the list)\n"
    "  -r, --recursive  take the photos of the folders' subfolders too\n"
    "  --shuffle        pick the photos at random, in random order (the seed is printed)\n"
    "  --seed N         the same pick again: --shuffle with this seed (0 to 18446744073709551615)\n"
    "  -j, --jobs N     decode N photos at once (default: one a processor this may run on; 1: one\n"
    "                   after another); the pictures are the same either way\n"
    "  --help           print this and exit\n"
    "  --version        print the version and exit\n"
    "\n"
    "Each photo is turned upright, its colour profile converted to sRGB, fitted to the screen (never\n"
    "enlarged), its transparent parts made black, and written as a 24-bit BMP named after it\n"
    "(holiday-1.jpg: HOLIDAY1.BMP) into the Windows directory: WIN16_WINDIR, else\n"
    "$XDG_CONFIG_HOME/orvanel (~/.config/orvanel). The saver shows at most " ORVANEL_NUMBER_TEXT(BITMAP_COUNT) " pictures.\n"
    "Pictures the tool made and the list no longer names are removed; no other file is touched.\n"
    "One import at a time runs in a Windows directory; another waits for it.\n"
    "Exit status: 0 when every photo was listed, 1 when some were not, 2 when nothing was done.\n";

// The end pointer of strtol splits the text: for "640x480" the first call stops at the x with 640,
// the second at the closing null with 480. Base 10 matters: in "0x10" the 0 is then a width, which
// the range check refuses.
std::optional<Size> ParseSize(const std::string& text) {
    const char* p = text.c_str();
    char* end = nullptr;
    errno = 0;
    long w = std::strtol(p, &end, 10);
    // strtol itself would take a sign or a leading blank, hence the tests on the first character;
    // end == p means there were no digits.
    if (end == p || (*end != 'x' && *end != 'X') || errno || *p == '-' || *p == '+' || *p == ' ') return std::nullopt;
    const char* q = end + 1;
    if (*q == '-' || *q == '+' || *q == ' ') return std::nullopt;
    long h = std::strtol(q, &end, 10);
    if (end == q || *end != '\0' || errno) return std::nullopt;
    if (w < 1 || h < 1 || w > 32767 || h > 32767) return std::nullopt;
    return Size{static_cast<int>(w), static_cast<int>(h)};
}

std::optional<uint64_t> ParseSeed(const std::string& text) {
    // Digits only, since strtoull would take "-1" and wrap it to the largest value. The largest
    // seed has 20 digits, but so has 99999999999999999999, which errno catches below.
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    unsigned long long n = std::strtoull(text.c_str(), &end, 10);
    if (errno || *end) return std::nullopt;
    return static_cast<uint64_t>(n);
}

std::optional<size_t> ParseJobs(const std::string& text) {
    // With at most three digits stoul can neither throw nor overflow; 0 and 257 to 999 are left to
    // the range check.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    size_t n = static_cast<size_t>(std::stoul(text));
    if (n < 1 || n > kMostJobs) return std::nullopt;
    return n;
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
    Options o;
    bool onlyInputs = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An empty argument and a lone "-" count as inputs, and after "--" so does everything,
        // which lets a file name begin with a dash.
        if (onlyInputs || a.empty() || a[0] != '-' || a == "-") {
            o.inputs.push_back(a);
        } else if (a == "--") {
            onlyInputs = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--add") {
            o.add = true;
        } else if (a == "-r" || a == "--recursive") {
            o.recursive = true;
        } else if (a == "--shuffle") {
            o.shuffle = true;
        } else if (a == "--seed" || a.rfind("--seed=", 0) == 0) {
            std::string value;
            if (a == "--seed") {
                if (i + 1 >= argc) {
                    error = "--seed needs a number";
                    return std::nullopt;
                }
                // The next argument is taken whatever it looks like: in "--seed --add" the value
                // is "--add", which ParseSeed refuses.
                value = argv[++i];
            } else {
                // 7 is the length of "--seed=", as of "--jobs=" and "--size=" below; nothing after
                // the equals sign gives an empty value, which is refused.
                value = a.substr(7);
            }
            o.seed = ParseSeed(value);
            if (!o.seed) {
                error = "--seed " + value + ": not a number from 0 to 18446744073709551615";
                return std::nullopt;
            }
            o.shuffle = true;
        } else if (a == "-j" || a == "--jobs" || a.rfind("--jobs=", 0) == 0) {
            std::string value;
            if (a == "-j" || a == "--jobs") {
                if (i + 1 >= argc) {
                    error = a + " needs a number of photos";
                    return std::nullopt;
                }
                value = argv[++i];
            } else {
                value = a.substr(7);
            }
            o.jobs = ParseJobs(value);
            if (!o.jobs) {
                // Without an equals sign find gives npos and substr keeps the whole option;
                // "--jobs=0" is named as "--jobs".
                error = a.substr(0, a.find('=')) + " " + value + ": not a number from 1 to " + std::to_string(kMostJobs);
                return std::nullopt;
            }
        } else if (a == "--size" || a.rfind("--size=", 0) == 0) {
            std::string value;
            if (a == "--size") {
                if (i + 1 >= argc) {
                    error = "--size needs a screen size, WIDTHxHEIGHT";
                    return std::nullopt;
                }
                value = argv[++i];
            } else {
                value = a.substr(7);
            }
            o.size = ParseSize(value);
            if (!o.size) {
                error = "--size " + value + ": not WIDTHxHEIGHT with both from 1 to 32767";
                return std::nullopt;
            }
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    // Tested after the loop, so --help needs no photos; an unknown option beside it is still an
    // error.
    if (!o.help && !o.version && o.inputs.empty()) {
        error = "no photos or folders given";
        return std::nullopt;
    }
    return o;
}

}  // namespace orvanel_import
