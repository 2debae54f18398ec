// The memory behind global and local blocks, and the accounting of how much of it is live.
// Every block's bytes come from Acquire and go back through Release, so that keeping freed
// memory for reuse by a later block of the same size is a change to this store alone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/reuse_pool.h"
#include "win16.h"

namespace win16::kernel {

// The host memory behind a block, zeroed when it is made. Large blocks are mapped afresh, so
// that their pages cost memory only once written (a gigabyte a failed read never fills costs
// address space, not memory) and go back to the host when the block shrinks past them or goes;
// they start on a page, so that pixel bits read from a file sit at its page offsets. Small
// blocks come from the host's heap.
class BlockBytes {
public:
    static constexpr size_t kMapFrom = 256 * 1024;

    BlockBytes() = default;
    static BlockBytes Allocate(size_t size);  // empty when the host has no memory
    BlockBytes(BlockBytes&& other) noexcept { *this = std::move(other); }
    BlockBytes& operator=(BlockBytes&& other) noexcept;
    BlockBytes(const BlockBytes&) = delete;
    BlockBytes& operator=(const BlockBytes&) = delete;
    ~BlockBytes() { Reset(); }

    uint8_t* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // The block now uses size bytes of memory it already has (kept memory handed on).
    void Use(size_t size);
    // Gives the whole pages past newSize back to the host (mapped memory only).
    void ShrinkTo(size_t newSize);
    bool Mapped() const { return mapped_ != 0; }

private:
    void Reset();
    uint8_t* p_ = nullptr;
    size_t mapped_ = 0;  // bytes mapped; 0 for heap memory
    size_t used_ = 0;    // bytes in use; past them, to mapped_, the memory is poisoned
};

// Large blocks that are freed keep their memory here for the next block of about the same
// size: a slideshow frees and makes its picture's blocks again at the same sizes on every tick,
// and fresh memory would cost a page fault per 4 KB on first touch. Kept memory counts as
// free (LiveBytes, the memory limit); a block made from it is zeroed like fresh memory.
class BlockStore {
public:
    BlockStore();
    ~BlockStore();
    BlockStore(const BlockStore&) = delete;
    BlockStore& operator=(const BlockStore&) = delete;

    // Memory for a block of size bytes (0 allowed); null when the live total would pass the
    // platform's memory limit or the host has none. credit is the size of a block that the caller
    // gives back right after (a reallocation), so it does not count twice. The bytes are always
    // zero, GMEM_ZEROINIT or not, so that every run of a program reads the same.
    BlockBytes Acquire(DWORD size, DWORD credit = 0);
    void Release(BlockBytes bytes, DWORD size);
    // A block that shrank in place gives back the bytes past its new end.
    void Shrunk(DWORD by);
    uint64_t LiveBytes() const { return liveBytes_; }
    // Memory kept for reuse: how many pieces and bytes, and how many blocks were made from it.
    size_t KeptPieces() const { return kept_.KeptPieces(); }
    uint64_t KeptBytes() const { return kept_.KeptBytes(); }
    long Reused() const { return kept_.Reused(); }

private:
    struct KeptPiece {
        BlockBytes bytes;
        DWORD capacity;
    };
    struct KeptTraits {
        static size_t Bytes(const KeptPiece& k) { return k.capacity; }
        static const void* Data(const KeptPiece& k) { return k.bytes.get(); }
    };
    using Pool = ReusePool<KeptPiece, KeptTraits>;

    uint64_t liveBytes_ = 0;
    Pool kept_;
};

BlockStore& Blocks();

// One global or local block. A discarded block keeps its handle but has no memory.
struct MemoryBlock {
    BlockBytes bytes;
    DWORD size = 0;
    UINT flags = 0;        // GMEM_MOVEABLE, GMEM_DISCARDABLE... as allocated
    unsigned lockCount = 0;

    MemoryBlock() = default;
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;
    ~MemoryBlock() { Discard(); }

    bool Moveable() const { return (flags & GMEM_MOVEABLE) != 0; }
    bool Discarded() const { return !bytes; }
    void Discard() {
        if (bytes) Blocks().Release(std::move(bytes), size);
        size = 0;
    }
    // Changes the size; moves the memory only when mayMove (else it can only shrink). Bytes
    // past the old end are always zero, with or without GMEM_ZEROINIT, so every run reads the
    // same. On failure the block keeps its memory, size and contents.
    bool Resize(DWORD newSize, bool mayMove);
};

// The shared behaviour of GlobalAlloc and LocalAlloc.
std::unique_ptr<MemoryBlock> NewBlock(UINT flags, DWORD size);

}  // namespace win16::kernel
