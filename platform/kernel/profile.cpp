// The private-profile functions: settings files read afresh on every call (another program may
// change them at any time) and written so that a failed write never costs the old file: the new
// text goes to a file beside it, is flushed to disk, and only then renamed over the old one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "kernel/file_search.h"
#include "kernel/ini_file.h"
#include "kernel/kernel_internal.h"

namespace win16::kernel {
namespace {

const char* const kWinIni = "win.ini";

// A settings file named without a directory lives in the Windows directory.
std::string ProfilePath(const std::string& file) {
    std::string dir = HasDirectory(file) ? CurrentDirectoryPath() : Settings().windowsDir;
    return HostPathForCreate(file, dir);
}

bool ReadAll(const std::string& path, std::string& out) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

// The file as it is now; a missing or unreadable file reads as empty.
IniFile Load(LPCSTR file) {
    std::string bytes;
    if (file && *file) {
        std::string path = ProfilePath(file);
        if (!path.empty()) ReadAll(path, bytes);
    }
    return IniFile::Parse(bytes);
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Replaces the file at path by bytes, or leaves it untouched and returns false. A file or a
// directory without any write permission counts as read-only even for a user the host lets
// write anyway (root), as the DOS read-only attribute would.
bool Replace(const std::string& path, const std::string& bytes, const struct stat* old) {
    std::string dir = path.substr(0, path.find_last_of('/'));
    if (dir.empty()) dir = "/";
    struct stat dst;
    if (stat(dir.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode) || (dst.st_mode & 0222) == 0) return false;
    if (old && (old->st_mode & 0222) == 0) return false;
    std::string base = path.substr(path.find_last_of('/') + 1);
    std::string temp = dir + "/." + base + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    mode_t mode = old ? (old->st_mode & 07777) : 0644;
    bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return true;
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
    auto value = Lookup(ini, lpszSection, lpszEntry);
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
    auto value = Lookup(Load(lpszFilename), lpszSection, lpszEntry);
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
    // Write through a symbolic link to the file it names, never over the link.
    char real[PATH_MAX];
    struct stat st;
    bool exists = stat(path.c_str(), &st) == 0;
    if (exists) {
        if (!S_ISREG(st.st_mode) || !realpath(path.c_str(), real)) return FALSE;
        path = real;
    }
    std::string before;
    if (exists && !ReadAll(path, before)) return FALSE;
    IniFile ini = IniFile::Parse(before);
    if (!lpszEntry) {
        if (!ini.DeleteSection(lpszSection)) return TRUE;
    } else if (!lpszString) {
        if (!ini.DeleteKey(lpszSection, lpszEntry)) return TRUE;
    } else {
        ini.SetValue(lpszSection, lpszEntry, lpszString);
    }
    std::string after = ini.Bytes();
    if (exists && after == before) return TRUE;
    return Replace(path, after, exists ? &st : nullptr);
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
