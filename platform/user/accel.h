// Accelerator tables: keys that stand for commands, loaded from Windows 3.1 accelerator
// resources (5-byte entries: flags, key, command; the flag 0x80 marks the last entry).
//
// A virtual-key entry (FVIRTKEY) matches WM_KEYDOWN and WM_SYSKEYDOWN of its key when Shift,
// Control and Alt are down exactly as its flags say. A character entry matches WM_CHAR and
// WM_SYSCHAR of its character when Alt is down exactly as FALT says (Shift and Control are
// already in the character).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/user/message_queue.h"
#include "platform/user/user_types.h"

namespace merok::user {

inline constexpr BYTE FVIRTKEY = 0x01, FNOINVERT = 0x02, FSHIFT = 0x04, FCONTROL = 0x08,
                      FALT = 0x10;
// The last entry of a table in its resource.
inline constexpr BYTE kAccelLastEntry = 0x80;

struct ACCEL {
    BYTE flags = 0;
    WORD key = 0;
    WORD cmd = 0;
    friend bool operator==(const ACCEL&, const ACCEL&) = default;
};

// Which modifier keys are down.
struct KeyModifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

// A table from resource bytes; 0 for an empty or malformed one.
HACCEL LoadAcceleratorsIndirect(const void* bytes, std::size_t size);
// The entries of a table (empty for a stale handle).
std::vector<ACCEL> AcceleratorEntries(HACCEL table);
BOOL DestroyAcceleratorTable(HACCEL table);

// The first entry of the table that the key or character message matches under those
// modifiers; nullopt when none does (or the message is no key or character message).
std::optional<ACCEL> MatchAccelerator(HACCEL table, UINT message, WPARAM wparam,
                                      KeyModifiers modifiers);

// Matches a key or character message for the window against the table (Shift and Control as
// GetKeyState has them, Alt from the message's context bit) and makes the entry's command:
// when the command is an item of the window's menu or system menu, the window is first sent
// WM_INITMENU and WM_INITMENUPOPUP as if the menu were opened, and a grayed or disabled item
// makes nothing; an item of the system menu comes as WM_SYSCOMMAND; otherwise WM_COMMAND is
// sent with the id and 1 in the high word of lParam. A command of the window's menus makes
// nothing while the window is disabled or minimised or another window holds the mouse. Answers
// nonzero when an entry matched (the message is then taken).
int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg);

}  // namespace merok::user
