// Lock counts, reallocation and freeing, shared by the global and the local heap.
//
// Only movable blocks keep a lock count: a fixed block never moves, so locking it just gives
// its address, and GlobalFlags reports 0 locks for it.
#include "kernel/heap.h"

namespace win16::kernel {

uint16_t BlockHeap::Alloc(UINT flags, DWORD size) {
    std::unique_ptr<MemoryBlock> block = NewBlock(flags, size);
    if (!block) return 0;
    return table_.Add(std::move(block));
}

uint16_t BlockHeap::ReAlloc(uint16_t h, DWORD size, UINT flags) {
    MemoryBlock* b = table_.Get(h);
    if (!b) return 0;
    if (flags & GMEM_MODIFY) {
        // Only the block's kind changes: discardable or not, and a fixed block may become
        // movable (never the other way).
        b->flags = (b->flags & ~GMEM_DISCARDABLE) | (flags & GMEM_DISCARDABLE);
        if (flags & GMEM_MOVEABLE) b->flags |= GMEM_MOVEABLE;
        return h;
    }
    if (size == 0 && (flags & GMEM_MOVEABLE) && b->Moveable()) {
        // Size 0 with GMEM_MOVEABLE discards an unlocked movable block; its handle stays.
        if (b->lockCount) return 0;
        b->Discard();
        return h;
    }
    // A locked block keeps its address, so it can only shrink in place; a fixed block moves only
    // when the caller allows it with GMEM_MOVEABLE.
    bool mayMove = b->Moveable() ? b->lockCount == 0 : (flags & GMEM_MOVEABLE) != 0;
    if (!b->Resize(size, mayMove)) return 0;
    return h;
}

void* BlockHeap::Lock(uint16_t h) {
    MemoryBlock* b = table_.Get(h);
    if (!b || b->Discarded()) return nullptr;
    if (b->Moveable() && b->lockCount < 0xFF) ++b->lockCount;
    return b->bytes.get();
}

bool BlockHeap::Unlock(uint16_t h) {
    MemoryBlock* b = table_.Get(h);
    if (!b) return FALSE;
    if (!b->Moveable()) return FALSE;
    if (b->lockCount == 0) {
        ++unlockErrors_;
        return FALSE;
    }
    --b->lockCount;
    // As on Windows: nonzero while the block stays locked.
    return b->lockCount != 0;
}

uint16_t BlockHeap::Free(uint16_t h) {
    // Freeing a locked block is allowed, as Windows allows it; the block simply goes.
    return table_.Remove(h) ? 0 : h;
}

DWORD BlockHeap::Size(uint16_t h) {
    MemoryBlock* b = table_.Get(h);
    return b ? b->size : 0;
}

UINT BlockHeap::Flags(uint16_t h) {
    MemoryBlock* b = table_.Get(h);
    if (!b) return 0;
    UINT flags = static_cast<UINT>(b->lockCount & GMEM_LOCKCOUNT);
    if (b->flags & GMEM_DISCARDABLE) flags |= GMEM_DISCARDABLE;
    if (b->Discarded()) flags |= GMEM_DISCARDED;
    return flags;
}

long BlockHeap::LockedNow() const {
    long n = 0;
    table_.ForEach([&](uint16_t, const MemoryBlock& b) {
        if (b.lockCount) ++n;
    });
    return n;
}

}  // namespace win16::kernel
