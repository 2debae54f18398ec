// The keys of one section of a settings file, as the profile functions list them.
#pragma once

#include <string>
#include <vector>

namespace orvanel_import {

// GetPrivateProfileString with no key gives the section's keys NUL-separated; the buffer grows
// until the list fits.
std::vector<std::string> ProfileKeys(const char* section, const char* file);

}  // namespace orvanel_import
