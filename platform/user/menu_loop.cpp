// The menu loop: one modal loop for the menu bar, the system menu and TrackPopupMenu. It holds
// the mouse (capture on its first menu window) and reads the task's messages itself: mouse
// messages select and choose by screen position, key messages move, open, close and choose,
// everything else is dispatched as usual. Only one loop runs at a time.
#include "platform/user/menu_loop.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/ansi.h"
#include "platform/user/caption.h"
#include "platform/user/cursor.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/hooks.h"
#include "platform/user/keyboard.h"
#include "platform/user/menu.h"
#include "platform/user/menu_bar.h"
#include "platform/user/menu_layout.h"
#include "platform/user/menu_window.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/owner_draw.h"
#include "platform/user/painting.h"
#include "platform/user/sys_colors.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "platform/user/window_store.h"
#include "platform/user/window_surface.h"

namespace merok::user {
namespace {

constexpr const char* kMenuClass = "#32768";
// WM_MENUCHAR answers in the high word.
constexpr WORD kMenuCharIgnore = 0, kMenuCharClose = 1, kMenuCharExecute = 2;

// A menu the loop shows: the bar (drawn in its window's frame) or a pop-up in a window of its
// own; item rectangles in screen coordinates.
struct Level {
    HMENU menu;
    HWND window;  // the pop-up's menu window; 0 for the bar
    bool bar = false;
    bool system = false;
    std::vector<RECT> items;
    RECT area;  // the menu window, or the bar
    int selected = -1;
};

bool Inside(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool Selectable(const MenuItemInfo& info) {
    return !(info.flags & MF_SEPARATOR);
}

bool Enabled(const MenuItemInfo& info) {
    return !(info.flags & (MF_GRAYED | MF_DISABLED));
}

class MenuLoop;
MenuLoop* g_loop = nullptr;

LRESULT MenuWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

void RegisterMenuClass() {
    WNDCLASS wc;
    wc.style = CS_SAVEBITS | CS_GLOBALCLASS;
    wc.lpfnWndProc = MenuWindowProc;
    wc.lpszClassName = kMenuClass;
    RegisterClass(&wc);  // refused when it is there already
}

class MenuLoop {
public:
    MenuLoop(HWND owner, UINT buttons, const RECT* keep = nullptr)
        : owner_(owner), buttons_(buttons), previous_(g_loop) {
        if (keep) keep_ = *keep;
        g_loop = this;  // the menu windows paint from here
    }

    ~MenuLoop() {
        for (Level& l : levels_)
            if (l.window) DestroyWindow(l.window);
        if (g_loop == this) g_loop = previous_;
    }

    // The bar of the owner, shown as the first level (nothing selected yet).
    void StartBar() {
        Level l;
        l.menu = GetMenu(owner_);
        l.bar = true;
        RECT window;
        GetWindowRect(owner_, &window);
        for (RECT r : LayoutBar(owner_))
            l.items.push_back(RECT{window.left + r.left, window.top + r.top, window.left + r.right,
                                   window.top + r.bottom});
        RECT bar = MenuBarRect(owner_);
        l.area = RECT{window.left + bar.left, window.top + bar.top, window.left + bar.right,
                      window.top + bar.bottom};
        levels_.push_back(std::move(l));
    }

    // A pop-up at a screen point (TrackPopupMenu, the system menu); false when it cannot show.
    bool StartPopup(HMENU menu, POINT at, UINT align, bool system, int index_in_parent) {
        SendMessage(owner_, WM_INITMENUPOPUP, menu.value,
                    MAKELONG(static_cast<WORD>(index_in_parent), system ? 1 : 0));
        return Open(menu, at, align, system);
    }

    // Runs until an item is chosen or the menus are left; posts the choice to the owner.
    void Run() {
        GetCursorPos(&start_);
        HWND capture = levels_.front().window ? levels_.front().window : owner_;
        SetCapture(capture);
        MSG msg;
        while (!done_ && IsWindow(owner_)) {
            if (!PeekMessage(&msg, HWND{}, 0, 0, PM_NOREMOVE))
                SendMessage(owner_, WM_ENTERIDLE, static_cast<WPARAM>(MSGF_MENU),
                            static_cast<LPARAM>(Innermost().value));
            if (!GetMessage(&msg, HWND{}, 0, 0)) {
                PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside
                break;
            }
            if (CallMsgFilter(&msg, MSGF_MENU)) continue;
            if (!Handle(msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            if (GetCapture() != capture && !done_) done_ = true;  // taken away: the loop ends
        }
        Finish();
    }

    // Selects the item and, for a pop-up item of the bar, opens its menu.
    void SelectInBar(int index, bool open) {
        Select(0, index, false);
        if (open) OpenSelected(0, false);
    }

    // Keyboard use of a bar entered by Alt or F10: the first item selected, nothing open.
    void SelectFirst() { Select(0, NextSelectable(0, -1, 1), false); }

    // Alt+letter on the bar: the item with that mnemonic opens or is chosen; false when none.
    bool Mnemonic(char c) { return ChooseMnemonic(0, c); }

    bool LevelRect(HMENU menu, int pos, RECT* rect) const {
        for (const Level& l : levels_)
            if (l.menu == menu && pos >= 0 && static_cast<std::size_t>(pos) < l.items.size()) {
                *rect = l.items[static_cast<std::size_t>(pos)];
                return true;
            }
        return false;
    }

    void Paint(HWND window, gdi::HDC hdc) {
        for (std::size_t i = 0; i < levels_.size(); ++i)
            if (levels_[i].window == window)
                for (std::size_t k = 0; k < levels_[i].items.size(); ++k)
                    DrawItem(i, static_cast<int>(k), hdc, ODA_DRAWENTIRE);
    }

    bool Done() const { return done_; }

private:
    HWND Innermost() const {
        for (auto it = levels_.rbegin(); it != levels_.rend(); ++it)
            if (it->window) return it->window;
        return owner_;
    }

    bool Open(HMENU menu, POINT at, UINT align, bool system) {
        PopupLayout layout = LayoutPopup(menu, owner_);
        if (layout.items.empty()) return false;
        RegisterMenuClass();
        int border = GetSystemMetrics(SM_CXBORDER);
        int cx = layout.client.cx + 2 * border, cy = layout.client.cy + 2 * border;
        int x = at.x, y = at.y;
        if (align & TPM_CENTERALIGN) x -= cx / 2;
        if (align & TPM_RIGHTALIGN) x -= cx;
        // Kept on the screen.
        x = std::clamp(x, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - cx));
        y = std::clamp(y, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - cy));
        HWND window = CreateWindowEx(WS_EX_TOPMOST, kMenuClass, "", WS_POPUP | WS_BORDER, x, y, cx,
                                     cy, owner_, HMENU{}, 0, nullptr);
        if (!window) return false;
        Level l;
        l.menu = menu;
        l.window = window;
        l.system = system;
        l.area = RECT{x, y, x + cx, y + cy};
        for (RECT r : layout.items)
            l.items.push_back(RECT{x + border + r.left, y + border + r.top, x + border + r.right,
                                   y + border + r.bottom});
        levels_.push_back(std::move(l));
        ShowWindow(window, SW_SHOWNOACTIVATE);
        UpdateWindow(window);
        return true;
    }

    MenuItemInfo Item(std::size_t level, int index) const {
        MenuItemInfo info;
        GetMenuItem(levels_[level].menu, index, info);
        return info;
    }

    // Closes the levels after level.
    void CloseAfter(std::size_t level) {
        while (levels_.size() > level + 1) {
            Level l = std::move(levels_.back());
            levels_.pop_back();
            if (l.selected >= 0) SetMenuItemHilite(l.menu, l.selected, MF_BYPOSITION, false);
            if (l.window) DestroyWindow(l.window);
        }
    }

    void Select(std::size_t level, int index, bool by_mouse) {
        CloseAfter(level);
        Level& l = levels_[level];
        if (l.selected == index) return;
        int old = l.selected;
        if (old >= 0) SetMenuItemHilite(l.menu, old, MF_BYPOSITION, false);
        l.selected = index;
        if (index < 0) {
            Redraw(level, old);
            return;
        }
        SetMenuItemHilite(l.menu, index, MF_BYPOSITION, true);
        Redraw(level, old);
        Redraw(level, index);
        MenuItemInfo info = Item(level, index);
        UINT flags = (info.flags & 0xFFFF) | MF_HILITE | (by_mouse ? MF_MOUSESELECT : 0) |
                     (l.system ? MF_SYSMENU : 0);
        WPARAM what = info.flags & MF_POPUP ? info.submenu.value : info.id;
        SendMessage(owner_, WM_MENUSELECT, what,
                    MAKELONG(static_cast<WORD>(flags), HandleImage(l.menu.value)));
    }

    // Opens the pop-up of the selected item of level (below a bar item, beside a pop-up item);
    // with first, its first item is selected.
    void OpenSelected(std::size_t level, bool first) {
        Level& l = levels_[level];
        if (l.selected < 0 || levels_.size() > level + 1) return;
        MenuItemInfo info = Item(level, l.selected);
        if (!(info.flags & MF_POPUP) || !Enabled(info) || !IsMenu(info.submenu)) return;
        RECT r = l.items[static_cast<std::size_t>(l.selected)];
        POINT at = l.bar ? POINT{r.left, r.bottom} : POINT{l.area.right, r.top};
        SendMessage(owner_, WM_INITMENUPOPUP, info.submenu.value,
                    MAKELONG(static_cast<WORD>(l.selected), l.system ? 1 : 0));
        if (Open(info.submenu, at, TPM_LEFTALIGN, l.system) && first)
            Select(levels_.size() - 1, NextSelectable(levels_.size() - 1, -1, 1), false);
    }

    // The next item that can be selected from `from` in the direction of step, round the end;
    // from nothing, the first or (upwards) the last.
    int NextSelectable(std::size_t level, int from, int step) const {
        int n = static_cast<int>(levels_[level].items.size());
        if (from < 0 && step < 0) from = n;
        for (int k = 1; k <= n; ++k) {
            int i = ((from + step * k) % n + n) % n;
            if (Selectable(Item(level, i))) return i;
        }
        return -1;
    }

    void Choose(std::size_t level, int index) {
        MenuItemInfo info = Item(level, index);
        if (!Enabled(info) || (info.flags & (MF_POPUP | MF_SEPARATOR))) return;
        choice_ = info.id;
        choice_system_ = levels_[level].system;
        done_ = true;
    }

    // Where a screen point lies: the deepest level holding it and the item there (-1 for none).
    std::optional<std::pair<std::size_t, int>> HitTest(POINT p) const {
        for (std::size_t i = levels_.size(); i-- > 0;) {
            const Level& l = levels_[i];
            for (std::size_t k = 0; k < l.items.size(); ++k)
                if (Inside(l.items[k], p)) return std::make_pair(i, static_cast<int>(k));
            if (Inside(l.area, p)) return std::make_pair(i, -1);
        }
        return std::nullopt;
    }

    bool InKeep(POINT p) const { return keep_ && Inside(*keep_, p); }

    bool IsButton(UINT message, bool down) const {
        if (message == (down ? WM_LBUTTONDOWN : WM_LBUTTONUP)) return true;
        if (down && message == WM_LBUTTONDBLCLK) return true;
        return (buttons_ & TPM_RIGHTBUTTON) && (message == (down ? WM_RBUTTONDOWN : WM_RBUTTONUP) ||
                                                (down && message == WM_RBUTTONDBLCLK));
    }

    bool Handle(const MSG& msg) {
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
            Mouse(msg);
            return true;
        }
        switch (msg.message) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                // Keys that move, open, close or choose are the loop's; others come back as
                // characters for the mnemonics.
                if (!Key(static_cast<UINT>(msg.wParam))) TranslateMessage(&msg);
                return true;
            case WM_CHAR:
            case WM_SYSCHAR:
                if (!ChooseMnemonic(levels_.size() - 1, static_cast<char>(msg.wParam)))
                    MenuChar(static_cast<char>(msg.wParam));
                return true;
            case WM_KEYUP:
            case WM_SYSKEYUP:
                return true;
            default:
                return false;
        }
    }

