// Large pages for large pixel arrays (pixel_allocator.h). The memory is mapped afresh, not taken
// from the host's heap: memory the heap hands back is often already mapped in small pages, and
// advice given then changes nothing. Under AddressSanitizer the heap is used all the same, so
// that reads and writes past a bitmap are still caught.
#include "pixel_allocator.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "kernel/reuse_pool.h"  // WIN16_ASAN

namespace win16::gdi {

namespace {

void Advise(void* p, size_t bytes) {
#ifdef MADV_HUGEPAGE
    madvise(p, bytes, MADV_HUGEPAGE);  // only advice: without large pages the memory still works
#else
    (void)p, (void)bytes;
#endif
}

#if defined(__linux__) && !defined(MADV_COLLAPSE)
#define MADV_COLLAPSE 25  // Linux 6.1 and later; older kernels refuse it, which changes nothing
#endif

// Takes the pages at once, while the advice holds, and has whatever the host could not give as
// large pages at fault time (memory fragmented, or large pages on demand turned off) collapsed
// into large ones. Over small pages a column reveal runs about twice as long, and in a slideshow
// the pixel pool keeps handing out the same memory. Both steps are only requests.
void TakeLargePages(void* p, size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
    madvise(p, bytes, MADV_POPULATE_WRITE);
#endif
#if defined(MADV_COLLAPSE)
    madvise(p, bytes, MADV_COLLAPSE);
#endif
    (void)p, (void)bytes;
}
}  // namespace

#ifdef WIN16_ASAN

void* AllocateLargePages(size_t bytes) {
    void* p = ::operator new(bytes, std::align_val_t{kLargePage});
    Advise(p, bytes);
    TakeLargePages(p, bytes);
    return p;
}

void FreeLargePages(void* p, size_t bytes) {
    (void)bytes;
    ::operator delete(p, std::align_val_t{kLargePage});
}

#else

void* AllocateLargePages(size_t bytes) {
    // Map a large page more than asked, then give back what lies outside the aligned span.
    size_t mapped = bytes + kLargePage;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    auto* first = static_cast<std::byte*>(raw);
    auto* start = reinterpret_cast<std::byte*>((reinterpret_cast<uintptr_t>(first) + kLargePage - 1) & ~(kLargePage - 1));
    if (start > first) munmap(first, static_cast<size_t>(start - first));
    std::byte* end = start + bytes;
    if (first + mapped > end) munmap(end, static_cast<size_t>(first + mapped - end));
    Advise(start, bytes);
    TakeLargePages(start, bytes);
    return start;
}

void FreeLargePages(void* p, size_t bytes) { munmap(p, bytes); }

#endif

}  // namespace win16::gdi
