// Large pages for large pixel arrays (pixel_allocator.h). The memory is mapped afresh, not taken
// from the host's heap: memory the heap hands back is often already mapped in small pages, and
// advice given then changes nothing. Fresh pages are zero and cost memory only once written, so
// nothing is taken ahead: a picture's area that its stream leaves black never becomes memory, and
// a bitmap that is used again comes from the pixel pool with its pages already there. The same
// under AddressSanitizer: its heap would hand out memory it fills, and a huge picture that draws
// a few rows would then cost its whole size.
#include "pixel_allocator.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace win16::gdi {

namespace {

void Advise(void* p, size_t bytes) {
#ifdef MADV_HUGEPAGE
    madvise(p, bytes, MADV_HUGEPAGE);  // only advice: without large pages the memory still works
#else
    (void)p, (void)bytes;
#endif
}

}  // namespace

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
    return start;
}

void FreeLargePages(void* p, size_t bytes) { munmap(p, bytes); }

}  // namespace win16::gdi
