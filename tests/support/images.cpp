/*
 * Reads PNG files into surfaces through libpng's simplified API, and writes encoded bitmaps to
 * disk.
 */
#include "support/images.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "support/temp_dir.h"

namespace win16::test {

std::optional<gdi::Surface> ReadPng(const std::string& path, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        if (error) *error = image.message;
        return std::nullopt;
    }
    // Asking for RGB makes libpng deliver three bytes a pixel whatever the file's own colour type,
    // which the buffer size and the 3 * i indexing below rely on.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        if (error) *error = image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    gdi::Surface surface(static_cast<int>(image.width), static_cast<int>(image.height));
    // The bytes 0x12, 0x34, 0x56 become 0x00123456; the top byte stays zero.
    for (size_t i = 0; i < surface.pixels.size(); ++i)
        surface.pixels[i] = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
    return surface;
}

bool WriteBmp(const std::string& path, const BmpFile& bmp) {
    std::vector<uint8_t> bytes = EncodeBmp(bmp);
    return WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace win16::test
