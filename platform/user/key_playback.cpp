// The US keyboard layout.
#include "platform/user/key_playback.h"

#include "platform/user/input.h"
#include "platform/user/keyboard.h"

#include <cstring>

namespace merok::user {

namespace {

// Punctuation: unshifted and shifted characters on one key, and its virtual-key code.
struct OemKey {
    char plain, shifted;
    std::uint8_t vk, scan;
};
// VkKeyScan, MapVirtualKey and ToAscii all search this table, so a changed row affects characters,
// key codes and scan codes together.
constexpr OemKey kOemKeys[] = {
    {';', ':', 0xBA, 0x27}, {'=', '+', 0xBB, 0x0D},  {',', '<', 0xBC, 0x33},
    {'-', '_', 0xBD, 0x0C}, {'.', '>', 0xBE, 0x34},  {'/', '?', 0xBF, 0x35},
    {'`', '~', 0xC0, 0x29}, {'[', '{', 0xDB, 0x1A},  {'\\', '|', 0xDC, 0x2B},
    {']', '}', 0xDD, 0x1B}, {'\'', '"', 0xDE, 0x28},
};
// The index is the digit on the same key: '@' at index 2 is Shift with 2.
constexpr const char kShiftedDigits[] = ")!@#$%^&*(";
// One byte per letter, in order from A to Z, indexed by the key code minus 'A'.
constexpr const char kLetterScan[] =
    "\x1E\x30\x2E\x20\x12\x21\x22\x23\x17\x24\x25\x26\x32\x31\x18\x19"
    "\x10\x13\x1F\x14\x16\x2F\x11\x2D\x15\x2C";

struct ScanKey {
    std::uint8_t vk, scan;
};
// Keys that MapVirtualKey neither computes nor finds in the other tables; F11 and F12 (122, 123)
// are here because their codes do not continue the run of F1 to F10.
constexpr ScanKey kScanKeys[] = {
    {8, 0x0E},  {9, 0x0F},   {13, 0x1C},  {16, 0x2A},  {17, 0x1D},  {18, 0x38},
    {20, 0x3A}, {27, 0x01},  {32, 0x39},  {33, 0x49},  {34, 0x51},  {35, 0x4F},
    {36, 0x47}, {37, 0x4B},  {38, 0x48},  {39, 0x4D},  {40, 0x50},  {45, 0x52},
    {46, 0x53}, {122, 0x57}, {123, 0x58}, {144, 0x45}, {145, 0x46},
};
}  // namespace

// Letters differ only in the Shift bit: 'a' gives 0x41 and 'A' gives 0x141.
std::uint16_t VkKeyScan(char ch) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z') return static_cast<std::uint16_t>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint16_t>(0x100 | c);
    if (c >= '0' && c <= '9') return c;
    // The test for zero is needed because strchr also finds the closing zero of the string, which
    // would pass as an eleventh digit. '@' gives 0x132.
    if (const char* d = c ? std::strchr(kShiftedDigits, c) : nullptr)
        return static_cast<std::uint16_t>(0x100 | ('0' + (d - kShiftedDigits)));
    for (const OemKey& k : kOemKeys) {
        if (c == static_cast<unsigned char>(k.plain)) return k.vk;
        if (c == static_cast<unsigned char>(k.shifted))
            return static_cast<std::uint16_t>(0x100 | k.vk);
    }
    switch (c) {
        case ' ':
            return 32;
        case '\b':
            return 8;
        case '\t':
            return 9;
        case '\r':
            return 13;
        case 27:
            return 27;
        default:
            return 0xFFFF;
    }
}

std::uint16_t MapVirtualKey(std::uint16_t code, std::uint16_t mode) {
    if (mode != 0) return 0;
    if (code >= 'A' && code <= 'Z') return static_cast<std::uint8_t>(kLetterScan[code - 'A']);
    // The digit row runs from 1 to 9 and then 0, so '1' gives 2 and '9' gives 10, while '0'
    // follows with 11 on the next line.
    if (code >= '1' && code <= '9') return static_cast<std::uint16_t>(code - '1' + 2);
    if (code == '0') return 0x0B;
    // F1 (112) gives 0x3B and F10 (121) gives 0x44.
    if (code >= 112 && code <= 121) return static_cast<std::uint16_t>(0x3B + code - 112);
    for (const OemKey& k : kOemKeys)
        if (k.vk == code) return k.scan;
    for (const ScanKey& k : kScanKeys)
        if (k.vk == code) return k.scan;
    return 0;
}

}  // namespace merok::user

namespace merok::user {

// c stays -1 until a rule gives a character, so a key that no rule covers answers 0 and leaves *ch
// untouched.
int ToAscii(UINT vk, UINT scan, const BYTE* key_state, WORD* ch, UINT) {
    if (!ch || !key_state) return 0;
    // A key from a keyboard with a layout of its own brings its character.
    if (int given = TakenKeyCharacter(scan, ch); given >= 0) return given;
    auto down = [&](UINT k) { return (key_state[k & 0xFF] & 0x80) != 0; };
    // Modifiers are read from the down bit, but Caps Lock and Num Lock from the toggle bit, as
    // they act after release.
    bool shift = down(VK_SHIFT), ctrl = down(VK_CONTROL), alt = down(VK_MENU);
    bool caps = key_state[VK_CAPITAL] & 0x01, numlock = key_state[VK_NUMLOCK] & 0x01;
    // Ctrl with Alt gives no character in this layout; a character that came with the key has
    // already been answered above.
    if (ctrl && alt) return 0;
    int c = -1;
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives its place in the alphabet, 1 for A to 26 for Z, whatever Shift
        // and Caps Lock say.
        if (ctrl)
            c = static_cast<int>(vk - 'A' + 1);
        else
            c = static_cast<int>((shift != caps) ? vk : vk - 'A' + 'a');
    } else if (vk >= '0' && vk <= '9') {
        // Caps Lock plays no part for digits, and Ctrl with a digit gives nothing.
        if (!ctrl) c = shift ? kShiftedDigits[vk - '0'] : static_cast<int>(vk);
    } else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        // Without Num Lock these keys give no character. With it, 0x65 gives '5'.
        if (numlock && !ctrl) c = static_cast<int>('0' + vk - VK_NUMPAD0);
    } else {
        switch (vk) {
            case VK_BACK:
                c = ctrl ? 127 : 8;
                break;
            case VK_TAB:
                if (!ctrl) c = 9;
                break;
            case VK_RETURN:
                c = ctrl ? 10 : 13;
                break;
            case VK_ESCAPE:
                c = 27;
                break;
            case VK_SPACE:
                c = 32;
                break;
            case VK_MULTIPLY:
                c = '*';
                break;
            case VK_ADD:
                c = '+';
                break;
            case VK_SUBTRACT:
                c = '-';
                break;
            case VK_DECIMAL:
                if (numlock) c = '.';
                break;
            case VK_DIVIDE:
                c = '/';
                break;
            default:
                for (const OemKey& k : kOemKeys) {
                    if (k.vk != vk) continue;
                    // Other punctuation with Ctrl leaves c at -1 and so gives no character.
                    if (ctrl) {
                        // Control with the bracket and backslash keys gives the control codes.
                        if (k.plain == '[') c = 27;
                        if (k.plain == '\\') c = 28;
                        if (k.plain == ']') c = 29;
                    } else {
                        c = static_cast<unsigned char>(shift ? k.shifted : k.plain);
                    }
                }
                break;
        }
    }
    if (c < 0) return 0;
    *ch = static_cast<WORD>(c);
    return 1;
}

}  // namespace merok::user
