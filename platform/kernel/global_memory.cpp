// The global heap: GlobalAlloc and friends. Global handles are even, local ones odd, so that a
// handle passed to the wrong heap is reported as stale instead of naming some other block.
#include "kernel/heap.h"
#include "kernel/kernel.h"

namespace win16::kernel {
namespace {

BlockHeap& GlobalHeap() {
    static BlockHeap heap(2, 2);
    return heap;
}

}  // namespace

HandleCounts GlobalBlockCounts() { return GlobalHeap().Counts(); }
long GlobalUnlockErrors() { return GlobalHeap().UnlockErrors(); }
long GlobalBlocksLockedNow() { return GlobalHeap().LockedNow(); }
uint64_t LiveBlockBytes() { return Blocks().LiveBytes(); }

}  // namespace win16::kernel

using win16::kernel::GlobalHeap;

extern "C" {

HGLOBAL WINAPI GlobalAlloc(UINT fuAlloc, DWORD cbAlloc) {
    return WORD_HANDLE(HGLOBAL, GlobalHeap().Alloc(fuAlloc, cbAlloc));
}

HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hglb, DWORD cbNewSize, UINT fuAlloc) {
    return WORD_HANDLE(HGLOBAL, GlobalHeap().ReAlloc(HANDLE_WORD(hglb), cbNewSize, fuAlloc));
}

void FAR* WINAPI GlobalLock(HGLOBAL hglb) { return GlobalHeap().Lock(HANDLE_WORD(hglb)); }

BOOL WINAPI GlobalUnlock(HGLOBAL hglb) { return GlobalHeap().Unlock(HANDLE_WORD(hglb)); }

HGLOBAL WINAPI GlobalFree(HGLOBAL hglb) { return WORD_HANDLE(HGLOBAL, GlobalHeap().Free(HANDLE_WORD(hglb))); }

DWORD WINAPI GlobalSize(HGLOBAL hglb) { return GlobalHeap().Size(HANDLE_WORD(hglb)); }

UINT WINAPI GlobalFlags(HGLOBAL hglb) { return GlobalHeap().Flags(HANDLE_WORD(hglb)); }

}
