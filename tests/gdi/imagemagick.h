// Pictures written by ImageMagick, for checking the DIB code against an independent encoder.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace gdi_test {

inline bool HaveConvert() { return access("/usr/bin/convert", X_OK) == 0; }

inline std::string TempPath(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/gdi_test_" + std::to_string(getpid()) + "_" + name;
}

inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline int Run(const std::string& command) { return std::system(command.c_str()); }

// Writes a w x h picture (0xRRGGBB, top row first) as a plain PPM and converts it with the given
// ImageMagick options into a BMP3 file. Returns the BMP's bytes and fills `decoded` with the
// picture as ImageMagick reads the BMP back (RGB bytes, top row first).
inline std::vector<uint8_t> ConvertToBmp(const std::vector<uint32_t>& pixels, int w, int h, const std::string& options,
                                         std::vector<uint8_t>& decoded) {
    std::string ppm = TempPath("in.ppm"), bmp = TempPath("out.bmp"), raw = TempPath("out.rgb");
    {
        std::ofstream out(ppm);
        out << "P3\n" << w << " " << h << "\n255\n";
        for (uint32_t p : pixels) out << ((p >> 16) & 255) << " " << ((p >> 8) & 255) << " " << (p & 255) << "\n";
    }
    if (Run("/usr/bin/convert " + ppm + " " + options + " BMP3:" + bmp) != 0) return {};
    if (Run("/usr/bin/convert " + bmp + " -depth 8 rgb:" + raw) != 0) return {};
    std::vector<uint8_t> file = ReadAll(bmp);
    decoded = ReadAll(raw);
    std::remove(ppm.c_str());
    std::remove(bmp.c_str());
    std::remove(raw.c_str());
    return file;
}

}  // namespace gdi_test
