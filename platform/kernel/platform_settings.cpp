// The platform's own settings: where the Windows directory is, the screen size, which display to
// use. They come from WIN16_* environment variables, read once, like an emulator's configuration.
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "kernel/file_search.h"
#include "kernel/kernel.h"

namespace win16::kernel {
namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// The user's settings folder, as the desktop's conventions place it: $XDG_CONFIG_HOME/orvanel,
// else ~/.config/orvanel (a relative XDG_CONFIG_HOME is ignored, as the convention says). Empty
// when the user has no home directory.
std::string DefaultWindowsDirectory() {
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') {
        std::string home = Env("HOME");
        if (home.empty() || home[0] != '/') {
            const passwd* pw = getpwuid(getuid());
            home = pw && pw->pw_dir && pw->pw_dir[0] == '/' ? pw->pw_dir : "";
        }
        if (home.empty()) return {};
        while (home.size() > 1 && home.back() == '/') home.pop_back();
        config = (home == "/" ? "" : home) + "/.config";
    }
    while (config.size() > 1 && config.back() == '/') config.pop_back();
    return (config == "/" ? "" : config) + "/orvanel";
}

// "WxH" or "WxHxD" with both sides positive and small enough for 16-bit coordinates, and D one
// of the depths a screen of the time had (24 is today's true colour).
bool ParseScreen(const std::string& text, int& width, int& height, int& bits) {
    const char* p = text.c_str();
    char* end = nullptr;
    errno = 0;
    long w = std::strtol(p, &end, 10);
    if (end == p || (*end != 'x' && *end != 'X') || errno) return false;
    const char* q = end + 1;
    long h = std::strtol(q, &end, 10);
    if (end == q || errno) return false;
    long d = 24;
    if (*end == 'x' || *end == 'X') {
        const char* r = end + 1;
        d = std::strtol(r, &end, 10);
        if (end == r || errno || (d != 4 && d != 8 && d != 24)) return false;
    }
    if (*end != '\0') return false;
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    bits = static_cast<int>(d);
    return true;
}

// A byte count, optionally with a K, M or G suffix (powers of 1024).
std::optional<uint64_t> ParseBytes(const std::string& text) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
    char* end = nullptr;
    errno = 0;
    unsigned long long n = std::strtoull(text.c_str(), &end, 10);
    if (errno) return std::nullopt;
    std::string suffix(end);
    unsigned shift = 0;
    if (suffix == "K" || suffix == "k") shift = 10;
    else if (suffix == "M" || suffix == "m") shift = 20;
    else if (suffix == "G" || suffix == "g") shift = 30;
    else if (!suffix.empty()) return std::nullopt;
    if (shift && n > (~0ULL >> shift)) return std::nullopt;
    return static_cast<uint64_t>(n) << shift;
}

struct SettingsState {
    std::optional<PlatformSettings> current;
};

SettingsState& State() {
    static SettingsState state;
    return state;
}

}  // namespace

PlatformSettings SettingsFromEnvironment() {
    PlatformSettings s;
    s.windowsDir = Env("WIN16_WINDIR");
    if (s.windowsDir.empty()) {
        s.windowsDir = DefaultWindowsDirectory();
        s.windowsDirIsDefault = !s.windowsDir.empty();
        if (s.windowsDir.empty()) s.windowsDir = CurrentDirectoryPath();
    }
    s.systemDir = Env("WIN16_SYSDIR");
    if (s.systemDir.empty()) s.systemDir = s.windowsDir + "/system";
    std::string screen = Env("WIN16_SCREEN");
    if (!screen.empty() && !ParseScreen(screen, s.screenWidth, s.screenHeight, s.screenBits)) {
        std::fprintf(stderr, "win16: WIN16_SCREEN=\"%s\" is not WIDTHxHEIGHT[x4|x8|x24]; using %dx%d\n",
                     screen.c_str(), kDefaultWidth, kDefaultHeight);
        s.screenWidth = kDefaultWidth;
        s.screenHeight = kDefaultHeight;
        s.screenBits = 24;
    }
    s.display = Env("WIN16_DISPLAY");
    s.script = Env("WIN16_SCRIPT");
    s.bltLog = Env("WIN16_BLTLOG");
    s.pace = Env("WIN16_PACE") != "0";
    std::string memory = Env("WIN16_MEMORY");
    if (!memory.empty()) {
        if (auto bytes = ParseBytes(memory)) {
            s.memoryLimit = *bytes;
        } else {
            std::fprintf(stderr, "win16: WIN16_MEMORY=\"%s\" is not a byte count; using %llu\n", memory.c_str(),
                         static_cast<unsigned long long>(s.memoryLimit));
        }
    }
    s.window = Env("WIN16_WINDOW");
    s.xscreensaverWindow = Env("XSCREENSAVER_WINDOW");
    std::string plainRows = Env("WIN16_PLAIN_ROWS");
    if (plainRows == "1") {
        s.plainRows = true;
    } else if (!plainRows.empty() && plainRows != "0") {
        std::fprintf(stderr, "win16: WIN16_PLAIN_ROWS=\"%s\" is not 0 or 1; using 0\n", plainRows.c_str());
    }
    return s;
}

const PlatformSettings& Settings() {
    SettingsState& st = State();
    if (!st.current) st.current = SettingsFromEnvironment();
    return *st.current;
}

void SetSettings(const PlatformSettings& settings) { State().current = settings; }

}  // namespace win16::kernel
