// Block memory: allocation against the platform's memory limit, and resizing that never loses a
// block's contents when it fails.
#include "kernel/block_store.h"

#include <cstring>

#include "kernel/kernel_internal.h"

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

BlockBytes BlockStore::Acquire(DWORD size, DWORD credit) {
    uint64_t live = liveBytes_ >= credit ? liveBytes_ - credit : 0;
    if (live + size > Settings().memoryLimit) return nullptr;
    void* p = nullptr;
    if (std::optional<KeptPiece> kept = kept_.Take(size)) {
        p = kept->bytes.release();
        std::memset(p, 0, size);  // zeroed, as fresh memory would be
    }
    if (!p && size >= Pool::kKeepFrom) {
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
    if (storeAlive)
        kept_.Give(KeptPiece{std::move(bytes), size});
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
