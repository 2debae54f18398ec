#include "saver_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "kernel/kernel_internal.h"
#include "profile_keys.h"
#include "settings_edit.h"
#include "win16.h"

namespace orvanel_import {
namespace {

const char kSection[] = "ScreenSaver.ORVANEL";
const char kFile[] = "control.ini";

std::string Key(int i) { return "BITMAP" + std::to_string(i + 1); }

bool SameKey(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'a' && x <= 'z' ? x - 32 : x) == (y >= 'a' && y <= 'z' ? y - 32 : y);
           });
}

bool Writable(const std::string& path, bool mustExist, std::string& error) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        if (!mustExist && errno == ENOENT) return true;
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if ((st.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0) {
        error = path + " is read-only";
        return false;
    }
    return true;
}

}  // namespace

ListEntries ReadList() {
    std::vector<std::string> keys = ProfileKeys(kSection, kFile);
    ListEntries entries(kListSize);
    for (int i = 0; i < kListSize; ++i) {
        std::string key = Key(i);
        if (std::none_of(keys.begin(), keys.end(), [&](const std::string& k) { return SameKey(k, key); })) continue;
        char value[256];
        GetPrivateProfileString(kSection, key.c_str(), "", value, sizeof value, kFile);
        entries[static_cast<size_t>(i)] = value;
    }
    return entries;
}

bool Listed(const std::optional<std::string>& entry) { return entry && !entry->empty() && *entry != "none"; }

bool ListWritable(const std::string& windowsDir, std::string& error) {
    std::string file = win16::kernel::HostPathFor(kFile, windowsDir);  // found without regard to case
    return Writable(windowsDir, true, error) && (file.empty() || Writable(file, true, error));
}

bool WriteList(const std::string& windowsDir, const std::vector<std::string>& values) {
    return EditSettingsFile(windowsDir, kFile, [&](win16::kernel::IniFile& ini) {
        for (int i = 0; i < kListSize; ++i) ini.SetValue(kSection, Key(i), values[static_cast<size_t>(i)]);
    });
}

}  // namespace orvanel_import
