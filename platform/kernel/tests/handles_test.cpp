/*
 * Checks that a handle finds its object only while it is live and only under the kind it was
 * allocated with. One test follows a window handle through lookup, release and a second
 * allocation; the other tries values that were never live.
 */
#include "platform/kernel/handles.h"

#include <gtest/gtest.h>

namespace merok::kernel {
namespace {

TEST(Handles, StaleAndWrongKindHandlesAreRefused) {
    int a = 1, b = 2;
    // Counts are compared with this starting value, since other windows may already be live in the
    // process.
    std::size_t windows = LiveHandleCount(HandleKind::kWindow);
    std::uint32_t h = AllocHandle(HandleKind::kWindow, &a);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(LiveHandleCount(HandleKind::kWindow), windows + 1);
    EXPECT_EQ(LookupHandle(h, HandleKind::kWindow), &a);
    EXPECT_EQ(LookupHandle(h, HandleKind::kBrush), nullptr);
    EXPECT_EQ(KindOfHandle(h), HandleKind::kWindow);

    EXPECT_EQ(HandleFromImage(HandleImage(h), HandleKind::kWindow), h);
    EXPECT_EQ(HandleFromImage(HandleImage(h), HandleKind::kMenu), 0u);

    EXPECT_TRUE(FreeHandle(h));
    // An image leads back to a handle only while that handle is live.
    EXPECT_EQ(HandleFromImage(HandleImage(h), HandleKind::kWindow), 0u);
    EXPECT_FALSE(FreeHandle(h));
    EXPECT_EQ(LookupHandle(h, HandleKind::kWindow), nullptr);
    EXPECT_EQ(KindOfHandle(h), HandleKind::kNone);
    EXPECT_EQ(LiveHandleCount(HandleKind::kWindow), windows);

    // Even when the slot comes back, the old value stays dead.
    std::uint32_t again = AllocHandle(HandleKind::kWindow, &b);
    EXPECT_NE(again, h);
    EXPECT_EQ(LookupHandle(h, HandleKind::kWindow), nullptr);
    EXPECT_EQ(LookupHandle(again, HandleKind::kWindow), &b);
    FreeHandle(again);
}

TEST(Handles, ZeroAndNoneAreNeverLive) {
    EXPECT_EQ(LookupHandle(0, HandleKind::kWindow), nullptr);
    EXPECT_EQ(AllocHandle(HandleKind::kNone, nullptr), 0u);
    EXPECT_FALSE(FreeHandle(0));
    EXPECT_EQ(KindOfHandle(0xFFFF0000u), HandleKind::kNone);
}

}  // namespace
}  // namespace merok::kernel
