#include "cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace orvanel_import {

namespace {
// What the photos in flight may take, libvips's own memory aside: at 1080p a worker a core and
// twice as many photos in the window, at 4K five workers.
constexpr uint64_t kInFlightBytes = uint64_t{512} << 20;
// A photo being decoded holds about four of its pictures at once: libvips's output and what it
// read it from, the pixels copied out of it, the bitmap file; one decoded and waiting, one.
constexpr uint64_t kPicturesDecoding = 4;
}  // namespace

size_t UsableCores() {
    size_t cores = std::thread::hardware_concurrency();
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        size_t allowed = static_cast<size_t>(CPU_COUNT(&set));
        if (allowed > 0 && (cores == 0 || allowed < cores)) cores = allowed;
    }
    return std::max<size_t>(cores, 1);
}

DecodePlan PlanDecoding(size_t cores, size_t photos, std::optional<size_t> jobs, Size screen) {
    DecodePlan plan;
    cores = std::max<size_t>(cores, 1);
    const uint64_t picture =
        std::max<uint64_t>(static_cast<uint64_t>(screen.width) * static_cast<uint64_t>(screen.height) * 3, 1);
    size_t workers = jobs ? *jobs : std::min(cores, std::max<size_t>(photos, 1));
    if (!jobs) workers = std::min<uint64_t>(workers, kInFlightBytes / (kPicturesDecoding * picture));
    workers = std::max<size_t>(workers, 1);
    plan.workers = workers;
    if (workers == 1) return plan;  // the serial import, libvips's threads as they always were
    uint64_t decoding = workers * kPicturesDecoding * picture;
    uint64_t waiting = decoding < kInFlightBytes ? (kInFlightBytes - decoding) / picture : 0;
    plan.window = workers + static_cast<size_t>(std::min<uint64_t>(workers, waiting));
    plan.vipsThreads = static_cast<int>(std::max<size_t>(cores / workers, 1));
    return plan;
}

}  // namespace orvanel_import
