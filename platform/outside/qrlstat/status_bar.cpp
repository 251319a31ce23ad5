// The status bars: their windows, layout, painting, clicks, repeats and pop-up lists.
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "merok/handle_table.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/kernel/module_loader.h"
#include "platform/outside/qrlstat/qrlstat.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/menu.h"
#include "platform/user/menu_window.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/sys_colors.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"

namespace merok::qrlstat {
namespace {

using namespace merok::user;

// Keeps each status bar as a Bar in a handle table and stores the handle in the bar window's extra
// bytes, so that the exported calls and the window procedure reach the same state. Layout turns
// pane widths into rectangles, which painting and hit testing then use. Painting asks the owner's
// callbacks for texts and pictures, while mouse messages and StatusBarTimer lead to its click and
// pop-up callbacks. Callbacks may change the pane table, so painting goes by pane id and not by
// position.
constexpr const char* kClassName = "QrlStatusBar";
constexpr std::uint16_t kText = 0x0001, kPicture = 0x0002, kPopup = 0x0004, kClicks = 0x0008,
                        kLeftText = 0x0010, kRaised = 0x0080, kRepeats = 0x4000;
constexpr std::uint16_t kCentredWord = 128, kGreyWord = 1024;
// The gap separates neighbouring panes; the margin stays free at both ends of the row and below
// it.
constexpr int kGap = 2, kMargin = 2;

struct Pane {
    StatusPane def;
    // Not part of the caller's definition: StatusBarSetPane builds a fresh Pane, so a replaced
    // pane is enabled again.
    bool enabled = true;
    // In client coordinates with right and bottom excluded. Layout sets it and must run after each
    // change of the table or the bar's size.
    RECT rect{};
};

struct Bar {
    // Becomes 0 when the window is destroyed, though the Bar stays in the table until
    // StatusBarDestroy.
    HWND hwnd{};
    HWND parent{};
    StatusBarCallbacks callbacks;
    std::vector<Pane> panes;
    int height = 0;
    int pressed = -1;  // index of the pane held down, -1 none
    // A press lasts while the mouse is dragged off the pane; the pane is then drawn up, and
    // letting go there does not click.
    bool pressed_inside = false;
    int deciding = -1;  // the pane being drawn after StatusBarBeginPane, -1 none
    int drawing = -1;   // the pane being drawn
};

HandleTable<Bar>& Bars() {
    static HandleTable<Bar> bars;
    return bars;
}

Bar* Find(StatusBarHandle h) {
    return Bars().Get(static_cast<std::uint32_t>(h));
}

// Until StatusBarCreate has stored the handle this gives null, and BarProc leaves the message to
// DefWindowProc. Comparing hwnd rejects a handle whose bar belongs to another window.
Bar* OfWindow(HWND hwnd) {
    Bar* b = Bars().Get(static_cast<std::uint32_t>(GetWindowLong(hwnd, 0)));
    return b && b->hwnd == hwnd ? b : nullptr;
}

int PaneIndex(const Bar& b, std::uint16_t id) {
    for (std::size_t i = 0; i < b.panes.size(); ++i)
        if (b.panes[i].def.id == id) return int(i);
    return -1;
}

void Layout(Bar& b) {
    RECT client;
    GetClientRect(b.hwnd, &client);
    int fixed = 0, shares = 0;
    for (const Pane& p : b.panes) {
        if (p.def.width)
            fixed += p.def.width;
        else
            ++shares;
    }
    // An empty table is taken apart because size() - 1 would count a gap of -1.
    int gaps = b.panes.empty() ? 0 : int(b.panes.size() - 1) * kGap;
    // Held at 0 or more: when the fixed panes use up the bar, the shared ones get no width and the
    // row may run past the right edge.
    int room = std::max(0, int(client.right) - 2 * kMargin - fixed - gaps);
    int x = kMargin, shared = 0;
    for (Pane& p : b.panes) {
        int w = p.def.width;
        if (!w) {
            ++shared;
            // Each share is the difference of two rounded running totals, so no pixel is lost.
            // Three shared panes in a client width of 108 leave a room of 100 and get 33, 33 and
            // 34, spanning 2 to 35, 37 to 70 and 72 to 106.
            w = room * shared / shares - room * (shared - 1) / shares;
        }
        // The top is one pixel below the margin, clear of the two lines Paint draws at 0 and 1.
        p.rect = RECT{x, kMargin + 1, x + w, b.height - kMargin};
        x += w + kGap;
    }
}

int BarHeight() {
    HDC hdc = GetDC(HWND{});
    // The same font Paint selects, so the height suits the text drawn. A font height of 16 gives
    // 26, and 12 or less gives the minimum of 22.
    gdi::HGDIOBJ old = gdi::SelectObject(hdc, gdi::GetStockObject(gdi::ANSI_VAR_FONT));
    gdi::TEXTMETRIC tm{};
    gdi::GetTextMetrics(hdc, &tm);
    gdi::SelectObject(hdc, old);
    ReleaseDC(HWND{}, hdc);
    return std::max(22, int(tm.tmHeight) + 10);
}

void Line(HDC hdc, int x1, int y1, int x2, int y2, int colour) {
    gdi::HPEN pen = gdi::CreatePen(gdi::PS_SOLID, 1, GetSysColor(colour));
    gdi::HGDIOBJ old = gdi::SelectObject(hdc, pen);
    gdi::MoveTo(hdc, x1, y1);
    gdi::LineTo(hdc, x2, y2);
    // The old pen goes back first, since a pen must not be deleted while it is selected.
    gdi::SelectObject(hdc, old);
    gdi::DeleteObject(pen);
}

// A one-pixel edge around r: raised (light top and left) or sunken.
void Edge(HDC hdc, const RECT& r, bool raised) {
    int light = raised ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW;
    int dark = raised ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
    // LineTo leaves out its end point, so each line stops where the next begins. For a rectangle
    // from 2, 3 to 35, 20 the last line runs along y 19 from x 34 towards 1 and so still draws x
    // 2.
    Line(hdc, r.left, r.bottom - 1, r.left, r.top, light);
    Line(hdc, r.left, r.top, r.right - 1, r.top, light);
    Line(hdc, r.right - 1, r.top, r.right - 1, r.bottom - 1, dark);
    Line(hdc, r.right - 1, r.bottom - 1, r.left - 1, r.bottom - 1, dark);
}

void DrawPicture(HDC hdc, const RECT& r, gdi::HBITMAP bitmap, bool pressed) {
    gdi::BITMAP bm{};
    if (!gdi::GetObject(bitmap, &bm)) return;
    HDC mem = gdi::CreateCompatibleDC(hdc);
    gdi::HGDIOBJ old = gdi::SelectObject(mem, bitmap);
    // Centred, and moved one pixel right and down while pressed. Between 3 and 34 a picture 16
    // wide starts at 10, the half pixel being dropped.
    int x = (int(r.left) + int(r.right) - bm.bmWidth) / 2 + (pressed ? 1 : 0);
    int y = (int(r.top) + int(r.bottom) - bm.bmHeight) / 2 + (pressed ? 1 : 0);
    gdi::BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, gdi::SRCCOPY);
    // Frees the bitmap from the memory context, so that DrawPane, which owns it, can delete it
    // afterwards.
    gdi::SelectObject(mem, old);
    gdi::DeleteDC(mem);
}

void DrawPane(Bar& b, HDC hdc, int index) {
    // Lets StatusBarBeginPane, called from a callback, know which pane is being drawn.
    b.drawing = index;
    const StatusBarCallbacks& cb = b.callbacks;
    gdi::HBITMAP picture{};
    // Style and id are copied because a callback that changes the table may move the panes in
    // memory.
    std::uint16_t style = b.panes[std::size_t(index)].def.style;
    std::uint16_t id = b.panes[std::size_t(index)].def.id;
    if ((style & kPicture) && cb.get_graphic.proc)
        picture = cb.get_graphic.proc(id, cb.get_graphic.data);
    char text[kStatusTextBuffer] = {};
    std::uint16_t word = 0;
    if ((style & kText) && cb.get_text.proc) {
        word = cb.get_text.proc(id, text, cb.get_text.data);
        // Ends the text even when the callback filled the whole buffer.
        text[kStatusTextBuffer - 1] = '\0';
    }
    // The callbacks may have dropped or changed panes; the pane is looked up again.
    b.drawing = -1;
    // Cleared before the pane is drawn: from here on, a change of its state asks for a repaint
    // again.
    b.deciding = -1;
    int now = PaneIndex(b, id);
    if (now >= 0) {
        // Read only after the callbacks, so an enabled state they have just set is the one drawn.
        const Pane& p = b.panes[std::size_t(now)];
        bool pressed = b.pressed == now && b.pressed_inside;
        Edge(hdc, p.rect, (p.def.style & kRaised) && !pressed);
        RECT inner{p.rect.left + 1, p.rect.top + 1, p.rect.right - 1, p.rect.bottom - 1};
        if (picture) DrawPicture(hdc, inner, picture, pressed);
        std::string shown(
            text, std::min<std::size_t>(std::char_traits<char>::length(text), kStatusTextMax));
        if (!shown.empty()) {
            bool grey = !p.enabled || (word & kGreyWord);
            gdi::SetTextColor(hdc, GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
            UINT format = gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX;
            // The callback's word beats the pane's style: style 0x0011 with word 0 is left
            // aligned, with word 128 it is centred.
            bool left = (p.def.style & kLeftText) && !(word & kCentredWord);
            format |= left ? gdi::DT_LEFT : gdi::DT_CENTER;
            RECT tr{inner.left + 2, inner.top, inner.right - 2, inner.bottom};
            gdi::DrawText(hdc, shown, &tr, format);
        }
    }
    // Deleted even when the pane has been dropped meanwhile, since the callback handed the bitmap
    // over.
    if (picture) gdi::DeleteObject(picture);
}

void Paint(Bar& b) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(b.hwnd, &ps);
    RECT client;
    GetClientRect(b.hwnd, &client);
    gdi::HBRUSH face = gdi::CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    // The whole face is filled here because WM_ERASEBKGND erases nothing.
    gdi::FillRect(hdc, client, face);
    gdi::DeleteObject(face);
    Line(hdc, 0, 0, client.right, 0, COLOR_BTNSHADOW);
    Line(hdc, 0, 1, client.right, 1, COLOR_BTNHIGHLIGHT);
    gdi::SetBkMode(hdc, gdi::TRANSPARENT);
    gdi::HGDIOBJ old = gdi::SelectObject(hdc, gdi::GetStockObject(gdi::ANSI_VAR_FONT));
    // Pane by pane by id, since a callback may change the table.
    std::vector<std::uint16_t> ids;
    for (const Pane& p : b.panes) ids.push_back(p.def.id);
    for (std::uint16_t id : ids) {
        int i = PaneIndex(b, id);
        // An earlier pane's callback has removed this one.
        if (i < 0) continue;
        const RECT& r = b.panes[std::size_t(i)].rect;
        // Only panes that touch the area to repaint are drawn, so the callbacks of the others are
        // not called.
        if (r.left < ps.rcPaint.right && r.right > ps.rcPaint.left && r.top < ps.rcPaint.bottom &&
            r.bottom > ps.rcPaint.top)
            DrawPane(b, hdc, i);
    }
    gdi::SelectObject(hdc, old);
    EndPaint(b.hwnd, &ps);
}

void InvalidatePane(Bar& b, int index, bool now) {
    if (index < 0 || std::size_t(index) >= b.panes.size()) return;
    InvalidateRect(b.hwnd, &b.panes[std::size_t(index)].rect, kTrue);
    // Paints before returning, which means the owner's text and picture callbacks can run inside
    // this call.
    if (now) UpdateWindow(b.hwnd);
}

int PaneAt(const Bar& b, int x, int y) {
    for (std::size_t i = 0; i < b.panes.size(); ++i) {
        // Right and bottom are excluded, so a click in the gap between two panes hits neither.
        const RECT& r = b.panes[i].rect;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return int(i);
    }
    return -1;
}

// Runs the pane's pop-up list under it; the choice, or -1, goes to the select callback.
void RunPopup(Bar& b, std::uint16_t id) {
    const StatusBarCallbacks& cb = b.callbacks;
    if (!cb.popup_load.proc) return;
    // -1 matches no item, so nothing is checked unless the callback sets an index.
    std::int16_t current = -1;
    std::uint16_t count = cb.popup_load.proc(id, &current, cb.popup_load.data);
    if (!count) return;
    HMENU menu = CreatePopupMenu();
    for (std::uint16_t i = 0; i < count; ++i) {
        char text[kStatusTextBuffer] = {};
        // The list ends at the first item the callback cannot supply, even if count promised more.
        if (!cb.popup_item.proc ||
            !cb.popup_item.proc(id, std::int16_t(i), text, cb.popup_item.data))
            break;
        text[kStatusTextBuffer - 1] = '\0';
        // Command ids start at 1 to keep 0 free for no choice: item 2 has id 3 and comes back
        // below as 3 - 1.
        AppendMenu(menu, i == current ? MF_CHECKED : MF_STRING, i + 1u, text);
    }
    // Looked up only now, as the list callbacks may have moved or removed the pane; without it the
    // menu opens at the bar's left end.
    int index = PaneIndex(b, id);
    POINT at{index >= 0 ? b.panes[std::size_t(index)].rect.left : 0, 0};
    ClientToScreen(b.hwnd, &at);
    // Taken before the menu runs, because messages handled while it is open may destroy the bar.
    StatusBarHandle handle = static_cast<StatusBarHandle>(GetWindowLong(b.hwnd, 0));
    TrackPopupMenu(menu, TPM_LEFTALIGN, at.x, at.y, 0, b.hwnd, nullptr);
    DestroyMenu(menu);
    std::int16_t chosen = -1;
    MSG msg;
    // The menu's choice waits in the queue as a WM_COMMAND for the bar window. It is taken out
    // here, so BarProc does not see it; an id outside 1 to count leaves -1.
    if (PeekMessage(&msg, b.hwnd, WM_COMMAND, WM_COMMAND, PM_REMOVE) && msg.wParam >= 1 &&
        msg.wParam <= count)
        chosen = std::int16_t(msg.wParam - 1);
    // The handle must still lead to this very bar before its callbacks are read again.
    if (Find(handle) == &b && cb.popup_select.proc)
        cb.popup_select.proc(id, chosen, cb.popup_select.data);
}

void Click(Bar& b, int index) {
    // Id, style and handle are copied first, since the click callback may change the table or
    // destroy the bar.
    std::uint16_t id = b.panes[std::size_t(index)].def.id;
    std::uint16_t style = b.panes[std::size_t(index)].def.style;
    StatusBarHandle handle = static_cast<StatusBarHandle>(GetWindowLong(b.hwnd, 0));
    if ((style & kClicks) && b.callbacks.click.proc)
        b.callbacks.click.proc(id, b.callbacks.click.data);
    // Style 0x000C does both: the click is reported, then the list runs, provided the bar still
    // exists.
    if ((style & kPopup) && Find(handle) == &b) RunPopup(b, id);
}

// Runs a held repeating pane's action. A throw out of it (a failed script event abandoned to
// the main loop) ends the press on the way out: the pane is let go and the mouse released.
void Repeat(Bar& b, int index) {
    struct LetGo {
        StatusBarHandle handle;
        // The count on entry. A higher one in the destructor means a throw is leaving this scope;
        // on a normal return the counts match and the press goes on for the next timer tick.
        int uncaught = std::uncaught_exceptions();
        ~LetGo() {
            if (std::uncaught_exceptions() <= uncaught) return;
            // Found through the handle, as the action that threw may also have destroyed the bar.
            Bar* bar = Find(handle);
            if (!bar || bar->pressed < 0) return;
            const int pane = bar->pressed;
            bar->pressed = -1;
            bar->pressed_inside = false;
            if (bar->hwnd && GetCapture() == bar->hwnd) ReleaseCapture();
            // An exception that escaped this destructor while another is in flight would end the
            // program.
            try {
                if (bar->hwnd) InvalidatePane(*bar, pane, false);
            } catch (...) {  // the throw already on its way is the one that goes on
            }
        }
    } guard{static_cast<StatusBarHandle>(GetWindowLong(b.hwnd, 0))};
    Click(b, index);
}

bool Clickable(const Pane& p) {
    // The repeat bit alone does not make a pane clickable; it needs a click report or a list as
    // well.
    return p.enabled && (p.def.style & (kClicks | kPopup));
}

LRESULT BarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Bar* b = OfWindow(hwnd);
    if (!b) return DefWindowProc(hwnd, message, wParam, lParam);
    // Signed, because a captured mouse may be left of or above the bar: a low word of 0xFFFB means
    // x is -5.
    int x = static_cast<std::int16_t>(LOWORD(static_cast<std::uint64_t>(lParam)));
    int y = static_cast<std::int16_t>(HIWORD(static_cast<std::uint64_t>(lParam)));
    switch (message) {
        case WM_PAINT:
            Paint(*b);
            return 0;
        case WM_ERASEBKGND:
            // Claims the erase as done; Paint fills the background itself.
            return 1;
        case WM_NCDESTROY:
            // The parent went first: the bar stays known until its owner destroys it.
            b->hwnd = HWND{};
            return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_SIZE:
            Layout(*b);
            InvalidateRect(hwnd, nullptr, kTrue);
            return 0;
        case WM_LBUTTONDOWN: {
            int i = PaneAt(*b, x, y);
            if (i < 0 || !Clickable(b->panes[std::size_t(i)])) return 0;
            b->pressed = i;
            b->pressed_inside = true;
            SetCapture(hwnd);
            // Painted at once so that the pane shows as pressed before its action runs.
            InvalidatePane(*b, i, true);
            // A repeating pane acts on the press, then on each StatusBarTimer(100) while held. The
            // others act on release.
            if (b->panes[std::size_t(i)].def.style & kRepeats) Repeat(*b, i);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (b->pressed >= 0) {
                bool inside = PaneAt(*b, x, y) == b->pressed;
                // Repaints only when the mouse crosses the pane's edge, not on each move.
                if (inside != b->pressed_inside) {
                    b->pressed_inside = inside;
                    InvalidatePane(*b, b->pressed, true);
                }
            }
            return 0;
        case WM_LBUTTONUP: {
            int i = b->pressed;
            if (i < 0) return 0;
            // Tested before the press is cleared and before the repaint, whose callbacks may
            // change the layout.
            bool inside = PaneAt(*b, x, y) == i;
            b->pressed = -1;
            b->pressed_inside = false;
            ReleaseCapture();
            InvalidatePane(*b, i, true);
            // The repaint may have shortened the table, so the index is checked again. Repeating
            // panes have already acted on the press.
            if (inside && std::size_t(i) < b->panes.size() &&
                !(b->panes[std::size_t(i)].def.style & kRepeats))
                Click(*b, i);
            return 0;
        }
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

bool RegisterBarClass() {
    WNDCLASS existing;
    // The class is registered once; later bars find it here.
    if (GetClassInfo(0, kClassName, &existing)) return true;
    WNDCLASS wc;
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = BarProc;
    // Room for the 32-bit handle that StatusBarCreate stores and OfWindow reads.
    wc.cbWndExtra = 4;
    wc.lpszClassName = kClassName;
    return RegisterClass(&wc) != 0;
}

void PlaceAlongBottom(Bar& b) {
    RECT client;
    GetClientRect(b.parent, &client);
    // In a parent 300 high, a bar of height 22 starts at y 278.
    MoveWindow(b.hwnd, 0, client.bottom - b.height, client.right, b.height, kTrue);
}

}  // namespace
}  // namespace merok::qrlstat

using namespace merok::qrlstat;
using merok::user::HWND;

extern "C" {

StatusBarHandle StatusBarCreate(HWND parent, std::uint16_t id, const StatusBarCallbacks* callbacks,
                                std::uint16_t count, const StatusPane* panes,
                                std::uint16_t visible) {
    try {
        // A count above 0 needs a pane table. Null callbacks are accepted and leave all slots
        // empty.
        if (!parent || !merok::user::IsWindow(parent) || (count && !panes) || !RegisterBarClass())
            return StatusBarHandle{};
        auto bar = std::make_unique<Bar>();
        bar->parent = parent;
        if (callbacks) bar->callbacks = *callbacks;
        for (std::uint16_t i = 0; i < count; ++i) bar->panes.push_back(Pane{panes[i]});
        bar->height = BarHeight();
        // Ownership moves to the table on the next line, so a plain pointer is kept for the steps
        // after it.
        Bar* b = bar.get();
        std::uint32_t handle = Bars().Add(std::move(bar));
        b->hwnd = merok::user::CreateWindow(kClassName, "", merok::user::WS_CHILD, 0, 0, 0, 0,
                                            parent, merok::user::ChildId(id), 0, nullptr);
        if (!b->hwnd) {
            // Without a window the entry is taken back, so no handle to a half-made bar remains.
            Bars().Remove(handle);
            return StatusBarHandle{};
        }
        // From here on BarProc recognises the window, so this must come before the bar is moved
        // and its panes are laid out.
        merok::user::SetWindowLong(b->hwnd, 0, static_cast<merok::user::LONG>(handle));
        PlaceAlongBottom(*b);
        Layout(*b);
        if (visible) merok::user::ShowWindow(b->hwnd, merok::user::SW_SHOWNA);
        return static_cast<StatusBarHandle>(handle);
    } catch (...) {
        return StatusBarHandle{};
    }
}

std::int16_t StatusBarDestroy(StatusBarHandle bar) {
    Bar* b = Find(bar);
    if (!b) return -1;
    HWND hwnd = b->hwnd;
    // Out of the table before the window goes, so messages sent during DestroyWindow find no bar
    // and get default handling.
    auto gone = Bars().Remove(static_cast<std::uint32_t>(bar));
    // The window may already have gone with its parent.
    if (merok::user::IsWindow(hwnd)) merok::user::DestroyWindow(hwnd);
    return 0;
}

std::int16_t StatusBarShow(StatusBarHandle bar, std::uint16_t flag) {
    Bar* b = Find(bar);
    if (!b) return -1;
    merok::user::ShowWindow(b->hwnd, flag ? merok::user::SW_SHOWNA : merok::user::SW_HIDE);
    return 0;
}

std::uint16_t StatusBarIsVisible(StatusBarHandle bar) {
    Bar* b = Find(bar);
    return b && merok::user::IsWindowVisible(b->hwnd) ? 1 : 0;
}

std::int16_t StatusBarMove(StatusBarHandle bar, std::int16_t x, std::int16_t y,
                           std::int16_t width) {
    Bar* b = Find(bar);
    if (!b) return -1;
    // Only all three zeros mean the bottom edge. Any other call places the bar as told, with a
    // negative width taken as 0 and the height unchanged.
    if (!x && !y && !width)
        PlaceAlongBottom(*b);
    else
        merok::user::MoveWindow(b->hwnd, x, y, std::max<int>(width, 0), b->height,
                                merok::user::kTrue);
    return 0;
}

std::int16_t StatusBarGetHeight(StatusBarHandle bar) {
    Bar* b = Find(bar);
    return b ? static_cast<std::int16_t>(b->height) : 0;
}

std::int16_t StatusBarEnablePane(StatusBarHandle bar, std::uint16_t pane, std::uint16_t flag) {
    Bar* b = Find(bar);
    if (!b) return -1;
    int i = PaneIndex(*b, pane);
    if (i < 0) return -1;
    bool enabled = flag != 0;
    // No change, no repaint: a callback that sets the same state on each drawing does not cause
    // another.
    if (b->panes[std::size_t(i)].enabled == enabled) return 0;
    b->panes[std::size_t(i)].enabled = enabled;
    // Disabling the pane being held ends the press, so the later button release does not click it.
    if (b->pressed == i && !enabled) {
        b->pressed = -1;
        merok::user::ReleaseCapture();
    }
    // Inside the pane's own drawing the new state is drawn there and then.
    if (b->drawing != i || b->deciding != i) InvalidatePane(*b, i, false);
    return 0;
}

std::int16_t StatusBarBeginPane(StatusBarHandle bar) {
    Bar* b = Find(bar);
    if (!b) return -1;
    // Outside of drawing this copies -1. Inside it marks the pane, and StatusBarEnablePane then
    // skips the repaint, because DrawPane reads the state after the callback. Without the mark a
    // change there would queue another paint.
    b->deciding = b->drawing;
    return 0;
}

std::int16_t StatusBarDropPane(StatusBarHandle bar, std::uint16_t pane) {
    Bar* b = Find(bar);
    if (!b) return -1;
    int i = PaneIndex(*b, pane);
    if (i < 0) return -1;
    // Whichever pane is held is let go, because removing one shifts the indexes behind it: with
    // pane 0 gone, index 2 becomes 1.
    if (b->pressed >= 0) {
        b->pressed = -1;
        merok::user::ReleaseCapture();
    }
    b->panes.erase(b->panes.begin() + i);
    Layout(*b);
    merok::user::InvalidateRect(b->hwnd, nullptr, merok::user::kTrue);
    return 0;
}

std::int16_t StatusBarUpdatePane(StatusBarHandle bar, std::uint16_t pane, std::uint16_t now) {
    Bar* b = Find(bar);
    if (!b) return -1;
    int i = PaneIndex(*b, pane);
    if (i < 0) return -1;
    InvalidatePane(*b, i, now != 0);
    return 0;
}

std::int16_t StatusBarSetPane(StatusBarHandle bar, const StatusPane* pane, std::uint16_t position) {
    Bar* b = Find(bar);
    if (!b || !pane) return -1;
    // The old pane goes before the position is applied, so position counts the others only: with
    // ids 10, 20, 30, putting 10 at 2 gives 20, 30, 10.
    if (int i = PaneIndex(*b, pane->id); i >= 0) b->panes.erase(b->panes.begin() + i);
    // A position past the end is cut to it: 9 with three panes appends.
    std::size_t at = std::min<std::size_t>(position, b->panes.size());
    b->panes.insert(b->panes.begin() + std::ptrdiff_t(at), Pane{*pane});
    b->pressed = -1;
    Layout(*b);
    merok::user::InvalidateRect(b->hwnd, nullptr, merok::user::kTrue);
    return 0;
}

std::int16_t StatusBarPaneState(StatusBarHandle bar, std::uint16_t pane, std::uint16_t* position) {
    Bar* b = Find(bar);
    const int i = b ? PaneIndex(*b, pane) : -1;
    if (i < 0) return -1;
    if (position) *position = static_cast<std::uint16_t>(i);
    return b->panes[std::size_t(i)].enabled ? 1 : 0;
}

void StatusBarTimer(std::uint16_t code) {
    // Handles are collected first and each is looked up again, since a repeated click may create
    // or destroy bars during the loop.
    std::vector<std::uint32_t> handles;
    Bars().ForEach([&](std::uint32_t h, const Bar&) { handles.push_back(h); });
    for (std::uint32_t h : handles) {
        Bar* b = Bars().Get(h);
        if (!b) continue;
        // A held pane pauses while the mouse is off it and goes on when it returns.
        if (code == 100 && b->pressed >= 0 && b->pressed_inside &&
            (b->panes[std::size_t(b->pressed)].def.style & kRepeats)) {
            Repeat(*b, b->pressed);
        } else if (code == 200) {
            for (std::size_t i = 0; i < b->panes.size(); ++i)
                if (b->panes[i].def.style & kText) InvalidatePane(*b, int(i), false);
        }
    }
}

// The module's ordinal table, read by the module loader.
const merok::kernel::ModuleDefinition* MerokModuleDefinition() {
    using merok::kernel::ExportAddress;
    using merok::kernel::ModuleExport;
    static const ModuleExport kExports[] = {
        {100, "StatusBarCreate", ExportAddress(StatusBarCreate)},
        {101, "StatusBarDestroy", ExportAddress(StatusBarDestroy)},
        {102, "StatusBarShow", ExportAddress(StatusBarShow)},
        {103, "StatusBarIsVisible", ExportAddress(StatusBarIsVisible)},
        {104, "StatusBarMove", ExportAddress(StatusBarMove)},
        {105, "StatusBarGetHeight", ExportAddress(StatusBarGetHeight)},
        {110, "StatusBarEnablePane", ExportAddress(StatusBarEnablePane)},
        {111, "StatusBarBeginPane", ExportAddress(StatusBarBeginPane)},
        {112, "StatusBarDropPane", ExportAddress(StatusBarDropPane)},
        {113, "StatusBarUpdatePane", ExportAddress(StatusBarUpdatePane)},
        {114, "StatusBarSetPane", ExportAddress(StatusBarSetPane)},
        {115, "StatusBarPaneState", ExportAddress(StatusBarPaneState)},
        {120, "StatusBarTimer", ExportAddress(StatusBarTimer)},
    };
    static const merok::kernel::ModuleDefinition kDefinition{"QRLSTAT", kExports,
                                                             std::size(kExports)};
    return &kDefinition;
}

}  // extern "C"