    void Mouse(const MSG& msg) {
        auto hit = HitTest(msg.pt);
        bool down = IsButton(msg.message, true), up = IsButton(msg.message, false);
        if (msg.message == WM_MOUSEMOVE) {
            if (!hit || hit->second < 0) return;
            const Level& l = levels_[hit->first];
            // Over the bar the selection follows the mouse only while a menu is open or a
            // button is held.
            if (l.bar && levels_.size() == 1 && !pressed_) return;
            Select(hit->first, hit->second, true);
            OpenSelected(hit->first, false);
            return;
        }
        if (down) {
            pressed_ = true;
            if (!hit) {
                // A click beside the menus leaves them, unless it is in the caller's rectangle.
                if (!InKeep(msg.pt)) done_ = true;
                return;
            }
            if (hit->second < 0) return;
            bool was_open =
                levels_.size() > hit->first + 1 && levels_[hit->first].selected == hit->second;
            if (levels_[hit->first].bar && was_open) {
                CloseAfter(hit->first);  // a second click on an open bar item closes its menu
                return;
            }
            Select(hit->first, hit->second, true);
            OpenSelected(hit->first, false);
            return;
        }
        if (up) {
            if (!hit || hit->second < 0) {
                // Letting go beside the menus ends a drag begun in them; the release of the
                // click that opened the menu does not.
                if (pressed_ && !hit && !InKeep(msg.pt)) done_ = true;
                return;
            }
            if (!pressed_ && msg.pt == start_) return;
            MenuItemInfo info = Item(hit->first, hit->second);
            if (!(info.flags & MF_POPUP)) Choose(hit->first, hit->second);
        }
    }

