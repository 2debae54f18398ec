// Block memory: allocation against the platform's memory limit, and resizing that never loses a
// block's contents when it fails.
#include "kernel/block_store.h"

#include <cstring>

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

#include "kernel/kernel_internal.h"

namespace win16::kernel {

namespace {

// Only blocks this large are kept (smaller ones cost the host's allocator little), at most two of
// a size, 256 MB in all; the oldest piece goes first.
constexpr DWORD kKeepFrom = 256 * 1024;
constexpr uint64_t kKeepAtMost = uint64_t{256} << 20;
constexpr int kKeepPerSize = 2;

// Under AddressSanitizer kept memory is poisoned, so that a pointer into a freed block is still
// caught.
void Poison(uint8_t* p, size_t n, bool poison) {
#ifdef WIN16_ASAN
    if (poison)
        ASAN_POISON_MEMORY_REGION(p, n);
    else
        ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
    (void)p, (void)n, (void)poison;
#endif
}

bool storeAlive = false;  // blocks freed after the store is gone (at exit) go to the host

}  // namespace

BlockStore& Blocks() {
    static BlockStore store;
    return store;
}

BlockStore::BlockStore() { storeAlive = true; }

BlockStore::~BlockStore() {
    while (!kept_.empty()) DropKept(kept_.size() - 1);
    storeAlive = false;
}

uint8_t* BlockStore::TakeKept(DWORD size) {
    if (size < kKeepFrom) return nullptr;
    // The newest piece big enough and not much bigger.
    for (size_t i = kept_.size(); i-- > 0;) {
        Kept k = kept_[i];
        if (k.capacity < size || k.capacity - size > size / 8) continue;
        kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(i));
        keptBytes_ -= k.capacity;
        Poison(k.bytes, k.capacity, false);
        std::memset(k.bytes, 0, size);
        ++reused_;
        return k.bytes;
    }
    return nullptr;
}

void BlockStore::Keep(uint8_t* bytes, DWORD capacity) {
    int same = 0;
    for (size_t i = kept_.size(); i-- > 0;)
        if (kept_[i].capacity == capacity && ++same >= kKeepPerSize) DropKept(i);
    while (keptBytes_ + capacity > kKeepAtMost && !kept_.empty()) DropKept(0);
    Poison(bytes, capacity, true);
    kept_.push_back({bytes, capacity});
    keptBytes_ += capacity;
}

void BlockStore::DropKept(size_t index) {
    Kept k = kept_[index];
    kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(index));
    keptBytes_ -= k.capacity;
    Poison(k.bytes, k.capacity, false);
    std::free(k.bytes);
}

BlockBytes BlockStore::Acquire(DWORD size, DWORD credit) {
    uint64_t live = liveBytes_ >= credit ? liveBytes_ - credit : 0;
    if (live + size > Settings().memoryLimit) return nullptr;
    void* p = TakeKept(size);
    if (!p && size >= kKeepFrom) {
        // Large blocks start on a page. Pixel bits then sit at the same distance from the page
        // start as in the file (a bitmap file's bits follow 14 more bytes of header than the
        // block's), and the host's copy from its file cache runs at full speed; a destination
        // a few bytes past the source's page offset makes that copy several times slower.
        size_t rounded = (static_cast<size_t>(size) + 4095) / 4096 * 4096;
        p = std::aligned_alloc(4096, rounded);
        if (p) std::memset(p, 0, size);
    } else if (!p) {
        // A block of 0 bytes still has an address, as on Windows.
        p = std::calloc(size ? size : 1, 1);
    }
    if (!p) return nullptr;
    liveBytes_ += size;
    return BlockBytes(static_cast<uint8_t*>(p));
}

// `size` is the block's size now; a block that shrank in place has at least that much memory.
void BlockStore::Release(BlockBytes bytes, DWORD size) {
    if (!bytes) return;
    liveBytes_ -= size;
    if (size >= kKeepFrom && size <= kKeepAtMost && storeAlive)
        Keep(bytes.release(), size);
    else
        bytes.reset();
}

bool MemoryBlock::Resize(DWORD newSize, bool mayMove) {
    if (!bytes) {
        BlockBytes fresh = Blocks().Acquire(newSize);
        if (!fresh) return false;
        bytes = std::move(fresh);
        size = newSize;
        return true;
    }
    if (newSize == size) return true;
    if (!mayMove) {
        // In place only shrinks; the host memory stays, the block just ends earlier.
        if (newSize > size) return false;
        Blocks().Shrunk(size - newSize);
        size = newSize;
        return true;
    }
    BlockBytes fresh = Blocks().Acquire(newSize, size);
    if (!fresh) return false;
    DWORD keep = newSize < size ? newSize : size;
    std::memcpy(fresh.get(), bytes.get(), keep);
    if (newSize > keep) std::memset(fresh.get() + keep, 0, newSize - keep);
    Blocks().Release(std::move(bytes), size);
    bytes = std::move(fresh);
    size = newSize;
    return true;
}

std::unique_ptr<MemoryBlock> NewBlock(UINT flags, DWORD size) {
    BlockBytes bytes = Blocks().Acquire(size);
    if (!bytes) return nullptr;
    auto block = std::make_unique<MemoryBlock>();
    block->bytes = std::move(bytes);
    block->size = size;
    block->flags = flags & ~(GMEM_ZEROINIT | GMEM_MODIFY);
    return block;
}

}  // namespace win16::kernel
