// The screen the pictures are fitted to, as the saver will find it.
#pragma once

#include <optional>
#include <string>

#include "options.h"

namespace orvanel_import {

// --size, else WIN16_SCREEN (read as the saver reads it), else the desktop's size (its first
// display, when DISPLAY or WAYLAND_DISPLAY names a desktop); nullopt with the reason when there is none to be had.
std::optional<Size> ScreenSize(const Options& options, std::string& error);

}  // namespace orvanel_import
