#include "services/mem_heap.h"
#include "services/tests/task_fixture.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstring>
#include <vector>

using merok::services::HeapStatsOf;
using servicetest::TaskTest;

namespace {

using Mem = TaskTest;

// The heaps made through a task's MEM service go when the service ends, each once: one
// destroyed before is not destroyed again.
TEST(MemService, EndingDestroysTheHeapsItMade) {
    merok::kernel::TaskContext task(servicetest::NextTask());
    const std::size_t before = merok::services::LiveHeapCount();
    ServiceObject* mem = ZASSERVICEINIT(merok::zas::kMem);
    ASSERT_NE(mem, nullptr);
    ASSERT_NE(ZASMMHEAPCREATE(mem, "kept", 0), nullptr);
    MmHeap gone = ZASMMHEAPCREATE(mem, "gone", 0);
    ASSERT_NE(ZASMMBLKALLOC(mem, gone, 100, 0), nullptr);
    ZASMMHEAPDESTROY(mem, gone);
    EXPECT_EQ(merok::services::LiveHeapCount(), before + 2);  // "General Heap" and "kept"
    ZASSERVICETERM(merok::zas::kMem);
    EXPECT_EQ(merok::services::LiveHeapCount(), before);
}

TEST_F(Mem, NewHeapHoldsOnlyItsName) {
    MmHeap heap = ZASMMHEAPCREATE(nullptr, "Report Heap", 0);
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(ZASMMHEAPINFO(nullptr, heap, MM_INFO_BYTES_IN_USE, nullptr, 0), 12u);
    EXPECT_EQ(ZASMMHEAPINFO(nullptr, heap, MM_INFO_SEGMENT_BYTES, nullptr, 0), 4096u);
    EXPECT_EQ(HeapStatsOf(heap).live_blocks, 1u);
    char name[32];
    EXPECT_EQ(ZASMMHEAPINFO(nullptr, heap, MM_INFO_NAME, name, sizeof name), 0u);
    EXPECT_STREQ(name, "Report Heap");
    char short_buf[4] = {'x', 'x', 'x', 'x'};
    ZASMMHEAPINFO(nullptr, heap, MM_INFO_NAME, short_buf, 3);
    EXPECT_EQ(std::string(short_buf, 4), "Repx");  // filled, no terminator
    EXPECT_EQ(ZASMMHEAPINFO(nullptr, heap, 9, nullptr, 0), 0u);
    ZASMMHEAPDESTROY(nullptr, heap);
}

TEST_F(Mem, BlocksKeepSizeHeapAndZeroFill) {
    MmHeap heap = ZASMMHEAPCREATE(nullptr, "h", 0);
    MmBlock a = ZASMMBLKALLOC(nullptr, heap, 200, 0);
    std::memset(a, 0xAA, 200);
    ZASMMBLKFREE(nullptr, a);
    MmBlock b = ZASMMBLKALLOC(nullptr, heap, 200, MM_ZEROINIT);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b, a);  // the freed room is reused, so zero-fill is what clears it
    for (int i = 0; i < 200; ++i) ASSERT_EQ(static_cast<std::uint8_t*>(b)[i], 0) << i;
    EXPECT_EQ(ZASMMBLKSIZE(nullptr, b), 200);
    EXPECT_EQ(ZASMMHEAPFROMBLK(nullptr, b), heap);
    MmBlock empty = ZASMMBLKALLOC(nullptr, heap, 0, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(ZASMMBLKSIZE(nullptr, empty), 0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 8, 0u);
    ZASMMHEAPDESTROY(nullptr, heap);
}

// Zero-fill clears room that was written before, wherever the block comes from: a block that
// grew in place at the top and went, a freed block in the middle, and fresh room.
TEST_F(Mem, ZeroFillClearsEveryRoomUsedBefore) {
    MmHeap heap = ZASMMHEAPCREATE(nullptr, "z", 0);
    auto* grown = static_cast<std::uint8_t*>(ZASMMBLKALLOC(nullptr, heap, 16, 0));
    ASSERT_EQ(ZASMMBLKRESIZE(nullptr, grown, 3000, 0), grown);  // at the top: grows where it is
    std::memset(grown, 0xCC, 3000);
    ZASMMBLKFREE(nullptr, grown);
    auto* middle = static_cast<std::uint8_t*>(ZASMMBLKALLOC(nullptr, heap, 1000, 0));
    std::memset(middle, 0xDD, 1000);
    ASSERT_NE(ZASMMBLKALLOC(nullptr, heap, 8, 0), nullptr);  // keeps the top above it
    ZASMMBLKFREE(nullptr, middle);
    for (std::uint16_t size : {std::uint16_t(600), std::uint16_t(2500), std::uint16_t(4000)}) {
        auto* b = static_cast<std::uint8_t*>(ZASMMBLKALLOC(nullptr, heap, size, MM_ZEROINIT));
        ASSERT_NE(b, nullptr);
        for (int i = 0; i < size; ++i) ASSERT_EQ(b[i], 0) << size << " at " << i;
        std::memset(b, 0xEE, size);
    }
    ZASMMHEAPDESTROY(nullptr, heap);
}

TEST_F(Mem, NullHeapMeansGeneralHeap) {
    MmBlock b = ZASMMBLKALLOC(nullptr, nullptr, 16, 0);
    ASSERT_NE(b, nullptr);
    MmHeap general = ZASMMHEAPFROMBLK(nullptr, b);
    char name[32];
    ZASMMHEAPINFO(nullptr, general, MM_INFO_NAME, name, sizeof name);
    EXPECT_STREQ(name, "General Heap");
    ZASMMBLKFREE(nullptr, b);
}

TEST_F(Mem, ResizeInPlaceOrMovedKeepsContents) {
    MmHeap heap = ZASMMHEAPCREATE(nullptr, "r", 0);
    auto* a = static_cast<std::uint8_t*>(ZASMMBLKALLOC(nullptr, heap, 100, 0));
    for (int i = 0; i < 100; ++i) a[i] = static_cast<std::uint8_t>(i);
    ZASMMBLKALLOC(nullptr, heap, 10, 0);              // a neighbour behind it
    EXPECT_EQ(ZASMMBLKRESIZE(nullptr, a, 40, 0), a);  // shrinking stays
    EXPECT_EQ(ZASMMBLKSIZE(nullptr, a), 40);
    auto* moved = static_cast<std::uint8_t*>(ZASMMBLKRESIZE(nullptr, a, 5000, MM_ZEROINIT));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, a);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(moved[i], i);
    for (int i = 40; i < 5000; ++i) ASSERT_EQ(moved[i], 0) << i;
    EXPECT_EQ(ZASMMHEAPINFO(nullptr, heap, MM_INFO_BYTES_IN_USE, nullptr, 0), 2u + 10 + 5000);
    ZASMMHEAPDESTROY(nullptr, heap);
}

