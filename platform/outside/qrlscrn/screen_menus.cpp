// The screens' menus: a menu bar on the screen's window whose items the scripts insert, delete,
// enable, check and rename by id. Every item, pop-ups included, has an id of its screen (1 to
// 9999); plain items use it as their command, pop-ups are found by their submenu.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>

#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/user/keyboard.h"
#include "platform/user/menu.h"
#include "platform/user/menu_window.h"

using merok::kernel::UINT;
using merok::user::HMENU;
using merok::user::HWND;
namespace user = merok::user;

namespace {

constexpr std::int16_t kLastMenuId = 9999;

// A set submenu marks the item as a pop-up; parent is the id of the pop-up that holds it.
struct MenuEntry {
    std::int16_t parent = 0;  // 0: the menu bar
    HMENU submenu;            // pop-ups
    std::int16_t accelerator = 0;  // the number of its key in the table below; 0 none
};

// The keys an item may take, numbered from 1 in this order.
struct AcceleratorKey {
    const char* name;
    UINT key;
    bool control, shift, alt;
};
// The order gives the numbers: Ctrl+A to Ctrl+Z are 1 to 26, F1 to F12 are 27 to 38, with Shift 39
// to 50, with Ctrl 51 to 62, and the six editing keys 63 to 68. A key put in the middle would
// renumber those after it.
std::vector<AcceleratorKey> MakeAcceleratorKeys() {
    std::vector<AcceleratorKey> keys;
    // The names are literals, so the pointers in the table, and those ScreenAcceleratorName
    // returns, stay good for the whole run.
    static const char* const kLetters[] = {"Ctrl+A", "Ctrl+B", "Ctrl+C", "Ctrl+D", "Ctrl+E",
        "Ctrl+F", "Ctrl+G", "Ctrl+H", "Ctrl+I", "Ctrl+J", "Ctrl+K", "Ctrl+L", "Ctrl+M", "Ctrl+N",
        "Ctrl+O", "Ctrl+P", "Ctrl+Q", "Ctrl+R", "Ctrl+S", "Ctrl+T", "Ctrl+U", "Ctrl+V", "Ctrl+W",
        "Ctrl+X", "Ctrl+Y", "Ctrl+Z"};
    for (UINT i = 0; i < 26; ++i) keys.push_back({kLetters[i], 'A' + i, true, false, false});
    static const char* const kFunctions[] = {"F1", "F2", "F3", "F4", "F5", "F6",
                                             "F7", "F8", "F9", "F10", "F11", "F12"};
    static const char* const kShifted[] = {"Shift+F1", "Shift+F2", "Shift+F3", "Shift+F4",
        "Shift+F5", "Shift+F6", "Shift+F7", "Shift+F8", "Shift+F9", "Shift+F10", "Shift+F11",
        "Shift+F12"};
    static const char* const kControlled[] = {"Ctrl+F1", "Ctrl+F2", "Ctrl+F3", "Ctrl+F4",
        "Ctrl+F5", "Ctrl+F6", "Ctrl+F7", "Ctrl+F8", "Ctrl+F9", "Ctrl+F10", "Ctrl+F11",
        "Ctrl+F12"};
    for (UINT i = 0; i < 12; ++i) keys.push_back({kFunctions[i], user::VK_F1 + i, false, false, false});
    for (UINT i = 0; i < 12; ++i) keys.push_back({kShifted[i], user::VK_F1 + i, false, true, false});
    for (UINT i = 0; i < 12; ++i) keys.push_back({kControlled[i], user::VK_F1 + i, true, false, false});
    keys.push_back({"Del", user::VK_DELETE, false, false, false});
    keys.push_back({"Ins", user::VK_INSERT, false, false, false});
    keys.push_back({"Shift+Del", user::VK_DELETE, false, true, false});
    keys.push_back({"Shift+Ins", user::VK_INSERT, false, true, false});
    keys.push_back({"Ctrl+Ins", user::VK_INSERT, true, false, false});
    keys.push_back({"Alt+Backspace", user::VK_BACK, false, false, true});
    return keys;
}
// Built on the first call and not changed afterwards, which is why it is read without the menus'
// lock.
const std::vector<AcceleratorKey>& AcceleratorKeys() {
    static const std::vector<AcceleratorKey> keys = MakeAcceleratorKeys();
    return keys;
}

// The bar is made by the first insert. The items are sorted by id, which decides the item
// ScreenMenuTranslateKey meets first.
struct ScreenMenu {
    HMENU bar;
    std::map<std::int16_t, MenuEntry> items;
};

// One lock guards the menus of all screens. It is not recursive, so MenuOf, Holder, Locate, IdAt,
// Walk and Forget take no lock and expect the caller to hold it.
struct Menus {
    std::mutex lock;
    std::map<const ScreenRecord*, ScreenMenu> screens;
};

Menus& menus() {
    static Menus m;
    return m;
}

// The pointer is good only while the caller holds the lock, as another thread may erase the entry.
ScreenMenu* MenuOf(const ScreenRecord* screen) {
    auto s = menus().screens.find(screen);
    return s == menus().screens.end() ? nullptr : &s->second;
}

// Gives the menu in which parent's items sit. It is null for an unknown id and also for a plain
// item, whose submenu is empty.
HMENU Holder(const ScreenMenu& m, std::int16_t parent) {
    if (parent == 0) return m.bar;
    auto p = m.items.find(parent);
    return p == m.items.end() ? HMENU{} : p->second.submenu;
}

// The item's menu and position there; false when the screen has no such item.
bool Locate(const ScreenMenu& m, std::int16_t id, HMENU* holder, int* pos) {
    auto e = m.items.find(id);
    if (e == m.items.end()) return false;
    *holder = Holder(m, e->second.parent);
    // Positions shift with each insert and delete, so the item is looked for each time and no
    // position is stored.
    const int count = user::GetMenuItemCount(*holder);
    for (int i = 0; i < count; ++i) {
        user::MenuItemInfo info;
        if (!user::GetMenuItem(*holder, i, info)) continue;
        // A pop-up is known by its submenu's handle, a plain item by its command. The MF_POPUP
        // test keeps a pop-up's value from being taken for an id.
        if (e->second.submenu ? info.submenu == e->second.submenu
                              : (info.flags & user::MF_POPUP) == 0 && info.id == UINT(id)) {
            *pos = i;
            return true;
        }
    }
    return false;
}

// The reverse of Locate. A pop-up's menu entry does not carry its id, so the table is searched for
// its submenu; 0 means nothing is there or the pop-up is not in the table.
std::int16_t IdAt(const ScreenMenu& m, HMENU holder, int pos) {
    user::MenuItemInfo info;
    if (!user::GetMenuItem(holder, pos, info)) return 0;
    if (!(info.flags & user::MF_POPUP)) return static_cast<std::int16_t>(info.id);
    for (const auto& [id, e] : m.items)
        if (e.submenu == info.submenu) return id;
    return 0;
}

// The ids in the order the menu shows them, each item before its pop-up's items.
void Walk(const ScreenMenu& m, HMENU holder, std::vector<std::int16_t>& out) {
    const int count = user::GetMenuItemCount(holder);
    for (int i = 0; i < count; ++i) {
        const std::int16_t id = IdAt(m, holder, i);
        if (id == 0) continue;
        out.push_back(id);
        // A plain item's submenu is null, which ends the recursion there.
        if (HMENU sub = m.items.at(id).submenu) Walk(m, sub, out);
    }
}

// Drops the item and everything below it from the table; the real menu is not touched.
void Forget(ScreenMenu& m, std::int16_t id) {
    // The children are gathered first because the recursive calls erase from the very map this
    // loop walks.
    std::vector<std::int16_t> children;
    for (const auto& [child, e] : m.items)
        if (e.parent == id) children.push_back(child);
    for (std::int16_t child : children) Forget(m, child);
    m.items.erase(id);
}

// Runs the change on the item's place; false when there is no such item.
bool OnItem(ScreenRecord* screen, std::int16_t id, const std::function<bool(HMENU, int)>& change) {
    // The lock stays held while the change runs, so the change must not call a function that takes
    // it again.
    std::lock_guard g(menus().lock);
    ScreenMenu* m = MenuOf(screen);
    HMENU holder;
    int pos = 0;
    if (!m || !Locate(*m, id, &holder, &pos)) return false;
    const bool done = change(holder, pos);
    // A callback that only reads returns false, which skips the redraw; the getters hand their
    // result out through a captured variable.
    if (done && screen->window) user::DrawMenuBar(HWND{screen->window});
    return done;
}

// Enables or checks the item (set: EnableMenuItem or CheckMenuItem) as the flags say.
std::uint8_t SetState(ScreenRecord* screen, std::int16_t id, int (*set)(HMENU, UINT, UINT), UINT flags) {
    return OnItem(screen, id, [&](HMENU holder, int pos) {
               // Both calls answer -1 for a missing item and otherwise the former state, so any
               // other value is a success.
               return set(holder, UINT(pos), user::MF_BYPOSITION | flags) != -1;
           })
               ? 1
               : 0;
}

}  // namespace

