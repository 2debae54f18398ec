// Photos in, pictures for the saver out: decoded by libvips (JPEG, PNG, WebP, TIFF, HEIF, GIF and
// whatever else it was built with), turned upright by their EXIF orientation, fitted to the screen
// with a Lanczos downscale and never enlarged, transparent parts put on black.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "options.h"

namespace orvanel_import {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel (red, green, blue), top row first
};

// libvips for the life of the process.
class Decoder {
public:
    explicit Decoder(const char* argv0);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    bool Ready() const { return ready_; }

    // The photo fitted into `screen`; nullopt with the reason when it cannot be read.
    std::optional<Picture> Decode(const std::string& path, Size screen, std::string& error) const;

private:
    bool ready_ = false;
};

}  // namespace orvanel_import