    // Answers false for a key that is none of the loop's.
    bool Key(UINT vk) {
        std::size_t deep = levels_.size() - 1;
        Level& l = levels_[deep];
        switch (vk) {
            case VK_ESCAPE:
                // One level closes; the last one (a bar, or the first pop-up) ends the loop.
                if (deep > 0)
                    CloseAfter(deep - 1);
                else
                    done_ = true;
                return true;
            case VK_MENU:
            case VK_F10:
                done_ = true;
                return true;
            case VK_UP:
            case VK_DOWN:
                if (l.bar) {
                    OpenSelected(deep, true);
                } else {
                    Select(deep, NextSelectable(deep, l.selected, vk == VK_DOWN ? 1 : -1), false);
                }
                return true;
            case VK_LEFT:
            case VK_RIGHT: {
                if (l.bar) {
                    Select(deep, NextSelectable(deep, l.selected, vk == VK_RIGHT ? 1 : -1), false);
                    return true;
                }
                if (vk == VK_RIGHT && l.selected >= 0 &&
                    (Item(deep, l.selected).flags & MF_POPUP)) {
                    OpenSelected(deep, true);
                    return true;
                }
                if (vk == VK_LEFT && deep > 0 && !levels_[deep - 1].bar) {
                    CloseAfter(deep - 1);
                    return true;
                }
                if (levels_.front().bar) {
                    // Beside the bar's open menu: the next bar item's menu.
                    Select(0, NextSelectable(0, levels_[0].selected, vk == VK_RIGHT ? 1 : -1),
                           false);
                    OpenSelected(0, true);
                }
                return true;
            }
            case VK_RETURN:
                if (l.selected < 0) return true;
                if (Item(deep, l.selected).flags & MF_POPUP)
                    OpenSelected(deep, true);
                else
                    Choose(deep, l.selected);
                return true;
            default:
                return false;
        }
    }

