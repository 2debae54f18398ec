// The machine's memory as the program sees it: one limit (WIN16_MEMORY) for everything a
// program can make big, its global and local blocks and its bitmaps' pixels, so that a picture
// that does not fit fails as it would on a full machine instead of taking the host's memory.
#include "kernel/kernel.h"

namespace win16::kernel {
namespace {

uint64_t charged = 0;

}  // namespace

bool ChargeMemory(uint64_t bytes, uint64_t credit) {
    uint64_t live = charged >= credit ? charged - credit : 0;
    uint64_t limit = Settings().memoryLimit;
    if (bytes > limit || live > limit - bytes) return false;
    charged += bytes;
    return true;
}

void RefundMemory(uint64_t bytes) { charged = charged >= bytes ? charged - bytes : 0; }

uint64_t ChargedMemory() { return charged; }

}  // namespace win16::kernel
