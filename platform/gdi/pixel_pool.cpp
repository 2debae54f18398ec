// The pool behind TakePixels/GivePixels: the platform's reuse pool over pixel vectors.
#include "pixel_pool.h"

#include <utility>

#include "kernel/reuse_pool.h"

namespace win16::gdi {
namespace {

struct PixelTraits {
    static size_t Bytes(const std::vector<uint32_t>& v) { return v.capacity() * sizeof(uint32_t); }
    static const void* Data(const std::vector<uint32_t>& v) { return v.data(); }
};

struct Pool : ReusePool<std::vector<uint32_t>, PixelTraits> {
    ~Pool() { gone = true; }
    static inline bool gone = false;  // bitmaps deleted after the pool itself (at exit) just free
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

std::vector<uint32_t> TakePixels(size_t count, bool& uncleared) {
    uncleared = false;
    if (Pool::gone) return std::vector<uint32_t>(count, 0);
    if (std::optional<std::vector<uint32_t>> kept = ThePool().Take(count * sizeof(uint32_t))) {
        kept->resize(count);  // a shrink writes nothing; growth (an eighth at most) is zeroed
        uncleared = true;
        return std::move(*kept);
    }
    return std::vector<uint32_t>(count, 0);
}

void GivePixels(std::vector<uint32_t>&& pixels) {
    if (Pool::gone) return;
    pixels.resize(pixels.capacity());  // kept whole, so that a later resize needs no writes
    ThePool().Give(std::move(pixels));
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
