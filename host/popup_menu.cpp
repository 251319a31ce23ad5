// Popup menus with an owner-drawn title. The title's text stays here while its menu runs (an
// item's data is 32 bits, too small for the text's address).
#include "qrlhost/popup_menu.h"

#include <string>

#include "platform/gdi/gdi.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/focus.h"
#include "platform/user/menu.h"
#include "platform/user/menu_window.h"
#include "platform/user/resource.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window_pos.h"
#include "qrlhost/device.h"

namespace user = merok::user;
namespace gdi = merok::gdi;
using merok::kernel::RECT;
using merok::kernel::RGB;

namespace {

// The measure and draw calls below know the title by this ID, so another owner-drawn item with ID
// 0 would be treated as the title.
constexpr user::UINT kTitleId = 0;
constexpr int kTitleExtraHeight = 5;
constexpr user::UINT kItemTextFormat = gdi::DT_VCENTER;
// Set before the menu is tracked, read while it is measured and drawn, and cleared afterwards. It
// holds one title at a time.
std::string g_title;

int CheckMarkWidth() {
    // The low word is the mark's width, the high word its height.
    return static_cast<int>(user::GetMenuCheckMarkDimensions() & 0xFFFF);
}

void Line(gdi::HDC hdc, int x0, int x1, int y, merok::kernel::COLORREF color) {
    auto pen = gdi::CreatePen(gdi::PS_SOLID, 1, color);
    auto old = gdi::SelectObject(hdc, pen);
    gdi::MoveTo(hdc, x0, y);
    gdi::LineTo(hdc, x1, y);
    // The pen must leave the DC before it is deleted, as GDI does not delete a selected object.
    gdi::SelectObject(hdc, old);
    gdi::DeleteObject(pen);
}

// An item's face through a device: light grey, and a white and grey checkerboard while the
// item is not selected.
void FillItem(gdi::HDC hdc, const RECT& rc, bool selected) {
    Device device;
    DEVICESETCONTEXT(&device, nullptr, hdc);
    DEVICESETBACKMODE(&device, kBackOpaque);
    DEVICESETBACKCOLOR(&device, RGB(192, 192, 192));
    DEVICESETFORECOLOR(&device, RGB(255, 255, 255));
    if (!selected) DEVICESETBACKPATTERN(&device, kPattern253);
    DEVICESETPEN(&device, kPenNull, 0, 0);
    // A box without a pen leaves its right and bottom edges out.
    const DeviceShape shape{static_cast<std::int16_t>(rc.left), static_cast<std::int16_t>(rc.top),
                            static_cast<std::int16_t>(rc.right + 1),
                            static_cast<std::int16_t>(rc.bottom + 1)};
    // For an item from 0,0 to 100,20 the shape ends at 101,21, so the edges left out fall outside
    // the item.
    DEVICERENDERBOX(&device, &shape);
    DEVICESETCONTEXT(&device, nullptr, gdi::HDC{});
}

void Fill(gdi::HDC hdc, const RECT& rc, merok::kernel::COLORREF color) {
    auto brush = gdi::CreateSolidBrush(color);
    gdi::FillRect(hdc, rc, brush);
    gdi::DeleteObject(brush);
}

void DrawItemText(gdi::HDC hdc, const RECT& item, const std::string& text) {
    // Keeps a one-pixel margin and room for a check mark on the left. With a mark 15 wide, an item
    // from 0,0 to 100,20 gives the text the box 16,1 to 99,19.
    RECT rc{item.left + 1 + CheckMarkWidth(), item.top + 1, item.right - 1, item.bottom - 1};
    gdi::SetBkMode(hdc, gdi::TRANSPARENT);
    gdi::SetTextColor(hdc, RGB(0, 0, 0));
    gdi::DrawText(hdc, text, &rc, kItemTextFormat);
}

// Whether the designer is designing the active screen (its title shows red).
bool DesigningActiveScreen() {
    const auto active = user::GetActiveWindow().value;
    // Without the null test, having no active window would match an active_screen_window of zero.
    return active && active == UtilGetAppGlobals()->active_screen_window &&
           UtilGetAppGlobals()->screen_in_design;
}

}  // namespace

