/*
 * Handles the messages of the manager window: painting, scrolling, selecting and dragging icons,
 * menus, timers and help. DesktopWindowMessage is the entry; true means handled, with the answer
 * in *result, and false leaves the message to the caller's further processing. The mouse cases
 * share g_mouse: a press records the icon and point, a long enough move starts a drag, and the
 * release drops the icon. MenuSelect remembers the highlighted command, MenuIdle turns F1 into
 * help mode, and HelpModeCommand must be asked before a command is carried out. Scroll positions
 * are whole columns and rows kept in the ManagerRecord.
 */
#include "manager/manager_messages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "manager/desktop_file.h"
#include "manager/manager_commands.h"
#include "manager/manager_window.h"
#include "manager/program.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/lines.h"
#include "platform/gdi/objects.h"
#include "manager/command_line.h"
#include "platform/outside/qrlappl/qrlappl.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/cursor.h"
#include "platform/user/cursor_create.h"
#include "platform/user/drop.h"
#include "platform/user/focus.h"
#include "platform/user/hooks.h"
#include "platform/user/keyboard.h"
#include "platform/user/menu.h"
#include "platform/user/menu_window.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/resource.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/sys_colors.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlhost/intl.h"
#include "qrlhost/popup_menu.h"

namespace merok::manager {

namespace {

using user::HWND;
using user::LRESULT;

// In pixels, on either axis: from a press at (100, 100), a move to (107, 93) is still a click, and
// one to (108, 100) starts a drag.
constexpr int kDragThreshold = 8;

// The mouse: one press, one drag at a time.
struct MouseState {
    // Set only when the press hit an icon, so a drag cannot start from the empty desktop.
    bool button_down = false;
    bool dragging = false;
    user::POINT press{};
    // The icon whose file check failed at the press; it is reported when the button is released.
    DesktopIcon* missing_at_press = nullptr;
    // Not owned; DropIcon sets it back to null.
    DesktopIcon* dragged = nullptr;
    // In client pixels, as last drawn. It may change only between an erasing and a drawing call of
    // DrawDragOutline.
    user::RECT outline{};
    // Distance from the outline's top left corner to the press point, so the icon keeps its place
    // under the pointer.
    int dx = 0, dy = 0;
};
MouseState g_mouse;

// Ticks of timer 2 since the status bar was last called for it.
std::uint16_t g_timer_ticks = 0;

// Menus and help: help mode (F1 held in a menu), the command under selection and whether the
// icon's pop-up menu is open.
bool g_help_mode = false;
// 0 while a pop-up is highlighted, since a pop-up has no command id.
user::UINT g_menu_command = 0;
// Set around the icon's pop-up menu; kMgrHelp is ignored at other times.
bool g_popup_tracking = false;

constexpr std::uintptr_t kTopicIconMenu = 3030;

// The help topic of a command's menu in help mode; 0 for none.
std::uintptr_t HelpModeTopic(user::UINT id) {
    // For example 2068 gives 3010, 2149 gives 3015 and 2351 gives 3025. The open applications,
    // from 10000 up, share 3020 with the fixed commands of the Window menu. Ids in the gaps, such
    // as 2147, give 0.
    if (id >= 2048 && id <= 2146) return 3010;
    if (id >= 2148 && id <= 2246) return 3015;
    if ((id >= 2248 && id <= 2346) || id >= 10000) return 3020;
    if (id >= 2348 && id <= 2446) return 3025;
    return 0;
}

// F1 held while a menu waits: the item under selection is asked for help, a command by itself,
// a pop-up by choosing it.
void MenuIdle(HWND window, user::WPARAM wParam) {
    // GetKeyState is negative while the key is down. Idle messages from dialog boxes are left
    // alone.
    if (wParam != user::MSGF_MENU || user::GetKeyState(user::VK_F1) >= 0) return;
    // Set before posting, so that the command finds help mode on when it arrives and is answered
    // with a topic instead of being run.
    g_help_mode = true;
    if (g_menu_command)
        user::PostMessage(window, user::WM_COMMAND, g_menu_command, 0);
    else
        user::PostMessage(window, user::WM_KEYDOWN, user::VK_RETURN, 0);
}

// The icon's own menu at the click point, under the application's name.
void TrackIconMenu(HWND window, ManagerRecord& record, const DesktopIcon& icon, user::POINT at) {
    // One byte more than the limit passed, for the terminating zero.
    char name[33] = "";
    ApplDisplayName(name, icon.path.c_str(), 32);
    g_popup_tracking = true;
    QLPOPUPMENUCALL(record.instance, "ManagerPopUp", window, &at, name);
    g_popup_tracking = false;
    // Repaints at once what the menu had covered.
    user::UpdateWindow(window);
}

user::POINT PointOf(user::LPARAM lParam) {
    // The halves are sign-extended: with the mouse captured, a point left of or above the client
    // area is negative, so 0xFFFB must become -5 and not 65531.
    return {static_cast<std::int16_t>(kernel::LOWORD(static_cast<std::uint64_t>(lParam))),
            static_cast<std::int16_t>(kernel::HIWORD(static_cast<std::uint64_t>(lParam)))};
}


void Paint(HWND window, ManagerRecord& record) {
    user::PAINTSTRUCT ps;
    // BeginPaint also marks the update region as painted; without it WM_PAINT would keep coming.
    const gdi::HDC hdc = user::BeginPaint(window, &ps);
    PaintDesktop(record, hdc, ps.rcPaint);
    user::EndPaint(window, &ps);
}

// Shows or hides each scroll bar by whether the cells fit the client area. Columns and rows count
// from 0, hence the + 1: with a step of 80 and a highest column of 4 the icons need 400 pixels, so
// a client width of 399 gets a bar and 400 does not. It runs after a change of size and after a
// drop, which can change the highest column or row.
void FitScrollBars(HWND window, ManagerRecord& record) {
    user::RECT client;
    user::GetClientRect(window, &client);
    const std::int16_t old_column = record.scroll_column, old_row = record.scroll_row;
    if (client.right < ColumnStep(record) * (record.highest_column + 1)) {
        UpdateScrollBars(window, record, nullptr, 0);
    } else {
        // An empty range hides the bar. The position goes back to 0 with it, as the user would
        // have no bar to bring the first columns back with.
        user::SetScrollRange(window, user::SB_HORZ, 0, 0, kernel::kTrue);
        record.scroll_column = 0;
    }
    if (client.bottom < RowStep(record) * (record.highest_row + 1)) {
        UpdateScrollBars(window, record, nullptr, 1);
    } else {
        user::SetScrollRange(window, user::SB_VERT, 0, 0, kernel::kTrue);
        record.scroll_row = 0;
    }
    // Each icon's place depends on the scroll position, so a change needs the whole window
    // repainted.
    if (old_column != record.scroll_column || old_row != record.scroll_row)
        user::InvalidateRect(window, nullptr, kernel::kTrue);
}

void Scroll(HWND window, ManagerRecord& record, int bar, user::WPARAM wParam, user::LPARAM lParam) {
    int minimum = 0, maximum = 0;
    user::GetScrollRange(window, bar, &minimum, &maximum);
    // A reference into the record, so the assignment below moves the desktop itself.
    std::int16_t& position = bar == user::SB_HORZ ? record.scroll_column : record.scroll_row;
    int next = position;
    switch (wParam) {
        // A page moves by one cell, just as a line does.
        case user::SB_LINEUP:
        case user::SB_PAGEUP:
            --next;
            break;
        case user::SB_LINEDOWN:
        case user::SB_PAGEDOWN:
            ++next;
            break;
        case user::SB_THUMBPOSITION:
        case user::SB_THUMBTRACK:
            // The thumb's position comes in the low word of lParam, and wParam holds the scroll
            // code alone.
            next = kernel::LOWORD(static_cast<std::uint64_t>(lParam));
            break;
        default:
            break;
    }
    // Scrolling past either end is clamped back to the old position and ends at the return below,
    // without a redraw. So do the codes not handled above, which leave next unchanged.
    next = std::clamp(next, minimum, maximum);
    if (next == position) return;
    const int step = bar == user::SB_HORZ ? ColumnStep(record) : RowStep(record);
    // Must be worked out before position changes. Going from column 2 to 3 with a step of 80 gives
    // -80: the contents move left.
    const int delta = (position - next) * step;
    position = static_cast<std::int16_t>(next);
    user::SetScrollPos(window, bar, next, kernel::kTrue);
    if (bar == user::SB_HORZ)
        user::ScrollWindow(window, delta, 0, nullptr, nullptr);
    else
        user::ScrollWindow(window, 0, delta, nullptr, nullptr);
}

// --- Dragging.

void DrawDragOutline(HWND window) {
    const gdi::HDC hdc = user::GetDC(window);
    const gdi::HPEN pen = gdi::CreatePen(gdi::PS_DOT, 1, user::GetSysColor(user::COLOR_HIGHLIGHTTEXT));
    const gdi::HGDIOBJ old = gdi::SelectObject(hdc, pen);
    // R2_NOT inverts the pixels on the screen, so drawing the same rectangle a second time erases
    // it. The drag code relies on these pairs of calls.
    const int old_rop = gdi::SetROP2(hdc, gdi::R2_NOT);
    const user::RECT& r = g_mouse.outline;
    gdi::MoveTo(hdc, r.left, r.top);
    gdi::LineTo(hdc, r.right, r.top);
    gdi::LineTo(hdc, r.right, r.bottom);
    gdi::LineTo(hdc, r.left, r.bottom);
    gdi::LineTo(hdc, r.left, r.top);
    gdi::SetROP2(hdc, old_rop);
    // The pen must be out of the device context before it is deleted.
    gdi::SelectObject(hdc, old);
    gdi::DeleteObject(pen);
    user::ReleaseDC(window, hdc);
}

bool CanDropAt(HWND window, int x, int y) {
    user::POINT screen{x, y};
    user::ClientToScreen(window, &screen);
    // Refuses a point covered by another window.
    if (user::WindowFromPoint(screen) != window) return false;
    user::RECT client;
    user::GetClientRect(window, &client);
    user::POINT origin{0, 0};
    user::ClientToScreen(window, &origin);
    // WindowFromPoint also finds this window for its caption, borders and scroll bars, so the
    // client area is tested as well. Its right and bottom edges are outside: a width of 400
    // accepts offsets 0 to 399.
    return screen.x >= origin.x && screen.x < origin.x + client.right && screen.y >= origin.y &&
           screen.y < origin.y + client.bottom;
}

void BeginIconDrag(HWND window, ManagerRecord& record) {
    // Tested at the press point, since the pointer has moved at least the threshold since then and
    // may have left the icon.
    g_mouse.dragged = HitTestIcon(record, g_mouse.press.x, g_mouse.press.y);
    if (!g_mouse.dragged) return;
    g_mouse.dragging = true;
    // Moves and the release now reach this window even when the pointer is outside it.
    user::SetCapture(window);
    // The cursors of the drag are kept in the application globals, where other modules see them.
    ApplicationGlobals* g = UtilGetAppGlobals();
    if (!g->cannot_drop_cursor)
        g->cannot_drop_cursor = user::LoadCursor(record.instance, "CannotDropHere").value;
    // Kept so that DragIconMove and DropIcon can put the normal cursor back.
    g->drag_start_cursor = user::GetCursor().value;
    const DesktopIcon& icon = *g_mouse.dragged;
    user::RECT& o = g_mouse.outline;
    // Scrolled columns are taken off: column 3 with one column scrolled, a step of 80 and a gap of
    // 5 gives 165.
    o.left = ColumnStep(record) * (icon.column - record.scroll_column) + record.gap_x;
    o.top = RowStep(record) * (icon.row - record.scroll_row) + record.gap_y;
    o.right = o.left + record.cell_width - 1;
    o.bottom = o.top + record.cell_height - 1;
    // With the outline's left at 165 and the press at 180, dx is 15; a later move to x = 200 puts
    // the left at 185.
    g_mouse.dx = g_mouse.press.x - o.left;
    g_mouse.dy = g_mouse.press.y - o.top;
    // The first drawing; the next call with the same rectangle erases it.
    DrawDragOutline(window);
}

void DragIconMove(HWND window, int x, int y) {
    if (CanDropAt(window, x, y)) {
        // Erases the outline at its old place, which must happen before the rectangle is changed.
        DrawDragOutline(window);
        // Width and height are taken before left and top are overwritten, so the outline moves
        // without changing size.
        const int width = g_mouse.outline.right - g_mouse.outline.left;
        const int height = g_mouse.outline.bottom - g_mouse.outline.top;
        g_mouse.outline.left = x - g_mouse.dx;
        g_mouse.outline.top = y - g_mouse.dy;
        g_mouse.outline.right = g_mouse.outline.left + width;
        g_mouse.outline.bottom = g_mouse.outline.top + height;
        DrawDragOutline(window);
        user::SetCursor(user::HCURSOR{UtilGetAppGlobals()->drag_start_cursor});
    } else if (UtilGetAppGlobals()->cannot_drop_cursor) {
        // Where no drop is possible the outline stays at its last valid place and only the cursor
        // changes.
        user::SetCursor(user::HCURSOR{UtilGetAppGlobals()->cannot_drop_cursor});
    }
}

void DropIcon(HWND window, ManagerRecord& record, int x, int y) {
    // Erases the last outline, whether or not the drop is accepted.
    DrawDragOutline(window);
    ApplicationGlobals* g = UtilGetAppGlobals();
    if (g->cannot_drop_cursor) user::DestroyCursor(user::HCURSOR{g->cannot_drop_cursor});
    // Zeroed after the cursor is destroyed, so the next drag loads a new one instead of using a
    // dead handle.
    g->cannot_drop_cursor = 0;
    user::ReleaseCapture();
    user::SetCursor(user::HCURSOR{g->drag_start_cursor});
    DesktopIcon* icon = g_mouse.dragged;
    g_mouse.dragged = nullptr;
    // Outline, cursor and capture are already cleaned up here, so a refused drop just leaves the
    // icon where it was.
    if (!icon || !CanDropAt(window, x, y)) return;
    // MoveIconTo reports the cells to repaint in desktop columns and rows; the scroll position is
    // subtracted to get their place in the window.
    MoveIconTo(record, *icon, DropColumn(record, x), DropRow(record, y), [&](int column, int row) {
        const user::RECT cell =
            IconCellRect(record, column - record.scroll_column, row - record.scroll_row);
        user::InvalidateRect(window, &cell, kernel::kTrue);
    });
    // The move may have changed the highest column or row, and with it the need for scroll bars.
    FitScrollBars(window, record);
}

// --- Menus.

void InitMenu(ManagerRecord& record, user::HMENU menu) {
    const bool none = record.selected == nullptr;
    const user::UINT gray = none ? user::MF_GRAYED : user::MF_ENABLED;
    for (user::UINT id : {kCmdInfo, kCmdRunSelected, kCmdDesignSelected, kCmdMakeUserApplication})
        user::EnableMenuItem(menu, id, user::MF_BYCOMMAND | gray);
    // An icon whose application is open cannot be removed, so this needs more than a selection.
    user::EnableMenuItem(menu, kCmdRemoveSelected,
                         user::MF_BYCOMMAND | (none || IsSelectedIconOpen(record) ? user::MF_GRAYED : user::MF_ENABLED));
    user::CheckMenuItem(menu, kCmdMinimizeOnUse,
                        user::MF_BYCOMMAND | (record.minimize_on_use ? user::MF_CHECKED : user::MF_UNCHECKED));
    user::CheckMenuItem(menu, kCmdShowFileNames,
                        user::MF_BYCOMMAND | (record.show_file_names ? user::MF_CHECKED : user::MF_UNCHECKED));
}

// The Window menu: the open applications after a separator, numbered from 1, a design
// session marked with " *", the active one checked.
void InitWindowMenu(ManagerRecord& record, user::HMENU menu) {
    // Runs from the end because deleting an item moves the later ones down. kNoMenuItem, the
    // answer for an item without an id, has to be excluded by name since it too is above 9999.
    for (int i = user::GetMenuItemCount(menu) - 1; i >= 0; --i) {
        const user::UINT id = user::GetMenuItemID(menu, i);
        if (id > 9999 && id != user::kNoMenuItem) user::DeleteMenu(menu, static_cast<user::UINT>(i), user::MF_BYPOSITION);
    }
    // A trailing separator goes too.
    const int count = user::GetMenuItemCount(menu);
    // A separator has id 0. Without this, each opening of the menu would add another one.
    if (count > 0 && user::GetMenuItemID(menu, count - 1) == 0)
        user::DeleteMenu(menu, static_cast<user::UINT>(count - 1), user::MF_BYPOSITION);
    if (record.applications.empty()) return;
    user::AppendMenu(menu, user::MF_SEPARATOR, 0, nullptr);
    const ApplicationRecord* active = UtilGetActiveApplication();
    unsigned number = 0;
    for (const ApplicationRecord* application : record.applications) {
        ++number;
        const std::string& name = application->alt_name_flag ? application->alt_name : application->name;
        // A longer text is cut to 127 characters by snprintf.
        char text[128];
        std::snprintf(text, sizeof text, application->mode == kApplicationDesign ? "&%u %s *" : "&%u %s",
                      number, name.c_str());
        // The third application gets 10003, which is kCmdWindowBase + 3.
        const user::UINT id = 10000 + number;
        user::AppendMenu(menu, user::MF_STRING, id, text);
        if (application == active) user::CheckMenuItem(menu, id, user::MF_BYCOMMAND | user::MF_CHECKED);
    }
}

void MenuSelect(HWND window, user::WPARAM wParam, user::LPARAM lParam) {
    const auto flags = kernel::LOWORD(static_cast<std::uint64_t>(lParam));
    std::uint16_t help_id = 0;
    if (flags & user::MF_POPUP) {
        // The pop-ups of the bar by their place: File, Options, Window, Help; the Desktop
        // sub-menu of File.
        const user::HMENU bar = user::GetMenu(window);
        const user::HMENU file = user::GetSubMenu(bar, 0);
        // For a pop-up wParam is its menu handle, not an id, so it is found by comparing handles.
        const user::HMENU popup{static_cast<std::uint32_t>(wParam)};
        // Places 0 to 3 on the bar give help ids 100 to 103.
        for (int i = 0; i < 4; ++i)
            if (user::GetSubMenu(bar, i) == popup) help_id = static_cast<std::uint16_t>(100 + i);
        if (file && user::GetSubMenu(file, 3) == popup) help_id = 104;
        // With no command remembered, F1 makes MenuIdle post the Return key instead of a command.
        g_menu_command = 0;
    } else {
        g_menu_command = static_cast<user::UINT>(wParam);
        // The open applications share one help id, since their numbers change with the list.
        help_id = wParam > 10000 ? 199 : static_cast<std::uint16_t>(wParam);
    }
    using Select = void(HWND, std::uint16_t, std::uint32_t);
    // The help module is bound by name; when the function is not found, the step is skipped.
    if (auto* select = BindByName<Select>("QRLHELP", "HelpMenuSelect"))
        select(window, help_id, static_cast<std::uint32_t>(lParam));
}

}  // namespace

bool IconDragActive() {
    // Stays true until DropIcon has returned, because WM_LBUTTONUP clears the flag after the call.
    return g_mouse.dragging;
}

void ManagerWindowCreated(HWND window) {
    // From here on the window accepts files dropped on it.
    user::DragAcceptFiles(window, kernel::kTrue);
    if (auto* attach = BindByName<void()>("QRLHELP", "HelpAttachWindow")) attach();
}

bool HelpModeCommand(HWND window, user::UINT id) {
    if (!g_help_mode) return false;
    // Help mode answers one command and ends. True tells the caller not to run the command, even
    // when it has no topic: in help mode 2088 opens topic 3010 and removes nothing.
    g_help_mode = false;
    if (const std::uintptr_t topic = HelpModeTopic(id)) ShowManagerHelp(window, 1, topic);
    return true;
}

bool DesktopWindowMessage(HWND window, ManagerRecord& record, user::UINT message,
                          user::WPARAM wParam, user::LPARAM lParam, LRESULT* result) {
    *result = 0;
    // Worked out for each message but meaningful for the mouse messages only.
    const user::POINT at = PointOf(lParam);
    switch (message) {
        case user::WM_PAINT:
            Paint(window, record);
            return true;
        case user::WM_MOVE:
            record.desktop_changed = 1;
            return true;
        case user::WM_SIZE:
            FitScrollBars(window, record);
            record.desktop_changed = 1;
            return true;
        case user::WM_HSCROLL:
            Scroll(window, record, user::SB_HORZ, wParam, lParam);
            return true;
        case user::WM_VSCROLL:
            Scroll(window, record, user::SB_VERT, wParam, lParam);
            return true;
        case user::WM_ACTIVATE:
            LangActivate();
            return true;
        case user::WM_QUERYENDSESSION:
            // Leaving *result at 0 refuses the end of the session.
            if (UtilGetAppGlobals()->end_session_refusal) {
                user::MessageBeep(0xFFFF);
                return true;
            }
            *result = 1;
            return true;
        case user::WM_ENDSESSION:
            // wParam is 0 when the session is not ending after all.
            if (wParam) SaveDesktop(record);
            return true;
        case user::WM_WININICHANGE:
            // lParam points to the name of the changed settings section.
            QLGETPROFILEINFO(reinterpret_cast<const char*>(lParam));
            return true;
        case user::WM_TIMER:
            if (wParam == 1) {
                if (auto* timer = BindByName<void(std::uint16_t)>("QRLSTAT", "StatusBarTimer")) timer(100);
            } else if (wParam == 2 && UtilGetAppGlobals()->tick_limit) {
                // With a tick_limit of 5, each fifth tick of timer 2 calls the status bar; a limit
                // of 0 turns this off.
                if (++g_timer_ticks >= UtilGetAppGlobals()->tick_limit) {
                    g_timer_ticks = 0;
                    if (auto* timer = BindByName<void(std::uint16_t)>("QRLSTAT", "StatusBarTimer")) timer(200);
                }
            }
            return true;
        case user::WM_KEYDOWN:
            switch (wParam) {
                case user::VK_F1:
                    ShowManagerHelp(window, 1, 3005);
                    return true;
                case user::VK_ESCAPE:
                    // Leaves help mode without a topic being shown.
                    g_help_mode = false;
                    return true;
                case user::VK_END:
                case user::VK_HOME:
                case user::VK_LEFT:
                case user::VK_UP:
                case user::VK_RIGHT:
                case user::VK_DOWN:
                    // Null means there is no icon to go to, and the selection stays as it is.
                    if (DesktopIcon* icon = NavigateIcons(record, static_cast<std::uint16_t>(wParam))) {
                        ScrollIconIntoView(record, *icon);
                        SelectIcon(record, icon);
                    }
                    return true;
                default:
                    return false;
            }
        case user::WM_LBUTTONDOWN: {
            DesktopIcon* hit = HitTestIcon(record, at.x, at.y);
            // Only noted here; the message to the user waits for the button's release.
            if (hit && !CheckIconFile(record, *hit)) g_mouse.missing_at_press = hit;
            g_mouse.button_down = hit != nullptr;
            g_mouse.press = at;
            // A press on the empty desktop passes null and so clears the selection.
            SelectIcon(record, hit);
            return true;
        }
        case user::WM_MOUSEMOVE:
            if (g_mouse.dragging)
                DragIconMove(window, at.x, at.y);
            else if (g_mouse.button_down && (std::abs(at.x - g_mouse.press.x) >= kDragThreshold ||
                                             std::abs(at.y - g_mouse.press.y) >= kDragThreshold))
                BeginIconDrag(window, record);
            return true;
        case user::WM_LBUTTONUP:
            if (g_mouse.dragging) {
                // Comes before the flag is cleared, so IconDragActive still answers true during
                // the drop.
                DropIcon(window, record, at.x, at.y);
                g_mouse.dragging = false;
            }
            if (DesktopIcon* missing = g_mouse.missing_at_press) {
                // Cleared before the report, so messages handled while it is on the screen do not
                // find the icon again.
                g_mouse.missing_at_press = nullptr;
                // Checked a second time: a file that has come back since the press is not
                // reported.
                if (!CheckIconFile(record, *missing)) ReportIconMessage(window, record, *missing, kMsgIconMissing);
            }
            g_mouse.button_down = false;
            g_mouse.missing_at_press = nullptr;
            return true;
        case user::WM_LBUTTONDBLCLK:
            // The second press of a double click arrives as this message and not as
            // WM_LBUTTONDOWN, so button_down stays false and no drag can follow from it.
            if (DesktopIcon* hit = HitTestIcon(record, at.x, at.y)) {
                if (CheckIconFile(record, *hit))
                    OpenApplication(record, hit->path.c_str(), hit, kApplicationRun);
                else
                    ReportIconMessage(window, record, *hit, kMsgIconMissing);
            }
            return true;
        case user::WM_RBUTTONDOWN: {
            DesktopIcon* hit = HitTestIcon(record, at.x, at.y);
            // Selected before the menu opens, because the menu's commands work on the selected
            // icon.
            SelectIcon(record, hit);
            if (!hit) return true;
            if (CheckIconFile(record, *hit)) {
                TrackIconMenu(window, record, *hit, at);
            } else {
                InvalidateIconCell(record, *hit);
                ReportIconMessage(window, record, *hit, kMsgIconMissing);
            }
            return true;
        }
        case user::WM_RBUTTONUP:
        case user::WM_RBUTTONDBLCLK:
            return true;
        case user::WM_INITMENU:
            InitMenu(record, user::HMENU{static_cast<std::uint32_t>(wParam)});
            return true;
        case user::WM_INITMENUPOPUP:
            // Position 2 of the bar, not the system menu.
            if (kernel::LOWORD(static_cast<std::uint64_t>(lParam)) == 2 &&
                kernel::HIWORD(static_cast<std::uint64_t>(lParam)) == 0)
                InitWindowMenu(record, user::HMENU{static_cast<std::uint32_t>(wParam)});
            return true;
        case user::WM_MENUSELECT:
            MenuSelect(window, wParam, lParam);
            return false;  // and on to the default processing
        case user::WM_ENTERIDLE:
            MenuIdle(window, wParam);
            return true;
        case user::WM_FONTCHANGE:
            BuildScreenFontList();
            return true;
        case user::WM_MEASUREITEM:
            *result = QLPOPUPMEASUREPOPUPMENUITEM(reinterpret_cast<user::MEASUREITEMSTRUCT*>(lParam));
            return true;
        case user::WM_DRAWITEM:
            *result = QLPOPUPDRAWPOPUPMENUITEM(reinterpret_cast<const user::DRAWITEMSTRUCT*>(lParam));
            return true;
        case kMgrHelp:
            if (g_popup_tracking) ShowManagerHelp(window, 1, kTopicIconMenu);
            return true;
        case kMgrSelectIcon: {
            auto* icon = reinterpret_cast<DesktopIcon*>(lParam);
            // The pointer is only compared until it is found in the list, so one to an icon no
            // longer on the desktop is ignored without being read. Null passes and clears the
            // selection.
            if (icon && std::find(record.icons.begin(), record.icons.end(), icon) == record.icons.end())
                return true;
            SelectIcon(record, icon);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace merok::manager
