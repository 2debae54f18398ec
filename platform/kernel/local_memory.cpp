// The local heap: LocalAlloc and friends, the same block rules as the global heap with 16-bit
// sizes. An LMEM_FIXED block's address is reached through LocalLock, which never counts a lock.
#include "kernel/heap.h"
#include "kernel/kernel.h"

namespace win16::kernel {
namespace {

BlockHeap& LocalHeap() {
    static BlockHeap heap(1, 2);
    return heap;
}

}  // namespace

HandleCounts LocalBlockCounts() { return LocalHeap().Counts(); }
long LocalUnlockErrors() { return LocalHeap().UnlockErrors(); }

}  // namespace win16::kernel

using win16::kernel::LocalHeap;

extern "C" {

HLOCAL WINAPI LocalAlloc(UINT fuAllocFlags, UINT fuAlloc) {
    return WORD_HANDLE(HLOCAL, LocalHeap().Alloc(fuAllocFlags, fuAlloc));
}

HLOCAL WINAPI LocalReAlloc(HLOCAL hloc, UINT fuNewSize, UINT fuFlags) {
    return WORD_HANDLE(HLOCAL, LocalHeap().ReAlloc(HANDLE_WORD(hloc), fuNewSize, fuFlags));
}

void NEAR* WINAPI LocalLock(HLOCAL hloc) { return LocalHeap().Lock(HANDLE_WORD(hloc)); }

BOOL WINAPI LocalUnlock(HLOCAL hloc) { return LocalHeap().Unlock(HANDLE_WORD(hloc)); }

HLOCAL WINAPI LocalFree(HLOCAL hloc) { return WORD_HANDLE(HLOCAL, LocalHeap().Free(HANDLE_WORD(hloc))); }

UINT WINAPI LocalSize(HLOCAL hloc) { return static_cast<UINT>(LocalHeap().Size(HANDLE_WORD(hloc))); }

}
