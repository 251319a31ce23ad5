// The buttons and groups of the screens: command buttons drawn by the drawing module with their
// pressed and focus state, clicks that ask the drawing module, check marks repainted through
// the groups that hold them, and groups that paint themselves and colour their members.
#include "host/ql_controls_internal.h"
#include "platform/gdi/gdi_types.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/control_styles.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/proc_table.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlhost/device.h"
#include "qrlhost/superclass.h"

namespace merok::host::controls {
namespace {

using kernel::POINT;
using user::HWND;
using user::LPARAM;
using user::LRESULT;
using user::UINT;
using user::WPARAM;

// The width of the check mark's area beside an option button's or check box's text.
constexpr int kCheckMarkWidth = 12;
// BM_GETSTATE bits.
constexpr LRESULT kStatePushed = 0x0004, kStateFocus = 0x0008;

// Accepts null, which IsOtherControl and its kin rely on for windows that are not controls of a
// screen.
bool IsCommandButton(const ScreenObjectRecord* o) {
    return o && o->type == kObjectCommandButton;
}
bool IsCheckType(const ScreenObjectRecord* o) {
    return o && (o->type == kObjectOptionButton || o->type == kObjectCheckBox);
}

// The base class's own answers, without this procedure in between.
LRESULT BaseState(HWND hwnd) {
    return user::CallWindowProc(QLGETBCWNDPROC(hwnd), hwnd, user::BM_GETSTATE, 0, 0);
}

// Gathers the state bits for the drawing module; the disabled bit is read from the window itself.
// WM_PAINT passes its paint context, while the callers outside painting pass an empty one.
void DrawButton(const Context& c, HWND hwnd, gdi::HDC dc, bool pressed, bool focused) {
    std::uint16_t state = user::IsWindowEnabled(hwnd) ? 0 : kDrawButtonDisabled;
    if (focused) state |= kDrawButtonFocused;
    if (pressed) state |= kDrawButtonPressed;
    DrawCommandButton(c.object, dc.value, state);
}
// Draws the button released, with the focus taken from the system, so it must run after the focus
// has settled.
void DrawFocusState(const Context& c, HWND hwnd) {
    DrawButton(c, hwnd, gdi::HDC{}, false, user::GetFocus() == hwnd);
}

// A control of the screens that is not a command button.
bool IsOtherControl(HWND hwnd) {
    // A foreign window has no screen object and gives false, so focus moving to or from another
    // program's window does not count as a change of control.
    const ScreenObjectRecord* o = ControlObject(hwnd);
    return o && !IsCommandButton(o);
}

bool Inside(HWND hwnd, LPARAM lParam) {
    kernel::RECT r;
    user::GetClientRect(hwnd, &r);
    const POINT p = PointOf(lParam);
    // The right and bottom edges lie outside: in a client area 50 wide, x = 49 is inside and x =
    // 50 is not. The point must be in the button's client coordinates.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The check mark's area of the control, invalidated in a window that shows it.
void InvalidateCheckMark(HWND control, HWND in) {
    if (!in) return;
    kernel::RECT r;
    user::GetWindowRect(control, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    // GetWindowRect gives screen coordinates, and the empty source window tells MapWindowPoints to
    // convert from those.
    user::MapWindowPoints(HWND{}, in, corners, 2);
    const auto style = static_cast<user::DWORD>(user::GetWindowLong(control, user::GWL_STYLE));
    kernel::RECT mark{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    // With BS_LEFTTEXT the text is on the left and the mark on the right. For a control mapped to
    // 20 to 100, the mark's area is 88 to 100 with the style and 20 to 32 without it.
    if (style & user::BS_LEFTTEXT)
        mark.left = mark.right - kCheckMarkWidth;
    else
        mark.right = mark.left + kCheckMarkWidth;
    user::InvalidateRect(in, &mark, kernel::kTrue);
}

LRESULT SetCheck(const Context& c, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const LRESULT now = user::CallWindowProc(QLGETBCWNDPROC(hwnd), hwnd, user::BM_GETCHECK, 0, 0);
    // Setting the state the button already has ends here, which saves the repaints below.
    if (now == static_cast<LRESULT>(wParam)) return 0;
    const LRESULT answer = PassOn(Kind::kButton, hwnd, user::BM_SETCHECK, wParam, lParam);
    // Groups can be nested, so the walk goes up through each enclosing group, and the screen
    // window follows last. The new state is set before any of them is invalidated, so the repaint
    // shows it.
    for (const ScreenObjectRecord* g = c.object->group; g; g = g->group)
        InvalidateCheckMark(hwnd, HWND{g->window});
    InvalidateCheckMark(hwnd, c.ScreenWindow());
    user::UpdateWindow(c.ScreenWindow());
    return answer;
}

LRESULT ButtonUp(const Context& c, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // The flag is set by WM_LBUTTONDOWN in RunMessage. A release without it did not start as a
    // press on this button, so no click is made of it.
    if (!c.object->mouse_capture)
        return PassOn(Kind::kButton, hwnd, user::WM_LBUTTONUP, wParam, lParam);
    c.object->mouse_capture = 0;
    user::ReleaseCapture();
    // The group learns its new value before the click is reported, so code run by the click can
    // read it.
    if (c.object->group) DrawSetGroupValue(c.object->group, c.object);
    // Letting go outside the button is not a click, but the message still goes on so that the base
    // class can end its own tracking.
    if (!Inside(hwnd, lParam)) {
        if (IsCheckType(c.object) && c.object->transparent) DrawRepaintObject(c.object);
        return PassOn(Kind::kButton, hwnd, user::WM_LBUTTONUP, wParam, lParam);
    }
    const POINT p = PointOf(lParam);
    // The drawing module can refuse the click; the release then stops here and is not passed on.
    if (!DrawClickObject(c.object, static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y)))
        return 0;
    return PassOn(Kind::kButton, hwnd, user::WM_LBUTTONUP, wParam, lParam);
}

// Run-mode messages of every button of the screens.
bool RunMessage(const Context& c, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                LRESULT& answer) {
    const bool command = IsCommandButton(c.object);
    // For the focus messages wParam names the other window: the one losing the focus in
    // WM_SETFOCUS, and the one getting it in WM_KILLFOCUS.
    const HWND other{static_cast<std::uint32_t>(wParam)};
    switch (message) {
        case user::WM_SETFOCUS:
            if (!command) return false;
            // The default mark is reset when the focus comes from a control that is not a command
            // button, unless this button is itself the default.
            if (IsOtherControl(other) && !c.object->is_default) DrawResetDefaultButton(c.screen);
            DrawButton(c, hwnd, gdi::HDC{}, false, true);
            ScrnFocusIn(c.object, other.value);
            answer = PassOn(Kind::kButton, hwnd, message, wParam, lParam);
            return true;
        case user::WM_KILLFOCUS:
            if (command && IsOtherControl(other)) DrawResetDefaultButton(c.screen);
            ScrnFocusOut(c.object, other.value);
            if (c.object->transparent) DrawRepaintObject(c.object);
            answer = PassOn(Kind::kButton, hwnd, message, wParam, lParam);
            return true;
        case user::WM_MOUSEMOVE:
            if (!command || !(wParam & user::MK_LBUTTON)) return false;
            // Pushed and inside, or released and outside, already agree, so the move is swallowed.
            // If they differ, as when a pushed button is left, the message goes on and the base
            // class changes its state.
            if (((BaseState(hwnd) & kStatePushed) != 0) == Inside(hwnd, lParam)) {
                answer = 0;
                return true;
            }
            return false;
        case user::WM_LBUTTONDOWN:
            // The capture goes to the screen window, not to the button. Returning false lets the
            // press continue to the base class after the flag is set.
            user::SetCapture(c.ScreenWindow());
            c.object->mouse_capture = 1;
            return false;
        case user::WM_LBUTTONDBLCLK:
        case user::WM_RBUTTONDOWN:
        case user::WM_RBUTTONUP:
        // Double clicks and the right button are swallowed so that the base class does not act on
        // them.
        case user::WM_RBUTTONDBLCLK:
            answer = 0;
            return true;
        case user::WM_LBUTTONUP:
            answer = ButtonUp(c, hwnd, wParam, lParam);
            return true;
        default:
            return false;
    }
}

// Takes over the messages that would make the base class draw its own look for a command button.
// In design mode, enabling and pressing are swallowed without effect.
bool CommandButtonLook(const Context& c, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& answer) {
    switch (message) {
        case user::WM_PAINT: {
            user::PAINTSTRUCT ps;
            const gdi::HDC dc = user::BeginPaint(hwnd, &ps);
            // A button being designed is drawn as released and without focus, whatever its
            // window's state.
            const LRESULT state = c.Design() ? 0 : BaseState(hwnd);
            DrawButton(c, hwnd, dc, state & kStatePushed, state & kStateFocus);
            user::EndPaint(hwnd, &ps);
            answer = 0;
            return true;
        }
        case user::WM_ENABLE:
            answer = 0;
            if (c.Design()) return true;
            // Passed on before drawing, because DrawButton asks the window whether it is enabled.
            answer = PassOn(Kind::kButton, hwnd, message, wParam, lParam);
            DrawFocusState(c, hwnd);
            return true;
        case user::BM_SETSTATE:
            answer = 0;
            if (c.Design()) return true;
            // The base class keeps the state that painting and mouse tracking read.
            answer = PassOn(Kind::kButton, hwnd, message, wParam, lParam);
            // A pressed button is drawn with the focus too; a released one shows the focus if it
            // really has it.
            if (wParam)
                DrawButton(c, hwnd, gdi::HDC{}, true, true);
            else
                DrawFocusState(c, hwnd);
            return true;
        default:
            return false;
    }
}

// Messages after which the base class may show the button pressed or released, or with or
// without the focus: a command button's look follows it.
bool MayChangeLook(UINT message) {
    switch (message) {
        case user::WM_LBUTTONDOWN:
        case user::WM_MOUSEMOVE:
        case user::WM_LBUTTONUP:
        case user::WM_KEYDOWN:
        case user::WM_KEYUP:
        case user::WM_KILLFOCUS:
            return true;
        default:
            return false;
    }
}

bool AnyButtonMessage(const Context& c, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                      LRESULT& answer) {
    // Command buttons get their look handled first, so their BM_SETSTATE does not reach the case
    // below, which serves the other buttons.
    if (IsCommandButton(c.object) && CommandButtonLook(c, hwnd, message, wParam, lParam, answer))
        return true;
    switch (message) {
        case user::BM_SETCHECK:
            answer = SetCheck(c, hwnd, wParam, lParam);
            return true;
        case user::BM_SETSTATE: {
            // Read before the message is passed on, since that call changes the state. A
            // transparent button is repainted when it goes from pushed to released, and not for
            // other calls.
            const bool was_pushed = BaseState(hwnd) & kStatePushed;
            answer = PassOn(Kind::kButton, hwnd, message, wParam, lParam);
            if (!wParam && c.object->transparent && was_pushed) DrawRepaintObject(c.object);
            return true;
        }
        case user::WM_KILLFOCUS:
            if (!c.Design()) break;
            answer = 0;
            return true;
        default:
            break;
    }
    // Design mode stops here: focus, mouse and click handling apply to a running screen.
    return !c.Design() && RunMessage(c, hwnd, message, wParam, lParam, answer);
}

}  // namespace

bool ButtonMessage(const Context& c, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                   LRESULT& answer) {
    return AnyButtonMessage(c, hwnd, message, wParam, lParam, answer);
}

// To be called before a message is handled, with the result given to ButtonLookAfter once it is
// done. The value is the pushed and focus bits, 0, 4, 8 or 12, and -1 means there is nothing to
// compare.
std::int32_t ButtonLookBefore(const Context& c, HWND hwnd, UINT message) {
    if (c.Design() || !IsCommandButton(c.object) || !MayChangeLook(message)) return -1;
    return static_cast<std::int32_t>(BaseState(hwnd) & (kStatePushed | kStateFocus));
}

void ButtonLookAfter(const Context& c, HWND hwnd, std::int32_t before) {
    if (before < 0 || c.Design()) return;
    const LRESULT after = BaseState(hwnd) & (kStatePushed | kStateFocus);
    // Draws only on a real change: 8 before and 12 after means a focused button was pressed, so it
    // is drawn with both. Equal values cause no drawing and no flicker.
    if (after != before) DrawButton(c, hwnd, gdi::HDC{}, after & kStatePushed, after & kStateFocus);
}

namespace {

ScreenObjectRecord* MemberByWindow(const Context& c, HWND window) {
    for (ScreenObjectRecord* m : c.object->members)
        if (m && window && m->window == window.value) return m;
    return nullptr;
}

// Binds the group's device to the paint context, limits drawing to the area being painted, and
// unbinds it before EndPaint ends the context's life. A group without a device is still handed to
// DrawGroup.
void PaintGroup(const Context& c, HWND hwnd) {
    user::PAINTSTRUCT ps;
    const gdi::HDC dc = user::BeginPaint(hwnd, &ps);
    auto* device = static_cast<Device*>(c.object->device);
    FontList* fonts = UtilGetAppGlobals()->font_list;
    if (device) {
        DEVICESETCONTEXT(device, fonts, dc);
        const DeviceShape clip{static_cast<std::int16_t>(ps.rcPaint.left),
                               static_cast<std::int16_t>(ps.rcPaint.top),
                               static_cast<std::int16_t>(ps.rcPaint.right),
                               static_cast<std::int16_t>(ps.rcPaint.bottom)};
        DEVICESETCLIP(device, &clip);
    }
    DrawGroup(c.object, device);
    if (device) DEVICESETCONTEXT(device, fonts, gdi::HDC{});
    user::EndPaint(hwnd, &ps);
    // Inner groups are repainted after the outer one, which would otherwise cover them. In design
    // mode this means all of them, in run mode the transparent ones.
    for (ScreenObjectRecord* m : c.object->members)
        if (m && m->type == kObjectGroup && (c.Design() || m->transparent)) DrawRepaintObject(m);
}

LRESULT ColorMember(const Context& c, ScreenObjectRecord* member, HWND window, gdi::HDC dc) {
    // The brush and its colour are kept on the screen and shared by its controls.
    // DEVICEWINDOW_WM_CTLCOLOR may exchange the brush, so the handle is stored back before it is
    // returned to Windows.
    gdi::HBRUSH brush{c.screen->control_brush};
    // Only option buttons and check boxes show through to the group.
    const std::uint8_t transparent = IsCheckType(member) ? member->transparent : 0;
    DEVICEWINDOW_WM_CTLCOLOR(&brush, window, dc, &c.screen->control_brush_color, member->text_color,
                             member->back_color, transparent);
    c.screen->control_brush = brush.value;
    return static_cast<LRESULT>(brush.value);
}

}  // namespace

bool GroupMessage(const Context& c, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                  LRESULT& answer) {
    switch (message) {
        case user::WM_PAINT:
            PaintGroup(c, hwnd);
            answer = 0;
            return true;
        case user::WM_ERASEBKGND:
            // Claims the background as erased, leaving all the painting to WM_PAINT.
            answer = 1;
            return true;
        case user::WM_DRAWITEM:
            // A wParam of 0 marks an owner-drawn menu, which is not a member's business.
            if (!wParam) return false;
            answer = 1;
            return true;
        case user::WM_CTLCOLOR: {
            // The message has the 16-bit layout: the control's window in the low word of lParam
            // and its context in wParam. Windows that are not members are left to the default
            // handling.
            const HWND window = user::HwndFromImage(static_cast<std::uint16_t>(lParam & 0xFFFF));
            ScreenObjectRecord* member = MemberByWindow(c, window);
            if (!member) return false;
            answer = ColorMember(c, member, window, gdi::HDC{static_cast<std::uint32_t>(wParam)});
            return true;
        }
        case user::WM_ENABLE:
            // In run mode each member's window gets the member's own enabled flag rather than the
            // group's new state. Returning false lets the group's window handle the message as
            // well.
            if (!c.Design())
                for (ScreenObjectRecord* m : c.object->members)
                    if (m && m->window) user::EnableWindow(HWND{m->window}, m->enabled);
            return false;
        case user::WM_COMMAND:
            // Commands from members arrive at the group as their parent, so they are forwarded to
            // the screen; the message then also takes its normal way.
            ScrnRouteCommand(c.screen, static_cast<std::uint32_t>(wParam), lParam);
            return false;
        case user::WM_HSCROLL:
        case user::WM_VSCROLL: {
            // The high word of lParam is the scroll bar's window and the low word the signed
            // position. A bar that is not a member is not routed.
            const HWND bar = user::HwndFromImage(static_cast<std::uint16_t>(lParam >> 16));
            if (ScreenObjectRecord* member = MemberByWindow(c, bar))
                ScrnRouteScroll(c.screen, member, bar.value, message,
                                static_cast<std::uint32_t>(wParam),
                                static_cast<std::int16_t>(lParam & 0xFFFF));
            return false;
        }
        default:
            return false;
    }
}

}  // namespace merok::host::controls
