// Dialog boxes from templates: creation, the default dialog procedure, the modal loop, and the
// dialog item calls.
#include "platform/user/dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "include/merok/bytes.h"
#include "platform/gdi/gdi.h"
#include "platform/user/control_base.h"
#include "platform/user/control_procs.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/dialog_template.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/hooks.h"
#include "platform/user/keyboard.h"
#include "platform/user/message_box.h"
#include "platform/user/painting.h"
#include "platform/user/proc_table.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"

namespace merok::user {
namespace {

// Turns dialog templates into windows and then runs them. The resource and indirect entry points
// all reach Create, which parses the bytes, builds the window and its controls and sends
// WM_INITDIALOG; the modal ones go on to RunModal. Messages come in through DefDlgProc, which asks
// the program's dialog procedure first and falls back to DefaultDialog. A DialogState per window,
// found by handle through States(), links these parts: EndDialog writes the result there, RunModal
// reads it, and WM_NCDESTROY drops it.
constexpr int kBoldWeight = 700;  // dialog fonts are bold

// State kept from Create until WM_NCDESTROY. base_x and base_y are the pixel sizes of 4 horizontal
// and 8 vertical dialog units in the dialog's font; Create replaces the initial 8 and 16. own_font
// marks a font that must be deleted with the dialog, and def_id 0 means that no default button is
// recorded.
struct DialogState {
    gdi::HFONT font;
    bool own_font = false;
    int base_x = 8, base_y = 16;
    HWND focus;  // the control that had the focus when the dialog was last active
    int def_id = 0;
    bool ended = false;
    int result = 0;
};

ControlStates<DialogState>& States() {
    static ControlStates<DialogState> states;
    return states;
}

// Reads the procedure from the window on each call, so a program that stores another one in
// DWL_DLGPROC gets it from the next message on.
DLGPROC DlgProcOf(HWND hwnd) {
    return reinterpret_cast<DLGPROC>(ProcFromImage(GetWindowLong(hwnd, DWL_DLGPROC)));
}

// Messages whose answer is the dialog procedure's own, not DWL_MSGRESULT.
bool AnswersDirectly(UINT message) {
    switch (message) {
        case WM_INITDIALOG:
        case WM_CTLCOLOR:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
            return true;
        default:
            return false;
    }
}

// Rounds to nearest, halves away from zero: 50 * 7 / 4 is 87.5 and gives 88, and -50 gives -88.
// Only the sign of value is looked at, so numerator and denominator must be positive, and the
// product must fit an int.
int MulDivide(int value, int numerator, int denominator) {
    return (value * numerator + (value >= 0 ? denominator / 2 : -denominator / 2)) / denominator;
}

HWND FirstFocus(HWND dialog) {
    return GetNextDlgTabItem(dialog, HWND{}, kFalse);
}

// The remembered control may have been destroyed since it was saved, so it is used only while it
// is still a child of the dialog. Otherwise the first tab stop gets the focus, or the dialog
// itself when it has none.
void RestoreFocus(HWND dialog, DialogState& s) {
    HWND target = s.focus && IsChild(dialog, s.focus) ? s.focus : FirstFocus(dialog);
    if (target)
        DialogSetFocus(dialog, target);
    else
        SetFocus(dialog);
}

void SetDefaultId(HWND dialog, DialogState& s, int id) {
    HWND old = s.def_id ? GetDlgItem(dialog, s.def_id) : HWND{};
    // The button is asked for its present look first, because DialogSetFocus may already have made
    // it plain while another button has the focus.
    if (old && (SendMessage(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
        SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, kTrue);
    s.def_id = id;
    HWND now = id ? GetDlgItem(dialog, id) : HWND{};
    if (now && (SendMessage(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
        SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, kTrue);
}

// Handles what the dialog procedure left. The state can be null here, since messages arrive during
// CreateWindowEx before Create has attached it, so each use of s is guarded.
LRESULT DefaultDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto s = States().Find(hwnd);
    switch (message) {
        case WM_ERASEBKGND: {
            auto hdc = gdi::HDC{static_cast<std::uint32_t>(wParam)};
            // The dialog asks itself for its background through SendMessage, so the dialog
            // procedure can supply the brush before the default colours apply.
            LRESULT brush =
                SendMessage(hwnd, WM_CTLCOLOR, wParam, MAKELONG(HwndImage(hwnd), CTLCOLOR_DLG));
            RECT r;
            GetClientRect(hwnd, &r);
            if (brush) gdi::FillRect(hdc, r, gdi::HBRUSH{static_cast<std::uint32_t>(brush)});
            return 1;
        }
        case WM_CTLCOLOR:
            if ((GetWindowLong(hwnd, GWL_STYLE) & static_cast<LONG>(WS_CHILD)) && GetParent(hwnd))
                return SendMessage(GetParent(hwnd), message, wParam, lParam);
            return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_CLOSE: {
            HWND cancel = GetDlgItem(hwnd, IDCANCEL);
            // Closing is turned into a posted Cancel command, and the dialog procedure decides
            // what to do with it. A disabled Cancel button blocks closing; a dialog with no such
            // button still gets the command.
            if (!cancel || IsWindowEnabled(cancel))
                PostMessage(hwnd, WM_COMMAND, IDCANCEL, CommandLParam(cancel, BN_CLICKED));
            return 0;
        }
        case WM_SETFOCUS:
            if (s) RestoreFocus(hwnd, *s);
            return 0;
        case WM_ACTIVATE:
            if (!s) break;
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                // A focus outside the dialog is not recorded, so the control saved earlier stays
                // the one to return to.
                if (focus && IsChild(hwnd, focus)) s->focus = focus;
            } else {
                RestoreFocus(hwnd, *s);
            }
            return 0;
        case WM_NEXTDLGCTL: {
            HWND target;
            // A nonzero low word of lParam means that wParam is the handle of the control to
            // focus; otherwise wParam only gives the direction, nonzero for the previous tab stop.
            if (LOWORD(static_cast<std::uint64_t>(lParam)))
                target = HWND{static_cast<std::uint32_t>(wParam)};
            else
                target = GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
            if (target) DialogSetFocus(hwnd, target);
            return 0;
        }
        case DM_GETDEFID: {
            int id = DefaultButtonId(hwnd);
            // Button 1 gives 0x534B0001, so a caller can tell a found id from the plain 0 that
            // means no default button.
            return id ? MAKELONG(static_cast<WORD>(id), DC_HASDEFID) : 0;
        }
        case DM_SETDEFID:
            if (s) SetDefaultId(hwnd, *s, static_cast<int>(wParam));
            return kTrue;
        case WM_GETFONT:
            return s ? static_cast<LRESULT>(s->font.value) : 0;
        case WM_NCDESTROY:
            // Only a font that Create made is deleted. The message then goes on to DefWindowProc
            // for the window's own cleanup.
            if (s && s->own_font) gdi::DeleteObject(s->font);
            States().Drop(hwnd);
            break;
        default:
            break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT DialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefDlgProc(hwnd, message, wParam, lParam);
}

// A numeric title, such as the icon number of a static control, becomes text in the "#12" form
// that resource lookups take as a number.
std::string ItemText(const TemplateName& name) {
    if (name.is_number) return "#" + std::to_string(name.number);
    return name.text;
}

// Returns a null handle for a malformed template, a window or control that cannot be created, or a
// dialog that was destroyed during WM_INITDIALOG. The bytes need to stay valid only until it
// returns.
HWND Create(HINSTANCE instance, std::span<const std::uint8_t> bytes, HWND owner, DLGPROC proc,
            LPARAM init, bool modal) {
    DialogTemplate t;
    try {
        t = ParseDialogTemplate(bytes);
    } catch (const ByteRangeError&) {
        return HWND{};
    }
    auto s = std::make_shared<DialogState>();
    if (t.style & DS_SETFONT) {
        gdi::LOGFONT lf;
        // Points become pixels at 96 to the inch: 8 points give 768 / 72, rounded to 11. The minus
        // sign asks GDI for character height rather than cell height.
        lf.lfHeight = -MulDivide(t.point_size, 96, 72);
        lf.lfWeight = kBoldWeight;
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", t.face.c_str());
        s->font = gdi::CreateFontIndirect(lf);
        s->own_font = static_cast<bool>(s->font);
    }
    s->base_x = DialogBaseWidth(s->font);
    s->base_y = LineHeight(s->font);
    // Converts edges, not sizes, so that controls which touch in the template also touch on
    // screen. With base_x 7, x 2 and cx 2 give edges 4 and 7, and a neighbour at x 4 starts at 7;
    // rounding the width by itself would give 4 and overlap it.
    auto to_px = [&](int x, int y, int cx, int cy) {
        return RECT{MulDivide(x, s->base_x, 4), MulDivide(y, s->base_y, 8),
                    MulDivide(x + cx, s->base_x, 4), MulDivide(y + cy, s->base_y, 8)};
    };
    DWORD style = t.style;
    bool child = style & WS_CHILD;
    // A modal dialog cannot stay a child window: RunModal disables the owner, and a child would
    // lose its input along with it.
    if (modal) style &= ~WS_CHILD, style |= WS_POPUP;
    HMENU menu;
    if (!t.menu.Empty() && !child)
        menu = t.menu.is_number ? LoadMenu(instance, ResourceName(t.menu.number))
                                : LoadMenu(instance, ResourceName(t.menu.text.c_str()));
    RECT r = to_px(t.x, t.y, t.cx, t.cy);
    DWORD ex_style = (style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
    // The template's size is that of the client area, so the rectangle grows here by the frame,
    // the caption and the menu bar if there is one.
    AdjustWindowRectEx(&r, style, menu ? kTrue : kFalse, ex_style);
    // Template positions count from the owner's client area unless DS_ABSALIGN asks for screen
    // coordinates. A child window's position is already relative to its parent and gets no offset.
    if (!(style & DS_ABSALIGN) && owner) {
        POINT o{0, 0};
        ClientToScreen(owner, &o);
        if (child) o = POINT{0, 0};
        r = Offset(r, o.x, o.y);
    }
    const char* cls = t.class_name.empty() ? kDialogClass : t.class_name.c_str();
    // Created hidden whatever the template says, so the user does not see the controls appear one
    // by one or change during WM_INITDIALOG.
    HWND dlg =
        CreateWindowEx(ex_style, cls, t.caption.c_str(), style & ~WS_VISIBLE, r.left, r.top,
                       Width(r), Height(r), owner, child ? ChildId(0) : menu, instance, nullptr);
    if (!dlg) return HWND{};
    States().Drop(dlg);
    auto kept = States().Make(dlg);
    *kept = *s;
    // Set after CreateWindowEx, so the dialog procedure does not see the creation messages; with a
    // template font, WM_SETFONT reaches it before WM_INITDIALOG.
    SetWindowLong(dlg, DWL_DLGPROC, ProcImage(reinterpret_cast<ProcAddress>(proc)));
    if (kept->font) SendMessage(dlg, WM_SETFONT, static_cast<WPARAM>(kept->font.value), 0);
    for (const DialogItemTemplate& it : t.items) {
        RECT ir = to_px(it.x, it.y, it.cx, it.cy);
        std::string text = ItemText(it.text);
        void* extra = it.extra.empty() ? nullptr : const_cast<BYTE*>(it.extra.data());
        HWND item = CreateWindowEx(WS_EX_NOPARENTNOTIFY, it.class_name.c_str(), text.c_str(),
                                   it.style | WS_CHILD, ir.left, ir.top, Width(ir), Height(ir), dlg,
                                   ChildId(it.id), instance, extra);
        if (!item) {
            // Destroying the dialog also takes the controls made so far, and its WM_NCDESTROY
            // frees the font and the state.
            DestroyWindow(dlg);
            return HWND{};
        }
        if (kept->font) SendMessage(item, WM_SETFONT, static_cast<WPARAM>(kept->font.value), 0);
        // The style bits alone do not prove a button, as ES_CENTER in an edit control has the same
        // value 1, so the control itself is asked too. The first match wins.
        if ((it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && !kept->def_id &&
            (SendMessage(item, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
            kept->def_id = it.id;
    }
    HWND first = FirstFocus(dlg);
    if (SendMessage(dlg, WM_INITDIALOG, static_cast<WPARAM>(first.value), init) && IsWindow(dlg)) {
        // Looked up again, because the dialog procedure may have hidden, disabled or added
        // controls while handling WM_INITDIALOG.
        first = FirstFocus(dlg);
        if (first) DialogSetFocus(dlg, first);
    }
    if (!IsWindow(dlg)) return HWND{};
    if ((t.style & WS_VISIBLE) || modal) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        UpdateWindow(dlg);
    }
    return dlg;
}

// The span points into the loaded resource, so the caller must keep *block until it has finished
// with the bytes. An empty span means that the template was not found or could not be locked.
std::span<const std::uint8_t> TemplateBytes(HINSTANCE instance, const ResourceName& name,
                                            HGLOBAL* block) {
    HRSRC res = FindResource(instance, name, ResourceName(kernel::RT_DIALOG));
    if (!res) return {};
    *block = LoadResource(instance, res);
    auto* p = static_cast<const std::uint8_t*>(LockResource(*block));
    if (!p) return {};
    return {p, static_cast<std::size_t>(SizeofResource(instance, res))};
}

// The modal loop: runs until EndDialog, with the owner disabled.
int RunModal(HWND dlg, HWND owner) {
    // An owner that was already disabled, for example by an outer modal dialog, is left so at the
    // end.
    bool enabled_owner = owner && IsWindowEnabled(owner);
    if (enabled_owner) EnableWindow(owner, kFalse);
    while (true) {
        // The state is looked up afresh on each pass, since any dispatched message may have ended
        // or destroyed the dialog. If EndDialog was called during WM_INITDIALOG, the loop stops
        // here before taking a message.
        auto s = States().Find(dlg);
        if (!s || !IsWindow(dlg) || s->ended) break;
        MSG msg;
        if (!PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE)) {
            if (!(GetWindowLong(dlg, GWL_STYLE) & static_cast<LONG>(DS_NOIDLEMSG)) && owner)
                SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, HwndImage(dlg));
            // The owner's WM_ENTERIDLE handler may have ended the dialog; without this test the
            // loop would sleep in WaitMessage until some other message came.
            if ((s = States().Find(dlg)) && s->ended) break;
            WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT) {
            // The quit message has been taken off the queue, so it is posted again for the outer
            // message loop to see and stop as well.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // IsDialogMessage offers the message to the message-filter hooks first.
        if (!IsDialogMessage(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // The result must be read before DestroyWindow, which drops the state. A dialog destroyed in
    // any other way has no state left and gives -1.
    auto s = States().Find(dlg);
    int result = s ? s->result : -1;
    // The owner is enabled before the dialog goes away; while disabled it could not take the
    // activation, and another application's window might come to the front.
    if (enabled_owner) EnableWindow(owner, kTrue);
    if (IsWindow(dlg)) DestroyWindow(dlg);
    if (owner && IsWindow(owner)) SetActiveWindow(TopLevelOf(owner));
    return result;
}

// A control or child window given as owner is replaced by its top-level window, so that RunModal
// disables the whole window and not just that part.
HWND ModalOwner(HWND owner) {
    return owner ? TopLevelOf(owner) : HWND{};
}

}  // namespace

WNDPROC DialogWindowProc() {
    return &DialogClassProc;
}

bool IsDialogWindow(HWND hwnd) {
    return States().Find(hwnd) != nullptr;
}

// The recorded id comes first. Without one, the first child that now reports itself as a default
// push button is taken, so the answer can change as the focus moves.
int DefaultButtonId(HWND dialog) {
    auto s = States().Find(dialog);
    if (s && s->def_id) return s->def_id;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return GetDlgCtrlID(c);
    return 0;
}

// With OK as the recorded default, moving from an edit to Cancel makes OK plain and Cancel
// default; moving back makes Cancel plain and OK default again. Only button styles change, never
// def_id, which is how the dialog finds its own default again.
void DialogSetFocus(HWND dialog, HWND control) {
    LRESULT code = SendMessage(control, WM_GETDLGCODE, 0, 0);
    HWND old = GetFocus();
    LRESULT old_code = old && IsChild(dialog, old) ? SendMessage(old, WM_GETDLGCODE, 0, 0) : 0;
    // A push button shows as the default while it has the focus; the dialog's own default
    // comes back when the focus goes to another kind of control.
    int def_id = DefaultButtonId(dialog);
    HWND def = def_id ? GetDlgItem(dialog, def_id) : HWND{};
    bool to_push = code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
    // The button losing the focus gives up its borrowed default look. The dialog's real default is
    // left out here, as the branches below decide its look.
    if (old_code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON) && old != def && old != control)
        SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, kTrue);
    if (to_push) {
        if (def && def != control) SendMessage(def, BM_SETSTYLE, BS_PUSHBUTTON, kTrue);
        if (code & DLGC_UNDEFPUSHBUTTON) SendMessage(control, BM_SETSTYLE, BS_DEFPUSHBUTTON, kTrue);
    } else if (def && (SendMessage(def, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)) {
        SendMessage(def, BM_SETSTYLE, BS_DEFPUSHBUTTON, kTrue);
    }
    SetFocus(control);
    // Start 0 in the low word and end 0xFFFF in the high word select the whole text, so typing
    // replaces it.
    if (code & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
}

LRESULT DefDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (DLGPROC proc = DlgProcOf(hwnd)) {
        BOOL handled = proc(hwnd, message, wParam, lParam);
        if (handled) {
            if (AnswersDirectly(message)) return handled;
            // The procedure may have destroyed the window while handling the message, and then
            // there is no DWL_MSGRESULT left to read.
            return IsWindow(hwnd) ? GetWindowLong(hwnd, DWL_MSGRESULT) : 0;
        }
        // A window that is gone gets no default handling, except for WM_NCDESTROY, which must
        // still reach DefaultDialog to release the state.
        if (!IsWindow(hwnd) && message != WM_NCDESTROY) return 0;
    }
    return DefaultDialog(hwnd, message, wParam, lParam);
}

HWND CreateDialog(HINSTANCE instance, ResourceName name, HWND owner, DLGPROC proc) {
    return CreateDialogParam(instance, std::move(name), owner, proc, 0);
}

HWND CreateDialogParam(HINSTANCE instance, ResourceName name, HWND owner, DLGPROC proc,
                       LPARAM init) {
    HGLOBAL block;
    std::span<const std::uint8_t> bytes = TemplateBytes(instance, name, &block);
    if (bytes.empty()) return HWND{};
    HWND dlg = Create(instance, bytes, owner, proc, init, false);
    // Create reads straight from the block, so it is released only now.
    FreeResource(block);
    return dlg;
}

HWND CreateDialogIndirect(HINSTANCE instance, std::span<const std::uint8_t> bytes, HWND owner,
                          DLGPROC proc) {
    return CreateDialogIndirectParam(instance, bytes, owner, proc, 0);
}

HWND CreateDialogIndirectParam(HINSTANCE instance, std::span<const std::uint8_t> bytes, HWND owner,
                               DLGPROC proc, LPARAM init) {
    return Create(instance, bytes, owner, proc, init, false);
}

int DialogBox(HINSTANCE instance, ResourceName name, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, std::move(name), owner, proc, 0);
}

int DialogBoxParam(HINSTANCE instance, ResourceName name, HWND owner, DLGPROC proc, LPARAM init) {
    HGLOBAL block;
    std::span<const std::uint8_t> bytes = TemplateBytes(instance, name, &block);
    if (bytes.empty()) return -1;
    owner = ModalOwner(owner);
    HWND dlg = Create(instance, bytes, owner, proc, init, true);
    FreeResource(block);
    if (!dlg) return -1;
    return RunModal(dlg, owner);
}

int DialogBoxIndirect(HINSTANCE instance, kernel::HGLOBAL block, HWND owner, DLGPROC proc) {
    return DialogBoxIndirectParam(instance, block, owner, proc, 0);
}

int DialogBoxIndirectParam(HINSTANCE instance, kernel::HGLOBAL block, HWND owner, DLGPROC proc,
                           LPARAM init) {
    auto* p = static_cast<const std::uint8_t*>(kernel::GlobalLock(block));
    if (!p) return -1;
    // The size of the memory block bounds the parse; it may be larger than the template itself.
    std::span<const std::uint8_t> bytes(p, kernel::GlobalSize(block));
    owner = ModalOwner(owner);
    HWND dlg = Create(instance, bytes, owner, proc, init, true);
    // Unlocked before the modal loop, so the block is not held locked for as long as the dialog is
    // open.
    kernel::GlobalUnlock(block);
    if (!dlg) return -1;
    return RunModal(dlg, owner);
}

// Only records the outcome. RunModal sees the flag on its next pass and destroys the window
// itself, so a dialog procedure can call this in the middle of a message.
BOOL EndDialog(HWND dialog, int result) {
    auto s = States().Find(dialog);
    if (!s) return kFalse;
    s->ended = true;
    s->result = result;
    return kTrue;
}

// Searches direct children only; when several share an id, the first in window order is returned.
HWND GetDlgItem(HWND dialog, int id) {
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (GetDlgCtrlID(c) == id) return c;
    return HWND{};
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessage(item, message, wParam, lParam) : 0;
}

void SetDlgItemText(HWND dialog, int id, const char* text) {
    if (HWND item = GetDlgItem(dialog, id)) SetWindowText(item, text);
}

int GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // An empty string is left for a missing control, so GetDlgItemInt can parse its buffer
        // without a separate check.
        if (buffer && size > 0) buffer[0] = '\0';
        return 0;
    }
    return GetWindowText(item, buffer, size);
}

// Only the low 16 bits count: 65535 is shown as -1 when signed and as 65535 when not.
void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
    char text[16];
    if (is_signed)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<std::int16_t>(value)));
    else
        std::snprintf(text, sizeof text, "%u", value & 0xFFFF);
    SetDlgItemText(dialog, id, text);
}

// Every failure returns 0 with *translated false, so that flag alone tells an error from a real 0.
// Spaces after the number are accepted, but "12a" and a lone "-" are not.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed) {
    if (translated) *translated = kFalse;
    char text[64];
    GetDlgItemText(dialog, id, text, sizeof text);
    const char* p = text;
    while (*p == ' ') ++p;
    bool negative = false;
    if (is_signed && *p == '-') {
        negative = true;
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        value = value * 10 + (*p++ - '0');
        // Checked after each digit, so a long row of digits cannot overflow value.
        if (value > 65535) return 0;
    }
    while (*p == ' ') ++p;
    if (*p) return 0;
    if (negative) value = -value;
    // The signed range is narrower than the limit in the loop: "40000" is accepted as unsigned but
    // refused as signed.
    if (is_signed ? (value < -32768 || value > 32767) : value > 65535) return 0;
    if (translated) *translated = kTrue;
    return static_cast<UINT>(value);
}

void CheckDlgButton(HWND dialog, int id, UINT check) {
    SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0);
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

// Both ends of the range are included. Ids without a control are passed over, and a check_id
// outside the range leaves every button in it unchecked.
void CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id) {
    for (int id = first_id; id <= last_id; ++id)
        CheckDlgButton(dialog, id, id == check_id ? BST_CHECKED : BST_UNCHECKED);
}

LONG GetDialogBaseUnits() {
    return static_cast<LONG>(MAKELONG(static_cast<WORD>(DialogBaseWidth(gdi::HFONT{})),
                                      static_cast<WORD>(LineHeight(gdi::HFONT{}))));
}

// Scales each edge with the same rounding as Create, so a mapped rectangle lines up with the
// controls. With bases 8 and 16, the point 4, 8 becomes 8, 16. A window that is not a dialog uses
// the measures of the null font.
void MapDialogRect(HWND dialog, RECT* rect) {
    if (!rect) return;
    auto s = States().Find(dialog);
    int bx = s ? s->base_x : DialogBaseWidth(gdi::HFONT{});
    int by = s ? s->base_y : LineHeight(gdi::HFONT{});
    rect->left = MulDivide(rect->left, bx, 4);
    rect->right = MulDivide(rect->right, bx, 4);
    rect->top = MulDivide(rect->top, by, 8);
    rect->bottom = MulDivide(rect->bottom, by, 8);
}

}  // namespace merok::user
