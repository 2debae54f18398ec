// Run-length pictures against the same pictures uncompressed: SetDIBits of a BI_RLE8 (BI_RLE4)
// stream into a bitmap compatible with the screen, beside SetDIBits of the same pixels as plain
// 8-bit (4-bit) rows into a bitmap of the same kind, in turn, round after round, in one run.
// Each round makes its bitmap as a slideshow does (the memory of the last one of that size comes
// back from the pool) and times the SetDIBits call alone. Printed: the medians and their ratio.
// (For instruction counts on a busy machine, run it under valgrind --tool=callgrind.)
//
// Pictures, at 640x480, 1920x1080 and 3840x2160:
//   paint   what a paint program saves: flat sky bands, filled rectangles and ellipses, lines,
//           sprayed dots, a dithered patch; long runs and absolute runs mixed
//   photo   a photo dithered to the colour table: short runs and short absolute runs at random,
//           the worst case of a real picture
//   noise   no two neighbours alike: absolute runs of 255 only
//   short   runs of 3 to 6 pixels of random colours: the most commands a pixel there can be
// Beside each: the stream's commands (runs, absolute runs, escapes) a row, on average.
//
//   rle_bench [--quick] [--only KIND WIDTH BITS] [--repeat N]
//   (--repeat: only the run-length SetDIBits of the chosen pictures, N times, for a profiler)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bmp/bmp_writer.h"
#include "pixel_hash.h"
#include "gdi/gdi.h"
#include "gdi/objects.h"
#include "win16.h"

namespace {

using Clock = std::chrono::steady_clock;

// Colour indices, top row first.
using Indices = std::vector<uint8_t>;

struct Rng {
    uint32_t s;
    uint32_t operator()(uint32_t n) {
        s = s * 1103515245u + 12345u;
        return (s >> 8) % n;
    }
};

Indices Paint(int w, int h, int colours) {
    Indices p(static_cast<size_t>(w) * h);
    auto put = [&](int x, int y, int c) {
        if (x >= 0 && y >= 0 && x < w && y < h) p[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(c);
    };
    // Sky in flat bands over the top third, ground below.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(y < h / 3 ? 1 + y * 12 / h : 2);
    Rng rnd{static_cast<uint32_t>(w * 31 + h)};
    const int scale = std::max(1, w / 64);
    for (int k = 0; k < 40; ++k) {  // rectangles and ellipses
        const int cx = static_cast<int>(rnd(w)), cy = static_cast<int>(rnd(h));
        const int rx = scale + static_cast<int>(rnd(6 * scale)), ry = scale + static_cast<int>(rnd(6 * scale));
        const int c = static_cast<int>(rnd(colours));
        for (int y = cy - ry; y <= cy + ry; ++y)
            for (int x = cx - rx; x <= cx + rx; ++x) {
                const double u = double(x - cx) / rx, v = double(y - cy) / ry;
                if (k % 2 == 0 || u * u + v * v <= 1) put(x, y, c);
            }
    }
    for (int k = 0; k < 60; ++k) {  // lines, a pixel wide, in every direction
        const int x0 = static_cast<int>(rnd(w)), y0 = static_cast<int>(rnd(h));
        const int x1 = static_cast<int>(rnd(w)), y1 = static_cast<int>(rnd(h));
        const int c = static_cast<int>(rnd(colours)), n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= n; ++i) put(x0 + (x1 - x0) * i / std::max(n, 1), y0 + (y1 - y0) * i / std::max(n, 1), c);
    }
    for (int k = 0; k < 6; ++k) {  // sprayed dots
        const int cx = static_cast<int>(rnd(w)), cy = static_cast<int>(rnd(h)), r = 4 * scale;
        const int c = static_cast<int>(rnd(colours));
        for (int i = 0; i < r * r; ++i) put(cx + static_cast<int>(rnd(2 * r)) - r, cy + static_cast<int>(rnd(2 * r)) - r, c);
    }
    // A patch dithered between two colours, an eighth of the picture.
    const int dw = w / 2, dh = h / 4, dx = w / 4, dy = h / 2;
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) put(dx + x, dy + y, (Hash(x, y) % dw) < static_cast<uint32_t>(x) ? 3 : 4);
    return p;
}

