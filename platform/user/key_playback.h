// Key playback: the journal-playback hook through which queued keystrokes reach the input,
// the US keyboard layout's character and scan-code mappings, and a replaceable player.
// No window system receives keys yet, so without an installed player a hook is refused;
// keys are never delivered into other programs' windows.
#pragma once

#include <cstdint>

namespace merok::user {

inline constexpr int WH_JOURNALPLAYBACK = 1;
inline constexpr int HC_GETNEXT = 1, HC_SKIP = 2, HC_SYSMODALOFF = 5;
inline constexpr std::uint16_t WM_KEYDOWN = 0x100, WM_KEYUP = 0x101, WM_SYSKEYDOWN = 0x104,
                               WM_SYSKEYUP = 0x105;

struct EVENTMSG {
    std::uint16_t message = 0;
    std::uint16_t paramL = 0;
    std::uint16_t paramH = 0;
    std::uint32_t time = 0;
};

using HOOKPROC = std::int32_t (*)(int code, std::uint16_t wParam, std::intptr_t lParam);
using HHOOK = std::uint32_t;  // 0 = none

// What plays a hook's events into the input; tests install a fake.
class KeyPlayer {
public:
    virtual ~KeyPlayer() = default;
    // Answers the hook handle, 0 when refused.
    virtual HHOOK Install(HOOKPROC proc, std::uint16_t instance) = 0;
    virtual void Remove(HHOOK hook) = 0;
};

// Installs the player (nullptr: none, hooks are refused).
void SetKeyPlayer(KeyPlayer* player);

HHOOK SetWindowsHookEx(int id, HOOKPROC proc, std::uint16_t instance, std::uint16_t task);
bool UnhookWindowsHookEx(HHOOK hook);
std::int32_t CallNextHookEx(HHOOK hook, int code, std::uint16_t wParam, std::intptr_t lParam);

// Virtual-key code of a character in the low byte, 0x100 when Shift is needed; 0xFFFF none.
std::uint16_t VkKeyScan(char c);
// Mode 0: the scan code of a virtual key, 0 when it has none.
std::uint16_t MapVirtualKey(std::uint16_t code, std::uint16_t mode);

}  // namespace merok::user
