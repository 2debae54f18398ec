#include "shuffle.h"

#include <random>
#include <utility>

namespace orvanel_import {
namespace {

// A number from 0 to bound - 1, every one as likely: draws that would favour the low ones are
// thrown away.
uint64_t Below(std::mt19937_64& random, uint64_t bound) {
    const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    for (;;) {
        uint64_t r = random();
        if (r < limit) return r % bound;
    }
}

}  // namespace

void ShufflePhotos(std::vector<Photo>& photos, uint64_t seed) {
    std::mt19937_64 random(seed);
    for (size_t i = photos.size(); i > 1; --i) std::swap(photos[i - 1], photos[Below(random, i)]);
}

uint64_t FreshSeed() {
    std::random_device device;
    return static_cast<uint64_t>(device()) << 32 | device();
}

}  // namespace orvanel_import
