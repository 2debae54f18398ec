// Photos in, pictures for the saver out: decoded by libvips's own loaders (JPEG, PNG, WebP, TIFF,
// HEIF/AVIF, GIF, PPM/PGM/PBM, JPEG 2000, JPEG XL, SVG) or, for BMP, by the platform's DIB code;
// turned upright by their EXIF orientation, their colour profile converted to sRGB, fitted to
// the screen with a Lanczos downscale and never enlarged, transparent parts put on black.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "size.h"

namespace orvanel_import {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel (red, green, blue), top row first
};

// Larger photos are refused unread: a small file can claim billions of pixels.
constexpr uint64_t kMaxPhotoPixels = uint64_t{256} << 20;
// BMP files are decoded whole, 4 bytes a pixel, before they are fitted.
constexpr uint64_t kMaxBmpPixels = uint64_t{64} << 20;

// The formats a user is told are read, for messages.
extern const char kFormatsRead[];

// Whether a file name ends in an extension of those formats (in any case).
bool HasPhotoExtension(const std::string& name);

// libvips for the life of the process.
class Decoder {
public:
    explicit Decoder(const char* argv0);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    bool Ready() const { return ready_; }

    // The photo fitted into `screen`; nullopt with the reason (and what to do) when it cannot be
    // read. Several threads may decode at once; but libvips keeps one error text for the
    // process, so the reason is the photo's own only when no other decode runs meanwhile.
    std::optional<Picture> Decode(const std::string& path, Size screen, std::string& error) const;

    // libvips's threads for each photo (0 leaves its default): for several photos at once.
    void SetThreadsPerPhoto(int threads) const;
    // Called by a thread that decoded photos, as it ends: libvips frees what it kept for it.
    void ThreadDone() const;

private:
    bool ready_ = false;
};

}  // namespace orvanel_import
