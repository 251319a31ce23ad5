/*
 * Keeps the icon list of a ManagerRecord, the scroll bars and the picture on screen in step.
 * Changes to the icons, the selection or a file's presence alter the record and invalidate cells;
 * PaintDesktop later draws from the record, in desktop coordinates shifted by the scroll
 * positions. The cell size has to be computed before labels are cut or cells drawn, since both use
 * it. The record's font is made on first use and serves both measuring and painting, so a cut
 * label is drawn in the font it was measured with. FreeDesktop gives back the icons and that font.
 */
#include "manager/manager_window.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "manager/desktop_file.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw_text.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/lines.h"
#include "platform/gdi/mapping.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/menu.h"
#include "platform/user/menu_window.h"
#include "platform/user/message_box.h"
#include "platform/user/painting.h"
#include "platform/user/resource.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window_pos.h"
#include "qrlhost/container.h"
#include "qrlhost/device.h"
#include "qrlhost/fonts.h"

namespace merok::manager {

namespace {

using gdi::HDC;

constexpr user::DWORD kRopDestAndPattern = 0x00A000C9;
// One 16-bit word for each row although the pattern is 8 pixels wide: CreateBitmap reads
// monochrome rows padded to a word.
constexpr std::array<std::uint16_t, 8> kHatchRows = {0x55, 0xFF, 0xAA, 0xFF,
                                                     0x55, 0xFF, 0xAA, 0xFF};
constexpr kernel::COLORREF kLabelColor = kernel::RGB(0, 0, 225);

// Makes the font at the first call and keeps it in the record, which owns it until FreeDesktop.
// Callers select it and must select the old font back, but never delete it.
gdi::HFONT ManagerFont(ManagerRecord& record) {
    if (!record.font) {
        gdi::LOGFONT log;
        log.lfHeight = 13;
        log.lfWidth = 5;
        log.lfWeight = 400;
        log.lfPitchAndFamily = 0x20;
        std::strcpy(log.lfFaceName, "Helv");
        record.font = gdi::CreateFontIndirect(log);
    }
    return record.font;
}

// The error_code overload answers false for a path that cannot be examined instead of throwing.
bool FileThere(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Measures the font selected in hdc at the time, so the manager font has to be selected first.
int LineHeight(HDC hdc) {
    gdi::TEXTMETRIC metrics;
    gdi::GetTextMetrics(hdc, &metrics);
    return metrics.tmHeight;
}

}  // namespace

void ComputeIconCell(ManagerRecord& record) {
    ComputeIconCell(record, user::GetSystemMetrics(user::SM_CXICON),
                    user::GetSystemMetrics(user::SM_CYICON));
}

void MakeIconLabel(ManagerRecord& record, DesktopIcon& icon) {
    HDC hdc = user::GetDC(user::HWND{});
    const gdi::HGDIOBJ old = gdi::SelectObject(hdc, ManagerFont(record));
    // The low word of GetTextExtent is the width. The limit is 20 less than the cell, tighter than
    // the rectangle PaintDesktop gives the label, which is 10 less: a cell 100 wide cuts at 80 and
    // draws in 90.
    icon.label = CutLabel(icon.path, record.cell_width - 20, [hdc](const std::string& text) {
        return static_cast<int>(gdi::GetTextExtent(hdc, text) & 0xFFFF);
    });
    // The font must leave the context before the context is released, as the record goes on using
    // it.
    gdi::SelectObject(hdc, old);
    user::ReleaseDC(user::HWND{}, hdc);
}

// Compares icon pointers, not paths; without a selection the answer is false, so applications that
// have no icon do not match a null selection.
bool IsSelectedIconOpen(const ManagerRecord& record) {
    return record.selected &&
           std::any_of(record.applications.begin(), record.applications.end(),
                       [&](const ApplicationRecord* a) { return a->desktop_icon == record.selected; });
}

void InvalidateIconCell(const ManagerRecord& record, const DesktopIcon& icon) {
    if (!record.window) return;
    const user::RECT cell = IconWindowRect(record, icon);
    // Erasing is needed because PaintDesktop does not fill a cell's background: text is drawn
    // transparently and the hatch only combines with what is there, so old content would show
    // through.
    user::InvalidateRect(record.window, &cell, kernel::kTrue);
}

DesktopIcon* AddDesktopIcon(ManagerRecord& record, user::HWND window, const char* path) {
    auto* icon = new (std::nothrow) DesktopIcon;
    if (!icon) return nullptr;
    QLINITPICTURE(&icon->picture);
    icon->serial = ++record.icon_serial;
    icon->path = path;
    // The place is chosen before the icon joins the list, and the grid is rebuilt only afterwards,
    // so that the rebuilt grid can include the new icon.
    const bool grew = PlaceNewIcon(record, *icon);
    record.icons.push_back(icon);
    if (grew) RebuildIconGrid(record);
    if (icon->found) ReadIconFromApplication(icon->path.c_str(), icon->title, &icon->picture);
    MakeIconLabel(record, *icon);
    // Passing the icon moves the bars to its place, so the positions in the record can change;
    // that is why the whole window is invalidated next and not just one cell.
    UpdateScrollBars(window, record, icon, 3);
    if (window) user::InvalidateRect(window, nullptr, kernel::kFalse);
    record.desktop_changed = 1;
    return icon;
}

// An icon that is not in the list is left alone. Otherwise it is freed here, and the caller's
// pointer is dead afterwards.
void RemoveDesktopIcon(ManagerRecord& record, user::HWND window, DesktopIcon* icon) {
    auto at = std::find(record.icons.begin(), record.icons.end(), icon);
    if (at == record.icons.end()) return;
    // Has to come before the icon is freed, because the rectangle is worked out from the icon
    // itself.
    InvalidateIconCell(record, *icon);
    record.icons.erase(at);
    // The selection is a bare pointer into the list, so it is cleared before the icon it points to
    // is freed.
    if (record.selected == icon) record.selected = nullptr;
    FreeDesktopIcon(icon);
    RebuildIconGrid(record);
    UpdateScrollBars(window, record, nullptr, 3);
    record.desktop_changed = 1;
}

// Invalidates the cell that loses the sunken frame and the one that gains it; null just clears the
// selection. Neither the scroll position nor desktop_changed is touched.
void SelectIcon(ManagerRecord& record, DesktopIcon* icon) {
    if (record.selected && record.selected != icon) InvalidateIconCell(record, *record.selected);
    record.selected = icon;
    if (icon) InvalidateIconCell(record, *icon);
}

bool CheckIconFile(ManagerRecord& record, DesktopIcon& icon) {
    const std::uint16_t found = FileThere(icon.path) ? 1 : 0;
    // Only a change invalidates the cell, so repeated checks cause no flicker; the new state
    // decides whether PaintDesktop hatches the cell.
    if (found != icon.found) {
        icon.found = found;
        InvalidateIconCell(record, icon);
    }
    return found != 0;
}

bool CheckApplicationFile(user::HWND owner, const char* path, std::uint16_t report) {
    const bool valid = CONTAINERISVALID(path) != 0;
    if (valid || !report) return valid;
    char text[600];
    // The path is cut if the text would pass the 600 bytes; snprintf still ends it with a NUL.
    std::snprintf(text, sizeof text, "%s does not exist or is not a valid Merok Dravi Jor file.",
                  path);
    user::MessageBox(user::HwndImage(owner), text, "Dravi Jor", user::MB_OK);
    return false;
}

void UpdateScrollBars(user::HWND window, ManagerRecord& record, DesktopIcon* icon, int which) {
    if (!window) return;
    user::RECT client;
    user::GetClientRect(window, &client);
    auto update = [&](int bar, int step, int highest, int extent, int icon_place,
                      std::int16_t& position) {
        const int total = step * (highest + 1);
        // The maximum counts the steps needed to uncover the hidden part, rounded up so that the
        // last cell can be shown whole. With a step of 80, highest column 9 and a client width of
        // 500, the total is 800 and the maximum (300 + 79) / 80 = 4. If everything fits it is 0.
        const int maximum = extent < total ? (total - extent + step - 1) / step : 0;
        // With an icon the redraw is left to SetScrollPos on the next line, so the bar is drawn
        // once.
        user::SetScrollRange(window, bar, 0, maximum, icon ? kernel::kFalse : kernel::kTrue);
        if (icon) user::SetScrollPos(window, bar, icon_place, kernel::kTrue);
        // Read back instead of stored directly, because the bar holds the position to its range:
        // column 9 with a maximum of 4 ends at 4, and a shrunken range can lower the position
        // without an icon too.
        position = static_cast<std::int16_t>(user::GetScrollPos(window, bar));
    };
    if (which == 0 || which == 3)
        update(user::SB_HORZ, ColumnStep(record), record.highest_column, client.right,
               icon ? icon->column : 0, record.scroll_column);
    if (which == 1 || which == 3)
        update(user::SB_VERT, RowStep(record), record.highest_row, client.bottom,
               icon ? icon->row : 0, record.scroll_row);
}

void ScrollIconIntoView(ManagerRecord& record, const DesktopIcon& icon) {
    if (!record.window) return;
    user::RECT client;
    user::GetClientRect(record.window, &client);
    bool changed = false;
    // The centre in client coordinates. With a step of 80, column 6 and scroll position 0 it is
    // 480 + 40 = 520, outside a client 500 wide, so the view moves. An icon cut at the edge but
    // with its centre visible stays where it is.
    const int cx = ColumnStep(record) * (icon.column - record.scroll_column) + ColumnStep(record) / 2;
    if (cx > client.right || cx < 0) {
        record.scroll_column = icon.column;
        user::SetScrollPos(record.window, user::SB_HORZ, icon.column, kernel::kTrue);
        changed = true;
    }
    const int cy = RowStep(record) * (icon.row - record.scroll_row) + RowStep(record) / 2;
    if (cy > client.bottom || cy < 0) {
        record.scroll_row = icon.row;
        user::SetScrollPos(record.window, user::SB_VERT, icon.row, kernel::kTrue);
        changed = true;
    }
    if (changed) user::InvalidateRect(record.window, nullptr, kernel::kTrue);
}

// Light and shade are swapped between the two looks: raised has white at the top left and gray at
// the bottom right, sunken has black with an inner gray line at the top left and white at the
// bottom right.
void DrawCellFrame(HDC hdc, const user::RECT& cell, bool sunken) {
    const gdi::HPEN white = gdi::CreatePen(gdi::PS_SOLID, 1, kernel::RGB(255, 255, 255));
    const gdi::HPEN gray = gdi::CreatePen(gdi::PS_SOLID, 1, kernel::RGB(128, 128, 128));
    const gdi::HPEN black = gdi::CreatePen(gdi::PS_SOLID, 1, kernel::RGB(0, 0, 0));
    const gdi::HGDIOBJ old = gdi::SelectObject(hdc, sunken ? black : white);
    const int r = cell.right - 1, b = cell.bottom - 1;
    auto top_left = [&](int inset) {
        gdi::MoveTo(hdc, cell.left + inset, b - inset);
        gdi::LineTo(hdc, cell.left + inset, cell.top + inset);
        // LineTo leaves out its end point, so the line aims one pixel further: with r at 99 and no
        // inset it goes to 100 and last paints 99. The right edge below ends at top - 1 for the
        // same reason.
        gdi::LineTo(hdc, r - inset + 1, cell.top + inset);
    };
    top_left(0);
    if (sunken) {
        gdi::SelectObject(hdc, gray);
        top_left(1);
    }
    gdi::SelectObject(hdc, sunken ? white : gray);
    gdi::MoveTo(hdc, cell.left, b);
    gdi::LineTo(hdc, r, b);
    gdi::LineTo(hdc, r, cell.top - 1);
    // The pens can be deleted only once none of them is selected in hdc.
    gdi::SelectObject(hdc, old);
    gdi::DeleteObject(white);
    gdi::DeleteObject(gray);
    gdi::DeleteObject(black);
}

void PaintDesktop(ManagerRecord& record, HDC hdc, const user::RECT& paint_rect) {
    const int ox = record.scroll_column * ColumnStep(record);
    const int oy = record.scroll_row * RowStep(record);
    // From here cells are drawn at desktop coordinates. With a scroll position of 2 and a step of
    // 80 the origin is 160, so column 2 starts where the client area does. The paint rectangle is
    // shifted likewise to be comparable with the cells, and hdc keeps this origin on return.
    gdi::SetWindowOrg(hdc, ox, oy);
    user::RECT paint = paint_rect;
    paint.left += ox;
    paint.right += ox;
    paint.top += oy;
    paint.bottom += oy;
    const int icon_width = user::GetSystemMetrics(user::SM_CXICON);
    const gdi::HGDIOBJ old_font = gdi::SelectObject(hdc, ManagerFont(record));
    gdi::SetBkMode(hdc, gdi::TRANSPARENT);
    const int line = LineHeight(hdc);
    for (DesktopIcon* icon : record.icons) {
        const user::RECT cell = IconCellRect(record, icon->column, icon->row);
        if (cell.right - 1 <= paint.left || cell.left >= paint.right ||
            cell.bottom - 1 <= paint.top || cell.top >= paint.bottom)
            continue;
        DrawCellFrame(hdc, cell, icon == record.selected);
        gdi::HBITMAP bitmap = icon->picture.bitmap;
        // Holds only the stand-by bitmap loaded for this icon, which is deleted after drawing; the
        // icon's own picture is left alone.
        gdi::HBITMAP loaded;
        if (icon->picture.kind == kPictureNone || !bitmap) {
            loaded = user::LoadBitmap(record.instance, "MgrIconBitmap");
            bitmap = loaded;
        }
        int bitmap_bottom = cell.top + 5;
        if (bitmap) {
            gdi::BITMAP info;
            gdi::GetObject(bitmap, &info);
            const HDC memory = gdi::CreateCompatibleDC(hdc);
            const gdi::HGDIOBJ old_bitmap = gdi::SelectObject(memory, bitmap);
            // Centres a system icon's width, not the bitmap's: a cell 100 wide and an icon width
            // of 32 give an offset of 34.
            const int x = cell.left + (record.cell_width - icon_width) / 2;
            gdi::BitBlt(hdc, x, cell.top + 5, info.bmWidth, info.bmHeight, memory, 0, 0,
                        gdi::SRCCOPY);
            gdi::SelectObject(memory, old_bitmap);
            gdi::DeleteDC(memory);
            bitmap_bottom += info.bmHeight;
        }
        if (loaded) gdi::DeleteObject(loaded);
        gdi::SetTextColor(hdc, kernel::RGB(0, 0, 0));
        // Room for two lines below the bitmap; DrawText clips what runs over, so a long title does
        // not reach further down.
        user::RECT title{cell.left + 5, bitmap_bottom + 7, cell.right - 5, bitmap_bottom + 7 + 2 * line};
        gdi::DrawText(hdc, icon->title, &title, gdi::DT_CENTER | gdi::DT_WORDBREAK | gdi::DT_NOPREFIX);
        if (record.show_file_names) {
            gdi::SetTextColor(hdc, kLabelColor);
            user::RECT label{cell.left + 5, cell.bottom - line - 5, cell.right - 5, cell.bottom - 5};
            gdi::DrawText(hdc, icon->label, &label,
                          gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_CENTER | gdi::DT_NOPREFIX);
        }
        // Comes last so that the hatch covers frame, picture and texts alike. The brush is
        // deselected before it is deleted.
        if (!icon->found) {
            const gdi::HBITMAP pattern = gdi::CreateBitmap(8, 8, 1, 1, kHatchRows.data());
            const gdi::HBRUSH brush = gdi::CreatePatternBrush(pattern);
            const gdi::HGDIOBJ old_brush = gdi::SelectObject(hdc, brush);
            gdi::PatBlt(hdc, cell.left, cell.top, record.cell_width, record.cell_height,
                        kRopDestAndPattern);
            gdi::SelectObject(hdc, old_brush);
            gdi::DeleteObject(brush);
            gdi::DeleteObject(pattern);
        }
    }
    gdi::SelectObject(hdc, old_font);
}

void FitManagerToMenu(ManagerRecord& record, user::HWND window) {
    const user::HMENU bar = user::GetMenu(window);
    const HDC hdc = user::GetDC(window);
    const auto width_of = [hdc](const std::string& text) {
        return static_cast<int>(gdi::GetTextExtent(hdc, text) & 0xFFFF);
    };
    // Stands for the space around each menu text, two blanks on either side.
    const int blanks = 2 * width_of("  ");
    int width = 0;
    for (int i = 0, n = user::GetMenuItemCount(bar); i < n; ++i) {
        char text[51] = "";
        user::GetMenuString(bar, static_cast<user::UINT>(i), text, sizeof text, user::MF_BYPOSITION);
        width += width_of(text) + blanks;
    }
    user::ReleaseDC(window, hdc);
    const auto round_up = [](int value, int step) { return (value + step - 1) / step * step; };
    // The height is taken from the unrounded width, so it must be computed before width is
    // overwritten. A width of 430 with steps of 80 and 70 gives 480 wide and 490 high.
    const int height = round_up(width, RowStep(record));
    width = round_up(width, ColumnStep(record));
    user::RECT frame;
    user::GetWindowRect(window, &frame);
    user::MoveWindow(window, frame.left, frame.top, width, height, kernel::kTrue);
    user::GetWindowRect(window, &record.saved_rect);
}

void StoreDisplayMetrics() {
    ApplicationGlobals* g = UtilGetAppGlobals();
    // An information context is enough, since the display is only queried and nothing is drawn.
    const HDC ic = gdi::CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    const auto caps = [ic](int index) { return static_cast<std::uint16_t>(gdi::GetDeviceCaps(ic, index)); };
    g->logpixels_x = caps(gdi::LOGPIXELSX);
    g->logpixels_y = caps(gdi::LOGPIXELSY);
    g->horz_size = caps(gdi::HORZSIZE);
    g->vert_size = caps(gdi::VERTSIZE);
    g->horz_res = caps(gdi::HORZRES);
    g->vert_res = caps(gdi::VERTRES);
    gdi::DeleteDC(ic);
}

void BuildScreenFontList() {
    ApplicationGlobals* g = UtilGetAppGlobals();
    // The device only carries the list between the calls; what it holds at the end must be stored
    // back, or the globals would keep the earlier value.
    Device device{};
    DEVICESETINFOCONTEXT(&device, g->font_list, 1);
    QLFONTCREATELIST(&device);
    DEVICESETINFOCONTEXT(&device, device.font_list, 0);
    g->font_list = device.font_list;
}

void FreeDesktop(ManagerRecord& record) {
    for (DesktopIcon* icon : record.icons) FreeDesktopIcon(icon);
    record.icons.clear();
    // Selection and font handle are reset along with the list, so nothing points to freed objects,
    // a second call finds nothing to free, and ManagerFont would make a new font.
    record.selected = nullptr;
    if (record.font) gdi::DeleteObject(record.font);
    record.font = gdi::HFONT{};
}

}  // namespace merok::manager
