// The private-profile functions: settings files read afresh on every call (another program may
// change them at any time) and written one writer at a time, so that a failed or concurrent write
// never costs the old file or another writer's keys (profile_file.cpp).
#include <cstring>

#include "kernel/file_search.h"
#include "kernel/ini_file.h"
#include "kernel/kernel.h"
#include "kernel/profile_file.h"
#include "kernel/profile_overlay.h"

namespace win16::kernel {
namespace {

const char* const kWinIni = "win.ini";

// A settings file named without a directory lives in the Windows directory.
std::string ProfilePath(const std::string& file) {
    std::string dir = HasDirectory(file) ? CurrentDirectoryPath() : Settings().windowsDir;
    return HostPathForCreate(file, dir);
}

// The file as it is now; a missing or unreadable file, or anything but a regular file, reads as
// empty.
IniFile Load(LPCSTR file) {
    if (!file || !*file) return IniFile::Parse({});
    std::string path = ProfilePath(file);
    return IniFile::Parse(path.empty() ? std::string() : ReadProfileFile(path));
}

// A name or value that would break the file's line structure: it could turn into a new
// section or key when read back. Such a write is refused as a whole.
bool BreaksLines(const char* s) { return s && std::strpbrk(s, "\r\n") != nullptr; }

// Copies a list of names, each NUL-terminated, and a final NUL. When the buffer is too small
// the last name is cut, the buffer ends with two NULs and the result is size - 2, as Windows
// reports a truncated list.
int CopyList(const std::vector<std::string>& names, LPSTR buf, int size) {
    if (size < 2) {
        if (size == 1) buf[0] = '\0';
        return 0;
    }
    int pos = 0;
    for (const std::string& name : names) {
        int len = static_cast<int>(name.size());
        if (pos + len + 2 > size) {
            int n = size - 2 - pos;
            if (n > 0) std::memcpy(buf + pos, name.data(), static_cast<size_t>(n));
            buf[size - 2] = '\0';
            buf[size - 1] = '\0';
            return size - 2;
        }
        std::memcpy(buf + pos, name.data(), static_cast<size_t>(len));
        pos += len;
        buf[pos++] = '\0';
    }
    buf[pos] = '\0';
    return pos;
}

int CopyString(const std::string& s, LPSTR buf, int size) {
    size_t n = s.size() < static_cast<size_t>(size - 1) ? s.size() : static_cast<size_t>(size - 1);
    std::memcpy(buf, s.data(), n);
    buf[n] = '\0';
    return static_cast<int>(n);
}

std::optional<std::string> Lookup(const IniFile& ini, LPCSTR section, LPCSTR key) {
    auto header = ini.FindSection(section);
    if (!header) return std::nullopt;
    auto line = ini.FindKey(*header, key);
    if (!line) return std::nullopt;
    return ini.ValueAt(*line);
}

}  // namespace
}  // namespace win16::kernel

using namespace win16::kernel;

extern "C" {

// A NULL section lists the sections, a NULL key the keys of the section (an empty list, not
// the default, when the section is missing); each name once, in file order.
int WINAPI GetPrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault,
                                   LPSTR lpszReturnBuffer, int cbReturnBuffer, LPCSTR lpszFilename) {
    if (!lpszReturnBuffer || cbReturnBuffer <= 0) return 0;
    IniFile ini = Load(lpszFilename);
    if (!lpszSection) return CopyList(ini.SectionNames(), lpszReturnBuffer, cbReturnBuffer);
    if (!lpszEntry) {
        auto header = ini.FindSection(lpszSection);
        return CopyList(header ? ini.KeyNames(*header) : std::vector<std::string>{}, lpszReturnBuffer,
                        cbReturnBuffer);
    }
    auto value = OverlaidProfileValue(lpszFilename, lpszSection, lpszEntry);
    if (!value) value = Lookup(ini, lpszSection, lpszEntry);
    return CopyString(value ? *value : std::string(lpszDefault ? lpszDefault : ""), lpszReturnBuffer,
                      cbReturnBuffer);
}

// The value's leading decimal digits as an unsigned 16-bit number, taken modulo 65536
// ("65536" reads as 0, "70000" as 4464). A value that does not start with a digit reads as 0;
// that includes a leading sign, so "-5" is 0 (a negative number is never returned as a large
// unsigned one) and "+5" is 0 too. A key that is missing, or present with nothing after the
// equals sign, gives the default.
UINT WINAPI GetPrivateProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault, LPCSTR lpszFilename) {
    if (!lpszSection || !lpszEntry) return static_cast<UINT>(nDefault);
    auto value = OverlaidProfileValue(lpszFilename, lpszSection, lpszEntry);
    if (!value) value = Lookup(Load(lpszFilename), lpszSection, lpszEntry);
    if (!value || value->empty()) return static_cast<UINT>(nDefault);
    unsigned n = 0;
    for (char c : *value) {
        if (c < '0' || c > '9') break;
        n = (n * 10 + static_cast<unsigned>(c - '0')) & 0xFFFF;
    }
    return static_cast<UINT>(n);
}

// A NULL value deletes the key, a NULL key the whole section (the first of that name). Names
// and values holding a line break are refused.
BOOL WINAPI WritePrivateProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszString,
                                      LPCSTR lpszFilename) {
    if (!lpszFilename || !*lpszFilename) return FALSE;
    // All three NULL asks Windows to flush its cache; nothing is cached here.
    if (!lpszSection) return !lpszEntry && !lpszString;
    if (BreaksLines(lpszSection) || BreaksLines(lpszEntry) || BreaksLines(lpszString)) return FALSE;
    if (std::strchr(lpszSection, ']') || (lpszEntry && std::strchr(lpszEntry, '='))) return FALSE;
    if (!HasDirectory(lpszFilename)) CreateWindowsDirectory();
    std::string path = ProfilePath(lpszFilename);
    if (path.empty()) return FALSE;  // the directory is missing
    return UpdateProfileFile(path, [&](std::string& bytes) {
        IniFile ini = IniFile::Parse(bytes);
        if (!lpszEntry) {
            if (!ini.DeleteSection(lpszSection)) return false;
        } else if (!lpszString) {
            if (!ini.DeleteKey(lpszSection, lpszEntry)) return false;
        } else {
            ini.SetValue(lpszSection, lpszEntry, lpszString);
        }
        bytes = ini.Bytes();
        return true;
    });
}

UINT WINAPI GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault) {
    return GetPrivateProfileInt(lpszSection, lpszEntry, nDefault, kWinIni);
}

int WINAPI GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault, LPSTR lpszReturnBuffer,
                            int cbReturnBuffer) {
    return GetPrivateProfileString(lpszSection, lpszEntry, lpszDefault, lpszReturnBuffer, cbReturnBuffer,
                                   kWinIni);
}

}
