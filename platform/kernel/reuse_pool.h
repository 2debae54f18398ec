// Memory kept for reuse. A slideshow frees its picture's blocks and bitmaps and makes them again
// at the same sizes on every tick; fresh memory would cost a page fault per 4 KB on first touch,
// more than the conversion itself. So large pieces that are given back are kept (at most two of
// a size, 256 MB in all, the oldest dropped first) and handed to the next request of about the
// same size. Pieces under 256 KB are not worth it: they cost the host's allocator little.
// Under AddressSanitizer kept memory is poisoned, so that a pointer into freed memory is still
// caught. The global blocks (BlockStore) and the GDI's bitmap pixels each keep one pool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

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

namespace win16 {

inline void PoisonMemory(const void* p, size_t n, bool poison) {
#ifdef WIN16_ASAN
    if (poison)
        ASAN_POISON_MEMORY_REGION(p, n);
    else
        ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
    (void)p, (void)n, (void)poison;
#endif
}

// Piece is a movable owner of memory; Traits::Bytes(piece) is its size in bytes and
// Traits::Data(piece) its address.
template <typename Piece, typename Traits>
class ReusePool {
public:
    static constexpr size_t kKeepFrom = 256 * 1024;
    static constexpr size_t kKeepAtMost = size_t{256} << 20;
    static constexpr int kKeepPerSize = 2;

    ReusePool() = default;
    ReusePool(const ReusePool&) = delete;
    ReusePool& operator=(const ReusePool&) = delete;
    ~ReusePool() {
        while (!kept_.empty()) DropAt(kept_.size() - 1);
    }

    // The newest kept piece of at least `size` bytes and not much more (an eighth), unpoisoned;
    // the caller clears what it needs cleared.
    std::optional<Piece> Take(size_t size) {
        if (size < kKeepFrom) return std::nullopt;
        for (size_t i = kept_.size(); i-- > 0;) {
            size_t have = Traits::Bytes(kept_[i]);
            if (have < size || have - size > size / 8) continue;
            Piece p = std::move(kept_[i]);
            kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(i));
            keptBytes_ -= have;
            PoisonMemory(Traits::Data(p), have, false);
            ++reused_;
            return p;
        }
        return std::nullopt;
    }

    // Keeps the piece when it is worth keeping; otherwise it is simply destroyed.
    void Give(Piece&& piece) {
        size_t size = Traits::Bytes(piece);
        if (size < kKeepFrom || size > kKeepAtMost) return;
        int same = 0;
        for (size_t i = kept_.size(); i-- > 0;)
            if (Traits::Bytes(kept_[i]) == size && ++same >= kKeepPerSize) DropAt(i);
        while (keptBytes_ + size > kKeepAtMost && !kept_.empty()) DropAt(0);
        PoisonMemory(Traits::Data(piece), size, true);
        keptBytes_ += size;
        kept_.push_back(std::move(piece));
    }

    size_t KeptPieces() const { return kept_.size(); }
    size_t KeptBytes() const { return keptBytes_; }
    long Reused() const { return reused_; }

private:
    void DropAt(size_t i) {
        PoisonMemory(Traits::Data(kept_[i]), Traits::Bytes(kept_[i]), false);
        keptBytes_ -= Traits::Bytes(kept_[i]);
        kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(i));
    }

    std::vector<Piece> kept_;  // oldest first
    size_t keptBytes_ = 0;
    long reused_ = 0;
};

}  // namespace win16