    bool ChooseMnemonic(std::size_t level, char c) {
        char want = static_cast<char>(kernel::AnsiUpperChar(static_cast<std::uint8_t>(c)));
        const Level& l = levels_[level];
        for (std::size_t i = 0; i < l.items.size(); ++i) {
            MenuItemInfo info = Item(level, static_cast<int>(i));
            if (!Selectable(info) || (info.flags & (MF_OWNERDRAW | MF_BITMAP)) ||
                MenuMnemonic(info.text) != want)
                continue;
            Select(level, static_cast<int>(i), false);
            if (info.flags & MF_POPUP)
                OpenSelected(level, true);
            else
                Choose(level, static_cast<int>(i));
            return true;
        }
        return false;
    }

    void MenuChar(char c) {
        const Level& l = levels_.back();
        UINT flags = (l.bar ? 0 : MF_POPUP) | (l.system ? MF_SYSMENU : 0);
        LRESULT r = SendMessage(owner_, WM_MENUCHAR, static_cast<std::uint8_t>(c),
                                MAKELONG(static_cast<WORD>(flags), HandleImage(l.menu.value)));
        switch (HIWORD(static_cast<DWORD>(r))) {
            case kMenuCharClose:
                done_ = true;
                break;
            case kMenuCharExecute: {
                int index = LOWORD(static_cast<DWORD>(r));
                if (index < static_cast<int>(l.items.size())) {
                    Select(levels_.size() - 1, index, false);
                    Choose(levels_.size() - 1, index);
                }
                break;
            }
            case kMenuCharIgnore:
            default:
                MessageBeep(0);
                break;
        }
    }

