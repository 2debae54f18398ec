// The slideshow's costs beside what they are measured against, all in one run, so that the
// ratios hold on a shared and noisy machine:
//
//   load     the tick up to the picture in the off-screen bitmap: the program's AdvanceSlide
//            (the release of the last picture and LoadNextBitmap), then ShowBitmap's own
//            BeginShow and ConvertBitmap (the palette, the index table, the off-screen DC and
//            bitmap, SetDIBits); the wipe is left out, and EndShow releases the show after the
//            clock stops, as ShowBitmap does after its reveal.
//   SDL      SDL_LoadBMP and SDL_ConvertSurfaceFormat to XRGB8888 of the same file.
//   floor    reading the file in 32 KB pieces into a buffer, and one write of the 32-bit output
//            with the stores and into the pages the conversion uses: a pixel array placed as a
//            bitmap's, written past the caches where the conversion is large enough to be (both
//            buffers made once, so no first-touch faults). For a run-length encoded picture the
//            write is a plain decoding loop of the same stream into the same memory.
//   reveal   each of the five transitions (the program's own Reveals) of a picture
//            already converted, unpaced, beside the same strips copied by plain loops between
//            two pixel arrays (columns pixel by pixel, rows by memcpy); five runs of the table.
//   steady   peak RSS and minor page faults over a slideshow of 200 pictures of 3840 x 2160
//            (the tick to the off-screen bitmap and its release, over and over).
//   process  the time from exec to the banner on the headless screen (a script whose first step
//            runs once the program is idle), and the CPU time the saver uses while it waits
//            30 s for its next tick on the real clock.
//
//   orvanel_bench PICTURE_DIR ORVANEL_BINARY [--quick | --faults | --load PICTURE COUNT | --reveal R COUNT]
//   (--reveal also times the plain loops of that reveal, in turn with it)
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bitmap/bitmap.h"
#include "bmp/bmp_headers.h"
#include "gdi/gdi.h"
#include "gdi/stream_store.h"
#include "gdi/surface.h"
#include "saver/saver.h"
#include "saver_settings/saver_settings.h"
#include "settings/settings.h"
#include "support/program_start.h"
#include "win16.h"

namespace {

constexpr int kScreenW = 1920, kScreenH = 1080;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs the contenders in turn, round after round, and keeps each one's median.
std::vector<double> Interleaved(int rounds, const std::vector<std::function<double()>>& contenders) {
    std::vector<std::vector<double>> times(contenders.size());
    for (size_t i = 0; i < contenders.size(); ++i) contenders[i]();  // warm-up
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < contenders.size(); ++i) times[i].push_back(contenders[i]());
    std::vector<double> medians;
    for (auto& t : times) medians.push_back(Median(t));
    return medians;
}

// ---- The program's side -------------------------------------------------------------------------

// The tick of `name` up to the picture in the off-screen bitmap, through the program's own steps;
// `wipe` adds the line wipe in its place. `convertMs`, when given, gets the time of ConvertBitmap
// alone. The show is left for EndShow.
bool LoadAndConvert(HWND hwnd, const std::string& name, SHOWSTRUCT& show, double* convertMs = nullptr,
                    bool wipe = false) {
    lstrcpy(BitmapTable[0], name.c_str());
    BitmapTable[1][0] = '\0';
    NextSlot = 0;
    if (!AdvanceSlide(hwnd) || !BeginShow(hwnd, &show)) return false;
    if (wipe) LineWipe(hwnd, show.hdc);
    const auto t0 = Clock::now();
    if (!ConvertBitmap(hwnd, &show)) {
        EndShow(hwnd, &show);
        return false;
    }
    if (convertMs) *convertMs = Seconds(t0, Clock::now()) * 1e3;
    return true;
}

// ---- What the load is measured against ----------------------------------------------------------

