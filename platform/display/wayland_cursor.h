// The arrow the Wayland display shows as the cursor where the program shows one (the password
// prompt): drawn here, so no cursor theme is needed.
#pragma once

#include <memory>
#include <string>

#include "wayland_shm.h"

namespace win16::display {

struct CursorPicture {
    std::unique_ptr<ShmBuffer> buffer;
    int hotX = 0, hotY = 0;
};

CursorPicture DrawArrowCursor(wl_shm* shm, std::string& error);

}  // namespace win16::display
