// PNG output through libpng.
#include "png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace win16::display {

namespace {

struct PngFailure {
    char message[200] = {};
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Kept free of C++ objects with destructors: libpng leaves it by longjmp on an error.
bool Encode(FILE* file, const Framebuffer& surface, png_bytep rowBuffer, PngFailure& failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
    if (!png) {
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        if (!failure.message[0]) std::snprintf(failure.message, sizeof failure.message, "libpng failed");
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(surface.width), static_cast<png_uint_32>(surface.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < surface.height; ++y) {
        const uint32_t* row = surface.Row(y);
        for (int x = 0; x < surface.width; ++x) {
            uint32_t shown = 0;
            ShownRow(surface, row + x, 1, &shown);
            rowBuffer[3 * x] = static_cast<png_byte>(shown >> 16);
            rowBuffer[3 * x + 1] = static_cast<png_byte>(shown >> 8);
            rowBuffer[3 * x + 2] = static_cast<png_byte>(shown);
        }
        png_write_row(png, rowBuffer);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePng(const Framebuffer& surface, const std::string& path, std::string& error) {
    if (!surface.pixels || surface.width <= 0 || surface.height <= 0) {
        error = "the screen is empty";
        return false;
    }
    surface.Settle();
    std::string temporary = path + ".part" + std::to_string(getpid());
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = std::string(std::strerror(errno));
        return false;
    }
    std::vector<png_byte> rowBuffer(static_cast<size_t>(surface.width) * 3);
    PngFailure failure;
    bool ok = Encode(file, surface, rowBuffer.data(), failure);
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        std::snprintf(failure.message, sizeof failure.message, "%s", std::strerror(errno));
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        std::snprintf(failure.message, sizeof failure.message, "%s", std::strerror(errno));
    }
    if (!ok) {
        std::remove(temporary.c_str());
        error = failure.message;
    }
    return ok;
}

}  // namespace win16::display
