// Block memory: allocation against the platform's memory limit, and resizing that never loses a
// block's contents when it fails.
#include "kernel/block_store.h"

#include <cstring>

#include "kernel/kernel_internal.h"

namespace win16::kernel {

BlockStore& Blocks() {
    static BlockStore store;
    return store;
}

BlockBytes BlockStore::Acquire(DWORD size, DWORD credit) {
    uint64_t live = liveBytes_ >= credit ? liveBytes_ - credit : 0;
    if (live + size > Settings().memoryLimit) return nullptr;
    // A block of 0 bytes still has an address, as on Windows.
    size_t hostSize = size ? size : 1;
    void* p = std::calloc(hostSize, 1);
    if (!p) return nullptr;
    liveBytes_ += size;
    return BlockBytes(static_cast<uint8_t*>(p));
}

void BlockStore::Release(BlockBytes bytes, DWORD size) {
    if (!bytes) return;
    liveBytes_ -= size;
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
