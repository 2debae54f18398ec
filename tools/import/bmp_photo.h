// Windows bitmap files read by the platform's own DIB code (1, 4, 8 and 24 bits a pixel, RLE4
// and RLE8, the old core header and the newer long ones), as the saver itself would read them:
// libvips has no loader of its own for them, and ImageMagick's is not one to trust with
// strangers' files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "gdi/surface.h"

namespace orvanel_import {

// A file starting "BM".
bool LooksLikeBmp(const std::string& path);

// The bitmap's pixels (0x00RRGGBB, top row first); nullopt with the reason when the file is not
// one the saver could show, is cut short, or has more than maxPixels pixels.
std::optional<win16::gdi::Surface> ReadBmp(const std::string& path, uint64_t maxPixels, std::string& error);
// The same from the file's bytes.
std::optional<win16::gdi::Surface> DecodeBmp(const uint8_t* data, size_t size, uint64_t maxPixels, std::string& error);

}  // namespace orvanel_import
