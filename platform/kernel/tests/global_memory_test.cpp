// Global blocks: the flags a block keeps, locks counted in its flags, discarding and
// reallocation.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel/global_memory.h"

namespace merok::kernel {
namespace {

TEST(GlobalMemory, FlagsLocksDiscardAndReAlloc) {
    HGLOBAL shared = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 4);
    HGLOBAL plain = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 4);
    EXPECT_EQ(GlobalFlags(shared), GMEM_DDESHARE);
    EXPECT_EQ(GlobalFlags(plain), GMEM_DISCARDABLE);

    auto* p = static_cast<char*>(GlobalLock(plain));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "abcd", 4);
    GlobalLock(plain);
    EXPECT_EQ(GlobalFlags(plain) & GMEM_LOCKCOUNT, 2u);
    EXPECT_FALSE(GlobalDiscard(plain));  // locked
    GlobalUnlock(plain);
    GlobalUnlock(plain);
    EXPECT_EQ(GlobalDiscard(plain), plain);
    EXPECT_TRUE(GlobalFlags(plain) & GMEM_DISCARDED);
    EXPECT_EQ(GlobalSize(plain), 0u);
    EXPECT_EQ(GlobalLock(plain), nullptr);

    // Reallocation brings a discarded block back, zeroed; a kept block keeps its bytes.
    EXPECT_EQ(GlobalReAlloc(plain, 3, GMEM_MOVEABLE), plain);
    EXPECT_FALSE(GlobalFlags(plain) & GMEM_DISCARDED);
    p = static_cast<char*>(GlobalLock(plain));
    EXPECT_EQ(std::string(p, 3), std::string(3, '\0'));
    GlobalUnlock(plain);
    std::memcpy(GlobalLock(shared), "wxyz", 4);
    GlobalUnlock(shared);
    EXPECT_EQ(GlobalReAlloc(shared, 6, GMEM_MOVEABLE), shared);
    EXPECT_EQ(std::string(static_cast<char*>(GlobalLock(shared)), 6), std::string("wxyz\0\0", 6));
    GlobalUnlock(shared);

    GlobalLock(shared);
    EXPECT_FALSE(GlobalReAlloc(shared, 64, GMEM_MOVEABLE));  // locked: it may not move
    EXPECT_EQ(GlobalReAlloc(shared, 2, GMEM_MOVEABLE), shared);
    GlobalUnlock(shared);

    EXPECT_FALSE(GlobalFree(shared));
    EXPECT_FALSE(GlobalFree(plain));
    EXPECT_EQ(GlobalFlags(shared), GMEM_INVALID_HANDLE);
    EXPECT_FALSE(GlobalReAlloc(shared, 1, GMEM_MOVEABLE));
}

}  // namespace
}  // namespace merok::kernel
