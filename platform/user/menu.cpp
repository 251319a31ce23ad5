/*
 * Keeps every menu in one table keyed by handle value and guarded by one lock. A public call takes
 * the lock, turns its handle into a Menu pointer through Get, finds the item by position or by a
 * depth-first command search, and then reads or edits that menu's item vector. Pop-up items store
 * only the submenu's handle, so the submenu is looked up again at each use and may be gone by
 * then. Templates are read level by level into the same structures, and a failed read tears down
 * what it had built.
 */
#include "platform/user/menu.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "merok/bytes.h"
#include "platform/kernel/handle_objects.h"

namespace merok::user {
namespace {

// The flags an item keeps: its kind and its state.
constexpr UINT kItemFlags = MF_GRAYED | MF_DISABLED | MF_BITMAP | MF_CHECKED | MF_POPUP |
                            MF_MENUBARBREAK | MF_MENUBREAK | MF_OWNERDRAW | MF_SEPARATOR | MF_HELP;
// The top level of a template counts as depth 0, so depth 16 is still read and depth 17 throws.
// The bound keeps ReadLevel's recursion from exhausting the stack.
constexpr int kMaxTemplateDepth = 16;

// One menu entry. A pop-up uses submenu and leaves id at 0; an owner-drawn or bitmap entry uses
// data and leaves text empty.
struct Item {
    UINT flags = 0;
    WORD id = 0;
    HMENU submenu;
    std::string text;
    DWORD data = 0;
    // Held apart from flags because MF_HILITE is not in kItemFlags; StateBits and GetMenuItem
    // merge it back in for callers.
    bool hilite = false;

    bool IsPopup() const { return flags & MF_POPUP; }
};

struct Menu {
    // The menu's own handle, so that a search working on Menu pointers can still answer with a
    // handle, as FindMenuItem does.
    HMENU self;
    bool popup = false;
    std::vector<Item> items;
};

// Calls that reach other menus (submenus, destruction) take the lock again.
struct Menus {
    std::recursive_mutex lock;
    kernel::HandleObjects<Menu, HandleKind::kMenu> menus;
};

// The local static is built on first use, so menu calls made while other globals are being
// initialised still find a working table.
Menus& TheMenus() {
    static Menus m;
    return m;
}

// Takes no lock itself: callers hold it, and must keep holding it for as long as they use the
// pointer.
Menu* Get(HMENU menu) {
    return TheMenus().menus.Get(menu.value);
}

// The raw pointer is taken before the move empties the unique_ptr, and is used only when Add
// answered a handle. ReadLevel calls this with the lock already held, which the recursive mutex
// allows.
HMENU Make(bool popup) {
    auto m = std::make_unique<Menu>();
    m->popup = popup;
    Menu* made = m.get();
    Menus& all = TheMenus();
    std::lock_guard g(all.lock);
    HMENU h{all.menus.Add(std::move(m))};
    if (h) made->self = h;
    return h;
}

// The menu holding an item by command (depth first through the pop-ups) or by position.
struct Where {
    Menu* menu = nullptr;
    std::size_t pos = 0;
};

// The first match in item order wins, and a pop-up's contents are searched before the items after
// it. The seen set stops the recursion when a menu contains itself through its submenus; where is
// written only on success.
bool FindCommand(Menu* m, UINT command, Where& where, std::set<Menu*>& seen) {
    if (!seen.insert(m).second) return false;
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const Item& it = m->items[i];
        // Separators are passed over because their id is 0, and a search for command 0 would
        // otherwise stop at one. A pop-up is compared by its submenu's handle, not by its unused
        // id.
        bool match = it.IsPopup() ? it.submenu.value == command
                                  : !(it.flags & MF_SEPARATOR) && it.id == command;
        if (match) {
            where = {m, i};
            return true;
        }
        if (it.IsPopup())
            if (Menu* sub = Get(it.submenu); sub && FindCommand(sub, command, where, seen))
                return true;
    }
    return false;
}

// The result points into the live table, so it holds only under the lock and until that menu's
// items change.
std::optional<Where> Locate(HMENU menu, UINT item, UINT flags) {
    Menu* m = Get(menu);
    if (!m) return std::nullopt;
    if (flags & MF_BYPOSITION) {
        // item is unsigned, so a caller's -1 arrives as 0xFFFFFFFF and fails here.
        if (item >= m->items.size()) return std::nullopt;
        return Where{m, item};
    }
    Where w;
    std::set<Menu*> seen;
    if (!FindCommand(m, item, w, seen)) return std::nullopt;
    return w;
}

// The item that AppendMenu, InsertMenu and ModifyMenu describe; nullopt for a pop-up whose
// submenu is not a live menu.
std::optional<Item> MakeItem(UINT flags, UINT new_id, const char* new_item) {
    Item it;
    it.flags = flags & kItemFlags;
    // A separator drops its id, its text and every other flag except the two break bits, whatever
    // the caller passed.
    if (flags & MF_SEPARATOR) {
        it.flags = MF_SEPARATOR | (flags & (MF_MENUBARBREAK | MF_MENUBREAK));
        return it;
    }
    if (flags & MF_POPUP) {
        it.submenu = HMENU{new_id};
        if (!Get(it.submenu)) return std::nullopt;
    } else {
        // Command ids are 16 bits wide: 0x10005 is stored as 5.
        it.id = static_cast<WORD>(new_id);
    }
    // The pointer is kept as a number and not read through. Only an item of another kind has its
    // text copied, with null giving an empty string.
    if (flags & (MF_OWNERDRAW | MF_BITMAP))
        it.data = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(new_item));
    else if (new_item)
        it.text = new_item;
    return it;
}

