// The outside help module QRLHELP, as far as its callers rely on it: it records each request
// (HelpCalls) and answers as the help engine would. Help contexts themselves are kept by
// HelpSetContext, which this module's ordinal table hands out from the utility module
// (platform/outside/qrlutil/util_screens.h). Ordinals after each call.
#pragma once

#include <cstdint>

#include "platform/outside/call_log.h"
#include "platform/user/user_types.h"

extern "C" {

// Help commands the callers use.
inline constexpr std::uint16_t kHelpContext = 0x0001;     // data: the topic's context number
inline constexpr std::uint16_t kHelpContents = 0x0003;    // data: 0
inline constexpr std::uint16_t kHelpKey = 0x0101;         // data: the address of a key text
inline constexpr std::uint16_t kHelpPartialKey = 0x0105;  // data: the address of a key text

// Shows a topic of the help file for window: 1, or 0 when no file is named. [1]
std::uint16_t HelpShowTopic(merok::user::HWND window, const char* file, std::uint16_t command,
                            std::uintptr_t data);
// A menu item (or pop-up) under selection in window, with its help id. [3]
void HelpMenuSelect(merok::user::HWND window, std::uint16_t help_id, std::uint32_t flags);
// The hint of a tool of a palette in frame; -1 clears it. [4]
void HelpToolHint(merok::user::HWND frame, std::int16_t help_id);
// Lets F1 in the dialog ask for help; 1. [5]
std::uint16_t HelpHookDialog(merok::user::HWND dialog);
// The main window is there to own help windows. [6]
void HelpAttachWindow();
// The product ends: help windows go. [7]
void HelpTerminate();
}

namespace merok::outside {
CallLog& HelpCalls();
}  // namespace merok::outside