extern "C" {

std::int16_t QLPOPUPMENUCALL(user::HINSTANCE instance, const char* menu_name, user::HWND hwnd,
                             const merok::kernel::POINT* point, const char* title) {
    if (!menu_name || !point) return 0;
    user::HMENU menu = user::LoadMenu(instance, menu_name);
    if (!menu) return 0;
    user::HMENU popup = user::GetSubMenu(menu, 0);
    merok::kernel::POINT at = *point;
    // Tracking takes screen coordinates. The conversion works on a copy, so the caller's point
    // stays as it was.
    user::ClientToScreen(hwnd, &at);
    const int bar = user::GetSystemMetrics(user::SM_CYMENU);
    // With a bar 20 high the menu opens 10 above the point, or 30 with a title, which makes up for
    // the row the title adds on top.
    int raise = bar / 2;
    if (title && popup) {
        g_title = title;
        user::InsertMenu(popup, 0, user::MF_BYPOSITION | user::MF_OWNERDRAW, kTitleId, nullptr);
        raise = bar * 3 / 2;
    }
    // This returns once the menu has closed. The title is measured and drawn meanwhile, so g_title
    // cannot be cleared earlier.
    if (popup)
        user::TrackPopupMenu(popup, user::TPM_RIGHTBUTTON, at.x, at.y - raise, 0, hwnd, nullptr);
    g_title.clear();
    // Destroying the loaded menu also destroys its submenu, with the title inserted there.
    return static_cast<std::int16_t>(user::DestroyMenu(menu));
}

std::int16_t QLPOPUPMEASUREPOPUPMENUITEM(user::MEASUREITEMSTRUCT* item) {
    if (!item || item->itemID != kTitleId) return 0;
    // A measure request brings no DC, so an information context stands in. It needs the font that
    // the draw call selects, or the width would not fit the drawn title.
    gdi::HDC ic = gdi::CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    auto old = gdi::SelectObject(ic, gdi::GetStockObject(gdi::SYSTEM_FONT));
    merok::kernel::SIZE size{};
    gdi::GetTextExtentPoint(ic, g_title, &size);
    gdi::SelectObject(ic, old);
    gdi::DeleteDC(ic);
    // A text of 80 by 16 with a mark 15 wide makes an item of 95 by 21.
    item->itemWidth = static_cast<user::UINT>(size.cx + CheckMarkWidth());
    item->itemHeight = static_cast<user::UINT>(size.cy + kTitleExtraHeight);
    return 1;
}

std::int16_t QLPOPUPDRAWPOPUPMENUITEM(const user::DRAWITEMSTRUCT* item) {
    if (!item) return 0;
    const bool whole = item->itemAction & user::ODA_DRAWENTIRE;
    // A mere change of selection repaints the other items but not the title, whose look does not
    // depend on it.
    const bool selection = (item->itemAction & user::ODA_SELECT) && item->itemID != kTitleId;
    if (!whole && !selection) return 0;
    gdi::HDC hdc = item->hDC;
    auto old_font = gdi::SelectObject(hdc, gdi::GetStockObject(gdi::SYSTEM_FONT));
    const RECT& rc = item->rcItem;
    if (item->itemID == kTitleId) {
        Fill(hdc, rc, DesigningActiveScreen() ? RGB(255, 0, 0) : RGB(255, 255, 0));
        DrawItemText(hdc, rc, g_title);
        Line(hdc, rc.left, rc.right, rc.bottom - 1, RGB(0, 0, 0));
    } else {
        const bool selected = item->itemState & user::ODS_SELECTED;
        FillItem(hdc, rc, selected);
        // The edge lines come after the fill, which would otherwise cover them.
        Line(hdc, rc.left, rc.right, rc.top, selected ? RGB(128, 128, 128) : RGB(255, 255, 255));
        Line(hdc, rc.left, rc.right, rc.bottom - 1, RGB(192, 192, 192));
    }
    gdi::SelectObject(hdc, old_font);
    return 1;
}

}  // extern "C"