TEST_F(Mem, SizesNearTheTopOfSixteenBitsFail) {
    MmHeap heap = ZASMMHEAPCREATE(nullptr, "big", 0);
    for (std::uint16_t size : {std::uint16_t(65531), std::uint16_t(65532), std::uint16_t(65535)})
        EXPECT_EQ(ZASMMBLKALLOC(nullptr, heap, size, 0), nullptr) << size;
    MmBlock small = ZASMMBLKALLOC(nullptr, heap, 8, 0);
    EXPECT_EQ(ZASMMBLKRESIZE(nullptr, small, 65534, 0), nullptr);
    EXPECT_EQ(ZASMMBLKSIZE(nullptr, small), 8);
    EXPECT_NE(ZASMMBLKALLOC(nullptr, heap, 60000, 0), nullptr);  // large blocks fit a segment
    ZASMMHEAPDESTROY(nullptr, heap);
}

TEST_F(Mem, FullSegmentsAddOneAndEmptySegmentsGo) {
    MmHeap heap = ZASMMHEAPCREATE(nullptr, "seg", 0);
    std::vector<MmBlock> blocks;
    for (int i = 0; i < 6; ++i) blocks.push_back(ZASMMBLKALLOC(nullptr, heap, 30000, 0));
    for (auto b : blocks) ASSERT_NE(b, nullptr);
    EXPECT_EQ(HeapStatsOf(heap).segments, 3);  // two such blocks fill a 64 KB segment
    EXPECT_GT(ZASMMHEAPINFO(nullptr, heap, MM_INFO_SEGMENT_BYTES, nullptr, 0),
              3u * 60000);  // grown past 4096 each
    // Emptying the second segment moves the last entry into its place.
    ZASMMBLKFREE(nullptr, blocks[2]);
    ZASMMBLKFREE(nullptr, blocks[3]);
    EXPECT_EQ(HeapStatsOf(heap).segments, 2);
    EXPECT_EQ(ZASMMHEAPFROMBLK(nullptr, blocks[5]), heap);
    // Every segment is full and has failed for this size; a free in the first clears its
    // hint, so the same request is tried there again instead of adding a segment.
    ZASMMBLKFREE(nullptr, blocks[0]);
    MmBlock again = ZASMMBLKALLOC(nullptr, heap, 30000, 0);
    EXPECT_EQ(again, blocks[0]);
    EXPECT_EQ(HeapStatsOf(heap).segments, 2);
    ZASMMHEAPDESTROY(nullptr, heap);
}