Indices Noise(int w, int h, int colours) {
    Indices p(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Neighbours always differ, so every pixel goes into an absolute run.
            uint8_t c = static_cast<uint8_t>(Hash(x, y) % colours);
            if (x > 0 && c == p[static_cast<size_t>(y) * w + x - 1]) c = static_cast<uint8_t>((c + 1) % colours);
            p[static_cast<size_t>(y) * w + x] = c;
        }
    return p;
}

// A photo dithered to the colour table: a smooth gradient with fine noise, so that short runs
// and short absolute runs alternate at random.
Indices Photo(int w, int h, int colours) {
    Indices p(static_cast<size_t>(w) * h);
    const int levels = colours == 256 ? 6 : 2;  // per channel: a cube of 216 or 8 colours
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            const double ch[3] = {0.3 + 0.6 * v, 0.4 + 0.4 * std::sin(u * 9 + v * 3), 0.9 - 0.5 * v};
            int index = 0;
            for (int c = 0; c < 3; ++c) {
                const double noise = (Hash(x * 3 + c, y) % 1000) / 1000.0 - 0.5;
                const int q = std::clamp(static_cast<int>(ch[c] * (levels - 1) + 0.5 + noise * 0.6), 0, levels - 1);
                index = index * levels + q;
            }
            p[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(index);
        }
    return p;
}

