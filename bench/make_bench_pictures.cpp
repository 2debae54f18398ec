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

namespace {

struct Rgb {
    int r, g, b;
};

uint32_t Hash(uint32_t x, uint32_t y) {
    uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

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

void Put16(std::vector<uint8_t>& o, unsigned v) {
    o.push_back(v & 0xFF);
    o.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& o, uint32_t v) {
    Put16(o, v & 0xFFFF);
    Put16(o, v >> 16);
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

// The colour index of pixel (x, y) of a picture of `bits` and `kind`.
unsigned PixelIndex(Kind kind, int bits, int x, int y, int w, int h) {
    if (kind == Kind::RleBanded) return static_cast<unsigned>((y / 36 + x / 240) % (bits == 8 ? 256 : 16));
    return Index(bits, Scene(x, y, w, h), Hash(y, x));
}

// One row of indices as BI_RLE8 or BI_RLE4: runs of three or more equal pixels encoded, the
// rest in absolute runs (one or two pixels as short encoded runs), then the end of the line.
void EncodeRow(const std::vector<unsigned>& idx, int bits, std::vector<uint8_t>& o) {
    const int w = static_cast<int>(idx.size());
    auto runAt = [&](int i) {
        int n = 1;
        while (i + n < w && n < 255 && idx[i + n] == idx[i]) ++n;
        return n;
    };
    auto encoded = [&](int n, unsigned v) {
        o.push_back(static_cast<uint8_t>(n));
        o.push_back(static_cast<uint8_t>(bits == 4 ? (v << 4 | v) : v));
    };
    for (int i = 0; i < w;) {
        int run = runAt(i);
        if (run >= 3) {
            encoded(run, idx[i]);
            i += run;
            continue;
        }
        int j = i;
        while (j < w && j - i < 255 && runAt(j) < 3) ++j;
        int n = j - i;
        if (n < 3) {
            for (int k = i; k < j; ++k) encoded(1, idx[k]);
        } else {
            o.push_back(0);
            o.push_back(static_cast<uint8_t>(n));
            size_t start = o.size();
            if (bits == 8) {
                for (int k = i; k < j; ++k) o.push_back(static_cast<uint8_t>(idx[k]));
            } else {
                for (int k = i; k < j; k += 2)
                    o.push_back(static_cast<uint8_t>(idx[k] << 4 | (k + 1 < j ? idx[k + 1] : 0)));
            }
            if ((o.size() - start) & 1) o.push_back(0);
        }
        i = j;
    }
    o.push_back(0);
    o.push_back(0);
}

bool Write(const std::string& path, int w, int h, int bits, Kind kind = Kind::Plain) {
    std::vector<Rgb> palette = Palette(bits);
    size_t stride = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
    uint32_t offBits = 14 + 40 + 4 * static_cast<uint32_t>(palette.size());
    std::vector<uint8_t> rle;
    if (kind != Kind::Plain) {
        std::vector<unsigned> idx(static_cast<size_t>(w));
        for (int y = h - 1; y >= 0; --y) {  // bottom row first
            for (int x = 0; x < w; ++x) idx[static_cast<size_t>(x)] = PixelIndex(kind, bits, x, y, w, h);
            EncodeRow(idx, bits, rle);
        }
        rle.push_back(0);
        rle.push_back(1);  // end of bitmap
    }
    uint32_t sizeImage = static_cast<uint32_t>(kind == Kind::Plain ? stride * h : rle.size());
    std::vector<uint8_t> o;
    o.reserve(offBits + sizeImage);
    Put16(o, 0x4D42);
    Put32(o, offBits + sizeImage);
    Put32(o, 0);
    Put32(o, offBits);
    Put32(o, 40);
    Put32(o, static_cast<uint32_t>(w));
    Put32(o, static_cast<uint32_t>(h));
    Put16(o, 1);
    Put16(o, static_cast<unsigned>(bits));
    Put32(o, kind == Kind::Plain ? 0 : bits == 8 ? 1 : 2);  // BI_RGB, BI_RLE8, BI_RLE4
    Put32(o, sizeImage);
    Put32(o, 2835);
    Put32(o, 2835);
    Put32(o, 0);  // biClrUsed: the full table, as most files say it
    Put32(o, 0);
    for (const Rgb& c : palette) {
        o.push_back(static_cast<uint8_t>(c.b));
        o.push_back(static_cast<uint8_t>(c.g));
        o.push_back(static_cast<uint8_t>(c.r));
        o.push_back(0);
    }
    o.insert(o.end(), rle.begin(), rle.end());
    std::vector<uint8_t> row(stride);
    for (int y = kind == Kind::Plain ? h - 1 : -1; y >= 0; --y) {  // bottom row first
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < w; ++x) {
            Rgb c = Scene(x, y, w, h);
            if (bits == 24) {
                row[x * 3] = static_cast<uint8_t>(c.b);
                row[x * 3 + 1] = static_cast<uint8_t>(c.g);
                row[x * 3 + 2] = static_cast<uint8_t>(c.r);
                continue;
            }
            unsigned i = Index(bits, c, Hash(y, x));
            size_t bit = static_cast<size_t>(x) * bits;
            row[bit / 8] |= static_cast<uint8_t>(i << (8 - bits - bit % 8));
        }
        o.insert(o.end(), row.begin(), row.end());
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(o.data(), 1, o.size(), f) == o.size();
    return std::fclose(f) == 0 && ok;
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
        if (!Write(path, p.w, p.h, p.bits, p.kind)) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