    void Redraw(std::size_t level, int index) {
        if (index < 0) return;
        const Level& l = levels_[level];
        if (l.bar) {
            DrawMenuBar(owner_);
            return;
        }
        gdi::HDC hdc = GetDC(l.window);
        DrawItem(level, index, hdc, ODA_SELECT);
        ReleaseDC(l.window, hdc);
    }

    void DrawItem(std::size_t level, int index, gdi::HDC hdc, UINT action) {
        const Level& l = levels_[level];
        RECT r = l.items[static_cast<std::size_t>(index)];
        RECT window = l.area;
        int border = GetSystemMetrics(SM_CXBORDER);
        r = RECT{r.left - window.left - border, r.top - window.top - border,
                 r.right - window.left - border, r.bottom - window.top - border};
        MenuItemInfo info = Item(level, index);
        bool selected = l.selected == index;
        if (info.flags & MF_OWNERDRAW) {
            DRAWITEMSTRUCT d;
            d.CtlType = ODT_MENU;
            d.itemID = info.id;
            d.itemAction = action;
            d.itemState = (selected ? ODS_SELECTED : 0) |
                          (info.flags & MF_GRAYED ? ODS_GRAYED : 0) |
                          (info.flags & MF_DISABLED ? ODS_DISABLED : 0) |
                          (info.flags & MF_CHECKED ? ODS_CHECKED : 0);
            d.hwndItem = HWND{l.menu.value};
            d.hDC = hdc;
            d.rcItem = r;
            d.itemData = info.data;
            SendMessage(owner_, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d));
            return;
        }
        FillDC(hdc, r, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
        if (info.flags & MF_SEPARATOR) {
            int mid = (r.top + r.bottom) / 2;
            FillDC(hdc, RECT{r.left, mid, r.right, mid + 1}, GetSysColor(COLOR_MENUTEXT));
            return;
        }
        COLORREF ink = info.flags & (MF_GRAYED | MF_DISABLED) ? GetSysColor(COLOR_GRAYTEXT)
                       : selected                             ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                              : GetSysColor(COLOR_MENUTEXT);
        int check = LOWORD(GetMenuCheckMarkDimensions());
        if (!(info.flags & MF_BITMAP)) DrawMenuText(hdc, info.text, r, ink, check, check);
        int mid = (r.top + r.bottom) / 2;
        if (info.flags & MF_CHECKED) {
            // A check mark: a short stroke down and a long one up.
            for (int i = 0; i < 3; ++i)
                FillDC(hdc, RECT{r.left + 3 + i, mid + i - 1, r.left + 4 + i, mid + i + 1}, ink);
            for (int i = 0; i < 6; ++i)
                FillDC(hdc, RECT{r.left + 6 + i, mid + 1 - i, r.left + 7 + i, mid + 3 - i}, ink);
        }
        if (info.flags & MF_POPUP) {
            // The arrow of a submenu, pointing right.
            for (int i = 0; i < 4; ++i)
                FillDC(hdc,
                       RECT{r.right - check + i, mid - 3 + i, r.right - check + i + 1, mid + 4 - i},
                       ink);
        }
    }

    void Finish() {
        CloseAfter(0);
        Level& base = levels_.front();
        if (base.selected >= 0) SetMenuItemHilite(base.menu, base.selected, MF_BYPOSITION, false);
        if (base.bar) DrawMenuBar(owner_);
        if (base.window) {
            DestroyWindow(base.window);
            base.window = HWND{};
        }
        if (GetCapture()) ReleaseCapture();
        if (!IsWindow(owner_)) return;
        SendMessage(owner_, WM_MENUSELECT, 0, MAKELONG(0xFFFF, 0));
        if (choice_) PostMessage(owner_, choice_system_ ? WM_SYSCOMMAND : WM_COMMAND, *choice_, 0);
    }

