// The pool behind TakePixels/GivePixels: at most two vectors a size, 256 MB in all, the oldest
// dropped first; only vectors of 256 KB or more are kept (smaller ones cost the allocator
// little). Under AddressSanitizer kept memory is poisoned, so that a pointer into a deleted
// bitmap is still caught.
#include "pixel_pool.h"

#include <algorithm>
#include <deque>
#include <utility>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WIN16_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define WIN16_ASAN 1
#endif
#ifdef WIN16_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace win16::gdi {
namespace {

constexpr size_t kMinBytes = 256 * 1024;
constexpr size_t kCapBytes = size_t{256} << 20;
constexpr int kPerSize = 2;

void Poison(std::vector<uint32_t>& v, bool poison) {
#ifdef WIN16_ASAN
    if (poison)
        ASAN_POISON_MEMORY_REGION(v.data(), v.capacity() * sizeof(uint32_t));
    else
        ASAN_UNPOISON_MEMORY_REGION(v.data(), v.capacity() * sizeof(uint32_t));
#else
    (void)v, (void)poison;
#endif
}

size_t Bytes(const std::vector<uint32_t>& v) { return v.capacity() * sizeof(uint32_t); }

struct Pool {
    std::deque<std::vector<uint32_t>> kept;  // oldest first
    size_t bytes = 0;
    long reused = 0;
    ~Pool() {
        for (auto& v : kept) Poison(v, false);
        alive = false;
    }
    void DropAt(size_t i) {
        Poison(kept[i], false);
        bytes -= Bytes(kept[i]);
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
    }
    static inline bool alive = true;  // bitmaps deleted after the pool itself (at exit) just free
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

std::vector<uint32_t> TakePixels(size_t count) {
    if (count * sizeof(uint32_t) >= kMinBytes && Pool::alive) {
        Pool& pool = ThePool();
        // The newest of the right size: capacity enough, and not much more than asked.
        for (size_t i = pool.kept.size(); i-- > 0;) {
            size_t cap = pool.kept[i].capacity();
            if (cap < count || cap > count + count / 8) continue;
            std::vector<uint32_t> v = std::move(pool.kept[i]);
            Poison(v, false);
            pool.bytes -= Bytes(v);
            pool.kept.erase(pool.kept.begin() + static_cast<std::ptrdiff_t>(i));
            ++pool.reused;
            v.assign(count, 0);
            return v;
        }
    }
    return std::vector<uint32_t>(count, 0);
}

void GivePixels(std::vector<uint32_t>&& pixels) {
    size_t size = Bytes(pixels);
    if (size < kMinBytes || size > kCapBytes || !Pool::alive) return;
    Pool& pool = ThePool();
    int same = 0;
    for (size_t i = pool.kept.size(); i-- > 0;) {
        if (pool.kept[i].capacity() != pixels.capacity()) continue;
        if (++same >= kPerSize) pool.DropAt(i);
    }
    while (pool.bytes + size > kCapBytes && !pool.kept.empty()) pool.DropAt(0);
    pixels.clear();
    Poison(pixels, true);
    pool.bytes += size;
    pool.kept.push_back(std::move(pixels));
}

PixelPoolStats PixelPoolState() {
    PixelPoolStats s;
    if (!Pool::alive) return s;
    const Pool& pool = ThePool();
    s.kept = pool.kept.size();
    s.keptBytes = pool.bytes;
    s.reused = pool.reused;
    return s;
}

}  // namespace win16::gdi
