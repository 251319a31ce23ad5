/*
 * Checks the heap services' program-wide state: the default heap with its named users, the
 * registry that lists heaps, the allocation counter and the forced failures. Users keep the
 * default heap alive, and when the last one releases it, the other heaps, the registry and the
 * counter go with it. The language layer's heap calls are used beside the services to see whether
 * a heap really exists, since a heap can work without being listed.
 */
#include "qrlhost/heap.h"

#include "platform/outside/qrllang/lang_heap.h"
#include "platform/outside/qrlutil/qrlutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every case starts and ends with no heaps at all.
class HeapTest : public ::testing::Test {
protected:
    // The state is shared by the whole program, so it is cleared on both sides; TearDown also runs
    // when a fatal assertion ends a case early.
    void SetUp() override { QLDESTROYALLHEAPS(); }
    void TearDown() override { QLDESTROYALLHEAPS(); }
};

std::uint32_t heap_count() {
    // Starts at a value no real count would have, so a query that writes nothing is noticed.
    std::uint32_t n = 0xFFFFFFFF;
    QLQUERYHEAPCOUNT(0, &n);
    return n;
}

TEST_F(HeapTest, RegistryListsNamedAndUnnamedHeapsAfterTheDefault) {
    ASSERT_EQ(QLUSEDEFAULTHEAP("Default"), 0);
    HeapHandle a = 0, b = 0;
    ASSERT_EQ(QLCREATENAMEDHEAP(0, "File Heap", &a), 0);
    ASSERT_EQ(QLCREATEHEAP(0, &b), 0);
    EXPECT_TRUE(QLISHEAP(a) & 0xFF);
    EXPECT_TRUE(QLISHEAP(QLQUERYDEFHEAP()) & 0xFF);
    EXPECT_EQ(heap_count(), 3u);  // the default heap's own entry counts

    char* lines[8] = {};
    // Three heaps and the totals line make four.
    ASSERT_EQ(QLMEMFORMATHEAPINFO(lines, 8), 4);
    // After an 11-character prefix the name stands right-aligned in 16 columns; the default heap
    // is listed as MemHeap.
    EXPECT_EQ(std::string(lines[0]).substr(11), "         MemHeap");
    EXPECT_EQ(std::string(lines[1]).substr(11), "       File Heap");
    EXPECT_EQ(std::string(lines[2]).substr(11), "   ** UnNamed **");
    EXPECT_EQ(std::string(lines[3]).rfind("           **** TOTALS ****        0", 0), 0u);
    char* few[2] = {};
    // When the array is too short, its last slot holds the notice and the answer counts only the
    // heap lines.
    EXPECT_EQ(QLMEMFORMATHEAPINFO(few, 2), 1);  // one heap, then the "more" line uncounted
    EXPECT_STREQ(few[1], "There are more heaps...");
    // The lines are allocated for the caller, who frees them; slots that were not filled are still
    // null.
    for (char*& l : lines) UtilStringFree(&l);
    for (char*& l : few) UtilStringFree(&l);

    ASSERT_EQ(QLDESTROYHEAP(a), 0);
    EXPECT_FALSE(QLISHEAP(a) & 0xFF);
    EXPECT_EQ(heap_count(), 2u);
    EXPECT_EQ(QLDESTROYHEAP(0), 0);
}

TEST_F(HeapTest, DefaultHeapUsersAreCountedByExactName) {
    ASSERT_EQ(QLUSEDEFAULTHEAP("Default"), 0);
    HeapHandle def = QLQUERYDEFHEAP();
    ASSERT_NE(def, 0u);
    // Registering the same name again adds no second user, which is why its second release below
    // fails.
    EXPECT_EQ(QLUSEDEFAULTHEAP("Default"), 0);
    EXPECT_EQ(QLUSEDEFAULTHEAP("DEFAULT"), 0);  // a second user: names differ in case
    EXPECT_EQ(QLRELEASEDEFAULTHEAP("nobody"), -1);
    EXPECT_EQ(QLRELEASEDEFAULTHEAP("Default"), 0);
    EXPECT_EQ(QLQUERYDEFHEAP(), def);  // one user left
    EXPECT_EQ(QLRELEASEDEFAULTHEAP("Default"), -1);
    EXPECT_EQ(QLRELEASEDEFAULTHEAP("DEFAULT"), 0);
    EXPECT_EQ(QLQUERYDEFHEAP(), 0u);
}

TEST_F(HeapTest, ReleasingTheLastUserDestroysEveryHeap) {
    ASSERT_EQ(QLUSEDEFAULTHEAP("Default"), 0);
    HeapHandle other = 0;
    ASSERT_EQ(QLCREATENAMEDHEAP(0, "Other", &other), 0);
    void* block = nullptr;
    ASSERT_EQ(QLALLOC(other, 10, &block), 0);
    ASSERT_EQ(QLRELEASEDEFAULTHEAP("Default"), 0);
    EXPECT_EQ(LangHeapAlloc(other, 1), nullptr);  // the other heap went too, not orphaned
    EXPECT_FALSE(QLISHEAP(other) & 0xFF);
    // The counter starts over with the heaps, so totals must not be compared across this point.
    EXPECT_EQ(QLMEMQUERYTOTALALLOCS(), 0u);
    // A new start begins afresh.
    ASSERT_EQ(QLUSEDEFAULTHEAP("Default"), 0);
    EXPECT_EQ(heap_count(), 1u);
}

