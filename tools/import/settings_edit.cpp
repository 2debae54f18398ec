#include "settings_edit.h"

#include "kernel/file_search.h"
#include "kernel/profile_file.h"

namespace orvanel_import {

bool EditSettingsFile(const std::string& windowsDir, const char* file,
                      const std::function<void(win16::kernel::IniFile& ini)>& edit) {
    std::string path = win16::kernel::HostPathForCreate(file, windowsDir);  // found without regard to case
    if (path.empty()) return false;
    return win16::kernel::UpdateProfileFile(path, [&](std::string& bytes) {
        win16::kernel::IniFile ini = win16::kernel::IniFile::Parse(bytes);
        edit(ini);
        bytes = ini.Bytes();
        return true;
    });
}

}  // namespace orvanel_import
