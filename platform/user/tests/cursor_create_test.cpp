/*
 * Checks how CreateCursor turns two one-bit planes into a stored image, and which arguments it
 * refuses. The first test takes one cursor from creation through SetCursor to DestroyCursor and
 * compares the live handle count before and after, so a leaked handle would show. The second runs
 * a table of sizes and then leaves out one plane at a time.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/user/cursor.h"
#include "platform/user/cursor_create.h"

namespace merok::user {
namespace {

TEST(UserCreateCursor, PlanesBecomeTheMaskAndColoursAndSetCursorAnswersThePreviousOne) {
    // 16 x 2: row 0 AND all set with XOR 0x8001 (screen stays, ends inverted); row 1 AND
    // clear, XOR 0xF000 (white on the left, black elsewhere).
    const std::array<std::uint8_t, 4> and_plane{0xFF, 0xFF, 0x00, 0x00};
    const std::array<std::uint8_t, 4> xor_plane{0x80, 0x01, 0xF0, 0x00};
    const std::size_t before = LiveHandleCount(HandleKind::kCursor);
    const HCURSOR cursor = CreateCursor(0, 3, 1, 16, 2, and_plane.data(), xor_plane.data());
    ASSERT_TRUE(cursor);
    const IconImage* image = GetCursorImage(cursor);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->hotspot.x, 3);
    EXPECT_EQ(image->hotspot.y, 1);
    // The image holds one entry per pixel, row after row, so index 16 is the first pixel of row 1.
    EXPECT_EQ(image->and_mask[0], 1);
    EXPECT_EQ(image->and_mask[16], 0);
    EXPECT_EQ(image->colours[0], RGB(255, 255, 255));
    EXPECT_EQ(image->colours[1], RGB(0, 0, 0));
    EXPECT_EQ(image->colours[15], RGB(255, 255, 255));
    // 0xF0 has its top four bits set: pixels 0 to 3 of row 1 are white and pixel 4 is the first
    // black one.
    EXPECT_EQ(image->colours[16 + 3], RGB(255, 255, 255));
    EXPECT_EQ(image->colours[16 + 4], RGB(0, 0, 0));

    const HCURSOR first = SetCursor(cursor);
    EXPECT_EQ(SetCursor(first), cursor);
    // Shown again, so that the cursor is destroyed while it is the current one.
    SetCursor(cursor);
    EXPECT_TRUE(DestroyCursor(cursor));
    EXPECT_FALSE(GetCursor());  // a destroyed cursor is no longer shown
    EXPECT_FALSE(GetCursorImage(cursor));
    EXPECT_FALSE(DestroyCursor(cursor));
    EXPECT_EQ(LiveHandleCount(HandleKind::kCursor), before);
}

TEST(UserCreateCursor, SizesOutsideTheDisplaysCursorAndMissingPlanesAreRefused) {
    const std::array<std::uint8_t, 4 * kCursorSize * 2> plane{};
    struct Case {
        int width, height;
        bool made;
    };
    for (const Case& c :
         {Case{kCursorSize, kCursorSize, true}, Case{0, 4, false}, Case{4, -1, false},
          Case{kCursorSize + 1, 4, false}, Case{4, kCursorSize + 1, false}}) {
        const HCURSOR cursor = CreateCursor(0, 0, 0, c.width, c.height, plane.data(), plane.data());
        EXPECT_EQ(static_cast<bool>(cursor), c.made) << c.width << " x " << c.height;
        if (cursor) DestroyCursor(cursor);
    }
    EXPECT_FALSE(CreateCursor(0, 0, 0, 4, 4, nullptr, plane.data()));
    EXPECT_FALSE(CreateCursor(0, 0, 0, 4, 4, plane.data(), nullptr));
}

}  // namespace
}  // namespace merok::user
