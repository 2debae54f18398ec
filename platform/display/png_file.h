// The screen as a PNG file (8-bit RGB), for the headless driver's `shot` step.
#pragma once

#include <string>

#include "display.h"

namespace win16::display {

// Writes the whole file under a temporary name and renames it into place, so that a reader never
// sees half a picture. False with a reason on failure.
bool WritePng(const Framebuffer& surface, const std::string& path, std::string& error);

}  // namespace win16::display