double TimeSdl(const std::string& path) {
    auto t0 = Clock::now();
    SDL_Surface* s = SDL_LoadBMP(path.c_str());
    SDL_Surface* x = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_XRGB8888, 0) : nullptr;
    auto t1 = Clock::now();
    if (!x) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        std::exit(1);
    }
    SDL_FreeSurface(x);
    SDL_FreeSurface(s);
    return Seconds(t0, t1);
}

// A plain decoding loop of a BI_RLE8 or BI_RLE4 stream (no clipping, no bands), as the floor
// of an encoded picture's conversion.
void PlainRle(const uint8_t* p, const uint8_t* end, bool rle4, const uint32_t* lut, uint32_t* out, int w, int h) {
    int x = 0, y = h - 1;
    uint32_t* row = out + static_cast<size_t>(y) * w;
    while (p + 2 <= end) {
        int n = p[0], v = p[1];
        p += 2;
        if (n) {
            if (rle4) {
                uint32_t a = lut[v >> 4], b = lut[v & 15];
                for (int i = 0; i < n; ++i) row[x + i] = (i & 1) ? b : a;
            } else {
                uint32_t a = lut[v];
                for (int i = 0; i < n; ++i) row[x + i] = a;
            }
            x += n;
        } else if (v == 0) {
            x = 0;
            if (--y < 0) break;
            row = out + static_cast<size_t>(y) * w;
        } else if (v == 1) {
            break;
        } else if (v == 2) {
            x += p[0];
            y -= p[1];
            p += 2;
            if (y < 0) break;
            row = out + static_cast<size_t>(y) * w;
        } else {
            if (rle4) {
                for (int i = 0; i < v; ++i) row[x + i] = lut[(i & 1) ? p[i / 2] & 15 : p[i / 2] >> 4];
                p += ((v + 1) / 2 + 1) & ~1;
            } else {
                for (int i = 0; i < v; ++i) row[x + i] = lut[p[i]];
                p += (v + 1) & ~1;
            }
            x += v;
        }
    }
}