// Submenus go first and the menu itself last, because the loop is still walking its items. Marking
// the handle in seen before descending keeps a cycle from coming back and removing this menu in
// the middle of the loop.
void Destroy(HMENU menu, std::set<std::uint32_t>& seen) {
    Menus& all = TheMenus();
    Menu* m = Get(menu);
    if (!m || !seen.insert(menu.value).second) return;
    for (const Item& it : m->items)
        if (it.IsPopup()) Destroy(it.submenu, seen);
    all.menus.Remove(menu.value);
}

void DestroyAll(HMENU menu) {
    std::set<std::uint32_t> seen;
    Destroy(menu, seen);
}

// One level of a template: items up to the one marked MF_END.
void ReadLevel(ByteReader& r, HMENU into, int depth) {
    // Throwing is the way out for a bad template; LoadMenuIndirect catches it and destroys the
    // partial tree.
    if (depth > kMaxTemplateDepth) throw ByteRangeError("menu template nests too deep");
    Menu* m = Get(into);
    for (;;) {
        UINT flags = r.u16();
        Item it;
        // A pop-up has no id field in the template, so reading one would shift every field after
        // it.
        if (!(flags & MF_POPUP)) it.id = r.u16();
        it.text = r.cstr();
        // The text has been read as a string, so the two kinds that carry a value instead are
        // masked off. MF_END is not in kItemFlags and is dropped too; it has the same value as
        // MF_HILITE.
        it.flags = flags & kItemFlags & ~(MF_OWNERDRAW | MF_BITMAP);
        if (!(flags & MF_POPUP) && it.id == 0 && it.text.empty()) it.flags |= MF_SEPARATOR;
        if (flags & MF_POPUP) {
            it.submenu = Make(true);
            if (!it.submenu) throw ByteRangeError("no handle for a submenu");
            m->items.push_back(it);  // owned from here, so a fault below destroys it too
            ReadLevel(r, it.submenu, depth + 1);
        } else {
            m->items.push_back(it);
        }
        // Tested on the raw flags, since it.flags no longer has the bit. For a pop-up this comes
        // after its submenu was read, so a last pop-up closes its own level only once its contents
        // are complete.
        if (flags & MF_END) return;
    }
}

// A grayed pop-up (0x11) with 3 items gives 0x0311. The count is cut to 8 bits, so 256 items show
// as 0, and flags above the low byte are left out. A pop-up whose submenu is gone answers its
// plain flags.
int StateBits(const Item& it) {
    UINT bits = it.flags | (it.hilite ? MF_HILITE : 0);
    if (it.IsPopup())
        if (Menu* sub = Get(it.submenu))
            return static_cast<int>(((sub->items.size() & 0xFF) << 8) | (bits & 0xFF));
    return static_cast<int>(bits);
}

}  // namespace

HMENU CreateMenu() {
    return Make(false);
}

HMENU CreatePopupMenu() {
    return Make(true);
}

