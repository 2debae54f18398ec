// --shuffle: which photos, in which order, from a seed, the same on every machine and build
// (std::shuffle's algorithm is the library's own, so it is not used).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "photo_files.h"

namespace orvanel_import {

// Fisher-Yates, driven by mt19937_64 (whose numbers the C++ standard fixes).
void ShufflePhotos(std::vector<Photo>& photos, uint64_t seed);

// A seed for a run without --seed.
uint64_t FreshSeed();

}  // namespace orvanel_import
