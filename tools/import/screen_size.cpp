#include "screen_size.h"

#include "display/desktop_size.h"
#include "kernel/kernel.h"

namespace orvanel_import {

std::optional<Size> ScreenSize(const Options& options, std::string& error) {
    if (options.size) return options.size;
    const auto& settings = win16::kernel::Settings();
    if (settings.screenWidth > 0 && settings.screenHeight > 0) return Size{settings.screenWidth, settings.screenHeight};
    std::optional<win16::display::Size> desktop = win16::display::DesktopSize(error);
    if (!desktop) {
        error += "; give --size WxH";
        return std::nullopt;
    }
    return Size{desktop->width, desktop->height};
}

}  // namespace orvanel_import
