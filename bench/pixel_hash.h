// A pixel's pseudo-random number from its place: the same grain in every run and on every
// machine, for the bench's made-up pictures.
#pragma once

#include <cstdint>

inline uint32_t Hash(uint32_t x, uint32_t y) {
    uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}
