#include "platform/user/accel.h"

#include <gtest/gtest.h>

#include "platform/user/keyboard.h"
#include "platform/user/messages.h"
#include "platform/user/resource.h"
#include "platform/user/tests/resource_module.h"
#include "testkit/testkit.h"

namespace merok::user {
namespace {

constexpr KeyModifiers kNone{}, kShift{true, false, false}, kCtrl{false, true, false},
    kAlt{false, false, true}, kCtrlShift{true, true, false};

// "PrintPreviewAccel" of the test module: ^P, Ctrl+P, Add, Ctrl+Subtract, Shift+Left,
// Alt+Enter, "a", Alt+"A", F1.
TEST(Accelerators, MatchKeysAndCharactersWithTheirModifiers) {
    HACCEL table = LoadAccelerators(testing::TestInstance(), "PrintPreviewAccel");
    ASSERT_TRUE(table);
    struct Case {
        UINT message;
        WPARAM key;
        KeyModifiers mods;
        int cmd;  // -1: no match
    };
    const Case cases[] = {
        {WM_CHAR, 0x10, kCtrl, 3674},  // the control character, whatever the modifiers
        {WM_CHAR, 0x10, kNone, 3674},
        {WM_KEYDOWN, 'P', kCtrl, 3674},
        {WM_KEYDOWN, 'P', kNone, -1},
        {WM_KEYDOWN, 'P', kCtrlShift, -1},  // Shift is not in the entry
        {WM_KEYDOWN, VK_ADD, kNone, 3773},
        {WM_KEYDOWN, VK_ADD, kShift, -1},
        {WM_KEYDOWN, VK_SUBTRACT, kCtrl, 3775},
        {WM_KEYDOWN, VK_SUBTRACT, kNone, -1},
        {WM_KEYDOWN, VK_LEFT, kShift, 3980},
        {WM_KEYDOWN, VK_LEFT, kNone, -1},
        {WM_SYSKEYDOWN, VK_RETURN, kAlt, 2073},
        {WM_KEYDOWN, VK_RETURN, kNone, -1},
        {WM_CHAR, 'a', kNone, 3001},
        {WM_CHAR, 'a', kShift, 3001},
        {WM_CHAR, 'a', kAlt, -1},
        {WM_SYSCHAR, 'A', kAlt, 3002},
        {WM_CHAR, 'A', kNone, -1},
        {WM_KEYDOWN, 'A', kNone, -1},  // a character entry is not a key entry
        {WM_KEYDOWN, VK_F1, kNone, 3876},
        {WM_KEYUP, VK_F1, kNone, -1},
        {WM_CHAR, VK_F1, kNone, -1},  // 'p' as a character
    };
    for (const Case& c : cases) {
        std::optional<ACCEL> a = MatchAccelerator(table, c.message, c.key, c.mods);
        EXPECT_EQ(a ? a->cmd : -1, c.cmd) << c.message << " " << c.key;
    }
    EXPECT_FALSE(MatchAccelerator(HACCEL{}, WM_KEYDOWN, VK_F1, kNone));
}

TEST(Accelerators, TablesFromBytes) {
    std::size_t live = LiveHandleCount(HandleKind::kAccelTable);
    // The last-entry flag ends the table before the end of the bytes; a cut keeps the whole
    // entries before it; flags beyond the five are dropped.
    const auto bytes = merok::testkit::hex("41 70 00 01 00 80 71 00 02 00 01 72 00 03 00");
    HACCEL a = LoadAcceleratorsIndirect(bytes.data(), bytes.size());
    EXPECT_EQ(AcceleratorEntries(a), (std::vector<ACCEL>{{FVIRTKEY, VK_F1, 1}, {0, VK_F2, 2}}));
    HACCEL b = LoadAcceleratorsIndirect(bytes.data(), 9);
    EXPECT_EQ(AcceleratorEntries(b), (std::vector<ACCEL>{{FVIRTKEY, VK_F1, 1}}));
    EXPECT_FALSE(LoadAcceleratorsIndirect(bytes.data(), 4));
    EXPECT_TRUE(DestroyAcceleratorTable(a));
    EXPECT_TRUE(DestroyAcceleratorTable(b));
    EXPECT_FALSE(DestroyAcceleratorTable(b));
    EXPECT_TRUE(AcceleratorEntries(a).empty());
    EXPECT_EQ(LiveHandleCount(HandleKind::kAccelTable), live);
}

}  // namespace
}  // namespace merok::user
