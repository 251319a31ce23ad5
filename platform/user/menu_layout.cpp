/*
 * Computes where menu items lie and draws their text. LayoutPopup first measures all items, then
 * stacks them at one common width; LayoutBar places items from left to right and afterwards moves
 * the help group to the right end. Both answer one rectangle per item in menu order, so an index
 * into the result is also the item's position in the menu. Widths come from MenuTextWidth, which
 * measures on a display context of its own and so needs no window.
 */
#include "platform/user/menu_layout.h"

#include <algorithm>
#include <string>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw_text.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/kernel/ansi.h"
#include "platform/user/dispatch.h"
#include "platform/user/frame_metrics.h"
#include "platform/user/menu.h"
#include "platform/user/menu_window.h"
#include "platform/user/messages.h"
#include "platform/user/owner_draw.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window.h"
#include "platform/user/window_manager.h"
#include "platform/user/window_store.h"

namespace merok::user {
namespace {

// The space between a text and its shortcut, and a separator's width on the bar.
constexpr int kCharWidth = kMenuBarPadding;

int CheckWidth() {
    return LOWORD(GetMenuCheckMarkDimensions());
}

// The text as shown: a mnemonic's '&' dropped, "&&" one '&'.
std::string Shown(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The character after an '&' is copied without being examined: "&File" gives "File" and "A
        // && B" gives "A & B". An '&' at the very end has nothing after it and is kept.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// An information context of the display with the system font selected.
class SystemFontIC {
public:
    // Creation can fail and leave a null handle; MenuTextWidth then answers 0.
    SystemFontIC() : hdc_(gdi::CreateIC("DISPLAY", nullptr, nullptr, nullptr)) {
        if (hdc_) gdi::SelectObject(hdc_, gdi::GetStockObject(gdi::SYSTEM_FONT));
    }
    ~SystemFontIC() {
        if (hdc_) gdi::DeleteDC(hdc_);
    }
    // Copying is ruled out because two owners would delete the same context twice.
    SystemFontIC(const SystemFontIC&) = delete;
    SystemFontIC& operator=(const SystemFontIC&) = delete;
    gdi::HDC get() const { return hdc_; }

private:
    gdi::HDC hdc_;
};

}  // namespace

int MenuTextWidth(std::string_view text) {
    SystemFontIC ic;
    return ic.get() ? LOWORD(gdi::GetTextExtent(ic.get(), Shown(text))) : 0;
}

// Label and shortcut are drawn into the same rectangle, one aligned left and one right, so
// "Open\tCtrl+O" needs no column position. The text goes to DrawText with its '&' still in place,
// since that is what marks the underlined letter.
void DrawMenuText(gdi::HDC hdc, std::string_view text, const RECT& rect, COLORREF colour,
                  int left_margin, int right_margin) {
    // Restored at the end, so the caller's font, background mode and text colour survive the call.
    int saved = gdi::SaveDC(hdc);
    gdi::SelectObject(hdc, gdi::GetStockObject(gdi::SYSTEM_FONT));
    gdi::SetBkMode(hdc, gdi::TRANSPARENT);
    gdi::SetTextColor(hdc, colour);
    std::size_t tab = text.find('\t');
    RECT r{rect.left + left_margin, rect.top, rect.right - right_margin, rect.bottom};
    gdi::DrawText(hdc, text.substr(0, tab), &r,
                  gdi::DT_LEFT | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
    if (tab != std::string_view::npos)
        gdi::DrawText(hdc, text.substr(tab + 1), &r,
                      gdi::DT_RIGHT | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
    gdi::RestoreDC(hdc, saved);
}

// "Save && E&xit" gives 'X': the doubled '&' is stepped over as a pair, so its second half is not
// taken for a mnemonic's mark. The loop stops one short of the end, which makes a trailing '&'
// count for nothing.
char MenuMnemonic(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(kernel::AnsiUpperChar(static_cast<std::uint8_t>(text[i + 1])));
    }
    return 0;
}

PopupLayout LayoutPopup(HMENU menu, HWND owner) {
    PopupLayout out;
    int height = GetSystemMetrics(SM_CYMENU);
    int count = GetMenuItemCount(menu);
    std::vector<SIZE> sizes;
    int label = 0, shortcut = 0;
    for (int i = 0; i < count; ++i) {
        MenuItemInfo info;
        GetMenuItem(menu, i, info);
        // Text items keep width 0 here; their room is counted through label and shortcut below.
        SIZE s{0, height};
        if (info.flags & MF_SEPARATOR) {
            s.cy = height / 2;
        } else if (info.flags & MF_OWNERDRAW) {
            MEASUREITEMSTRUCT mi;
            mi.CtlType = ODT_MENU;
            mi.itemID = info.id;
            mi.itemData = info.data;
            // The usual height is filled in before asking, so an owner that sets only the width
            // gets a normal row.
            mi.itemHeight = static_cast<UINT>(height);
            SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mi));
            s = SIZE{static_cast<int>(mi.itemWidth), static_cast<int>(mi.itemHeight)};
        } else {
            std::string_view text = info.text;
            std::size_t tab = text.find('\t');
            // A bitmap item also comes this way; its text is empty, so it adds no width.
            label = std::max(label, MenuTextWidth(text.substr(0, tab)));
            if (tab != std::string_view::npos)
                shortcut = std::max(shortcut, MenuTextWidth(text.substr(tab + 1)));
        }
        sizes.push_back(s);
    }
    // The widest label and the widest shortcut are added even if they belong to different items,
    // so the two columns never overlap. With a label of 60 and a shortcut of 40 this is 14 + 60 +
    // 14 + 40 + 14 = 142; without shortcuts it is 88.
    int text_width =
        CheckWidth() + label + (shortcut ? 2 * kCharWidth + shortcut : 0) + CheckWidth();
    int width = text_width;
    // An owner-drawn item wider than the text columns widens the whole menu.
    for (const SIZE& s : sizes) width = std::max(width, s.cx);
    int y = 0;
    for (const SIZE& s : sizes) {
        out.items.push_back(RECT{0, y, width, y + s.cy});
        y += s.cy;
    }
    // A menu with no items, or a dead one (count -1), still has a width here but no rectangles;
    // the menu loop checks for the empty list and does not open it.
    out.client = SIZE{width, y};
    return out;
}

RECT MenuBarRect(HWND hwnd) {
    Window* w = Win(hwnd);
    if (!w || !HasMenuBar(w)) return RECT{};
    const FrameMetrics& m = Frame();
    // The scroll bar styles are masked out so that the bar spans the full width between the
    // frame's sides.
    RECT f = FrameInsets(w->style & ~(WS_VSCROLL | WS_HSCROLL), w->ex_style, false);
    // Worked upwards from the client area, leaving one border's height between: with client.top
    // 42, a menu height of 19 and a border of 1, the bar runs from 22 to 41.
    int top = w->client.top - m.cy_menu - m.cy_border;
    return RECT{f.left, top, Width(w->rect) - f.right, top + m.cy_menu};
}

std::vector<RECT> LayoutBar(HWND hwnd) {
    std::vector<RECT> out;
    RECT bar = MenuBarRect(hwnd);
    HMENU menu = GetMenu(hwnd);
    int count = GetMenuItemCount(menu);
    int x = bar.left;
    int help_from = -1;
    for (int i = 0; i < count; ++i) {
        MenuItemInfo info;
        GetMenuItem(menu, i, info);
        // Only the first MF_HELP item sets the start of the group; those after it move along
        // whether or not they have the flag.
        if ((info.flags & MF_HELP) && help_from < 0) help_from = i;
        int width =
            info.flags & MF_SEPARATOR ? kCharWidth : MenuTextWidth(info.text) + 2 * kMenuBarPadding;
        out.push_back(RECT{x, bar.top, x + width, bar.bottom});
        x += width;
    }
    // Items from the first MF_HELP one on stand at the right end of the bar.
    if (help_from >= 0 && x < bar.right) {
        // If the items end at 180 and the bar at 300, the group moves by 120 and its last item
        // ends at 300. When the row already fills the bar nothing moves, and items may run past
        // its right edge.
        int shift = bar.right - x;
        for (std::size_t i = static_cast<std::size_t>(help_from); i < out.size(); ++i) {
            out[i].left += shift;
            out[i].right += shift;
        }
    }
    return out;
}

}  // namespace merok::user
