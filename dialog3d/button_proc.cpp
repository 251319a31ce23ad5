// BTNWNDPROC3D: buttons paint themselves in the three-dimensional look; on state changes the
// replaced procedure runs with the button hidden, so that it paints nothing, and only the
// parts that changed are painted again.
#include "dialog3d/button_paint.h"
#include "dialog3d/control_classes.h"
#include "platform/user/control_styles.h"
#include "platform/user/controls.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

using namespace merok::dialog3d;

namespace {

using namespace merok::user;

WORD StateOf(HWND hwnd) {
    return static_cast<WORD>(SendMessage(hwnd, BM_GETSTATE, 0, 0));
}

DWORD TypeOf(HWND hwnd) {
    return StyleOf(hwnd) & 0x1F;
}

// The parts a state-changing message paints.
WORD PartsFor(HWND hwnd, UINT message) {
    switch (message) {
        case WM_SETTEXT:
            // The old caption of a group box can't be erased by the button itself, so this
            // combination makes PaintGroup invalidate the parent instead of drawing.
            if (TypeOf(hwnd) == BS_GROUPBOX) return kPartText | kPartInvalidateText;
            return kPartErase | kPartImage | kPartText;
        case WM_SETFOCUS:
            return kPartErase | kPartImage | kPartText;
        case WM_ENABLE:
            return kPartImage | kPartText;
        case BM_SETCHECK:
        case BM_SETSTATE:
            return kPartImage;
        // WM_KILLFOCUS ends here with no parts of its own; StateChange adds the focus part when
        // the focus bit has changed.
        default:
            return 0;
    }
}

LRESULT StateChange(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LONG replaced) {
    // A hidden button needs no painting, and it must not go further: the code below sets
    // WS_VISIBLE again without asking whether it was set before.
    if (!IsWindowVisible(hwnd)) return CallWindowProc(replaced, hwnd, message, wParam, lParam);
    const WORD before = StateOf(hwnd);
    const DWORD style = StyleOf(hwnd);
    // Changes only the style bit, without the messages and repainting that ShowWindow would bring.
    SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style & ~WS_VISIBLE));
    LRESULT result = CallWindowProc(replaced, hwnd, message, wParam, lParam);
    // Handling the message may have destroyed the window, so its style and state can't be read any
    // more.
    if (!IsWindow(hwnd)) return result;
    // The style is read afresh, so that changes the replaced procedure made to it are kept.
    SetWindowLong(hwnd, GWL_STYLE, GetWindowLong(hwnd, GWL_STYLE) | static_cast<LONG>(WS_VISIBLE));
    const WORD after = StateOf(hwnd);
    // Only these two messages can be dropped on an equal state; a new text, for instance, doesn't
    // show in the state bits.
    if ((message == BM_SETCHECK || message == BM_SETSTATE) && before == after) return result;
    WORD parts = PartsFor(hwnd, message);
    // The low two bits hold the check value, so going from 0 to 1 repaints the image whichever
    // message caused it.
    if ((before ^ after) & 3) parts |= kPartImage;
    // The focus rectangle is inverted, so it is drawn only when the focus came or went: once to
    // show it, once more to remove it.
    if ((before ^ after) & BST_FOCUS) parts |= kPartFocus;
    HDC hdc = GetDC(hwnd);
    if (hdc) {
        // Pixels already waiting for WM_PAINT are left to that message.
        ExcludeUpdateRgn(hdc, hwnd);
        PaintButton(hwnd, hdc, after, parts);
        ReleaseDC(hwnd, hdc);
    }
    return result;
}

}  // namespace

LRESULT BTNWNDPROC3D(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const LONG replaced = ReplacedProc(hwnd, kClassButton);
    switch (message) {
        case WM_PAINT: {
            const WORD state = StateOf(hwnd);
            PAINTSTRUCT ps;
            // A caller may pass its own context in wParam; then neither BeginPaint nor EndPaint is
            // called. Otherwise both run even if nothing is drawn, since that is what validates
            // the update region.
            HDC hdc = wParam ? HDC{static_cast<std::uint32_t>(wParam)} : BeginPaint(hwnd, &ps);
            if (hdc && IsWindowVisible(hwnd))
                PaintButton(hwnd, hdc, state,
                            kPartImage | kPartText | ((state & BST_FOCUS) ? kPartFocus : 0));
            if (!wParam) EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_KILLFOCUS:
            // Releases the pushed look before the focus goes. The message comes back through this
            // procedure, so a complete StateChange has finished before the one for WM_KILLFOCUS
            // begins.
            if (TypeOf(hwnd) == BS_AUTORADIOBUTTON) SendMessage(hwnd, BM_SETSTATE, 0, 0);
            [[fallthrough]];
        case WM_SETFOCUS:
        case WM_SETTEXT:
        case WM_ENABLE:
        case BM_SETCHECK:
        case BM_SETSTATE:
            return StateChange(hwnd, message, wParam, lParam, replaced);
        case WM_NCDESTROY:
            return DestroyedSubclass(hwnd, replaced, wParam, lParam);
        default:
            return CallWindowProc(replaced, hwnd, message, wParam, lParam);
    }
}
