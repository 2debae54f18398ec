#include "saver_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kernel/kernel.h"
#include "orvanel_ids.h"
#include "profile_keys.h"
#include "settings_edit.h"
#include "startup/startup.h"
#include "win16.h"

// The saver's compiled resources, linked in as the saver's own executable links them.
extern "C" const unsigned char orvanel_module_res[], orvanel_module_res_end[];

namespace orvanel_import {
namespace {

// The section and the file, loaded as the saver loads them, into buffers of the saver's sizes.
struct SaverNames {
    char section[sizeof SaverSection];
    char file[sizeof SettingsFile];
};

const SaverNames& Names() {
    static const SaverNames names = [] {
        win16::kernel::SetModuleResources(orvanel_module_res,
                                          static_cast<size_t>(orvanel_module_res_end - orvanel_module_res));
        SaverNames n{};
        HINSTANCE module = win16::kernel::ModuleInstance();
        LoadString(module, IDS_SAVERSECTION, n.section, sizeof n.section);
        LoadString(module, IDS_SETTINGSFILE, n.file, sizeof n.file);
        return n;
    }();
    return names;
}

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

const char* SettingsFileName() { return Names().file; }

std::string ListKey(size_t i) {
    char key[BITMAP_KEY_SIZE];
    std::snprintf(key, sizeof key, BITMAP_KEY_FORMAT, static_cast<int>(i + 1));
    return key;
}

ListEntries ReadList() {
    const SaverNames& names = Names();
    std::vector<std::string> keys = ProfileKeys(names.section, names.file);
    ListEntries entries(kListSize);
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string key = ListKey(i);
        if (std::none_of(keys.begin(), keys.end(), [&](const std::string& k) { return SameKey(k, key); })) continue;
        char value[256];
        GetPrivateProfileString(names.section, key.c_str(), "", value, sizeof value, names.file);
        entries[i] = value;
    }
    return entries;
}

bool Listed(const std::optional<std::string>& entry) { return entry && !entry->empty() && *entry != "none"; }

bool ListWritable(const std::string& windowsDir, std::string& error) {
    std::string file = win16::kernel::HostPathFor(Names().file, windowsDir);  // found without regard to case
    return Writable(windowsDir, true, error) && (file.empty() || Writable(file, true, error));
}

bool WriteList(const std::string& windowsDir, const std::vector<std::string>& values) {
    const SaverNames& names = Names();
    return EditSettingsFile(windowsDir, names.file, [&](win16::kernel::IniFile& ini) {
        for (size_t i = 0; i < kListSize; ++i) ini.SetValue(names.section, ListKey(i), values[i]);
    });
}

}  // namespace orvanel_import
