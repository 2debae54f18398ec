// A heap of movable and fixed blocks behind WORD handles: the common behaviour of the global
// heap (GlobalAlloc...) and the local heap (LocalAlloc...), with the accounting tests read.
#pragma once

#include "kernel/block_store.h"
#include "kernel/handle_table.h"

namespace win16::kernel {

class BlockHeap {
public:
    BlockHeap(uint16_t firstHandle, uint16_t step) : table_(firstHandle, step) {}

    uint16_t Alloc(UINT flags, DWORD size);
    uint16_t ReAlloc(uint16_t h, DWORD size, UINT flags);  // 0 on failure, block unchanged
    void* Lock(uint16_t h);
    bool Unlock(uint16_t h);
    uint16_t Free(uint16_t h);  // 0 on success, h when h names no block
    DWORD Size(uint16_t h);
    UINT Flags(uint16_t h);

    HandleCounts Counts() const { return table_.Counts(); }
    long UnlockErrors() const { return unlockErrors_; }
    long LockedNow() const;

private:
    HandleTable<MemoryBlock> table_;
    long unlockErrors_ = 0;
};

}  // namespace win16::kernel
