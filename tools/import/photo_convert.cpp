/*
 * Decodes one photo with the Decoder it is given and encodes the pixels as a 24-bit BMP in memory;
 * no file is written here.
 */
#include "photo_convert.h"

#include <optional>

#include "bmp/bmp_writer.h"

namespace orvanel_import {

std::vector<uint8_t> EncodeBmp24(const Picture& picture) {
    bmp::BmpFile file;
    file.width = picture.width;
    file.height = picture.height;
    file.bitCount = 24;
    file.bits = bmp::PackRows(picture.width, picture.height, 24, [&](int x, int y) {
        const uint8_t* p = picture.rgb.data() + (static_cast<size_t>(y) * picture.width + x) * 3;
        // Packed as 0x00RRGGBB: red 255, green 128 and blue 0 give 0xFF8000.
        return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    });
    return bmp::EncodeBmp(file);
}

bool ConvertPhotoToBmp(const Decoder& decoder, const std::string& photoPath, Size screen, std::vector<uint8_t>& bmp,
                       std::string& error) {
    std::optional<Picture> picture = decoder.Decode(photoPath, screen, error);
    // `bmp` is assigned only after a successful decode, so a failure leaves it as it was.
    if (!picture) return false;
    bmp = EncodeBmp24(*picture);
    return true;
}

}  // namespace orvanel_import