Indices ShortRuns(int w, int h, int colours) {
    Indices p(static_cast<size_t>(w) * h);
    Rng rnd{7};
    for (int y = 0; y < h; ++y) {
        int last = -1;
        for (int x = 0; x < w;) {
            const int n = 3 + static_cast<int>(rnd(4));
            int c = static_cast<int>(rnd(colours));
            if (c == last) c = (c + 1) % colours;
            last = c;
            for (int i = 0; i < n && x < w; ++i, ++x) p[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(c);
        }
    }
    return p;
}

// A DIB in memory: header, colour table, then the bits.
struct Dib {
    std::vector<uint8_t> info;
    std::vector<uint8_t> bits;
    Dib(int w, int h, int bitCount, bool rle, const Indices& indices) {
        const int colours = 1 << bitCount;
        bmp::BmpFile file;
        file.width = w;
        file.height = h;
        file.bitCount = static_cast<uint16_t>(bitCount);
        for (int i = 0; i < colours; ++i)
            file.palette.push_back(Hash(static_cast<uint32_t>(i), 99) & 0xFFFFFF);
        if (rle) {
            file.compression = bitCount == 8 ? BI_RLE8 : BI_RLE4;
            bits = bmp::EncodeRle(w, h, bitCount, indices);
        } else {
            bits = bmp::PackRows(w, h, bitCount, [&](int x, int y) { return indices[static_cast<size_t>(y) * w + x]; });
        }
        file.bits = bits;
        info.clear();
        bmp::PutInfo(info, file);
    }
    BITMAPINFO* Bmi() { return reinterpret_cast<BITMAPINFO*>(info.data()); }
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

// Commands in a stream (every run, absolute run and escape).
long Commands(const std::vector<uint8_t>& d, bool rle4) {
    long n = 0;
    for (size_t p = 0; p + 2 <= d.size(); ++n) {
        const int count = d[p], value = d[p + 1];
        p += 2;
        if (count || value < 2) continue;
        if (value == 2) {
            p += 2;
            continue;
        }
        const size_t bytes = rle4 ? (value + 1) / 2 : value;
        p += (bytes + 1) & ~size_t{1};
    }
    return n;
}

int main(int argc, char** argv) {
    bool quick = false;
    const char* onlyKind = nullptr;
    int onlyWidth = 0, onlyBits = 0, repeat = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 3 < argc) {
            onlyKind = argv[i + 1], onlyWidth = std::atoi(argv[i + 2]), onlyBits = std::atoi(argv[i + 3]);
            i += 3;
        } else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
            repeat = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: rle_bench [--quick] [--only KIND WIDTH BITS] [--repeat N]\n");
            return 2;
        }
    }
    constexpr int kScreenW = 1920, kScreenH = 1080;
    win16::gdi::Surface screen = win16::gdi::Surface::Screen(kScreenW, kScreenH);
    win16::gdi::AttachScreen(&screen);
    HDC sdc = win16::gdi::CreateScreenDC(POINT{0, 0}, {RECT{0, 0, kScreenW, kScreenH}});

    std::printf("SetDIBits of a run-length picture beside the same pixels uncompressed, in turn; medians\n\n");
    std::printf("| %-6s | %-9s | %-6s | %9s | %10s | %10s | %6s | %s\n", "kind", "size", "bits", "cmds/row", "RLE ms",
                "plain ms", "ratio", "goal");
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{640, 480}, {1920, 1080}, {3840, 2160}};
    struct Kind {
        const char* name;
        Indices (*make)(int, int, int);
    };
    const Kind kinds[] = {{"paint", Paint}, {"photo", Photo}, {"noise", Noise}, {"short", ShortRuns}};
    int mismatches = 0;
    for (const Kind& kind : kinds)
        for (const Size& size : sizes)
            for (int bits : {8, 4}) {
                if (onlyKind && (std::strcmp(onlyKind, kind.name) != 0 || onlyWidth != size.w || onlyBits != bits))
                    continue;
                const Indices indices = kind.make(size.w, size.h, 1 << bits);
                Dib rle(size.w, size.h, bits, true, indices), plain(size.w, size.h, bits, false, indices);
                auto run = [&](Dib& dib, std::vector<uint32_t>* keep) {
                    HBITMAP bm = CreateCompatibleBitmap(sdc, size.w, size.h);
                    const auto t0 = Clock::now();
                    SetDIBits(sdc, bm, 0, static_cast<UINT>(size.h), dib.bits.data(), dib.Bmi(), DIB_RGB_COLORS);
                    const auto t1 = Clock::now();
                    if (keep) {
                        const auto& px = win16::gdi::Lookup<win16::gdi::BitmapObj>(bm)->Pixels().pixels;
                        keep->assign(px.begin(), px.end());
                    }
                    DeleteObject(reinterpret_cast<HGDIOBJ>(bm));
                    return std::chrono::duration<double>(t1 - t0).count();
                };
                if (repeat) {
                    for (int i = 0; i < repeat; ++i) run(rle, nullptr);
                    continue;
                }
                // Same pixels both ways, or the comparison means nothing.
                std::vector<uint32_t> a, b;
                run(rle, &a);
                run(plain, &b);
                if (a != b) {
                    std::printf("| %-6s | %4dx%-4d | %-6d | the two bitmaps differ\n", kind.name, size.w, size.h, bits);
                    ++mismatches;
                    continue;
                }
                const long pixels = static_cast<long>(size.w) * size.h;
                const int rounds = quick ? 3 : static_cast<int>(std::clamp(1000000000L / pixels / 8, 21L, 601L));
                std::vector<double> t[2];
                for (int r = 0; r < rounds; ++r) {
                    // Alternating which goes first, so that neither always follows the other.
                    for (int k = 0; k < 2; ++k) {
                        const int which = (r + k) % 2;
                        t[which].push_back(run(which ? plain : rle, nullptr));
                    }
                }
                const double tr = Median(t[0]), tp = Median(t[1]);
                char sizeText[16];
                std::snprintf(sizeText, sizeof sizeText, "%dx%d", size.w, size.h);
                const double perRow = static_cast<double>(Commands(rle.bits, bits == 4)) / size.h;
                std::printf("| %-6s | %-9s | RLE%-3d | %9.0f | %10.3f | %10.3f | %6.2f | <= 2%s\n", kind.name, sizeText,
                            bits, perRow, tr * 1e3, tp * 1e3, tr / tp, tr / tp <= 2 ? "" : "  <-- goal missed");
                std::fflush(stdout);
            }
    win16::gdi::DestroyScreenDC(sdc);
    win16::gdi::AttachScreen(nullptr);
    return mismatches ? 1 : 0;
}
