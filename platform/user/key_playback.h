// The US keyboard layout's character and scan-code mappings, beside the journal-playback hook
// through which played keys reach the input (platform/user/hooks.h).
#pragma once

#include <cstdint>

#include "platform/user/hooks.h"

namespace merok::user {

// Virtual-key code of a character in the low byte, 0x100 when Shift is needed; 0xFFFF none.
std::uint16_t VkKeyScan(char c);
// Mode 0: the scan code of a virtual key, 0 when it has none.
std::uint16_t MapVirtualKey(std::uint16_t code, std::uint16_t mode);

}  // namespace merok::user