// Items in other menus that name this one are left in place; their handle no longer resolves and
// searches skip them.
BOOL DestroyMenu(HMENU menu) {
    std::lock_guard g(TheMenus().lock);
    if (!Get(menu)) return kFalse;
    DestroyAll(menu);
    return kTrue;
}

BOOL IsMenu(HMENU menu) {
    std::lock_guard g(TheMenus().lock);
    return Get(menu) ? kTrue : kFalse;
}

HMENU LoadMenuIndirect(const void* bytes, std::size_t size) {
    if (!bytes) return HMENU{};
    HMENU menu = Make(false);
    if (!menu) return menu;
    std::lock_guard g(TheMenus().lock);
    try {
        ByteReader r(bytes, size);
        r.u16();          // version
        // The second word of the header is the number of further header bytes, which are stepped
        // over to reach the first item.
        r.skip(r.u16());  // the rest of the header
        ReadLevel(r, menu, 0);
        return menu;
    } catch (const ByteRangeError&) {
        // Each submenu was attached to its parent before being filled, so destroying the root
        // reaches them all.
        DestroyAll(menu);
        return HMENU{};
    }
}

int GetMenuItemCount(HMENU menu) {
    std::lock_guard g(TheMenus().lock);
    Menu* m = Get(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int pos) {
    std::lock_guard g(TheMenus().lock);
    Menu* m = Get(menu);
    if (!m || pos < 0 || static_cast<std::size_t>(pos) >= m->items.size()) return kNoMenuItem;
    const Item& it = m->items[static_cast<std::size_t>(pos)];
    return it.IsPopup() ? kNoMenuItem : it.id;
}

HMENU GetSubMenu(HMENU menu, int pos) {
    std::lock_guard g(TheMenus().lock);
    Menu* m = Get(menu);
    if (!m || pos < 0 || static_cast<std::size_t>(pos) >= m->items.size()) return HMENU{};
    const Item& it = m->items[static_cast<std::size_t>(pos)];
    return it.IsPopup() ? it.submenu : HMENU{};
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    std::lock_guard g(TheMenus().lock);
    auto w = Locate(menu, item, flags);
    return w ? static_cast<UINT>(StateBits(w->menu->items[w->pos])) : kNoMenuItem;
}

int GetMenuString(HMENU menu, UINT item, char* buf, int max, UINT flags) {
    std::lock_guard g(TheMenus().lock);
    auto w = Locate(menu, item, flags);
    // Done before the lookup result is tested, so the buffer holds an empty string even when there
    // is no such item.
    if (buf && max > 0) buf[0] = 0;
    if (!w) return 0;
    const Item& it = w->menu->items[w->pos];
    if (it.flags & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP)) return 0;
    if (!buf || max <= 0) return static_cast<int>(it.text.size());
    // With max 5 and the text "Open...", 4 bytes are copied, the NUL goes to buf[4] and the answer
    // is 4.
    std::size_t n = std::min(it.text.size(), static_cast<std::size_t>(max - 1));
    std::copy_n(it.text.data(), n, buf);
    buf[n] = 0;
    return static_cast<int>(n);
}

// enable serves twice: its MF_BYPOSITION bit tells Locate how to search, and its low bits are the
// new state. MF_ENABLED is 0, so passing it just clears both state bits.
int EnableMenuItem(HMENU menu, UINT item, UINT enable) {
    std::lock_guard g(TheMenus().lock);
    auto w = Locate(menu, item, enable);
    if (!w) return -1;
    Item& it = w->menu->items[w->pos];
    int previous = static_cast<int>(it.flags & (MF_GRAYED | MF_DISABLED));
    it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return previous;
}