    HWND owner_;
    UINT buttons_;
    MenuLoop* previous_;
    std::vector<Level> levels_;
    bool done_ = false;
    bool pressed_ = false;  // a button went down during the loop
    POINT start_;           // where the mouse was when the loop began
    std::optional<UINT> choice_;
    bool choice_system_ = false;
    std::optional<RECT> keep_;  // TrackPopupMenu's rectangle
};

LRESULT MenuWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            gdi::HDC hdc = BeginPaint(hwnd, &ps);
            if (g_loop) g_loop->Paint(hwnd, hdc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// The system menu's items enabled as the window's state allows, as the default window
// procedure keeps them.
void UpdateSystemMenu(HWND hwnd, HMENU menu) {
    Window* w = Win(hwnd);
    if (!w) return;
    bool min = w->style & WS_MINIMIZE, max = w->style & WS_MAXIMIZE;
    auto set = [&](UINT id, bool on) {
        EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    };
    set(SC_RESTORE, min || max);
    set(SC_MOVE, !max);
    set(SC_SIZE, !min && !max && (w->style & WS_THICKFRAME));
    set(SC_MINIMIZE, !min && (w->style & WS_MINIMIZEBOX));
    set(SC_MAXIMIZE, !max && (w->style & WS_MAXIMIZEBOX));
}

// The system menu below the window's system-menu box.
void TrackSystemMenu(HWND hwnd) {
    Window* w = Win(hwnd);
    // Only a top-level window with a system-menu box has a system menu.
    if (!w || (w->style & WS_CHILD) || !(w->style & WS_SYSMENU)) {
        MessageBeep(0);
        return;
    }
    HMENU sys = GetSystemMenu(hwnd, kFalse);
    if (!sys) return;
    UpdateSystemMenu(hwnd, sys);
    RECT window;
    GetWindowRect(hwnd, &window);
    RECT client;
    GetClientRect(hwnd, &client);
    POINT at{window.left + GetSystemMetrics(SM_CXFRAME),
             window.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) - 1};
    if (w->style & WS_MINIMIZE) at.y = window.top - 1;
    SendMessage(hwnd, WM_INITMENU, sys.value, 0);
    // The control-menu box shows pressed while its menu is open.
    struct Pressed {
        HWND hwnd;
        ~Pressed() { SetCaptionBoxPressed(hwnd, HTSYSMENU, false); }
    } pressed{hwnd};
    SetCaptionBoxPressed(hwnd, HTSYSMENU, true);
    MenuLoop loop(hwnd, TPM_LEFTBUTTON);
    if (loop.StartPopup(sys, at, TPM_LEFTALIGN, true, 0)) {
        loop.Run();
    }
}

bool HasMnemonic(HMENU menu, char c) {
    char want = static_cast<char>(kernel::AnsiUpperChar(static_cast<std::uint8_t>(c)));
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MenuItemInfo info;
        if (GetMenuItem(menu, i, info) && !(info.flags & (MF_OWNERDRAW | MF_BITMAP)) &&
            MenuMnemonic(info.text) == want)
            return true;
    }
    return false;
}

void TrackBar(HWND hwnd, std::optional<POINT> mouse, char mnemonic) {
    HMENU bar = GetMenu(hwnd);
    // Alt+Space is the system menu's; without a bar, Alt alone leaves the window as it is and
    // other letters beep.
    if (mnemonic == ' ') {
        TrackSystemMenu(hwnd);
        return;
    }
    if (!bar || IsIconic(hwnd)) {
        if (mnemonic) MessageBeep(0);
        return;
    }
    if (mnemonic && !HasMnemonic(bar, mnemonic)) {
        MessageBeep(0);
        return;
    }
    SendMessage(hwnd, WM_INITMENU, bar.value, 0);
    MenuLoop loop(hwnd, TPM_LEFTBUTTON);
    loop.StartBar();
    if (mouse) {
        RECT r;
        int count = GetMenuItemCount(bar);
        for (int i = 0; i < count; ++i)
            if (GetShownMenuItemRect(hwnd, bar, i, &r) && Inside(r, *mouse)) {
                loop.SelectInBar(i, true);
                break;
            }
    } else if (mnemonic) {
        loop.Mnemonic(mnemonic);
    } else {
        loop.SelectFirst();
    }
    loop.Run();  // a command chosen at once still ends through the loop, posting it
}

