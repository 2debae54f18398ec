// The pool behind TakePixels/GivePixels: the platform's reuse pool over pixel vectors.
#include "pixel_pool.h"

#include <utility>

#include "kernel/reuse_pool.h"

namespace win16::gdi {
namespace {

struct PixelTraits {
    static size_t Bytes(const PixelVector& v) { return v.capacity() * sizeof(uint32_t); }
    static const void* Data(const PixelVector& v) { return v.data(); }
};

struct Pool : ReusePool<PixelVector, PixelTraits> {
    ~Pool() { gone = true; }
    static inline bool gone = false;  // bitmaps deleted after the pool itself (at exit) just free
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

PixelVector TakePixels(size_t count, bool& uncleared, size_t lead) {
    uncleared = false;
    if (Pool::gone) return PixelVector(count, PixelAllocator<uint32_t>(lead));  // fresh: zero, untouched
    if (std::optional<PixelVector> kept = ThePool().Take(count * sizeof(uint32_t))) {
        kept->resize(count);  // a shrink writes nothing; growth (an eighth at most) is zeroed
        uncleared = true;
        return std::move(*kept);
    }
    return PixelVector(count, PixelAllocator<uint32_t>(lead));  // fresh: zero, untouched
}

void GivePixels(PixelVector&& pixels) {
    if (Pool::gone) return;
    pixels.resize(pixels.capacity());  // kept whole, so that a later resize needs no writes
    ThePool().Give(std::move(pixels));
}

void KeepAhead(size_t count, size_t lead) {
    if (Pool::gone) return;
    PixelVector pixels(count, 0u, PixelAllocator<uint32_t>(lead));  // every page written once
    GivePixels(std::move(pixels));
}

PixelPoolStats PixelPoolState() {
    PixelPoolStats s;
    if (Pool::gone) return s;
    const Pool& pool = ThePool();
    s.kept = pool.KeptPieces();
    s.keptBytes = pool.KeptBytes();
    s.reused = pool.Reused();
    return s;
}

}  // namespace win16::gdi
