// A settings file of the Windows directory changed in one write: every change made to the file's
// lines at once, through the platform's own read-modify-write (its lock, a copy renamed over
// the file), so that a reader or a kill sees the file as it was or with all of them.
#pragma once

#include <functional>
#include <string>

#include "kernel/ini_file.h"

namespace orvanel_import {

bool EditSettingsFile(const std::string& windowsDir, const char* file,
                      const std::function<void(win16::kernel::IniFile& ini)>& edit);

}  // namespace orvanel_import
