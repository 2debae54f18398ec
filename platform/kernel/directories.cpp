// GetWindowsDirectory and GetSystemDirectory: the platform settings' directories, and the making
// of the default Windows directory on the first write.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "kernel/kernel.h"

namespace {

// As Windows does: the length without the NUL when the name fits, else the size needed with it
// and nothing copied.
UINT CopyDirectory(const std::string& dir, LPSTR buffer, UINT size) {
    if (dir.size() + 1 > size || !buffer) return static_cast<UINT>(dir.size() + 1);
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return static_cast<UINT>(dir.size());
}

}  // namespace

namespace win16::kernel {

// Settings are private to the user, as the desktop's convention for its config folders has it.
bool CreateWindowsDirectory() {
    const PlatformSettings& s = Settings();
    struct stat st;
    if (stat(s.windowsDir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (!s.windowsDirIsDefault) return false;
    for (size_t slash = s.windowsDir.find('/', 1);; slash = s.windowsDir.find('/', slash + 1)) {
        std::string part = s.windowsDir.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    return stat(s.windowsDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace win16::kernel

extern "C" {

UINT WINAPI GetWindowsDirectory(LPSTR lpszSysPath, UINT cbSysPath) {
    return CopyDirectory(win16::kernel::Settings().windowsDir, lpszSysPath, cbSysPath);
}

UINT WINAPI GetSystemDirectory(LPSTR lpszSysPath, UINT cbSysPath) {
    return CopyDirectory(win16::kernel::Settings().systemDir, lpszSysPath, cbSysPath);
}

}
