// Pictures for tests: reading the PNG files of `shot`, writing bitmap files byte by byte for
// fixtures (including broken ones). ImageMagick, a real encoder, is in imagemagick.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bmp/bmp_writer.h"
#include "gdi/surface.h"

namespace win16::test {

// A PNG file as 0x00RRGGBB pixels, top row first; nullopt (with a reason) when it cannot be read.
std::optional<gdi::Surface> ReadPng(const std::string& path, std::string* error = nullptr);

// Bitmap files byte by byte: the one writer the tools and the bench use too.
using bmp::BmpFile;
using bmp::DibStride;
using bmp::EncodeBmp;
using bmp::PackRows;
bool WriteBmp(const std::string& path, const BmpFile& bmp);  // fails the test on error

}  // namespace win16::test
