// X keysyms as virtual keys, and code points as CP1252.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include "platform/presenter/x_keys.h"
#include "platform/user/keyboard.h"

namespace merok::presenter {
namespace {

using namespace merok::user;

// Checks the keyboard translation tables: keysyms to virtual keys with their extended flag, and
// Unicode code points to single CP1252 bytes.
TEST(XKeys, KeysymsGiveTheVirtualKeysOfTheirKeys) {
    struct Case {
        std::uint32_t keysym;
        UINT vk;
        bool extended;
    };
    // A virtual key of 0 means that the keysym has none. Return and keypad Enter share VK_RETURN
    // and differ only in the extended flag; for the arrows it is the other way round, with the
    // keypad's Left not extended.
    const Case cases[] = {
        {XKB_KEY_a, 'A', false},
        {XKB_KEY_Z, 'Z', false},
        {XKB_KEY_7, '7', false},
        {XKB_KEY_F1, VK_F1, false},
        {XKB_KEY_F12, VK_F12, false},
        {XKB_KEY_Return, VK_RETURN, false},
        {XKB_KEY_KP_Enter, VK_RETURN, true},
        {XKB_KEY_Left, VK_LEFT, true},
        {XKB_KEY_KP_Left, VK_LEFT, false},
        {XKB_KEY_KP_4, VK_NUMPAD0 + 4, false},
        {XKB_KEY_Control_R, VK_CONTROL, true},
        {XKB_KEY_Shift_L, VK_SHIFT, false},
        {XKB_KEY_semicolon, 0xBA, false},
        {XKB_KEY_bracketleft, 0xDB, false},
        {XKB_KEY_ISO_Level3_Shift, 0, false},
        {XKB_KEY_eacute, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyOfKeysym(c.keysym), c.vk) << std::hex << c.keysym;
        EXPECT_EQ(IsExtendedKeysym(c.keysym), c.extended) << std::hex << c.keysym;
    }
    EXPECT_TRUE(IsKeypadKeysym(XKB_KEY_KP_Home));
    EXPECT_FALSE(IsKeypadKeysym(XKB_KEY_Home));
}

// U+00E9 keeps its value, while U+20AC and U+0153 move to 0x80 and 0x9C. The Cyrillic U+0416 has
// no byte and gives -1, which stays distinct from 0xE9.
TEST(XKeys, CodePointsGiveTheirCp1252Bytes) {
    EXPECT_EQ(AnsiOfCodePoint(U'a'), 'a');
    EXPECT_EQ(AnsiOfCodePoint(U'\u00E9'), 0xE9);
    EXPECT_EQ(AnsiOfCodePoint(U'\u20AC'), 0x80);
    EXPECT_EQ(AnsiOfCodePoint(U'\u0153'), 0x9C);
    EXPECT_EQ(AnsiOfCodePoint(U'\u0416'), -1);
}

}  // namespace
}  // namespace merok::presenter
