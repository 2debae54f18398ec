// The platform clock: a virtual clock moves only forward, across the 2^32 wrap too, and
// GetCurrentTime reads it.
#include <gtest/gtest.h>

#include "kernel/kernel.h"
#include "win16.h"

namespace {

using namespace win16::kernel;

TEST(Clock, VirtualClockMovesOnlyForward) {
    SetVirtualClock(true);
    uint32_t start = Now();
    AdvanceClockTo(start + 60000);
    EXPECT_EQ(GetCurrentTime(), start + 60000);
    EXPECT_EQ(GetTickCount(), start + 60000);
    AdvanceClockTo(start + 1000);  // backwards: ignored
    EXPECT_EQ(Now(), start + 60000);
    // Past the DWORD wrap is still forward (steps of less than 2^31 ms).
    AdvanceClockTo(0x7FFFFFFFu);
    AdvanceClockTo(0xFFFFFFF0u);
    EXPECT_EQ(Now(), 0xFFFFFFF0u);
    AdvanceClockTo(0x10u);
    EXPECT_EQ(Now(), 0x10u);
    AdvanceClockTo(0xFFFFFFF0u);  // now that is behind
    EXPECT_EQ(Now(), 0x10u);
    SetVirtualClock(false);
    EXPECT_FALSE(ClockIsVirtual());
    // Real time carries on from where the virtual clock stood.
    EXPECT_LT(Now() - 0x10u, 10000u);
}

}  // namespace
