// A picture as a 24-bit bitmap file: BITMAPFILEHEADER, the 40-byte BITMAPINFOHEADER, rows bottom
// first in blue-green-red order, each padded to four bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "photo_decoder.h"

namespace orvanel_import {

std::vector<uint8_t> EncodeBmp24(const Picture& picture);

}  // namespace orvanel_import
