// The private-profile functions of the Windows build. The settings file "control.ini", named without
// a directory, lived in the Windows directory on Windows 3.1; a user's program may no longer write
// there, so that name is taken to the user's own copy in %APPDATA%\Orvanel. The file keeps its
// format and keys; every other file name goes to Windows unchanged.
#include "win16.h"

#include <vector>

#include "user_folder.h"

namespace {

const char kSettingsFile[] = "control.ini";

bool IsBareSettingsFile(LPCSTR file)
{
    return file != nullptr && lstrcmpiA(file, kSettingsFile) == 0;
}

// The file a profile call should use: the user's copy for the bare settings file name, else the
// name as given. path must hold MAX_PATH characters.
LPCSTR ResolveFile(LPCSTR file, char* path, bool createFolder)
{
    if (!IsBareSettingsFile(file))
        return file;
    char folder[MAX_PATH];
    if (!win16::UserFolder(folder, sizeof folder))
        return file;
    if (createFolder)
        CreateDirectoryA(folder, nullptr); // already there is fine
    if (lstrlenA(folder) + 1 + lstrlenA(kSettingsFile) >= MAX_PATH)
        return file;
    wsprintfA(path, "%s\\%s", folder, kSettingsFile);
    return path;
}

// Writes of the settings file, one of our processes at a time. WritePrivateProfileString reads,
// edits and rewrites the whole file, and two processes doing that at once (two configuration
// dialogs pressing OK) could each write back a file without the other's key. Readers need no lock:
// Windows replaces the file's contents under its own sharing rules.
class SettingsWriteLock {
public:
    SettingsWriteLock() : mutex_(CreateMutexA(nullptr, FALSE, "Local\\Orvanel.control.ini"))
    {
        // An abandoned mutex (a writer that was killed) is ours all the same.
        if (mutex_ != nullptr) {
            DWORD waited = WaitForSingleObject(mutex_, 30000);
            owned_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
        }
    }
    ~SettingsWriteLock()
    {
        if (owned_)
            ReleaseMutex(mutex_);
        if (mutex_ != nullptr)
            CloseHandle(mutex_);
    }
    SettingsWriteLock(const SettingsWriteLock&) = delete;
    SettingsWriteLock& operator=(const SettingsWriteLock&) = delete;

private:
    HANDLE mutex_;
    bool owned_ = false;
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The section's "key=value" lines as Windows keeps them, each ending in a NUL, the list in a second
// one; empty when the section or the file is missing. GetPrivateProfileSection copies the values
// as they stand in the file.
std::vector<char> ReadSectionRaw(LPCSTR section, LPCSTR file)
{
    std::vector<char> lines(4096);
    for (;;) {
        DWORD got = GetPrivateProfileSectionA(section, lines.data(), static_cast<DWORD>(lines.size()), file);
        // size - 2 means the section did not fit.
        if (got + 2 < lines.size() || lines.size() >= (1u << 26)) {
            lines.resize(got);
            lines.push_back('\0');
            lines.push_back('\0');
            return lines;
        }
        lines.resize(lines.size() * 2);
    }
}

// The value of the first line whose key matches (letter case and blanks around it ignored), as
// stored; null when no line has that key.
const char* FindRawValue(const std::vector<char>& lines, LPCSTR key, int* length)
{
    while (IsBlank(*key))
        ++key;
    int keyLength = lstrlenA(key);
    while (keyLength > 0 && IsBlank(key[keyLength - 1]))
        --keyLength;
    for (const char* line = lines.data(); *line != '\0'; line += lstrlenA(line) + 1) {
        const char* equals = line;
        while (*equals != '\0' && *equals != '=')
            ++equals;
        if (*equals != '=')
            continue;
        const char* name = line;
        while (name < equals && IsBlank(*name))
            ++name;
        const char* nameEnd = equals;
        while (nameEnd > name && IsBlank(nameEnd[-1]))
            --nameEnd;
        if (nameEnd - name != keyLength ||
            CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name, keyLength, key, keyLength) != CSTR_EQUAL)
            continue;
        const char* value = equals + 1;
        while (IsBlank(*value))
            ++value;
        int n = lstrlenA(value);
        while (n > 0 && IsBlank(value[n - 1]))
            --n;
        *length = n;
        return value;
    }
    return nullptr;
}

// Copies at most size - 1 characters and a NUL, as GetPrivateProfileString does; the count copied.
int CopyTruncated(LPSTR buffer, int size, const char* text, int length)
{
    int n = length < size - 1 ? length : size - 1;
    CopyMemory(buffer, text, static_cast<SIZE_T>(n));
    buffer[n] = '\0';
    return n;
}

} // namespace

extern "C" UINT WINAPI Win16GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file)
{
    char path[MAX_PATH];
    // Windows 3.1 handed the value back as a 16-bit unsigned integer.
    return static_cast<WORD>(GetPrivateProfileIntA(section, key, defaultValue, ResolveFile(file, path, false)));
}

extern "C" int WINAPI Win16GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                                   int size, LPCSTR file)
{
    char path[MAX_PATH];
    if (size <= 0)
        return 0;
    LPCSTR resolved = ResolveFile(file, path, false);
    // Listings of sections or keys carry no values.
    if (section == nullptr || key == nullptr)
        return static_cast<int>(GetPrivateProfileStringA(section, key, defaultValue, buffer, static_cast<DWORD>(size),
                                                         resolved));
    // Windows strips one pair of matching quotes around a value it reads (documented behaviour of
    // GetPrivateProfileString), but a stored password may begin and end with the same quote and
    // must read back byte for byte, as it does on the Linux platform. The value is therefore taken
    // from the raw section; what is written goes to Windows unchanged.
    std::vector<char> lines = ReadSectionRaw(section, resolved);
    int length = 0;
    const char* value = FindRawValue(lines, key, &length);
    if (value != nullptr)
        return CopyTruncated(buffer, size, value, length);
    if (defaultValue == nullptr)
        defaultValue = "";
    return CopyTruncated(buffer, size, defaultValue, lstrlenA(defaultValue));
}

extern "C" BOOL WINAPI Win16WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file)
{
    char path[MAX_PATH];
    if (!IsBareSettingsFile(file))
        return WritePrivateProfileStringA(section, key, value, file);
    SettingsWriteLock lock;
    return WritePrivateProfileStringA(section, key, value, ResolveFile(file, path, true));
}
