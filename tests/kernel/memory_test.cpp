// Global and local blocks: lock counts, reallocation that fails without losing anything, the
// memory limit, and the accounting of double frees and stale handles.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "kernel/kernel.h"
#include "win16.h"

namespace {

using win16::kernel::PlatformSettings;

// Runs the global and local heap calls against the live platform and checks both their results and
// the counters the kernel keeps. The settings are process-wide, so the fixture saves them before
// each test and puts them back after it, whatever limit the test set in between. Tests that read
// counters take a value first and check the difference, so blocks or errors left by earlier tests
// do not matter.
class MemoryTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = win16::kernel::Settings(); }
    void TearDown() override { win16::kernel::SetSettings(saved_); }
    // Starts from the saved settings rather than the current ones, so calls do not build on each
    // other and only the memory limit differs.
    void Limit(uint64_t bytes) {
        PlatformSettings s = saved_;
        s.memoryLimit = bytes;
        win16::kernel::SetSettings(s);
    }
    PlatformSettings saved_;
};

TEST_F(MemoryTest, LockCountsRiseAndFallAndUnlockingTooOftenIsRecorded) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 100);
    ASSERT_NE(h, nullptr);
    long lockedBefore = win16::kernel::GlobalBlocksLockedNow();
    void* p1 = GlobalLock(h);
    void* p2 = GlobalLock(h);
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    // This counts locked blocks, not locks: two locks on one block add 1.
    EXPECT_EQ(win16::kernel::GlobalBlocksLockedNow(), lockedBefore + 1);
    // The result says whether the block is still locked: the count goes from 2 to 1 here (true),
    // then from 1 to 0 (false).
    EXPECT_TRUE(GlobalUnlock(h));   // still locked once
    EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
    long errors = win16::kernel::GlobalUnlockErrors();
    // The last proper unlock returned false as well, so only the error counter tells one unlock
    // too many from it.
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(win16::kernel::GlobalUnlockErrors(), errors + 1);
    EXPECT_EQ(win16::kernel::GlobalBlocksLockedNow(), lockedBefore);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST_F(MemoryTest, FailedReallocationKeepsBlockHandleAndContents) {
    Limit(1 << 20);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 1064);
    ASSERT_NE(h, nullptr);
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    // Since 7 is odd, the values repeat only every 256 bytes, so contents that were shifted or cut
    // short would show.
    for (int i = 0; i < 1064; ++i) p[i] = static_cast<uint8_t>(i * 7);
    // Unlocked before the loop, so that the refusals below come from the size and not from a held
    // lock.
    GlobalUnlock(h);
    // The largest DWORD, the first value that is negative as a signed 32-bit number, and one byte
    // over the 1 MB limit (1048577).
    const DWORD sizes[] = {0xFFFFFFFFu, 0x80000000u, (1u << 20) + 1};
    for (DWORD size : sizes) {
        SCOPED_TRACE(size);
        EXPECT_EQ(GlobalReAlloc(h, size, 0), nullptr);
        EXPECT_EQ(GlobalSize(h), 1064u);
        p = static_cast<uint8_t*>(GlobalLock(h));
        ASSERT_NE(p, nullptr);
        for (int i = 0; i < 1064; ++i) ASSERT_EQ(p[i], static_cast<uint8_t>(i * 7)) << i;
        GlobalUnlock(h);
    }
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST_F(MemoryTest, ReallocationGrowsAndShrinksToTheExactSize) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    std::memcpy(p, "abcd", 4);
    GlobalUnlock(h);
    // 70000 is past 65536, so a size kept in 16 bits would fail here. The handle must stay the
    // same, but the address may change, which is why p is fetched again.
    ASSERT_EQ(GlobalReAlloc(h, 70000, 0), h);
    EXPECT_EQ(GlobalSize(h), 70000u);
    p = static_cast<uint8_t*>(GlobalLock(h));
    EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
    // The last new byte reads as zero although the call did not pass GMEM_ZEROINIT.
    EXPECT_EQ(p[69999], 0);
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, 2, 0), h);
    EXPECT_EQ(GlobalSize(h), 2u);
    EXPECT_EQ(std::memcmp(GlobalLock(h), "ab", 2), 0);
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST_F(MemoryTest, ALockedBlockOnlyShrinksInPlace) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 100);
    void* p = GlobalLock(h);
    // Growing might have to move the block, and p must stay valid while the lock is held, so the
    // call is refused.
    EXPECT_EQ(GlobalReAlloc(h, 200, 0), nullptr);
    EXPECT_EQ(GlobalSize(h), 100u);
    EXPECT_EQ(GlobalReAlloc(h, 50, 0), h);
    // A second lock proves that shrinking left the address alone; it also means two unlocks are
    // due below.
    EXPECT_EQ(GlobalLock(h), p);
    GlobalUnlock(h);
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST_F(MemoryTest, MemoryLimitMakesHugeAllocationsFail) {
    Limit(1 << 20);
    uint64_t live = win16::kernel::LiveBlockBytes();
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 0xFFFFFFFFu), nullptr);  // a header claiming 4 GB
    HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 600 * 1024);
    ASSERT_NE(a, nullptr);
    // Each block would fit alone, but 600 KB + 600 KB = 1200 KB is over the limit of 1024 KB.
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 600 * 1024), nullptr);
    // Local blocks count against the same limit.
    HLOCAL l = LocalAlloc(LMEM_FIXED, 60000);
    ASSERT_NE(l, nullptr);
    // The total grows by exactly the sizes asked for, 614400 + 60000 = 674400 bytes; the refused
    // allocations added nothing.
    EXPECT_EQ(win16::kernel::LiveBlockBytes(), live + 600 * 1024 + 60000);
    GlobalFree(a);
    LocalFree(l);
    EXPECT_EQ(win16::kernel::LiveBlockBytes(), live);
    // Freed memory can be allocated again.
    HGLOBAL b = GlobalAlloc(GMEM_FIXED, 600 * 1024);
    EXPECT_NE(b, nullptr);
    GlobalFree(b);
}