int CheckMenuItem(HMENU menu, UINT item, UINT check) {
    std::lock_guard g(TheMenus().lock);
    auto w = Locate(menu, item, check);
    if (!w) return -1;
    Item& it = w->menu->items[w->pos];
    int previous = static_cast<int>(it.flags & MF_CHECKED);
    it.flags = (it.flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return previous;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT new_id, const char* new_item) {
    std::lock_guard g(TheMenus().lock);
    Menu* m = Get(menu);
    auto it = MakeItem(flags, new_id, new_item);
    if (!m || !it) return kFalse;
    m->items.push_back(std::move(*it));
    return kTrue;
}

BOOL InsertMenu(HMENU menu, UINT item, UINT flags, UINT new_id, const char* new_item) {
    std::lock_guard g(TheMenus().lock);
    Menu* m = Get(menu);
    auto it = MakeItem(flags, new_id, new_item);
    if (!m || !it) return kFalse;
    if (flags & MF_BYPOSITION) {
        // A position of -1 becomes 0xFFFFFFFF here and is cut to the item count, which appends.
        std::size_t pos = std::min<std::size_t>(item, m->items.size());
        m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(pos), std::move(*it));
        return kTrue;
    }
    auto w = Locate(menu, item, flags);
    if (!w) return kFalse;
    // By command, the new item goes in front of the one found, in the menu that holds it, which
    // may be a nested submenu.
    w->menu->items.insert(w->menu->items.begin() + static_cast<std::ptrdiff_t>(w->pos),
                          std::move(*it));
    return kTrue;
}

BOOL ModifyMenu(HMENU menu, UINT item, UINT flags, UINT new_id, const char* new_item) {
    std::lock_guard g(TheMenus().lock);
    auto w = Locate(menu, item, flags);
    auto it = MakeItem(flags, new_id, new_item);
    if (!w || !it) return kFalse;
    Item& old = w->menu->items[w->pos];
    // A pop-up replaced by anything but itself takes its submenu with it.
    if (old.IsPopup() && !(it->IsPopup() && it->submenu == old.submenu)) {
        // The handle is saved and the item overwritten before the destruction, because with menus
        // that contain each other DestroyAll may remove the very menu that old lives in.
        HMENU gone = old.submenu;
        old = std::move(*it);
        DestroyAll(gone);
    } else {
        old = std::move(*it);
    }
    return kTrue;
}

BOOL DeleteMenu(HMENU menu, UINT item, UINT flags) {
    std::lock_guard g(TheMenus().lock);
    auto w = Locate(menu, item, flags);
    if (!w) return kFalse;
    // Copied and erased first for the same reason as in ModifyMenu: after DestroyAll the holding
    // menu may no longer exist.
    Item gone = w->menu->items[w->pos];
    w->menu->items.erase(w->menu->items.begin() + static_cast<std::ptrdiff_t>(w->pos));
    if (gone.IsPopup()) DestroyAll(gone.submenu);
    return kTrue;
}

BOOL RemoveMenu(HMENU menu, UINT item, UINT flags) {
    std::lock_guard g(TheMenus().lock);
    auto w = Locate(menu, item, flags);
    if (!w) return kFalse;
    w->menu->items.erase(w->menu->items.begin() + static_cast<std::ptrdiff_t>(w->pos));
    return kTrue;
}

DWORD GetMenuCheckMarkDimensions() {
    // The check mark of the VGA system font's menus.
    return static_cast<DWORD>(MAKELONG(14, 14));
}

// Fills info with copies, so the caller can use them after the lock is released. On false, info is
// left untouched.
bool GetMenuItem(HMENU menu, int pos, MenuItemInfo& info) {
    std::lock_guard g(TheMenus().lock);
    Menu* m = Get(menu);
    if (!m || pos < 0 || static_cast<std::size_t>(pos) >= m->items.size()) return false;
    const Item& it = m->items[static_cast<std::size_t>(pos)];
    info.flags = it.flags | (it.hilite ? MF_HILITE : 0);
    info.id = it.IsPopup() ? 0 : it.id;
    info.submenu = it.submenu;
    info.text = it.text;
    info.data = it.data;
    return true;
}

bool IsPopupMenu(HMENU menu) {
    std::lock_guard g(TheMenus().lock);
    Menu* m = Get(menu);
    return m && m->popup;
}

bool FindMenuItem(HMENU menu, UINT command, HMENU& holder, int& pos) {
    std::lock_guard g(TheMenus().lock);
    Menu* m = Get(menu);
    Where w;
    std::set<Menu*> seen;
    if (!m || !FindCommand(m, command, w, seen)) return false;
    holder = w.menu->self;
    pos = static_cast<int>(w.pos);
    return true;
}

// Changes the stored state only; drawing the item again is up to the caller.
bool SetMenuItemHilite(HMENU menu, UINT item, UINT flags, bool hilite) {
    std::lock_guard g(TheMenus().lock);
    auto w = Locate(menu, item, flags);
    if (!w) return false;
    w->menu->items[w->pos].hilite = hilite;
    return true;
}

}  // namespace merok::user
