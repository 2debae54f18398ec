// How many photos to decode at once, and with how many of libvips's threads each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "size.h"

namespace orvanel_import {

// The processors this process may run on: the machine's, narrowed by its CPU affinity
// (taskset, a container's cpuset). At least 1.
size_t UsableCores();

struct DecodePlan {
    size_t workers = 1;      // photos decoded at once; 1: one after another in the import's thread
    size_t window = 1;       // photos started and not yet written, at most
    int vipsThreads = 0;     // libvips's threads for each photo; 0: libvips's own default
};

// One worker a core, no more than there are photos to decode (`photos`), and each worker given
// its share of the cores for libvips's own threads, so that workers x threads stays near the
// cores. `jobs` (--jobs) sets the workers; 1 keeps libvips's default, as a single import always
// had. The window lets workers run ahead of a slow photo while the finished ones wait in order.
// Photos in flight are bounded by memory (each picture up to the screen's size, 3 bytes a pixel):
// a large screen gets fewer workers and a shorter window rather than more memory.
DecodePlan PlanDecoding(size_t cores, size_t photos, std::optional<size_t> jobs, Size screen);

}  // namespace orvanel_import