// The process's address space and resident memory now, in bytes.
struct Footprint {
    long long mapped = 0, resident = 0;
};
// The first two fields of statm are total and resident size in pages, turned into bytes by the
// page size. If the file can't be read the result is all zeros, and the test below then fails on
// its check for a gigabyte of growth instead of passing by accident.
Footprint FootprintNow() {
    Footprint f;
    FILE* in = std::fopen("/proc/self/statm", "r");
    if (!in) return f;
    if (std::fscanf(in, "%lld %lld", &f.mapped, &f.resident) != 2) f = {};
    std::fclose(in);
    long page = sysconf(_SC_PAGESIZE);
    return {f.mapped * page, f.resident * page};
}

// A gigabyte that nothing writes costs address space, not memory; what is written is resident,
// and all of it goes back to the host when the block shrinks or goes.
TEST_F(MemoryTest, LargeBlocksAreResidentOnlyWhereWrittenAndGiveTheirMemoryBack) {
    constexpr DWORD kGiB = 1u << 30;
    constexpr long long kMiB = 1 << 20;
    // The shift is done in 64 bits because 4 << 30 does not fit an int. The default limit of 512
    // MB would refuse the block.
    Limit(uint64_t{4} << 30);
    struct Case {
        const char* name;
        // Takes the handle by reference so that the case which frees the block can set it to null,
        // and the checks of the remaining contents are then skipped.
        std::function<void(HGLOBAL&)> shrinkOrGo;
    } cases[] = {
        {"shrinks in place while locked",
         [](HGLOBAL& h) {
             ASSERT_NE(GlobalLock(h), nullptr);
             ASSERT_EQ(GlobalReAlloc(h, 4096, 0), h);
             GlobalUnlock(h);
             GlobalUnlock(h);
         }},
        {"shrinks by moving", [](HGLOBAL& h) { ASSERT_EQ(GlobalReAlloc(h, 4096, 0), h); }},
        {"is freed",
         [](HGLOBAL& h) {
             ASSERT_EQ(GlobalFree(h), nullptr);
             h = nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Footprint before = FootprintNow();
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kGiB);
        ASSERT_NE(h, nullptr);
        Footprint allocated = FootprintNow();
        EXPECT_GE(allocated.mapped - before.mapped, kGiB);
        // The 16 MB of slack allows for other changes in the process; clearing the block by
        // writing to it would make about 1024 MB resident.
        EXPECT_LT(allocated.resident - before.resident, 16 * kMiB) << "the block was filled by hand";
        // Written: 32 MB of it become resident, and the rest still reads as zero.
        auto* p = static_cast<uint8_t*>(GlobalLock(h));
        ASSERT_NE(p, nullptr);
        std::memset(p, 0x5A, 32 * kMiB);
        EXPECT_EQ(p[kGiB - 1], 0);
        EXPECT_EQ(p[kGiB / 2], 0);
        GlobalUnlock(h);
        Footprint written = FootprintNow();
        EXPECT_GE(written.resident - allocated.resident, 30 * kMiB);
        EXPECT_LT(written.resident - allocated.resident, 48 * kMiB);
        c.shrinkOrGo(h);
        Footprint after = FootprintNow();
        // Compared with the footprint before the allocation, so both the untouched and the written
        // part must have gone back.
        EXPECT_LT(after.mapped - before.mapped, 16 * kMiB) << "the address space was not given back";
        EXPECT_LT(after.resident - before.resident, 16 * kMiB) << "the memory was not given back";
        if (h) {
            EXPECT_EQ(GlobalSize(h), 4096u);
            auto* q = static_cast<uint8_t*>(GlobalLock(h));
            ASSERT_NE(q, nullptr);
            EXPECT_EQ(q[0], 0x5A);
            EXPECT_EQ(q[4095], 0x5A);
            GlobalUnlock(h);
            GlobalFree(h);
        }
    }
}

TEST_F(MemoryTest, DoubleFreeAndStaleHandlesAreRecordedNotFatal) {
    auto before = win16::kernel::GlobalBlockCounts();
    HGLOBAL h = GlobalAlloc(GHND, 16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(win16::kernel::GlobalBlockCounts().live, before.live + 1);
    EXPECT_EQ(GlobalFree(h), nullptr);
    // A failed free returns the handle itself, a successful one null.
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    auto after = win16::kernel::GlobalBlockCounts();
    EXPECT_EQ(after.live, before.live);
    EXPECT_EQ(after.doubleFrees, before.doubleFrees + 1);
    // The two are the lock and the size query; the second free counts only as a double free.
    EXPECT_EQ(after.staleUses, before.staleUses + 2);
}

TEST_F(MemoryTest, ZeroInitZeroSizeAndFixedBlocks) {
    HGLOBAL z = GlobalAlloc(GHND, 256);
    auto* p = static_cast<uint8_t*>(GlobalLock(z));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(p[i], 0);
    GlobalUnlock(z);
    GlobalFree(z);

    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GlobalSize(empty), 0u);
    // An empty block still locks to an address, unlike a discarded one, which locks to null.
    EXPECT_NE(GlobalLock(empty), nullptr);
    GlobalUnlock(empty);
    GlobalFree(empty);

    // A fixed block keeps no lock count: locking gives its address, unlocking reports nothing.
    long errors = win16::kernel::GlobalUnlockErrors();
    HGLOBAL f = GlobalAlloc(GPTR, 8);
    void* a = GlobalLock(f);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(GlobalLock(f), a);
    EXPECT_EQ(GlobalFlags(f) & GMEM_LOCKCOUNT, 0u);
    EXPECT_FALSE(GlobalUnlock(f));
    EXPECT_EQ(win16::kernel::GlobalUnlockErrors(), errors);
    GlobalFree(f);
}

TEST_F(MemoryTest, ReallocToZeroWithMoveableDiscards) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 32);
    // Discarding drops the contents but keeps the handle, so the later reallocation to 10 bytes
    // can bring the same handle back to use.
    ASSERT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h);
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
    EXPECT_EQ(GlobalLock(h), nullptr);
    ASSERT_EQ(GlobalReAlloc(h, 10, 0), h);
    EXPECT_FALSE(GlobalFlags(h) & GMEM_DISCARDED);
    EXPECT_NE(GlobalLock(h), nullptr);
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST_F(MemoryTest, LocalBlocksFollowTheSameRules) {
    auto before = win16::kernel::LocalBlockCounts();
    HLOCAL fixed = LocalAlloc(LPTR, 20);
    ASSERT_NE(fixed, nullptr);
    auto* p = static_cast<char*>(LocalLock(fixed));
    ASSERT_NE(p, nullptr);
    std::strcpy(p, "near");
    EXPECT_EQ(LocalSize(fixed), 20u);
    HLOCAL moveable = LocalAlloc(LHND, 10);
    EXPECT_NE(LocalLock(moveable), nullptr);
    EXPECT_FALSE(LocalUnlock(moveable));
    long errors = win16::kernel::LocalUnlockErrors();
    EXPECT_FALSE(LocalUnlock(moveable));
    EXPECT_EQ(win16::kernel::LocalUnlockErrors(), errors + 1);
    ASSERT_EQ(LocalReAlloc(moveable, 30000, LMEM_MOVEABLE), moveable);
    EXPECT_EQ(LocalSize(moveable), 30000u);
    EXPECT_EQ(LocalFree(fixed), nullptr);
    EXPECT_EQ(LocalFree(moveable), nullptr);
    EXPECT_EQ(LocalFree(moveable), moveable);
    auto after = win16::kernel::LocalBlockCounts();
    EXPECT_EQ(after.live, before.live);
    // Only the second free of the moveable block counts.
    EXPECT_EQ(after.doubleFrees, before.doubleFrees + 1);
}

TEST_F(MemoryTest, AHandleOfTheOtherHeapNamesNothing) {
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, 8);
    HLOCAL l = LocalAlloc(LMEM_MOVEABLE, 8);
    // Both blocks are live at this point, so the two heaps must not hand out the same word: if
    // they did, one of these locks would find the other heap's block.
    EXPECT_EQ(LocalLock(WORD_HANDLE(HLOCAL, HANDLE_WORD(g))), nullptr);
    EXPECT_EQ(GlobalLock(WORD_HANDLE(HGLOBAL, HANDLE_WORD(l))), nullptr);
    GlobalFree(g);
    LocalFree(l);
}

}  // namespace