extern "C" {

// Returns the new item's id, or 0 when the screen is not open, the text is null, parent is not a
// pop-up, the ids are used up or a menu call fails.
std::int16_t ScreenMenuInsert(ScreenRecord* screen, std::int16_t parent, std::int16_t position,
                              const char* text, std::int16_t popup) {
    if (!ScreenIsValid(screen) || !text) return 0;
    std::lock_guard g(menus().lock);
    ScreenMenu& m = menus().screens[screen];
    // If the bar cannot be attached, the entry is erased again, so a later insert starts afresh
    // and the other functions see no menu.
    if (!m.bar) {
        m.bar = user::CreateMenu();
        if (!m.bar || !user::SetMenu(HWND{screen->window}, m.bar)) {
            if (m.bar) user::DestroyMenu(m.bar);
            menus().screens.erase(screen);
            return 0;
        }
    }
    const HMENU holder = Holder(m, parent);
    if (!holder) return 0;
    // The lowest free id is taken, so a deleted item's id comes back: with 1, 2 and 4 in use the
    // next is 3.
    std::int16_t id = 1;
    while (id <= kLastMenuId && m.items.count(id)) ++id;
    if (id > kLastMenuId) return 0;
    MenuEntry entry{parent, HMENU{}};
    UINT flags = user::MF_BYPOSITION | user::MF_STRING;
    UINT command = UINT(id);
    if (popup) {
        entry.submenu = user::CreatePopupMenu();
        if (!entry.submenu) return 0;
        flags |= user::MF_POPUP;
        // With MF_POPUP the command argument carries the submenu's handle.
        command = entry.submenu.value;
    }
    const int count = user::GetMenuItemCount(holder);
    // Positions count from 0; a negative one or one past the end appends, so with three items 7
    // becomes 3.
    const int at = position < 0 || position > count ? count : position;
    if (!user::InsertMenu(holder, UINT(at), flags, command, text)) {
        // A pop-up that was not inserted belongs to no menu, so nothing else would destroy it.
        if (entry.submenu) user::DestroyMenu(entry.submenu);
        return 0;
    }
    // Stored only once the real menu has the item, so that Locate can find each id in the table.
    m.items[id] = entry;
    user::DrawMenuBar(HWND{screen->window});
    return id;
}

std::uint8_t ScreenMenuDelete(ScreenRecord* screen, std::int16_t id) {
    // DeleteMenu destroys a pop-up's submenu along with the item, which is why Forget drops the
    // items under it as well.
    const bool done = OnItem(screen, id, [&](HMENU holder, int pos) {
        return user::DeleteMenu(holder, UINT(pos), user::MF_BYPOSITION) != 0;
    });
    if (done) {
        // OnItem has let go of the lock by now; locking inside its callback would lock it twice on
        // one thread.
        std::lock_guard g(menus().lock);
        if (ScreenMenu* m = MenuOf(screen)) Forget(*m, id);
    }
    return done ? 1 : 0;
}

// Counts the steps up to the bar: an item on the bar is level 1, one in its pop-up level 2. An
// unknown id gives 0.
std::int16_t ScreenMenuGetLevel(ScreenRecord* screen, std::int16_t id) {
    std::lock_guard g(menus().lock);
    ScreenMenu* m = MenuOf(screen);
    if (!m) return 0;
    std::int16_t level = 0;
    for (auto e = m->items.find(id); e != m->items.end(); e = m->items.find(e->second.parent)) {
        ++level;
        if (e->second.parent == 0) return level;
    }
    return 0;
}

// Steps through the items in the order of Walk: id 0 asks for the first, and 0 comes back after
// the last one or for an unknown id.
std::int16_t ScreenMenuNextId(ScreenRecord* screen, std::int16_t id) {
    std::lock_guard g(menus().lock);
    ScreenMenu* m = MenuOf(screen);
    if (!m) return 0;
    std::vector<std::int16_t> order;
    Walk(*m, m->bar, order);
    if (id == 0) return order.empty() ? 0 : order.front();
    auto at = std::find(order.begin(), order.end(), id);
    // The test for end() has to come first, so that ++at does not step beyond it when the id is
    // not found.
    return at == order.end() || ++at == order.end() ? 0 : *at;
}

// Follows up to three positions, counted from 1, down from the bar; the first one below 1 ends the
// path. So 2, 3, 0 gives the third item in the pop-up of the bar's second item.
std::int16_t ScreenMenuFindId(ScreenRecord* screen, std::int16_t first, std::int16_t second,
                              std::int16_t third) {
    std::lock_guard g(menus().lock);
    ScreenMenu* m = MenuOf(screen);
    if (!m || first < 1) return 0;
    std::int16_t id = 0;
    HMENU holder = m->bar;
    for (std::int16_t pos : {first, second, third}) {
        if (pos < 1) break;
        // The path goes on, but the item reached last has no pop-up to go into.
        if (!holder) return 0;
        id = IdAt(*m, holder, pos - 1);
        if (id == 0) return 0;
        holder = m->items.at(id).submenu;
    }
    return id;
}

std::uint8_t ScreenMenuGetState(ScreenRecord* screen, std::int16_t id, std::uint16_t state) {
    std::uint8_t has = 0;
    OnItem(screen, id, [&](HMENU holder, int pos) {
        const UINT flags = user::GetMenuState(holder, UINT(pos), user::MF_BYPOSITION);
        // Any state other than MF_CHECKED asks whether the item is enabled, that is neither greyed
        // nor disabled.
        has = state == user::MF_CHECKED ? (flags & user::MF_CHECKED) != 0
                                        : (flags & (user::MF_GRAYED | user::MF_DISABLED)) == 0;
        return false;
    });
    return has;
}

std::uint8_t ScreenMenuSetEnabled(ScreenRecord* screen, std::int16_t id, std::int16_t flag) {
    return SetState(screen, id, user::EnableMenuItem, flag ? user::MF_ENABLED : user::MF_GRAYED);
}

std::uint8_t ScreenMenuSetChecked(ScreenRecord* screen, std::int16_t id, std::int16_t flag) {
    return SetState(screen, id, user::CheckMenuItem, flag ? user::MF_CHECKED : user::MF_UNCHECKED);
}

std::int16_t ScreenMenuGetText(ScreenRecord* screen, std::int16_t id, char* buffer, std::int16_t size) {
    if (!buffer || size < 1) return -1;
    // Emptied first, so the caller has a valid string even when the item is not found and the
    // answer is -1.
    buffer[0] = 0;
    std::int16_t length = -1;
    OnItem(screen, id, [&](HMENU holder, int pos) {
        length = static_cast<std::int16_t>(user::GetMenuString(holder, UINT(pos), buffer, size, user::MF_BYPOSITION));
        return false;
    });
    return length;
}

std::uint8_t ScreenMenuSetText(ScreenRecord* screen, std::int16_t id, const char* text) {
    if (!text) return 0;
    return OnItem(screen, id, [&](HMENU holder, int pos) {
               user::MenuItemInfo info;
               if (!user::GetMenuItem(holder, pos, info)) return false;
               // ModifyMenu sets the whole item anew, so the old flags are passed back in; without
               // them a new text would also enable and uncheck the item.
               const UINT kind = info.flags & (user::MF_POPUP | user::MF_GRAYED | user::MF_DISABLED | user::MF_CHECKED);
               const UINT command = (info.flags & user::MF_POPUP) ? info.submenu.value : info.id;
               return user::ModifyMenu(holder, UINT(pos), user::MF_BYPOSITION | user::MF_STRING | kind, command,
                                       text) != 0;
           })
               ? 1
               : 0;
}

std::uint8_t ScreenMenuGetAccelerator(ScreenRecord* screen, std::int16_t id, std::int16_t* number,
                                      std::uint16_t* kind) {
    std::lock_guard g(menus().lock);
    ScreenMenu* m = MenuOf(screen);
    if (!m) return 0;
    auto e = m->items.find(id);
    if (e == m->items.end()) return 0;
    if (number) *number = e->second.accelerator;
    if (kind) *kind = e->second.submenu ? kAcceleratorPopup : kAcceleratorItem;
    return 1;
}

std::uint8_t ScreenMenuAcceleratorUsed(ScreenRecord* screen, std::int16_t number) {
    // 0 stands for no key, so items without an accelerator do not count as using one.
    if (number == 0) return 0;
    std::lock_guard g(menus().lock);
    ScreenMenu* m = MenuOf(screen);
    if (!m) return 0;
    for (const auto& [id, e] : m->items)
        if (e.accelerator == number) return 1;
    return 0;
}

// Number 0 takes the key away. Pop-ups are refused, as they send no command. A number another item
// has is accepted here; ScreenMenuAcceleratorUsed is the way to ask beforehand.
std::uint8_t ScreenMenuSetAccelerator(ScreenRecord* screen, std::int16_t id, std::int16_t number) {
    if (number < 0 || number > static_cast<std::int16_t>(AcceleratorKeys().size())) return 0;
    std::lock_guard g(menus().lock);
    ScreenMenu* m = MenuOf(screen);
    if (!m) return 0;
    auto e = m->items.find(id);
    if (e == m->items.end() || e->second.submenu) return 0;
    e->second.accelerator = number;
    return 1;
}

const char* ScreenAcceleratorName(std::int16_t number) {
    const auto& keys = AcceleratorKeys();
    if (number < 1 || number > static_cast<std::int16_t>(keys.size())) return "";
    return keys[static_cast<std::size_t>(number - 1)].name;
}

// Lets a caller list the numbers starting from 0: 0 gives 1, and the last one, 68, gives 0 again.
std::int16_t ScreenAcceleratorNext(std::int16_t number) {
    if (number < 0) return 0;
    return number < static_cast<std::int16_t>(AcceleratorKeys().size()) ? number + 1 : 0;
}

// Works in two steps, from the key and its modifiers to a number and from there to this screen's
// item. Ctrl+C matches index 2, so number 3, and the item holding 3 is the answer.
std::int16_t ScreenMenuTranslateKey(ScreenRecord* screen, UINT key, std::uint8_t control,
                                    std::uint8_t shift, std::uint8_t alt) {
    const auto& keys = AcceleratorKeys();
    std::int16_t number = 0;
    for (std::size_t i = 0; i < keys.size() && !number; ++i) {
        const AcceleratorKey& k = keys[i];
        // All three modifiers must agree, so Ctrl+Shift+A is not taken for Ctrl+A.
        if (k.key == key && k.control == (control != 0) && k.shift == (shift != 0) && k.alt == (alt != 0))
            number = static_cast<std::int16_t>(i + 1);
    }
    if (!number) return 0;
    std::lock_guard g(menus().lock);
    ScreenMenu* m = MenuOf(screen);
    if (!m) return 0;
    // The lowest id with the number decides. If that item is greyed or disabled the answer is 0,
    // and no other item is tried.
    for (const auto& [id, e] : m->items)
        if (e.accelerator == number) {
            HMENU holder;
            int pos = 0;
            if (!Locate(*m, id, &holder, &pos)) return 0;
            const UINT state = user::GetMenuState(holder, UINT(pos), user::MF_BYPOSITION);
            return (state & (user::MF_GRAYED | user::MF_DISABLED)) ? 0 : id;
        }
    return 0;
}

void ScreenFreeMenu(ScreenRecord* screen) {
    std::lock_guard g(menus().lock);
    ScreenMenu* m = MenuOf(screen);
    if (!m) return;
    // The window gives up the bar first, so that it is not left with the handle of a destroyed
    // menu.
    if (screen->window) user::SetMenu(HWND{screen->window}, HMENU{});
    user::DestroyMenu(m->bar);
    menus().screens.erase(screen);
}

}  // extern "C"