struct Floor {
    std::vector<uint8_t> file;
    win16::gdi::Surface out;
    uint32_t lut[256] = {};
    double Time(const std::string& path, const bmp::BmpHeaders& h) {
        struct stat st;
        stat(path.c_str(), &st);
        file.resize(static_cast<size_t>(st.st_size));
        if (out.width != h.width || out.height != h.height) out = win16::gdi::Surface(h.width, h.height);
        for (int i = 0; i < 256; ++i) lut[i] = 0x010101u * static_cast<uint32_t>(i);
        auto t0 = Clock::now();
        int fd = open(path.c_str(), O_RDONLY);
        size_t done = 0;
        for (;;) {
            ssize_t n = read(fd, file.data() + done, std::min<size_t>(32768, file.size() - done));
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        close(fd);
        uint32_t* px = out.pixels.data();
        const size_t count = out.pixels.size();
        if (h.compression == 1 || h.compression == 2) {
            PlainRle(file.data() + h.offBits, file.data() + done, h.compression == 2, lut, px, h.width, h.height);
        } else {
            // One value a pixel, stored as the conversion stores: past the caches from 4 MB on.
            uint32_t v = file[done / 2];
            size_t i = 0;
            if (count * 4 >= (4u << 20)) {
                for (; i < count && !win16::gdi::StreamAligned(px + i); ++i) px[i] = v;
                for (; i + 4 <= count; i += 4) win16::gdi::Stream4(px + i, v, v, v, v);
                win16::gdi::StreamDone();
            }
            for (; i < count; ++i) px[i] = v;
        }
        auto t1 = Clock::now();
        if (done != file.size() || (h.compression == 0 && px[count / 3] != file[done / 2])) std::exit(1);
        return Seconds(t0, t1);
    }
};

// ---- Reveals and their floor --------------------------------------------------------------------

const char* const kRevealNames[REVEAL_COUNT] = {"0 both edges", "1 left-right", "2 right-left", "3 top-bottom",
                                     "4 bottom-top"};

// The same strips between two plain pixel arrays: src is the picture (w x h), dst the screen.
// They live in memory placed as the platform places a bitmap's and the screen's pixels, so that
// the comparison is of BitBlt against a loop, not of one memory layout against another; `heap`
// puts them in plain vectors instead, to show what the placement itself is worth.
struct Plain {
    int w, h, sw, sh;
    win16::gdi::Surface placedSrc, placedScreen;
    std::vector<uint32_t> heapSrc, heapScreen;
    const uint32_t* src = nullptr;
    uint32_t* dst = nullptr;
    Plain(int w_, int h_, int sw_, int sh_, bool heap = false) : w(w_), h(h_), sw(sw_), sh(sh_) {
        if (heap) {
            heapSrc.assign(static_cast<size_t>(w) * h, 0x123456);
            heapScreen.assign(static_cast<size_t>(sw) * sh, 0);
            src = heapSrc.data();
            dst = heapScreen.data();
        } else {
            placedSrc = win16::gdi::Surface(w, h, 0x123456);
            placedScreen = win16::gdi::Surface::Screen(sw, sh);
            src = placedSrc.pixels.data();
            dst = placedScreen.pixels.data();
        }
    }
    void Column(int c, int x, int y) {
        int rows = std::min(h, sh - y);
        const uint32_t* s = src + c;
        uint32_t* d = dst + static_cast<size_t>(y) * sw + x;
        for (int r = 0; r < rows; ++r) d[static_cast<size_t>(r) * sw] = s[static_cast<size_t>(r) * w];
    }
    void Row(int r, int x, int y) {
        if (y >= sh) return;
        int n = std::min(w, sw - x);
        std::memcpy(dst + static_cast<size_t>(y) * sw + x, src + static_cast<size_t>(r) * w, n * 4u);
        std::memcpy(dst + static_cast<size_t>(y) * sw + x, src + static_cast<size_t>(r) * w, n * 4u);
    }
    void Run(int reveal) {
        bool narrow = w < sw;
        int xoff = narrow ? (sw - w) / 2 : 0;
        int yoff = narrow && h < sh ? (sh - h) / 2 : 0;
        int cols = std::min(w, sw);
        switch (reveal) {
        case 0:
            if (narrow) {
                int n = xoff >= w ? 0 : w - xoff;
                for (int k = 0; k < n; ++k) Column(k, xoff + k, yoff), Column(w - 1 - k, xoff + w - 1 - k, yoff);
                for (int r = 0; r < h && yoff + r < sh; ++r)
                    std::memcpy(dst + static_cast<size_t>(yoff + r) * sw + xoff,
                                src + static_cast<size_t>(r) * w, w * 4u);
            } else {
                for (int k = 0; k < cols; ++k) Column(k, k, 0), Column(sw - 1 - k, sw - 1 - k, 0);
            }
            break;
        case 1: for (int c = 0; c < cols; ++c) Column(c, xoff + c, yoff); break;
        case 2: for (int c = cols - 1; c >= 0; --c) Column(c, xoff + c, yoff); break;
        case 3: for (int r = 0; r < h; ++r) Row(r, xoff, yoff + r); break;
        case 4: for (int r = h - 1; r >= 0; --r) Row(r, xoff, yoff + r); break;
        }
    }
};

// ---- Whole processes ----------------------------------------------------------------------------

pid_t Spawn(const std::string& binary, const std::string& windowsDir, const std::string& script) {
    std::vector<std::string> env = {"WIN16_DISPLAY=headless", "WIN16_SCREEN=1920x1080", "WIN16_WINDIR=" + windowsDir,
                                    "PATH=/usr/bin:/bin"};
    if (!script.empty()) env.push_back("WIN16_SCRIPT=" + script);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = binary, arg1 = "/s";
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

double CpuSecondsOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < text.size()) {
        size_t sp = text.find(' ', at);
        fields.push_back(text.substr(at, sp - at));
        if (sp == std::string::npos) break;
        at = sp + 1;
    }
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
    if (fields.size() < 13) return -1;
    return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void Row(const char* what, double ours, const char* vsName, double vs, double goal, const char* goalText) {
    double ratio = ours / vs;
    std::printf("| %-28s | %9.2f ms | %-6s %9.2f ms | %6.2f | %-10s %s\n", what, ours * 1e3, vsName, vs * 1e3, ratio,
                goalText, ratio <= goal ? "" : "  <-- goal missed");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: orvanel_bench PICTURE_DIR ORVANEL_BINARY [--quick]\n");
        return 2;
    }
    const std::string dir = argv[1], binary = argv[2];
    const bool quick = argc > 3 && std::strcmp(argv[3], "--quick") == 0;
    const double idleSeconds = quick ? 5 : 30;

