// Set-up of dialogs, MRKDLGPROC, the centring and the caption help button's mouse handling.
#include "dialog3d/dialog_setup.h"

#include <algorithm>

#include "dialog3d/control_classes.h"
#include "dialog3d/frame_paint.h"
#include "platform/kernel/module_loader.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/messages.h"
#include "platform/user/proc_table.h"
#include "platform/user/session.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"

namespace merok::dialog3d {
namespace {

// Attaches MRKDLGPROC to a dialog and handles its centring and caption help button.
// MEROKDIALOGSETUP adds a record to the library's dialog list and installs the procedure, which
// finds that record at each message and passes on what it does not handle to the record's previous
// procedure. WM_DESTROY undoes both. The mouse state of the help button, tracking and pressed, is
// one pair shared by the whole library, not kept per dialog.
constexpr ATOM kDialogClassAtom = 0x8002;
constexpr int kClassNameLength = 128;
// Changes neither place, size, order nor activation; it only has the frame recalculated and
// redrawn.
constexpr UINT kFrameChangedFlags = user::SWP_NOSIZE | user::SWP_NOMOVE | user::SWP_NOZORDER |
                                    user::SWP_NOACTIVATE | user::SWP_FRAMECHANGED;

std::int16_t S16(int v) {
    return static_cast<std::int16_t>(v);
}

// The lower bound is applied last and wins when the bounds cross: for a dialog 40 pixels wider
// than the screen, Clamp(10, 0, -40) gives 0, which keeps the left edge visible.
int Clamp(int v, int low, int high) {
    if (v > high) v = high;
    return v < low ? low : v;
}

bool IsDialogClassWindow(HWND window, const TaskRecord& task) {
    if (user::GetClassWord(window, user::GCW_ATOM) == kDialogClassAtom) return true;
    char name[kClassNameLength + 1] = {};
    user::GetClassName(window, name, sizeof name);
    return IsRegisteredDialogClass(task, name);
}

// The dialog is the active window or one of its descendants.
bool InActiveWindow(HWND dialog) {
    HWND active = user::GetActiveWindow();
    return active && (active == dialog || user::IsChild(active, dialog));
}

// Destroys the record, so pointers to it end here; copy what is still needed first.
void UnlinkDialog(HWND window) {
    Lib().dialogs.remove_if([window](const DialogRecord& d) { return d.window == window; });
}

LRESULT PassOn(const DialogRecord& d, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return user::CallWindowProc(d.previous_proc, hwnd, message, wParam, lParam);
}

// Paints the caption through the previous procedures with room left at the caption's right
// for the help button, then draws the button.
LRESULT CaptionPaint(DialogRecord& d, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace user;
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    bool room = !(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    // The borrowed minimize box makes the previous procedures keep the caption text clear of the
    // button. A window that already has either box keeps its style.
    if (room) SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style | WS_MINIMIZEBOX));
    LRESULT result = PassOn(d, hwnd, message, wParam, lParam);
    if (!IsWindow(hwnd)) return result;
    if (room) {
        // The style is read again so that changes made during painting survive. The bit must be
        // gone before the button is drawn, since CaptionButtonRect would move the button left for
        // it.
        DWORD now = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(now & ~WS_MINIMIZEBOX));
    }
    DrawCaptionButton(hwnd, Lib().pressed);
    return result;
}

// The halves are signed: a low word of 0xFFF6 is x = -10, a point left of the screen's origin.
POINT MousePoint(LPARAM lParam) {
    return POINT{static_cast<std::int16_t>(user::LOWORD(static_cast<std::uint64_t>(lParam))),
                 static_cast<std::int16_t>(user::HIWORD(static_cast<std::uint64_t>(lParam)))};
}

}  // namespace

// For an owner at 0,0 of 600 x 400 on a 640 x 480 screen, a 300 x 200 dialog is under the 320
// limit: x = 300 - 150 = 150 and y = 133 - 66 = 67, a third of one height set against a third of
// the other. With a height of 350 it is centred: y = 200 - 175 = 25.
POINT CentredPosition(RECT owner, SIZE dialog, SIZE screen) {
    std::int16_t ow = S16(owner.right - owner.left), oh = S16(owner.bottom - owner.top);
    std::int16_t w = S16(dialog.cx), h = S16(dialog.cy);
    int x = S16(owner.left + S16(ow / 2) - S16(w / 2));
    int y = S16(S16(oh * 8) / 10) < h ? S16(owner.top + S16(oh / 2) - S16(h / 2))
                                      : S16(owner.top + S16(oh / 3) - S16(h / 3));
    return POINT{Clamp(x, 0, screen.cx - w), Clamp(y, 0, screen.cy - h)};
}

