/*
 * Turns key and character messages into menu commands. Resource bytes become entries stored behind
 * a handle, and the functions that use the store hold its lock. TranslateAccelerator collects the
 * modifier keys, lets MatchAccelerator find an entry, then announces the menu and sends the
 * command. The match comes back as a copy and the lock is released before any message is sent, so
 * a window procedure may itself load or destroy tables.
 */
#include "platform/user/accel.h"

#include <memory>
#include <mutex>

#include "merok/bytes.h"
#include "platform/kernel/handle_objects.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/menu.h"
#include "platform/user/menu_window.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

namespace merok::user {
namespace {

struct AccelTable {
    std::vector<ACCEL> entries;
};

struct Tables {
    std::mutex lock;
    kernel::HandleObjects<AccelTable, HandleKind::kAccelTable> tables;
};

Tables& TheTables() {
    static Tables t;
    return t;
}

// Takes no lock itself: the caller holds Tables::lock for as long as it uses the pointer.
AccelTable* Get(HACCEL table) {
    return TheTables().tables.Get(table.value);
}

}  // namespace

HACCEL LoadAcceleratorsIndirect(const void* bytes, std::size_t size) {
    if (!bytes) return HACCEL{};
    auto t = std::make_unique<AccelTable>();
    ByteReader r(bytes, size);
    // Entries up to the one marked last; a table cut short keeps the whole entries before the
    // cut.
    while (r.remaining() >= 5) {
        ACCEL a;
        BYTE flags = r.u8();
        // Only the matching and display flags are stored. A byte of 0x91 is kept as 0x11 (FVIRTKEY
        // and FALT), and its 0x80 ends the loop below.
        a.flags = flags & (FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL | FALT);
        a.key = r.u16();
        a.cmd = r.u16();
        t->entries.push_back(a);
        // Tested on the raw byte and after the push, so the marked entry itself is kept.
        if (flags & kAccelLastEntry) break;
    }
    if (t->entries.empty()) return HACCEL{};
    Tables& all = TheTables();
    std::lock_guard g(all.lock);
    return HACCEL{all.tables.Add(std::move(t))};
}

std::vector<ACCEL> AcceleratorEntries(HACCEL table) {
    std::lock_guard g(TheTables().lock);
    AccelTable* t = Get(table);
    return t ? t->entries : std::vector<ACCEL>{};
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    Tables& all = TheTables();
    std::lock_guard g(all.lock);
    return all.tables.Remove(table.value) ? kTrue : kFalse;
}

std::optional<ACCEL> MatchAccelerator(HACCEL table, UINT message, WPARAM wparam,
                                      KeyModifiers modifiers) {
    bool key = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    bool character = message == WM_CHAR || message == WM_SYSCHAR;
    if (!key && !character) return std::nullopt;
    std::lock_guard g(TheTables().lock);
    AccelTable* t = Get(table);
    if (!t) return std::nullopt;
    auto code = static_cast<WORD>(wparam & 0xFFFF);
    for (const ACCEL& a : t->entries) {
        // The kind must agree as well as the code: a character entry for 0x41 does not match a
        // WM_KEYDOWN with 0x41.
        if (bool(a.flags & FVIRTKEY) != key || a.key != code) continue;
        if (bool(a.flags & FALT) != modifiers.alt) continue;
        if (key && (bool(a.flags & FSHIFT) != modifiers.shift ||
                    bool(a.flags & FCONTROL) != modifiers.control))
            continue;
        return a;
    }
    return std::nullopt;
}

namespace {

// The menu of the window holding the command, as WM_INITMENU and WM_INITMENUPOPUP announce it;
// false when neither the menu nor the system menu has it.
bool AnnounceMenuItem(HWND hwnd, HMENU menu, UINT command, bool system, UINT* state) {
    HMENU holder;
    int pos;
    if (!menu || !FindMenuItem(menu, command, holder, pos)) return false;
    // The messages go out before the state is read below, so the window can gray or enable its
    // items in response and the fresh state counts.
    SendMessage(hwnd, WM_INITMENU, menu.value, 0);
    if (holder != menu) {
        // The pop-up holding the item, and its place in the menu above it.
        HMENU parent;
        int index;
        if (FindMenuItem(menu, holder.value, parent, index))
            SendMessage(hwnd, WM_INITMENUPOPUP, holder.value,
                        MAKELONG(static_cast<WORD>(index), system ? 1 : 0));
    } else if (system) {
        // The system menu is itself a pop-up, so an item directly in it still needs this message,
        // with index 0 and the system flag of 1.
        SendMessage(hwnd, WM_INITMENUPOPUP, menu.value, MAKELONG(0, 1));
    }
    *state = GetMenuState(menu, command, MF_BYCOMMAND);
    return true;
}

}  // namespace

int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg) {
    if (!msg || !IsWindow(hwnd)) return 0;
    bool system_key = msg->message == WM_SYSKEYDOWN || msg->message == WM_SYSCHAR;
    KeyModifiers mods;
    // GetKeyState sets the top bit of its 16-bit result for a key that is down, which makes the
    // value negative.
    mods.shift = GetKeyState(VK_SHIFT) < 0;
    mods.control = GetKeyState(VK_CONTROL) < 0;
    mods.alt = system_key && (msg->lParam & kKeyAltDown);
    std::optional<ACCEL> a = MatchAccelerator(table, msg->message, msg->wParam, mods);
    if (!a) return 0;
    // Any capture counts, also one held by hwnd itself.
    bool usable = IsWindowEnabled(hwnd) && !IsIconic(hwnd) && !GetCapture();
    UINT state = 0;
    HMENU menu = GetMenu(hwnd);
    bool in_menu = false, in_system = false;
    if (usable) {
        in_menu = AnnounceMenuItem(hwnd, menu, a->cmd, false, &state);
        // The window's own menu goes first; the system menu is searched only when that lacks the
        // command and the style has WS_SYSMENU.
        if (!in_menu && (static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & WS_SYSMENU)) {
            HMENU sys = GetSystemMenu(hwnd, kFalse);
            in_system = AnnounceMenuItem(hwnd, sys, a->cmd, true, &state);
        }
    } else {
        HMENU holder;
        int pos;
        // A command of the menus makes nothing now; one they do not have still goes.
        if ((menu && FindMenuItem(menu, a->cmd, holder, pos))) return 1;
    }
    // The key is still taken, so the caller does not pass it on as ordinary input.
    if ((in_menu || in_system) && (state & (MF_GRAYED | MF_DISABLED))) return 1;
    if (in_system)
        SendMessage(hwnd, WM_SYSCOMMAND, a->cmd, 0);
    else
        SendMessage(hwnd, WM_COMMAND, a->cmd, MAKELONG(0, 1));
    return 1;
}

}  // namespace merok::user
