// Block memory: allocation against the platform's memory limit, and resizing that never loses a
// block's contents when it fails.
#include "kernel/block_store.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "kernel/kernel.h"

namespace win16::kernel {

namespace {

bool storeAlive = false;  // blocks freed after the store is gone (at exit) go to the host

}  // namespace

BlockStore& Blocks() {
    static BlockStore store;
    return store;
}

BlockStore::BlockStore() { storeAlive = true; }

BlockStore::~BlockStore() { storeAlive = false; }

// Under AddressSanitizer the bytes past a mapped block's end, up to the end of its last page, are
// poisoned, so that reads past the block are caught. The sanitizer does not forget poison when
// memory is unmapped, so exactly that tail is unpoisoned again first; nothing else is touched, as
// poisoning a large range would write its whole shadow.
BlockBytes BlockBytes::Allocate(size_t size) {
    BlockBytes b;
    if (size >= kMapFrom) {
        size_t mapped = (size + 4095) / 4096 * 4096;
        void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return b;
        b.p_ = static_cast<uint8_t*>(p);
        b.mapped_ = mapped;
        b.used_ = size;
        PoisonMemory(b.p_ + size, mapped - size, true);
        return b;
    }
    // A block of 0 bytes still has an address, as on Windows.
    b.p_ = static_cast<uint8_t*>(std::calloc(size ? size : 1, 1));
    b.used_ = size;
    return b;
}

BlockBytes& BlockBytes::operator=(BlockBytes&& other) noexcept {
    if (this != &other) {
        Reset();
        p_ = std::exchange(other.p_, nullptr);
        mapped_ = std::exchange(other.mapped_, 0);
        used_ = std::exchange(other.used_, 0);
    }
    return *this;
}

void BlockBytes::Use(size_t size) {
    if (!mapped_ || size > mapped_) return;
    PoisonMemory(p_ + used_, mapped_ - used_, false);
    used_ = size;
    PoisonMemory(p_ + used_, mapped_ - used_, true);
}

void BlockBytes::ShrinkTo(size_t newSize) {
    if (!mapped_ || newSize > used_) return;
    size_t keep = (newSize + 4095) / 4096 * 4096;
    if (keep == 0) keep = 4096;  // the block keeps an address
    PoisonMemory(p_ + used_, mapped_ - used_, false);
    if (keep < mapped_) {
        munmap(p_ + keep, mapped_ - keep);
        mapped_ = keep;
    }
    used_ = newSize;
    PoisonMemory(p_ + used_, mapped_ - used_, true);
}

void BlockBytes::Reset() {
    if (!p_) return;
    if (mapped_) {
        PoisonMemory(p_ + used_, mapped_ - used_, false);
        munmap(p_, mapped_);
    } else {
        std::free(p_);
    }
    p_ = nullptr;
    mapped_ = 0;
    used_ = 0;
}

BlockBytes BlockStore::Acquire(DWORD size, DWORD credit) {
    if (!ChargeMemory(size, credit)) return {};
    BlockBytes bytes;
    if (std::optional<KeptPiece> kept = kept_.Take(size)) {
        bytes = std::move(kept->bytes);
        bytes.Use(size);
        std::memset(bytes.get(), 0, size);  // zeroed, as fresh memory is
    } else {
        bytes = BlockBytes::Allocate(size);
    }
    if (!bytes) {
        RefundMemory(size);
        return {};
    }
    liveBytes_ += size;
    return bytes;
}

// `size` is the block's size now; a block that shrank in place has at least that much memory.
void BlockStore::Release(BlockBytes bytes, DWORD size) {
    if (!bytes) return;
    liveBytes_ -= size;
    RefundMemory(size);
    if (storeAlive) kept_.Give(KeptPiece{std::move(bytes), size});
}

void BlockStore::Shrunk(DWORD by) {
    liveBytes_ -= by;
    RefundMemory(by);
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
        // In place only shrinks; mapped memory gives its pages past the new end back.
        if (newSize > size) return false;
        bytes.ShrinkTo(newSize);
        Blocks().Shrunk(size - newSize);
        size = newSize;
        return true;
    }
    // Moving lets the old memory go to the store's reuse (a slideshow's next picture of that size
    // takes it) or, when it is too big to keep, back to the host.
    BlockBytes fresh = Blocks().Acquire(newSize, size);
    if (!fresh) return false;
    std::memcpy(fresh.get(), bytes.get(), newSize < size ? newSize : size);  // the rest is zero already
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