void CentreDialog(HWND dialog) {
    using namespace user;
    HWND owner;
    // Climbs to the topmost window, so a dialog opened from another dialog is centred over the
    // main window.
    for (HWND p = GetParent(dialog); p; p = GetParent(p)) owner = p;
    if (!owner) return;
    HINSTANCE user_module = kernel::GetModuleHandle("USER");
    // Dialogs that belong to the USER module itself are not moved.
    if (user_module && static_cast<HINSTANCE>(GetWindowWord(dialog, GWW_HINSTANCE)) == user_module)
        return;
    SIZE screen = ScreenSize();
    RECT o, r;
    GetWindowRect(owner, &o);
    GetWindowRect(dialog, &r);
    // Clipping centres the dialog over the visible part of an owner that reaches past the screen.
    o.left = std::max(o.left, 0);
    o.top = std::max(o.top, 0);
    o.right = std::min(o.right, screen.cx);
    o.bottom = std::min(o.bottom, screen.cy);
    POINT at = CentredPosition(o, SIZE{r.right - r.left, r.bottom - r.top}, screen);
    SetWindowPos(dialog, HWND{}, at.x, at.y, 0, 0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
}

// With width 300, cx_size 18, a border of 1 and a dialog frame of 4, a bordered modal-frame window
// gives left = 300 - 18 - 1 - 5 = 276 and top = 1 + 4 = 5. A minimize box moves left on to 257.
RECT CaptionButtonRect(int window_width, DWORD style, DWORD ex_style, const LoadMetrics& m) {
    using namespace user;
    int left = window_width - m.cx_size, top = 0;
    if (style & WS_THICKFRAME) {
        left -= m.cx_frame;
        top += m.cy_frame;
    } else if (style & WS_BORDER) {
        left -= m.cx_border;
        top += m.cy_border;
    }
    if (ex_style & WS_EX_DLGMODALFRAME) {
        left -= m.cx_dlg_frame + 1;
        top += m.cy_dlg_frame;
    }
    if (style & WS_MINIMIZEBOX) left -= m.cx_size + 1;
    if (style & WS_MAXIMIZEBOX) left -= m.cx_size + 1;
    return RECT{left, top, left + m.cx_size, top + m.cy_size};
}

bool OnCaptionButton(HWND dialog, POINT screen) {
    using namespace user;
    RECT w;
    if (!GetWindowRect(dialog, &w)) return false;
    RECT b =
        CaptionButtonRect(w.right - w.left, static_cast<DWORD>(GetWindowLong(dialog, GWL_STYLE)),
                          static_cast<DWORD>(GetWindowLong(dialog, GWL_EXSTYLE)), Lib().metrics);
    int x = screen.x - w.left, y = screen.y - w.top;
    return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
}

// MRKDLGPROC is taken off first so that MRK3DDLGPROC can go beneath it, then put back on top. If
// MRK3DDLGPROC was already there, SubclassWith refuses and the chain stays as it was.
void InstallThreeD(HWND dialog) {
    using namespace user;
    DialogRecord* d = FindDialog(dialog);
    if (!d) return;
    SetWindowLong(dialog, GWL_WNDPROC, d->previous_proc);
    if (Lib().drawing.available) {
        SubclassDialogControls(dialog);
        SubclassWith(dialog, &MRK3DDLGPROC);
    }
    // Looked up again because subclassing sends messages to the dialog, and their handlers may
    // change the list.
    if ((d = FindDialog(dialog)))
        d->previous_proc = SetWindowLong(dialog, GWL_WNDPROC, WndProcImage(&MRKDLGPROC));
}

}  // namespace merok::dialog3d

using namespace merok::dialog3d;