// Destroying a heap unmaps every segment of it, side by side or not, and nothing else: here
// another heap's segment lies between two runs of its segments.
TEST_F(Mem, DestroyingAHeapUnmapsItsSegmentsAndNothingBeside) {
    MmHeap heap = ZASMMHEAPCREATE(nullptr, "runs", 0);
    MmHeap other = ZASMMHEAPCREATE(nullptr, "between", 0);
    std::vector<MmBlock> blocks;
    auto add = [&](int n) {
        for (int i = 0; i < n; ++i) blocks.push_back(ZASMMBLKALLOC(nullptr, heap, 60000, 0));
    };
    add(3);
    auto* kept = static_cast<std::uint8_t*>(ZASMMBLKALLOC(nullptr, other, 60000, 0));
    ASSERT_NE(kept, nullptr);
    add(3);
    for (auto b : blocks) ASSERT_NE(b, nullptr);
    ASSERT_EQ(HeapStatsOf(heap).segments, 6);
    std::memset(kept, 0x5A, 60000);
    ZASMMHEAPDESTROY(nullptr, heap);
    const auto page = [](const void* p) {
        return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(4095));
    };
    for (auto b : blocks) {
        errno = 0;
        EXPECT_EQ(::msync(page(b), 4096, MS_ASYNC), -1) << b;
        EXPECT_EQ(errno, ENOMEM) << b;  // not mapped any more
    }
    for (int i = 0; i < 60000; ++i) ASSERT_EQ(kept[i], 0x5A) << i;
    ZASMMHEAPDESTROY(nullptr, other);
}

TEST_F(Mem, DestroyingNullHeapIsRefused) {
    MmBlock b = ZASMMBLKALLOC(nullptr, nullptr, 32, 0);
    std::memset(b, 1, 32);
    EXPECT_EQ(ZASMMHEAPDESTROY(nullptr, nullptr), 0);
    EXPECT_EQ(ZASMMHEAPDESTROY(mem_, nullptr), 0);
    // General Heap and the SAM object in it still work.
    EXPECT_EQ(ZASMMBLKSIZE(nullptr, b), 32);
    merok::zas::TryBlock tb;
    EXPECT_FALSE(tb.Run([] { merok::zas::Raise(1); }));
    ZASMMBLKFREE(nullptr, b);
}

TEST_F(Mem, MethodTableMatchesExports) {
    auto* t = reinterpret_cast<const MemMethodTable*>(mem_->methods);
    MmBlock b = t->BlkAlloc(mem_, nullptr, 24, 0);
    EXPECT_EQ(ZASMMBLKSIZE(mem_, b), 24);
    EXPECT_EQ(t->BlkFree(mem_, b), 0);
    ServiceDescriptor d{};
    EXPECT_EQ(t->common.GetInfo(mem_, merok::zas::kMem, &d), 0);
    EXPECT_STREQ(d.name, "Memory Manager");
    EXPECT_EQ(d.version, 1);
    EXPECT_EQ(t->common.GetVectorCnt(mem_), 0u);
    EXPECT_EQ(t->common.GetVector(mem_, 0), nullptr);
}

}  // namespace