TEST_F(HeapTest, DestroyingTheDefaultHeapDirectlyForgetsTheRegistry) {
    ASSERT_EQ(QLCREATEDEFHEAP(), 0);
    HeapHandle other = 0;
    ASSERT_EQ(QLCREATENAMEDHEAP(0, "Other", &other), 0);
    // The default heap was made without a user, so no release is involved: destroying it through
    // its handle is enough to empty the registry.
    EXPECT_EQ(QLDESTROYHEAP(QLQUERYDEFHEAP()), 0);
    EXPECT_EQ(QLQUERYDEFHEAP(), 0u);
    EXPECT_FALSE(QLISHEAP(other) & 0xFF);
}

TEST_F(HeapTest, ForcedFailureCountsDownThenTurnsItselfOff) {
    ASSERT_EQ(QLCREATEDEFHEAP(), 0);
    HeapHandle h = QLQUERYDEFHEAP();
    std::uint32_t before = QLMEMQUERYTOTALALLOCS();
    // Two allocations succeed, the next one fails, and then the forcing is used up: 0, 0, -1, 0.
    QLMEMFORCEALLOCFAIL(2, 1);
    std::vector<int> results;
    for (int i = 0; i < 4; ++i) {
        void* p = reinterpret_cast<void*>(1);
        int r = QLALLOC(h, 16, &p);
        if (r != 0) {
            EXPECT_EQ(p, reinterpret_cast<void*>(1));  // out left alone on failure
        }
        results.push_back(r);
    }
    EXPECT_EQ(results, (std::vector<int>{0, 0, -1, 0}));
    // The failed attempt is counted as well, hence four and not three.
    EXPECT_EQ(QLMEMQUERYTOTALALLOCS() - before, 4u);

    // Countdown 0 fails at once; reallocation and registry entries are never forced.
    void* p = nullptr;
    ASSERT_EQ(QLALLOC(h, 8, &p), 0);
    QLMEMFORCEALLOCFAIL(0, 5);
    std::uint32_t counted = QLMEMQUERYTOTALALLOCS();
    void* q = nullptr;
    EXPECT_EQ(QLREALLOC(p, 100, &q), 0);
    std::uint16_t size = 0;
    EXPECT_EQ(QLQUERYSIZE(q, &size), 0);
    EXPECT_EQ(size, 100);
    HeapHandle unnamed = 0;
    EXPECT_EQ(QLCREATEHEAP(0, &unnamed), 0);
    EXPECT_TRUE(QLISHEAP(unnamed) & 0xFF);
    // Neither the reallocation nor the new heap's registry entry moved the counter.
    EXPECT_EQ(QLMEMQUERYTOTALALLOCS(), counted);
    // Uses up the first of the five failures, which shows that the calls above consumed none. The
    // name copy below meets a later one.
    EXPECT_EQ(QLALLOC(h, 8, &p), -1);
    // A named heap whose name cannot be copied works but stays unlisted.
    HeapHandle named = 0;
    EXPECT_EQ(QLCREATENAMEDHEAP(0, "x", &named), 0);
    EXPECT_NE(named, 0u);
    EXPECT_FALSE(QLISHEAP(named) & 0xFF);
    // Failures are still pending here and would hit later allocations if left on.
    QLMEMFORCEALLOCFAIL(-1, 0);
    // The registry does not know this heap, so the test destroys it through the language layer
    // itself.
    LangHeapDestroy(named);
}

TEST_F(HeapTest, DestroyAllWithOnlyTheDefaultHeapResetsEverything) {
    ASSERT_EQ(QLUSEDEFAULTHEAP("Default"), 0);
    HeapHandle def = QLQUERYDEFHEAP();
    void* p = nullptr;
    ASSERT_EQ(QLALLOC(def, 4, &p), 0);
    EXPECT_GT(QLMEMQUERYTOTALALLOCS(), 0u);
    EXPECT_EQ(QLDESTROYALLHEAPS(), 0);
    EXPECT_EQ(QLMEMQUERYTOTALALLOCS(), 0u);
    EXPECT_EQ(QLQUERYDEFHEAP(), 0u);
    EXPECT_EQ(LangHeapAlloc(def, 1), nullptr);  // the heap itself is gone
}

TEST_F(HeapTest, UnsupportedQueriesAndNullArguments) {
    EXPECT_EQ(QLQUERYHEAP(0, 0), -1);
    EXPECT_EQ(QLQUERYHEAPOPTIONS(0, 0), -1);
    EXPECT_EQ(QLQUERYHEAPSTATS(0, nullptr), 0);
    EXPECT_EQ(QLFREE(nullptr), 0);
    // A preset value shows that the failed query leaves its output alone.
    std::uint16_t size = 7;
    EXPECT_EQ(QLQUERYSIZE(nullptr, &size), -1);
    EXPECT_EQ(size, 7);
    EXPECT_EQ(QLCREATEHEAP(0, nullptr), -1);
}

}  // namespace
