// OpenFile of the Windows build: a file named without a directory is looked for first in the
// user's own folder (user_folder.h), where a user can put pictures beside the settings without
// administrator rights, then where Windows looks (the program's folder, the current directory,
// the system and Windows directories, the PATH).
#include "win16.h"

#include "user_folder.h"

#undef OpenFile

namespace {

bool HasDirectory(LPCSTR name)
{
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':')
            return true;
    }
    return false;
}

} // namespace

extern "C" HFILE WINAPI Win16OpenFile(LPCSTR name, LPOFSTRUCT buffer, UINT style)
{
    // Only a search opens what is there; creating, deleting and parsing keep Windows' own rule.
    const UINT notASearch = OF_CREATE | OF_DELETE | OF_PARSE | OF_REOPEN;
    if (name == nullptr || name[0] == '\0' || (style & notASearch) != 0 || HasDirectory(name))
        return OpenFile(name, buffer, style);
    char path[MAX_PATH];
    if (!win16::UserFolder(path, sizeof path) || lstrlenA(path) + 1 + lstrlenA(name) >= MAX_PATH)
        return OpenFile(name, buffer, style);
    lstrcatA(path, "\\");
    lstrcatA(path, name);
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return OpenFile(name, buffer, style);
    HFILE file = OpenFile(path, buffer, style);
    return file != HFILE_ERROR ? file : OpenFile(name, buffer, style);
}