BOOL MEROKDIALOGSETUP(HWND dialog) {
    using namespace merok::user;
    if (!IsWindow(dialog)) return kFalse;
    if (FindDialog(dialog)) return kTrue;
    TaskRecord* t = CurrentTaskRecord();
    if (!t) return kFalse;
    Library& lib = Lib();
    TakeCaptionBitmap();
    if ((t->options & kOptionThreeD) && lib.drawing.available) SubclassWith(dialog, &MRK3DDLGPROC);
    DialogRecord record;
    record.window = dialog;
    // A copy, so that WM_INITDIALOG can clear the caption help bit for this dialog alone.
    record.options = t->options;
    record.option_word = t->option_word;
    record.dialog_class = IsDialogClassWindow(dialog, *t);
    // The record must be listed before the procedure is installed: without one MRKDLGPROC goes
    // straight to DefDlgProc.
    lib.dialogs.push_front(record);
    lib.dialogs.front().previous_proc =
        SetWindowLong(dialog, GWL_WNDPROC, WndProcImage(&MRKDLGPROC));
    return kTrue;
}

LRESULT MRKDLGPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace merok::user;
    DialogRecord* d = FindDialog(hwnd);
    if (!d) return DefDlgProc(hwnd, message, wParam, lParam);
    Library& lib = Lib();
    const bool caption_help = d->options & kOptionCaptionHelp;
    switch (message) {
        case WM_INITDIALOG: {
            lib.tracking = lib.pressed = false;
            DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
            // WS_CAPTION is two bits, so both are compared; a border alone would pass a plain bit
            // test.
            if ((style & WS_CAPTION) != WS_CAPTION) d->options &= ~kOptionCaptionHelp;
            if (d->options & kOptionCentre) CentreDialog(hwnd);
            break;
        }
        case WM_NCPAINT:
        case WM_NCACTIVATE: {
            if (message == WM_NCACTIVATE && !wParam) break;
            if (!caption_help || !IsWindowVisible(hwnd) || !InActiveWindow(hwnd)) break;
            LRESULT result = CaptionPaint(*d, hwnd, message, wParam, lParam);
            if (message == WM_NCACTIVATE && !lib.fast_task_switch && IsWindow(hwnd))
                SetWindowPos(hwnd, HWND{}, 0, 0, 0, 0, kFrameChangedFlags);
            return result;
        }
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
            if (!caption_help || !OnCaptionButton(hwnd, MousePoint(lParam))) break;
            if (GetActiveWindow() != hwnd) SetActiveWindow(hwnd);
            // The press is consumed here, and the capture brings the later moves and the release
            // to this dialog even outside its frame.
            lib.tracking = lib.pressed = true;
            SetCapture(hwnd);
            DrawCaptionButton(hwnd, true);
            return 1;
        case WM_NCMOUSEMOVE:
        case WM_MOUSEMOVE: {
            if (!caption_help || !lib.tracking) break;
            POINT p = MousePoint(lParam);
            // Client moves carry client coordinates, while OnCaptionButton expects screen ones as
            // non-client moves have them.
            if (message == WM_MOUSEMOVE) ClientToScreen(hwnd, &p);
            if (OnCaptionButton(hwnd, p) != lib.pressed) {
                lib.pressed = !lib.pressed;
                DrawCaptionButton(hwnd, lib.pressed);
            }
            return 1;
        }
        case WM_NCLBUTTONUP:
        case WM_LBUTTONUP:
            if (!caption_help || !lib.tracking) break;
            ReleaseCapture();
            lib.tracking = false;
            // Releasing away from the button ends the tracking without asking for help.
            if (lib.pressed) {
                lib.pressed = false;
                DrawCaptionButton(hwnd, false);
                PostHelpMessage(hwnd);
            }
            return 1;
        case WM_SYSCOMMAND: {
            // The system uses the low four bits itself: 0xF042 must still match SC_NEXTWINDOW,
            // 0xF040.
            WPARAM command = wParam & 0xFFF0;
            if (!caption_help || (command != SC_NEXTWINDOW && command != SC_PREVWINDOW)) break;
            LRESULT result = PassOn(*d, hwnd, message, wParam, lParam);
            if (IsWindow(hwnd)) SetWindowPos(hwnd, HWND{}, 0, 0, 0, 0, kFrameChangedFlags);
            return result;
        }
        case WM_DESTROY: {
            // Copied because UnlinkDialog destroys the record, yet the message still has to go on.
            LONG previous = d->previous_proc;
            SetWindowLong(hwnd, GWL_WNDPROC, previous);
            UnlinkDialog(hwnd);
            ReleaseCaptionBitmap();
            return CallWindowProc(previous, hwnd, message, wParam, lParam);
        }
        default:
            break;
    }
    // What ran above may have sent messages that destroyed the dialog.
    if (!(d = FindDialog(hwnd))) return DefDlgProc(hwnd, message, wParam, lParam);
    return PassOn(*d, hwnd, message, wParam, lParam);
}
