// Pictures for the benchmarks: smooth photo-like gradients with fine noise, so that neither the
// bits nor the colour use are regular, written as Windows 3.0 bitmap files of 1, 4, 8 and 24
// bits per pixel, and run-length encoded pictures of 8 and 4 bits: banded (flat bands, long
// runs) and noisy (the dithered scene, mostly absolute runs).
//   make_bench_pictures DIR    writes DIR/<name>.bmp for every picture the benchmarks use
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bmp/bmp_writer.h"
#include "pixel_hash.h"

namespace {

struct Rgb {
    int r, g, b;
};

int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// A sky-to-ground gradient with a soft sun and a rolling horizon, plus +-12 of noise.
Rgb Scene(int x, int y, int w, int h) {
    double u = static_cast<double>(x) / w, v = static_cast<double>(y) / h;
    double horizon = 0.55 + 0.06 * std::sin(u * 9.0) + 0.03 * std::sin(u * 23.0 + 1.0);
    double r, g, b;
    if (v < horizon) {
        double t = v / horizon;
        r = 70 + 150 * t;
        g = 110 + 100 * t;
        b = 230 - 60 * t;
        double dx = u - 0.7, dy = v - 0.25;
        double sun = std::exp(-(dx * dx + dy * dy) * 60.0);
        r += 120 * sun, g += 100 * sun, b += 40 * sun;
    } else {
        double t = (v - horizon) / (1 - horizon);
        double field = 0.5 + 0.5 * std::sin(u * 40.0 + t * 12.0);
        r = 60 + 50 * field - 30 * t;
        g = 120 + 60 * field - 50 * t;
        b = 40 + 20 * field;
    }
    int n = static_cast<int>(Hash(x, y) % 25) - 12;
    return {Clamp(static_cast<int>(r) + n), Clamp(static_cast<int>(g) + n), Clamp(static_cast<int>(b) + n)};
}

// The colour table: a 6 x 7 x 6 cube and grey steps for 8 bits, a 2 x 4 x 2 cube for 4 bits,
// black and white for 1 bit.
std::vector<Rgb> Palette(int bits) {
    std::vector<Rgb> p;
    if (bits == 8) {
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 7; ++g)
                for (int b = 0; b < 6; ++b) p.push_back({r * 51, g * 255 / 6, b * 51});
        while (p.size() < 256) {
            int k = static_cast<int>(p.size()) - 252;
            p.push_back({32 + k * 64, 32 + k * 64, 32 + k * 64});
        }
    } else if (bits == 4) {
        for (int r = 0; r < 2; ++r)
            for (int g = 0; g < 4; ++g)
                for (int b = 0; b < 2; ++b) p.push_back({r * 255, g * 85, b * 255});
    } else if (bits == 1) {
        p = {{0, 0, 0}, {255, 255, 255}};
    }
    return p;
}

// The index of a colour, with the noise of the picture working as a dither.
unsigned Index(int bits, const Rgb& c, uint32_t noise) {
    int d = static_cast<int>(noise % 64) - 32;
    auto level = [&](int v, int steps) {
        int q = (Clamp(v + d) * (steps - 1) + 127) / 255;
        return q;
    };
    if (bits == 8) return static_cast<unsigned>(level(c.r, 6) * 42 + level(c.g, 7) * 6 + level(c.b, 6));
    if (bits == 4) return static_cast<unsigned>(level(c.r, 2) * 8 + level(c.g, 4) * 2 + level(c.b, 2));
    return (c.r + c.g + c.b) / 3 + d * 2 >= 128 ? 1u : 0u;
}

enum class Kind { Plain, RleBanded, RleNoisy };

bool Write(const std::string& path, int w, int h, int bits, Kind kind = Kind::Plain) {
    bmp::BmpFile file;
    file.width = w;
    file.height = h;
    file.bitCount = static_cast<uint16_t>(bits);
    file.xPelsPerMeter = file.yPelsPerMeter = 2835;
    for (const Rgb& c : Palette(bits))  // biClrUsed 0: the full table, as most files say it
        file.palette.push_back(static_cast<uint32_t>(c.r << 16 | c.g << 8 | c.b));
    if (kind == Kind::Plain) {
        file.bits = bmp::PackRows(w, h, bits, [&](int x, int y) {
            Rgb c = Scene(x, y, w, h);
            return bits == 24 ? static_cast<uint32_t>(c.r << 16 | c.g << 8 | c.b) : Index(bits, c, Hash(y, x));
        });
    } else {
        std::vector<uint8_t> indices(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                indices[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(
                    kind == Kind::RleBanded ? (y / 36 + x / 240) % (bits == 8 ? 256 : 16) : Index(bits, Scene(x, y, w, h), Hash(y, x)));
        file.compression = bits == 8 ? 1 : 2;  // BI_RLE8, BI_RLE4
        file.bits = bmp::EncodeRle(w, h, bits, indices);
    }
    return bmp::WriteFile(path, bmp::EncodeBmp(file));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_bench_pictures DIR\n");
        return 2;
    }
    struct Picture {
        const char* name;
        int w, h, bits;
        Kind kind = Kind::Plain;
    };
    const Picture pictures[] = {
        {"rgb24_1920x1080", 1920, 1080, 24}, {"rgb24_3840x2160", 3840, 2160, 24},
        {"pal8_1920x1080", 1920, 1080, 8},   {"pal8_3840x2160", 3840, 2160, 8},
        {"pal4_1920x1080", 1920, 1080, 4},   {"mono1_1920x1080", 1920, 1080, 1},
        {"rgb24_1440x1080", 1440, 1080, 24},  // narrow on a 1920 x 1080 screen
        {"rle8_banded_1920x1080", 1920, 1080, 8, Kind::RleBanded},
        {"rle8_noisy_1920x1080", 1920, 1080, 8, Kind::RleNoisy},
        {"rle4_banded_1920x1080", 1920, 1080, 4, Kind::RleBanded},
        {"rle4_noisy_1920x1080", 1920, 1080, 4, Kind::RleNoisy},
    };
    for (const Picture& p : pictures) {
        std::string path = std::string(argv[1]) + "/" + p.name + ".bmp";
        if (!Write(path, p.w, p.h, p.bits, p.kind)) return 1;
    }
    return 0;
}
