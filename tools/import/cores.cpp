#include "cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace orvanel_import {

namespace {
// What the pictures waiting to be written may take: some eighty at 1080p, twenty at 4K.
constexpr uint64_t kWaitingBytes = uint64_t{512} << 20;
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
    size_t workers = jobs ? *jobs : std::min(cores, std::max<size_t>(photos, 1));
    uint64_t picture = static_cast<uint64_t>(screen.width) * static_cast<uint64_t>(screen.height) * 3;
    size_t affordable = static_cast<size_t>(std::max<uint64_t>(kWaitingBytes / std::max<uint64_t>(picture, 1), 1));
    if (!jobs) workers = std::min(workers, affordable);
    workers = std::max<size_t>(workers, 1);
    plan.workers = workers;
    if (workers == 1) return plan;  // the serial import, libvips's threads as they always were
    plan.window = std::max(workers, std::min(2 * workers, affordable));
    plan.vipsThreads = static_cast<int>(std::max<size_t>(cores / workers, 1));
    return plan;
}

}  // namespace orvanel_import
