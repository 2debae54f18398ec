// The desktop's size for a program that only needs to know it (the photo importer fits pictures
// to the screen the saver will find), without opening a display: SDL is started, asked and shut
// down again.
#pragma once

#include <optional>
#include <string>

#include "display/display.h"

namespace win16::display {

// The desktop mode of the first display, when DISPLAY or WAYLAND_DISPLAY names a desktop (as the
// saver takes one to be there); nullopt with the reason when none is named, SDL cannot reach it,
// it reports no size, or this build has no SDL display.
std::optional<Size> DesktopSize(std::string& error);

}  // namespace win16::display
