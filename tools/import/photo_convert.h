// One photo file to a Windows bitmap file fitted to a screen, as orvanel-import makes the saver's
// pictures: for any program that wants the same pictures (library orvanel_photo_convert).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "photo_decoder.h"
#include "size.h"

namespace orvanel_import {

// A 24-bit bitmap file with the 40-byte BITMAPINFOHEADER, rows bottom first.
std::vector<uint8_t> EncodeBmp24(const Picture& picture);

// The photo at `photoPath` decoded, fitted into `screen` and encoded as EncodeBmp24 does; false
// with the reason in `error` (what to do included) when the photo cannot be read. `decoder`
// must be Ready.
bool ConvertPhotoToBmp(const Decoder& decoder, const std::string& photoPath, Size screen, std::vector<uint8_t>& bmp,
                       std::string& error);

}  // namespace orvanel_import
