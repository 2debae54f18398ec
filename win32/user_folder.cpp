#include "user_folder.h"

#include <windows.h>
#include <shlobj.h>

namespace win16 {

bool UserFolder(char* folder, size_t size)
{
    char appData[MAX_PATH];
    if (SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData) != S_OK) {
        DWORD length = GetEnvironmentVariableA("APPDATA", appData, sizeof appData);
        if (length == 0 || length >= sizeof appData)
            return false;
    }
    if (static_cast<size_t>(lstrlenA(appData)) + sizeof "\\Orvanel" > size)
        return false;
    wsprintfA(folder, "%s\\Orvanel", appData);
    return true;
}

} // namespace win16
