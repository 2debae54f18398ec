// Large pages for large pixel arrays (pixel_allocator.h). The memory is mapped afresh, not taken
// from the host's heap: memory the heap hands back is often already mapped in small pages, and
// advice given then changes nothing. Under AddressSanitizer the heap is used all the same, so
// that reads and writes past a bitmap are still caught.
#include "pixel_allocator.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// How many times the host has handed out small pages where large ones were asked for, counted
// over every process (/proc/vmstat); -1 where it does not say.
long long LargePageFallbacks() {
    int fd = open("/proc/vmstat", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[16384];
    size_t used = 0;
    for (ssize_t n; used < sizeof text - 1 && (n = read(fd, text + used, sizeof text - 1 - used)) > 0;)
        used += static_cast<size_t>(n);
    close(fd);
    text[used] = '\0';
    long long total = -1;
    for (const char* name : {"\nthp_fault_fallback ", "\nthp_fault_fallback_charge "})
        if (const char* at = std::strstr(text, name)) total = std::max(total, 0LL) + std::atoll(at + std::strlen(name));
    return total;
}

// Takes the pages at once, while the advice holds; where the host could not give large pages
// then (its memory fragmented), has them collapsed into large ones, so that no picture's bitmap
// or screen is left on small pages (a row reveal over them ran 1.5 times as long), which the
// pixel pool would then hand out picture after picture. Collapsing is asked only after a
// fallback: even over large pages it costs milliseconds. All of it is only requests.
void TakeLargePages(void* p, size_t bytes) {
#if defined(MADV_POPULATE_WRITE) && defined(MADV_COLLAPSE)
    const long long before = LargePageFallbacks();
    madvise(p, bytes, MADV_POPULATE_WRITE);
    if (before < 0 || LargePageFallbacks() != before) madvise(p, bytes, MADV_COLLAPSE);
#else
    (void)p, (void)bytes;
#endif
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
