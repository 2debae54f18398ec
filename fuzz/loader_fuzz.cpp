// libFuzzer target for the bitmap pipeline: every input is written as a bitmap file into a
// Windows directory of its own, then loaded through the program's loader and, when the load
// succeeds, shown with a transition and released as the slideshow does. A headless platform
// session (no script, a virtual clock moved by hand) is brought up once for the whole run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "bitmap/bitmap.h"
#include "kernel/kernel.h"
#include "saver/saver.h"
#include "settings/settings.h"
#include "support/program_start.h"
#include "win16.h"

namespace {

struct FuzzWorld {
    std::string windowsDir;
    std::unique_ptr<win16::test::HeadlessSaver> saver;
    HWND window = nullptr;
};

FuzzWorld& World() {
    static FuzzWorld* world = [] {
        auto* w = new FuzzWorld;
        char pattern[] = "/tmp/orvanel_fuzz_XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("mkdtemp");
            std::abort();
        }
        w->windowsDir = pattern;
        win16::test::HeadlessSaverOptions options;
        options.windowsDir = w->windowsDir;
        // A small screen keeps the wipe and the reveals quick. Pictures that claim gigabytes
        // fail their allocation quickly instead of filling memory.
        options.width = 160;
        options.height = 120;
        options.memoryLimit = uint64_t{64} << 20;
        options.virtualClock = true;
        w->saver = std::make_unique<win16::test::HeadlessSaver>(options);
        w->window = w->saver->window;
        return w;
    }();
    return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzWorld& world = World();
    std::string path = world.windowsDir + "/fuzz.bmp";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    // One millisecond further each time: the reveal follows the low bits of the clock, so the
    // inputs go through all five.
    win16::kernel::AdvanceClockTo(win16::kernel::Now() + 1);
    lstrcpy(BitmapTable[0], "fuzz.bmp");
    BitmapTable[1][0] = '\0';
    NextSlot = 0;
    // The timer stays: a failed load kills it, and the next input starts with it dead, which
    // the loader takes in its stride (KillTimer of a dead timer does nothing).
    if (AdvanceSlide(world.window)) ShowBitmap(world.window);
    ReleasePicture();
    return 0;
}
