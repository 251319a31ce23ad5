// X keysyms to virtual keys, and code points to CP1252.
#include "platform/presenter/x_keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include "platform/kernel/ansi.h"
#include "platform/user/key_playback.h"
#include "platform/user/keyboard.h"

namespace merok::presenter {

using namespace merok::user;

namespace {

// One row of the lookup; several keysyms may share a virtual key, but each keysym should appear
// once, as the first match is taken.
struct KeysymKey {
    std::uint32_t keysym;
    UINT vk;
};

// Holds only what VirtualKeyOfKeysym does not compute from a range. ISO_Left_Tab is what Shift+Tab
// gives under XKB, and KP_Begin is the keypad's 5 without Num Lock.
constexpr KeysymKey kKeys[] = {
    {XKB_KEY_BackSpace, VK_BACK},
    {XKB_KEY_Tab, VK_TAB},
    {XKB_KEY_ISO_Left_Tab, VK_TAB},
    {XKB_KEY_Return, VK_RETURN},
    {XKB_KEY_KP_Enter, VK_RETURN},
    {XKB_KEY_Escape, VK_ESCAPE},
    {XKB_KEY_space, VK_SPACE},
    {XKB_KEY_KP_Space, VK_SPACE},
    {XKB_KEY_Delete, VK_DELETE},
    {XKB_KEY_Insert, VK_INSERT},
    {XKB_KEY_Home, VK_HOME},
    {XKB_KEY_End, VK_END},
    {XKB_KEY_Prior, VK_PRIOR},
    {XKB_KEY_Next, VK_NEXT},
    {XKB_KEY_Left, VK_LEFT},
    {XKB_KEY_Up, VK_UP},
    {XKB_KEY_Right, VK_RIGHT},
    {XKB_KEY_Down, VK_DOWN},
    {XKB_KEY_Shift_L, VK_SHIFT},
    {XKB_KEY_Shift_R, VK_SHIFT},
    {XKB_KEY_Control_L, VK_CONTROL},
    {XKB_KEY_Control_R, VK_CONTROL},
    {XKB_KEY_Alt_L, VK_MENU},
    {XKB_KEY_Alt_R, VK_MENU},
    {XKB_KEY_Meta_L, VK_MENU},
    {XKB_KEY_Meta_R, VK_MENU},
    {XKB_KEY_Caps_Lock, VK_CAPITAL},
    {XKB_KEY_Num_Lock, VK_NUMLOCK},
    {XKB_KEY_Scroll_Lock, VK_SCROLL},
    {XKB_KEY_Pause, VK_PAUSE},
    {XKB_KEY_Print, VK_SNAPSHOT},
    {XKB_KEY_Help, VK_HELP},
    {XKB_KEY_KP_Insert, VK_INSERT},
    {XKB_KEY_KP_Delete, VK_DELETE},
    {XKB_KEY_KP_Home, VK_HOME},
    {XKB_KEY_KP_End, VK_END},
    {XKB_KEY_KP_Prior, VK_PRIOR},
    {XKB_KEY_KP_Next, VK_NEXT},
    {XKB_KEY_KP_Left, VK_LEFT},
    {XKB_KEY_KP_Up, VK_UP},
    {XKB_KEY_KP_Right, VK_RIGHT},
    {XKB_KEY_KP_Down, VK_DOWN},
    {XKB_KEY_KP_Begin, VK_CLEAR},
    {XKB_KEY_KP_Multiply, VK_MULTIPLY},
    {XKB_KEY_KP_Add, VK_ADD},
    {XKB_KEY_KP_Separator, VK_SEPARATOR},
    {XKB_KEY_KP_Subtract, VK_SUBTRACT},
    {XKB_KEY_KP_Decimal, VK_DECIMAL},
    {XKB_KEY_KP_Divide, VK_DIVIDE},
};

// The keypad's own editing keysyms are left out on purpose: KP_Delete and Delete both give
// VK_DELETE, and only the flag tells them apart.
constexpr std::uint32_t kExtended[] = {
    XKB_KEY_Insert,    XKB_KEY_Delete, XKB_KEY_Home,     XKB_KEY_End,       XKB_KEY_Prior,
    XKB_KEY_Next,      XKB_KEY_Left,   XKB_KEY_Up,       XKB_KEY_Right,     XKB_KEY_Down,
    XKB_KEY_Control_R, XKB_KEY_Alt_R,  XKB_KEY_KP_Enter, XKB_KEY_KP_Divide,
};

}  // namespace

UINT VirtualKeyOfKeysym(std::uint32_t keysym) {
    // Both cases of a letter give the same key, whose code is the capital's: q and Q give 'Q'.
    if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z) return 'A' + (keysym - XKB_KEY_a);
    if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z) return keysym;
    if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9) return keysym;
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F24) return VK_F1 + (keysym - XKB_KEY_F1);
    // Keypad digits get keys of their own, apart from the top row: KP_7 gives VK_NUMPAD0 + 7,
    // while 7 gives '7'.
    if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9)
        return VK_NUMPAD0 + (keysym - XKB_KEY_KP_0);
    for (const KeysymKey& k : kKeys)
        if (k.keysym == keysym) return k.vk;
    // The rest of printable ASCII: the US key that types it.
    if (keysym > 0x20 && keysym < 0x7F) {
        // The low byte is the virtual key and the high byte the shift state, which is dropped
        // because Key passes the character separately; 0xFFFF means no key types it.
        std::uint16_t scan = VkKeyScan(static_cast<char>(keysym));
        if (scan != 0xFFFF) return scan & 0xFF;
    }
    return 0;
}

bool IsExtendedKeysym(std::uint32_t keysym) {
    for (std::uint32_t k : kExtended)
        if (k == keysym) return true;
    return false;
}

bool IsKeypadKeysym(std::uint32_t keysym) {
    // The keypad's keysyms lie together between these two, the digits, operators, Enter and
    // editing keys among them.
    return keysym >= XKB_KEY_KP_Space && keysym <= XKB_KEY_KP_Equal;
}

int AnsiOfCodePoint(char32_t c) {
    if (c < 0x80) return static_cast<int>(c);
    // The upper half is searched by decoding each byte: the euro sign U+20AC is found at once at
    // 0x80, and a code point with no byte costs all 128 steps.
    for (int b = 0x80; b <= 0xFF; ++b)
        if (kernel::AnsiToUnicode(static_cast<std::uint8_t>(b)) == c) return b;
    return -1;
}

}  // namespace merok::presenter
