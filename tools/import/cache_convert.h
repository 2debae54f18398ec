// The saver's own use of the conversion: photos into its cache, outside the user's settings.
#pragma once

#include <string>
#include <vector>

#include "options.h"

namespace orvanel_import {

// pairs: photo, cache file, photo, cache file... Returns 0 when every one was written.
int ConvertForCache(const char* argv0, Size screen, const std::vector<std::string>& pairs);

}  // namespace orvanel_import
