/*
 * Keeps the link between windows and their menus. A window without WS_CHILD holds its bar's handle
 * in its id field, while system menus sit in a locked map keyed by window handle and are built on
 * first request. Changes to the bar go through the frame, by a frame-change or a frame redraw.
 * DestroyWindowMenus ends both links when given the window's handle.
 */
#include "platform/user/menu_window.h"

#include <map>
#include <mutex>

#include "platform/user/menu.h"
#include "platform/user/menu_bar.h"
#include "platform/user/menu_layout.h"
#include "platform/user/menu_loop.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/resource.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "platform/user/window_store.h"

namespace merok::user {
namespace {

struct SystemMenus {
    std::mutex lock;
    std::map<std::uint32_t, HMENU> by_window;
};

SystemMenus& TheSystemMenus() {
    static SystemMenus s;
    return s;
}

// The standard system menu.
HMENU MakeSystemMenu() {
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
    AppendMenu(m, MF_STRING, SC_SIZE, "&Size");
    AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, SC_TASKLIST, "S&witch To...\tCtrl+Esc");
    return m;
}

// A class's menu is a menu resource of the class's module.
HMENU LoadMenuOfClass(HINSTANCE instance, const char* menu_name) {
    return menu_name ? LoadMenu(instance, menu_name) : HMENU{};
}

// Initializing this constant registers the loader as a side effect, before any explicit call; the
// value itself carries nothing.
const bool kClassMenusLoaded = [] {
    SetClassMenuLoader(LoadMenuOfClass);
    return true;
}();

}  // namespace

HMENU GetMenu(HWND hwnd) {
    Window* w = Win(hwnd);
    return w && !(w->style & WS_CHILD) ? HMENU{w->id} : HMENU{};
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    Window* w = Win(hwnd);
    if (!w || (w->style & WS_CHILD) || (menu && !IsMenu(menu))) return kFalse;
    // The menu set before is only detached, not destroyed, so it stays with whoever holds its
    // handle. A null menu removes the bar.
    w->id = menu.value;
    // Gaining or losing a bar changes the frame, so it is recalculated while size, position,
    // z-order and activation stay put.
    SetWindowPos(hwnd, HWND{}, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return kTrue;
}

void DrawMenuBar(HWND hwnd) {
    if (Win(hwnd)) RedrawWindow(hwnd, nullptr, HRGN{}, RDW_FRAME | RDW_INVALIDATE);
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    if (!Win(hwnd)) return HMENU{};
    SystemMenus& s = TheSystemMenus();
    std::lock_guard g(s.lock);
    auto it = s.by_window.find(hwnd.value);
    // Reverting drops the window's own copy and returns null; the next call without revert builds
    // a fresh standard menu.
    if (revert) {
        if (it != s.by_window.end()) {
            DestroyMenu(it->second);
            s.by_window.erase(it);
        }
        return HMENU{};
    }
    // The stored handle may have been destroyed through DestroyMenu, so a dead one is replaced
    // below.
    if (it != s.by_window.end() && IsMenu(it->second)) return it->second;
    HMENU m = MakeSystemMenu();
    s.by_window[hwnd.value] = m;
    return m;
}

BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT hilite) {
    if (!Win(hwnd) || !SetMenuItemHilite(menu, item, hilite, hilite & MF_HILITE)) return kFalse;
    if (menu == GetMenu(hwnd)) DrawMenuBar(hwnd);
    return kTrue;
}

bool GetShownMenuItemRect(HWND hwnd, HMENU menu, int pos, RECT* rect) {
    if (!rect) return false;
    if (LoopMenuItemRect(menu, pos, rect)) return true;
    Window* w = Win(hwnd);
    if (!w || menu != GetMenu(hwnd) || IsIconic(hwnd)) return false;
    std::vector<RECT> items = LayoutBar(hwnd);
    if (pos < 0 || static_cast<std::size_t>(pos) >= items.size()) return false;
    RECT r = items[static_cast<std::size_t>(pos)];
    RECT window;
    // Bar rectangles are relative to the window's corner: with the window at left 100, an item at
    // left 8 gives 108.
    GetWindowRect(hwnd, &window);
    *rect = RECT{window.left + r.left, window.top + r.top, window.left + r.right,
                 window.top + r.bottom};
    return true;
}

void DestroyWindowMenus(HWND hwnd, bool child) {
    Window* w = WinAny(hwnd);
    if (w && !child && w->id) {
        DestroyMenu(HMENU{w->id});
        // Cleared so that GetMenu cannot return the destroyed handle.
        w->id = 0;
    }
    SystemMenus& s = TheSystemMenus();
    std::lock_guard g(s.lock);
    if (auto it = s.by_window.find(hwnd.value); it != s.by_window.end()) {
        DestroyMenu(it->second);
        s.by_window.erase(it);
    }
}

}  // namespace merok::user
