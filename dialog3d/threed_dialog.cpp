// MRK3DDLGPROC: the frame, the control colours and the subclassing of a dialog's controls.
#include "dialog3d/control_classes.h"
#include "dialog3d/frame_paint.h"
#include "platform/gdi/objects.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/proc_table.h"
#include "platform/user/window.h"

namespace merok::dialog3d {
namespace {

// The application's answer: the dialog procedure of a dialog-class window, else the procedure
// MRK3DDLGPROC replaced. A slot that holds no procedure is not called.
LRESULT ApplicationColour(HWND hwnd, WPARAM wParam, LPARAM lParam, LONG saved) {
    using namespace user;
    const DialogRecord* d = FindDialog(hwnd);
    if (d && d->dialog_class) {
        auto proc = reinterpret_cast<DLGPROC>(ProcFromImage(GetWindowLong(hwnd, DWL_DLGPROC)));
        return proc ? proc(hwnd, WM_CTLCOLOR, wParam, lParam) : 0;
    }
    return ProcFromImage(saved) ? CallWindowProc(saved, hwnd, WM_CTLCOLOR, wParam, lParam) : 0;
}

bool IsBrushAnswer(LRESULT answer) {
    return answer != 0 && answer != 1 &&
           gdi::IsGDIObject(gdi::HGDIOBJ{static_cast<std::uint32_t>(answer)});
}

}  // namespace
}  // namespace merok::dialog3d

using namespace merok::dialog3d;

LRESULT MRK3DDLGPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace merok::user;
    const LONG saved = SavedProc(hwnd);
    // A dialog that lost its properties has no procedure of its own left: the dialog
    // manager's stands in for it.
    auto pass_on = [&](UINT m, WPARAM w, LPARAM l) {
        return ProcFromImage(saved) ? CallWindowProc(saved, hwnd, m, w, l)
                                    : DefDlgProc(hwnd, m, w, l);
    };
    switch (message) {
        case WM_SETTEXT:
        case WM_NCPAINT:
        case WM_NCACTIVATE: {
            LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
            if (IsWindow(hwnd)) PaintDialogFrame(hwnd);
            return result;
        }
        case WM_CTLCOLOR: {
            LRESULT answer = ApplicationColour(hwnd, wParam, lParam, saved);
            if (IsBrushAnswer(answer)) return answer;
            if (LRESULT library = LibraryControlColour(hwnd, wParam, lParam)) return library;
            return pass_on(message, wParam, lParam);
        }
        case WM_INITDIALOG: {
            LRESULT result = pass_on(message, wParam, lParam);
            if (IsWindow(hwnd)) SubclassDialogControls(hwnd);
            return result;
        }
        case WM_NCDESTROY: {
            LRESULT result = pass_on(message, wParam, lParam);
            RemoveSavedProc(hwnd);
            return result;
        }
        default:
            return pass_on(message, wParam, lParam);
    }
}

BOOL MEROKDIALOGSUBCLASSCONTROL(HWND control) {
    using namespace merok::user;
    for (HWND w = GetParent(control); w; w = GetParent(w)) {
        const DialogRecord* d = FindDialog(w);
        if (!d) continue;
        if (!(d->options & kOptionThreeD) || !Lib().drawing.available) return kFalse;
        return SubclassControl(control, kAllKinds) ? kTrue : kFalse;
    }
    return kFalse;
}
