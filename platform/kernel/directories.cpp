// GetWindowsDirectory and GetSystemDirectory: the platform settings' directories.
#include <cstring>

#include "kernel/kernel_internal.h"

namespace {

// As Windows does: the length without the NUL when the name fits, else the size needed with it
// and nothing copied.
UINT CopyDirectory(const std::string& dir, LPSTR buffer, UINT size) {
    if (dir.size() + 1 > size || !buffer) return static_cast<UINT>(dir.size() + 1);
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return static_cast<UINT>(dir.size());
}

}  // namespace

extern "C" {

UINT WINAPI GetWindowsDirectory(LPSTR lpszSysPath, UINT cbSysPath) {
    return CopyDirectory(win16::kernel::Settings().windowsDir, lpszSysPath, cbSysPath);
}

UINT WINAPI GetSystemDirectory(LPSTR lpszSysPath, UINT cbSysPath) {
    return CopyDirectory(win16::kernel::Settings().systemDir, lpszSysPath, cbSysPath);
}

}
