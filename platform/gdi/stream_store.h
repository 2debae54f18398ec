// Stores that go past the caches, for conversions into bitmaps far larger than them: ordinary
// stores first read in every line they are about to overwrite, which doubles the memory traffic
// of a picture's conversion. Where the host has no such stores, these are ordinary ones.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace win16::gdi {

inline bool StreamAligned(const uint32_t* d) { return (reinterpret_cast<uintptr_t>(d) & 15) == 0; }

// Four pixels to d, which is StreamAligned.
inline void Stream4(uint32_t* d, uint32_t a, uint32_t b, uint32_t c, uint32_t e) {
#if defined(__SSE2__)
    _mm_stream_si128(reinterpret_cast<__m128i*>(d), _mm_set_epi32(static_cast<int>(e), static_cast<int>(c),
                                                                    static_cast<int>(b), static_cast<int>(a)));
#else
    d[0] = a, d[1] = b, d[2] = c, d[3] = e;
#endif
}
inline void Stream4(uint32_t* d, const uint32_t* four) {
#if defined(__SSE2__)
    _mm_stream_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(four)));
#else
    std::memcpy(d, four, 16);
#endif
}
// Two pairs of pixels, each as one 8-byte group.
inline void Stream2x2(uint32_t* d, const uint32_t* pair0, const uint32_t* pair1) {
#if defined(__SSE2__)
    __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pair0));
    __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pair1));
    _mm_stream_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi64(lo, hi));
#else
    std::memcpy(d, pair0, 8);
    std::memcpy(d + 2, pair1, 8);
#endif
}

// Makes streamed stores visible before anything else reads the bitmap.
inline void StreamDone() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

}  // namespace win16::gdi