HWND g_alt_window;  // Alt or F10 went down on this window with no key since

}  // namespace

bool LoopMenuItemRect(HMENU menu, int pos, RECT* rect) {
    return g_loop && g_loop->LevelRect(menu, pos, rect);
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT* rect) {
    if (!IsMenu(menu) || !IsWindow(owner) || g_loop) return kFalse;
    SendMessage(owner, WM_INITMENU, menu.value, 0);
    MenuLoop loop(owner, flags, rect);
    if (!loop.StartPopup(menu, POINT{x, y}, flags, false, 0)) return kFalse;
    loop.Run();
    return kTrue;
}

LRESULT MenuBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSCOMMAND: {
            if (g_loop) return 0;
            // The menus of a child are those of the top-level window it belongs to.
            if (Window* w = Win(hwnd); w && (w->style & WS_CHILD)) {
                HWND top = TopLevelOf(hwnd);
                return top ? SendMessage(top, message, wParam, lParam) : 0;
            }
            UINT command = static_cast<UINT>(wParam) & 0xFFF0;
            if (command == SC_MOUSEMENU) {
                POINT p{static_cast<std::int16_t>(LOWORD(lParam)),
                        static_cast<std::int16_t>(HIWORD(lParam))};
                if ((wParam & 0x000F) == static_cast<WPARAM>(HTSYSMENU))
                    TrackSystemMenu(hwnd);
                else
                    TrackBar(hwnd, p, 0);
            } else if (command == SC_KEYMENU) {
                TrackBar(hwnd, std::nullopt, static_cast<char>(LOWORD(lParam)));
            }
            return 0;
        }
        case WM_SYSKEYDOWN:
            g_alt_window = (wParam == VK_MENU || wParam == VK_F10) ? hwnd : HWND{};
            return 0;
        case WM_SYSKEYUP:
            if ((wParam == VK_MENU || wParam == VK_F10) && g_alt_window == hwnd) {
                g_alt_window = HWND{};
                SendMessage(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
            }
            return 0;
        case WM_SYSCHAR:
            g_alt_window = HWND{};
            // Alt and a character is the menus'; a system character without Alt (keys while no
            // window has the focus) only beeps. Alt+Tab and Alt+Esc switch tasks elsewhere.
            if (!(lParam & kKeyAltDown))
                MessageBeep(0);
            else if (wParam != '\t' && wParam != VK_ESCAPE)
                SendMessage(hwnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<WORD>(wParam & 0xFF));
            return 0;
        case WM_NCPAINT: {
            RECT bar = MenuBarRect(hwnd);
            if (bar.right <= bar.left) return 0;
            gdi::HDC hdc = GetWindowDC(hwnd);
            FillDC(hdc, bar, GetSysColor(COLOR_MENU));
            HMENU menu = GetMenu(hwnd);
            std::vector<RECT> items = LayoutBar(hwnd);
            for (std::size_t i = 0; i < items.size(); ++i) {
                MenuItemInfo info;
                GetMenuItem(menu, static_cast<int>(i), info);
                bool lit = info.flags & MF_HILITE;
                if (lit) FillDC(hdc, items[i], GetSysColor(COLOR_HIGHLIGHT));
                if (info.flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) continue;
                COLORREF ink = info.flags & (MF_GRAYED | MF_DISABLED) ? GetSysColor(COLOR_GRAYTEXT)
                               : lit ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                     : GetSysColor(COLOR_MENUTEXT);
                DrawMenuText(hdc, info.text, items[i], ink, kMenuBarPadding, 0);
            }
            ReleaseDC(hwnd, hdc);
            return 0;
        }
        default:
            return 0;
    }
}

namespace {

// The menus answer for the default window procedure from the start.
const bool kRegistered = [] {
    SetMenuBarHandler(MenuBarProc);
    return true;
}();

}  // namespace

}  // namespace merok::user