    // The idle saver first: it waits on the real clock while the rest runs, and its CPU time is
    // its own whatever the rest does. Its Windows directory sets the longest delay.
    std::string idleDir = dir + "/idle";
    mkdir(idleDir.c_str(), 0755);
    saver_settings::Section idleSettings;
    idleSettings.delaySeconds = 60;
    idleSettings.pictures = {"none.bmp"};
    saver_settings::WriteSettingsFile(idleDir, idleSettings);
    pid_t idle = Spawn(binary, idleDir, "");
    auto idleStart = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(1));  // past start-up and the banner
    double idleCpu0 = CpuSecondsOf(idle);
    auto idleFrom = Clock::now();

    win16::test::HeadlessSaverOptions saverOptions;
    saverOptions.windowsDir = dir;
    saverOptions.width = kScreenW;
    saverOptions.height = kScreenH;
    win16::test::HeadlessSaver world(saverOptions);
    SDL_Init(0);
    // ORVANEL_BENCH_IMMEDIATE=1: every column carried out as it is drawn, for a side-by-side run.
    win16::gdi::HoldOutput(std::getenv("ORVANEL_BENCH_IMMEDIATE") == nullptr);

    // --load NAME N: only the program's load of one picture, N times (for a profiler).
    if (argc > 4 && std::strcmp(argv[3], "--load") == 0) {
        kill(idle, SIGKILL);
        waitpid(idle, nullptr, 0);
        for (int i = 0, n = std::atoi(argv[5]); i < n; ++i) {
            SHOWSTRUCT c;
            if (!LoadAndConvert(world.window, std::string(argv[4]) + ".bmp", c)) return 1;
            EndShow(world.window, &c);
        }
        return 0;
    }
    // --reveal R N: only reveal R of the wide picture, N times (for a profiler), each beside its
    // plain loops.
    if (argc > 5 && std::strcmp(argv[3], "--reveal") == 0) {
        kill(idle, SIGKILL);
        waitpid(idle, nullptr, 0);
        SHOWSTRUCT c;
        if (!LoadAndConvert(world.window, "rgb24_1920x1080.bmp", c)) return 1;
        int r = std::atoi(argv[4]) % REVEAL_COUNT;
        Plain plain(c.w, c.h, kScreenW, kScreenH);
        std::vector<double> times, loops;
        for (int i = 0, n = std::atoi(argv[5]); i < n; ++i) {
            auto t0 = Clock::now();
            Reveals[r](c.hdc, c.w, c.h, c.xoff, c.yoff);
            auto t1 = Clock::now();
            plain.Run(r);
            times.push_back(Seconds(t0, t1));
            loops.push_back(Seconds(t1, Clock::now()));
        }
        EndShow(world.window, &c);
        std::printf("reveal %d: median %.3f ms, plain loops %.3f ms: %.3f\n", r, Median(times) * 1e3,
                    Median(loops) * 1e3, Median(times) / Median(loops));
        return 0;
    }

    // Steady memory first, while the process's peak RSS is still the slideshow's own: the tick
    // of a 3840 x 2160 picture over and over, as a slideshow of such pictures does.
    struct Steady {
        long peakAfter3 = 0, peakAtEnd = 0, faultsFirst = 0;
        double faultsAfter = 0;  // per picture, from the fourth on
        int pictures = 0;
    } steady;
    {
        steady.pictures = quick ? 20 : 200;
        auto usage = [] {
            rusage u{};
            getrusage(RUSAGE_SELF, &u);
            return u;
        };
        long faultsFrom = 0;
        for (int i = 0; i < steady.pictures; ++i) {
            long before = usage().ru_minflt;
            SHOWSTRUCT c;
            if (!LoadAndConvert(world.window, "rgb24_3840x2160.bmp", c)) return 1;
            EndShow(world.window, &c);
            ReleasePicture();
            rusage u = usage();
            if (i == 0) steady.faultsFirst = u.ru_minflt - before;
            if (i == 2) steady.peakAfter3 = u.ru_maxrss, faultsFrom = u.ru_minflt;
            steady.peakAtEnd = u.ru_maxrss;
            if (i == steady.pictures - 1)
                steady.faultsAfter = static_cast<double>(u.ru_minflt - faultsFrom) / (steady.pictures - 3);
        }
    }

    // Page faults a picture at every size: whole ticks (the wipe, the conversion, a reveal, the
    // release), six pictures of one file after another.
    struct Faults {
        std::string name;
        long first = 0, second = 0, most = 0;  // `most`: the largest from the second picture on
        double firstMs = 0, secondMs = 0;       // ConvertBitmap (the palette, the bitmap, SetDIBits)
    };
    std::vector<Faults> faults;
    for (const char* name : {"rgb24_1440x1080", "rgb24_1920x1080", "rgb24_3840x2160", "pal8_1920x1080",
                             "pal8_3840x2160", "pal4_1920x1080", "mono1_1920x1080", "rle8_noisy_1920x1080",
                             "rle4_noisy_1920x1080"}) {
        Faults f{name};
        for (int i = 0; i < 6; ++i) {
            rusage u0{}, u1{};
            getrusage(RUSAGE_SELF, &u0);
            SHOWSTRUCT c;
            double ms = 0;
            if (!LoadAndConvert(world.window, std::string(name) + ".bmp", c, &ms, true)) return 1;
            if (i == 0) f.firstMs = ms;
            if (i == 1) f.secondMs = ms;
            RevealBitmap(world.window, &c, static_cast<WORD>(i % REVEAL_COUNT));
            EndShow(world.window, &c);
            ReleasePicture();
            getrusage(RUSAGE_SELF, &u1);
            const long n = u1.ru_minflt - u0.ru_minflt;
            if (i == 0) f.first = n;
            if (i == 1) f.second = n;
            if (i >= 1) f.most = std::max(f.most, n);
        }
        faults.push_back(f);
    }
    if (argc > 3 && std::strcmp(argv[3], "--faults") == 0) {
        for (const Faults& f : faults)
            std::printf("faults, %s: %ld the first tick, %ld the second, at most %ld a tick from the second on;"
                        " conversion %.2f ms the first tick, %.2f the second\n",
                        f.name.c_str(), f.first, f.second, f.most, f.firstMs, f.secondMs);
        return 0;
    }

    std::printf("Orvanel benchmarks: medians of interleaved rounds; ratio = ours / reference\n\n");
    std::printf("| %-28s | %12s | %-6s %12s | %6s | %s\n", "tick to off-screen bitmap", "ours", "vs", "", "ratio",
                "goal");
    const char* pictures[] = {"rgb24_1920x1080",       "rgb24_3840x2160",      "pal8_1920x1080",
                              "pal8_3840x2160",        "pal4_1920x1080",       "mono1_1920x1080",
                              "rle8_banded_1920x1080", "rle8_noisy_1920x1080", "rle4_banded_1920x1080",
                              "rle4_noisy_1920x1080"};
    Floor floor;
    for (const char* name : pictures) {
        std::string file = std::string(name) + ".bmp", path = dir + "/" + file;
        bmp::BmpHeaders h = bmp::ReadBmpHeaders(path);
        int rounds = quick ? 3 : (h.width > 2000 ? 9 : 21);
        auto m = Interleaved(rounds, {
            [&] {
                SHOWSTRUCT c;
                auto t0 = Clock::now();
                if (!LoadAndConvert(world.window, file, c)) {
                    std::fprintf(stderr, "orvanel_bench: %s did not load\n", file.c_str());
                    std::exit(1);
                }
                auto t1 = Clock::now();
                EndShow(world.window, &c);
                return Seconds(t0, t1);
            },
            [&] { return TimeSdl(path); },
            [&] { return floor.Time(path, h); },
        });
        Row(name, m[0], "SDL", m[1], 1.0, "< 1");
        Row("", m[0], "floor", m[2], 2.0, "<= 2");
    }
    // A run-length picture against the same picture uncompressed, in turn.
    for (auto [rle, plain] : {std::pair{"rle8_noisy_1920x1080", "pal8_1920x1080"}, {"rle4_noisy_1920x1080", "pal4_1920x1080"}}) {
        auto tick = [&](const char* name) {
            return [&world, name] {
                SHOWSTRUCT c;
                auto t0 = Clock::now();
                if (!LoadAndConvert(world.window, std::string(name) + ".bmp", c)) std::exit(1);
                auto t1 = Clock::now();
                EndShow(world.window, &c);
                return Seconds(t0, t1);
            };
        };
        auto m = Interleaved(quick ? 3 : 21, {tick(rle), tick(plain)});
        Row(rle, m[0], "plain", m[1], 2.0, "<= 2");  // plain: the same picture, 8 or 4 bits uncompressed
    }
    ReleasePicture();

    std::printf("\n| %-28s | %12s | %-6s %12s | %6s | %s\n", "reveal (unpaced)", "BitBlt", "vs", "plain loops",
                "ratio", "goal");
    struct Shape {
        const char* label;
        const char* file;
    };
    const Shape shapes[] = {{"narrow 1440x1080", "rgb24_1440x1080.bmp"}, {"wide 1920x1080", "rgb24_1920x1080.bmp"}};
    // Five runs of the whole table, each ratio the median of its own interleaved rounds: the goal
    // holds in every run, not on average.
    const int runs = quick ? 1 : 5;
    double ratios[2][5][5] = {};
    double revealMs[2][5] = {}, loopMs[2][5] = {};
    for (int run = 0; run < runs; ++run) {
        for (int si = 0; si < 2; ++si) {
            const Shape& shape = shapes[si];
            SHOWSTRUCT c;
            if (!LoadAndConvert(world.window, shape.file, c)) return 1;
            Plain plain(c.w, c.h, kScreenW, kScreenH);
            for (int r = 0; r < 5; ++r) {
                auto m = Interleaved(quick ? 3 : (r >= 3 ? 61 : 15), {  // rows are quick: more rounds
                    [&] {
                        auto t0 = Clock::now();
                        Reveals[r](c.hdc, c.w, c.h, c.xoff, c.yoff);
                        return Seconds(t0, Clock::now());
                    },
                    [&] {
                        auto t0 = Clock::now();
                        plain.Run(r);
                        return Seconds(t0, Clock::now());
                    },
                });
                ratios[si][r][run] = m[0] / m[1];
                if (run == 0) revealMs[si][r] = m[0] * 1e3, loopMs[si][r] = m[1] * 1e3;
            }
            EndShow(world.window, &c);
            ReleasePicture();
        }
    }
    for (int si = 0; si < 2; ++si)
        for (int r = 0; r < 5; ++r) {
            std::string label = std::string(shapes[si].label) + " " + kRevealNames[r];
            double worst = 0;
            std::string each;
            for (int run = 0; run < runs; ++run) {
                worst = std::max(worst, ratios[si][r][run]);
                char one[16];
                std::snprintf(one, sizeof one, "%s%.2f", run ? " " : "", ratios[si][r][run]);
                each += one;
            }
            std::printf("| %-28s | %9.2f ms | loops  %9.2f ms | %6.2f | <= 1.3 in every run: %s%s\n", label.c_str(),
                        revealMs[si][r], loopMs[si][r], worst, each.c_str(), worst <= 1.3 ? "" : "  <-- goal missed");
        }
    {
        // What the placement of pixel memory is worth: the wide picture's columns by plain loops.
        Plain placed(kScreenW, kScreenH, kScreenW, kScreenH), heap(kScreenW, kScreenH, kScreenW, kScreenH, true);
        auto m = Interleaved(quick ? 3 : 9, {
            [&] {
                auto t0 = Clock::now();
                placed.Run(1);
                return Seconds(t0, Clock::now());
            },
            [&] {
                auto t0 = Clock::now();
                heap.Run(1);
                return Seconds(t0, Clock::now());
            },
        });
        Row("columns, placed memory", m[0], "heap", m[1], 1.0, "(< 1)");
    }

    // Exec to banner: the script's first step runs when the program first waits for input,
    // after the window's first erase has drawn the banner; `end` then stops the run.
    std::string bannerDir = dir + "/banner";
    mkdir(bannerDir.c_str(), 0755);
    saver_settings::Section bannerSettings;
    bannerSettings.delaySeconds = 60;
    saver_settings::WriteSettingsFile(bannerDir, bannerSettings);
    std::string script = bannerDir + "/script.txt";
    std::ofstream(script) << "end\n";
    std::vector<double> starts;
    for (int i = 0; i < (quick ? 3 : 11); ++i) {
        auto t0 = Clock::now();
        pid_t p = Spawn(binary, bannerDir, script);
        int status;
        waitpid(p, &status, 0);
        starts.push_back(Seconds(t0, Clock::now()));
    }

    // The idle saver's CPU over its wait.
    double left = idleSeconds - Seconds(idleFrom, Clock::now());
    if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
    double idleCpu = CpuSecondsOf(idle) - idleCpu0;
    double idleWall = Seconds(idleFrom, Clock::now());
    kill(idle, SIGKILL);
    int status;
    waitpid(idle, &status, 0);
    (void)idleStart;

    double growth = static_cast<double>(steady.peakAtEnd) / static_cast<double>(steady.peakAfter3);
    std::printf("\n| %-28s | %s\n", "steady memory", "");
    std::printf("| %-28s | %ld KB after 3 pictures, %ld KB after %d: %.3f (goal: <= 1.10)%s\n",
                "peak RSS, 3840x2160 ticks", steady.peakAfter3, steady.peakAtEnd, steady.pictures, growth,
                growth <= 1.10 ? "" : "  <-- goal missed");
    std::printf("| %-28s | %ld for the first picture, %.1f a picture from the fourth on (goal: near 0)\n",
                "minor page faults", steady.faultsFirst, steady.faultsAfter);

    for (const Faults& f : faults)
        std::printf("| %-28s | %ld the first tick, %ld the second, at most %ld a tick from the second on (goal: 0)%s\n",
                    ("faults, " + f.name).c_str(), f.first, f.second, f.most, f.most == 0 ? "" : "  <-- goal missed");

    std::printf("\n| %-28s | %s\n", "process", "");
    std::printf("| %-28s | %9.2f ms (median of %zu; exec, start-up, first erase, exit)\n", "exec to banner",
                Median(starts) * 1e3, starts.size());
    std::printf("| %-28s | %9.3f s of CPU over %.1f s of waiting (goal: 0)%s\n", "idle between ticks", idleCpu,
                idleWall, idleCpu <= 0.01 ? "" : "  <-- goal missed");
    SDL_Quit();
    return 0;
}
