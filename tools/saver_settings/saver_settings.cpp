#include "saver_settings.h"

#include <fstream>

#include "kernel/kernel.h"
#include "orvanel_ids.h"
#include "startup/startup.h"
#include "win16.h"

extern "C" const unsigned char orvanel_module_res[], orvanel_module_res_end[];

namespace saver_settings {

const Names& SaverNames() {
    static const Names names = [] {
        win16::kernel::SetModuleResources(orvanel_module_res,
                                          static_cast<size_t>(orvanel_module_res_end - orvanel_module_res));
        // Into buffers of the saver's own sizes, so that a name it would cut is cut here too.
        char section[sizeof SaverSection] = "", file[sizeof SettingsFile] = "", protectedKey[sizeof ProtectedKey] = "";
        HINSTANCE module = win16::kernel::ModuleInstance();
        LoadString(module, IDS_SAVERSECTION, section, sizeof section);
        LoadString(module, IDS_SETTINGSFILE, file, sizeof file);
        LoadString(module, IDS_PROTECTEDKEY, protectedKey, sizeof protectedKey);
        return Names{section, file, protectedKey};
    }();
    return names;
}

bool WriteSettingsFile(const std::string& windowsDir, const Section& section) {
    std::ofstream out(windowsDir + "/" + SaverNames().file, std::ios::binary);
    out << SectionText(SaverNames(), section);
    return static_cast<bool>(out.flush());
}

}  // namespace saver_settings
