// ImageMagick's command-line converter, for pictures made and read back by an encoder that is
// not ours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win16::test {

// The converter: "magick" on the PATH, else a "convert" there that says it is ImageMagick;
// empty when there is none.
std::string ImageMagickConverter();
// Runs the converter with these arguments; its exit code (-1 when it could not run). `output`
// receives what it wrote to stdout and stderr.
int RunImageMagick(const std::vector<std::string>& args, std::string* output = nullptr);

// Writes a w x h picture (0xRRGGBB, top row first) as a plain PPM and converts it with the given
// ImageMagick options into a BMP3 file. Returns the BMP's bytes (empty when the converter failed)
// and fills `decoded` with the picture as ImageMagick reads the BMP back (RGB bytes, top row first).
std::vector<uint8_t> ConvertToBmp(const std::vector<uint32_t>& pixels, int w, int h, const std::string& options,
                                  std::vector<uint8_t>& decoded);

}  // namespace win16::test
