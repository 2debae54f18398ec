// Where large pixel arrays live in memory. A column copied between two arrays crosses a page
// with every pixel, so with 4 KB pages it costs a TLB miss a pixel: arrays of 2 MB or more start
// on a 2 MB boundary, take whole 2 MB pages and ask the host for large ones, which makes a column reveal several times
// faster. And copying between two arrays whose starts lie a multiple of 512 bytes apart runs
// about 1.4 times slower (the loads and stores of a column meet in the same cache sets), as
// does copying rows a few bytes apart within a page (the stores alias the loads). So large
// arrays start a chosen `lead` of bytes after the boundary: bitmaps on it, the screen
// kScreenLead after it. Or the memory is lent by its owner (a display's window pixels, which it
// shows without a copy): handed out as it is and never freed here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace win16::gdi {

constexpr size_t kScreenLead = 2048 + 64;
constexpr size_t kLargePage = size_t{2} << 20;

// The lead of bitmaps that puts a screen in memory a display lent, starting at `screen`,
// kScreenLead after them within a page, as GDI's own screen lies after bitmaps of lead 0.
constexpr size_t BitmapLead(uintptr_t screen) { return (screen - kScreenLead) % 4096; }

// `bytes` (a multiple of 2 MB) of fresh memory on a 2 MB boundary, all zero, backed by large
// pages where the host has them as they are first written; freed by FreeLargePages with the
// same size.
void* AllocateLargePages(size_t bytes);
void FreeLargePages(void* p, size_t bytes);

template <typename T>
class PixelAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;

    PixelAllocator() = default;
    explicit PixelAllocator(size_t lead) : lead_(lead) {}
    // For one array of at most `count` elements in `lent`, which its owner keeps.
    PixelAllocator(T* lent, size_t count) : lent_(lent), lentBytes_(count * sizeof(T)) {}
    template <typename U>
    PixelAllocator(const PixelAllocator<U>& other)
        : lead_(other.Lead()), lent_(other.LentMemory()), lentBytes_(other.LentBytes()) {}

    // A copy of the array gets memory of its own.
    PixelAllocator select_on_container_copy_construction() const { return PixelAllocator(lead_); }

    // Memory all zero: large arrays are fresh pages, which cost nothing until written; the rest
    // is cleared here. So a pixel array made by size alone (without a value) writes nothing, and
    // a picture's pages that nothing draws on never become memory.
    T* allocate(size_t n) {
        if (lent_ && n <= lentBytes_ / sizeof(T)) return static_cast<T*>(lent_);
        if (n > (SIZE_MAX / 2 - lead_) / sizeof(T)) throw std::bad_array_new_length();
        size_t align = Alignment(n);
        if (!align) return static_cast<T*>(std::memset(::operator new(n * sizeof(T)), 0, n * sizeof(T)));
        void* start = align == kLargePage ? AllocateLargePages(Span(n)) : ::operator new(Span(n), std::align_val_t{align});
        if (align != kLargePage) std::memset(start, 0, Span(n));
        return reinterpret_cast<T*>(static_cast<std::byte*>(start) + lead_);
    }
    // Elements made without a value are left as the memory has them: zero (above), or, when a
    // vector grows back within its own memory, what was there (the pixel pool's, which marks
    // such memory uncleared).
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    void deallocate(T* p, size_t n) {
        if (p == lent_) return;
        size_t align = Alignment(n);
        if (!align) return ::operator delete(p);
        std::byte* start = reinterpret_cast<std::byte*>(p) - lead_;
        if (align == kLargePage) return FreeLargePages(start, Span(n));
        ::operator delete(start, std::align_val_t{align});
    }

    size_t Lead() const { return lead_; }
    void* LentMemory() const { return lent_; }
    size_t LentBytes() const { return lentBytes_; }
    template <typename U>
    bool operator==(const PixelAllocator<U>& other) const { return lead_ == other.Lead() && lent_ == other.LentMemory(); }

private:
    static constexpr size_t kPage = 4096;
    static constexpr size_t kPlaceFrom = 64 * 1024;  // smaller arrays are left to the allocator
    // 0 for arrays left to the allocator.
    static size_t Alignment(size_t n) {
        size_t bytes = n * sizeof(T);
        return bytes >= kLargePage ? kLargePage : (bytes >= kPlaceFrom ? kPage : 0);
    }
    // The bytes reserved for n: large arrays take whole large pages, so that none of their rows
    // falls back to small ones.
    size_t Span(size_t n) const {
        size_t bytes = lead_ + n * sizeof(T);
        return Alignment(n) == kLargePage ? (bytes + kLargePage - 1) / kLargePage * kLargePage : bytes;
    }
    size_t lead_ = 0;
    void* lent_ = nullptr;
    size_t lentBytes_ = 0;
};

using PixelVector = std::vector<uint32_t, PixelAllocator<uint32_t>>;

}  // namespace win16::gdi
