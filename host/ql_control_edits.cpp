// The text boxes and the data object's in-cell editor: keys routed through the screen module
// (or the data object) with the designer's accelerators in design mode, system keys forwarded
// to the designer, the change event of a text box, its edge lines, and the editor's commands.
#include "host/ql_controls_internal.h"
#include "platform/gdi/lines.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/user/control_styles.h"
#include "platform/user/cursor.h"
#include "platform/user/dispatch.h"
#include "platform/user/keyboard.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/resource.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlhost/message_filters.h"
#include "qrlhost/neighbour_links.h"

namespace merok::host::controls {
namespace {

using user::HWND;
using user::LPARAM;
using user::LRESULT;
using user::UINT;
using user::WPARAM;

// Answers of the screen module's key routing that let a text box process the key.
constexpr std::int16_t kRouteProcess = -1, kRouteProcessAlso = -4002;
// A text box's change flags: set before it processes a key; the text changed.
constexpr std::uint16_t kChangeKeyTaken = 0x1, kChangeText = 0x2;
// A multi-line text box with a border, both scroll bars and sibling clipping gets edge lines.
constexpr user::DWORD kEdgeLinesLow = 0x0004, kEdgeLinesHigh = 0x04B0;
// The data object's edit commands, answered with the clipboard messages.
constexpr WPARAM kDataCut = 5000, kDataCopy = 5001, kDataPaste = 5002;
// GetKeyState of Num Lock toggled on and not held.
constexpr std::int16_t kNumLockOn = 1;

// A refused key-down also refuses the character message that follows it.
bool g_swallow_next_char = false;

bool IsKey(UINT m) {
    return m == user::WM_KEYDOWN || m == user::WM_CHAR || m == user::WM_SYSCHAR;
}

// A design-mode key-down that the designer's accelerators take (Delete stays with a data
// object).
bool DesignerTakes(const Context& c, HWND hwnd, UINT message, WPARAM key, LPARAM lParam) {
    if (!c.Design() || message != user::WM_KEYDOWN) return false;
    if (key == user::VK_DELETE && IsDataObject(c.object)) return false;
    return QLCHKAUTHACCELS(c.screen, hwnd, message, key, lParam) != 0;
}

// System keys go to the designer frame while the screen is designed; the key-up also makes
// the control the designer's current one and brings the frame forward.
bool ForwardSystemKey(const Context& c, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!c.Design()) return false;
    HWND frame = DesignerFrameOf(c.screen);
    if (!frame) return false;
    if (message == user::WM_SYSKEYUP) ForwardToDesigner(c.screen, hwnd);
    user::SendMessage(frame, message, wParam, lParam);
    return true;
}

void DrawEdgeLines(HWND hwnd) {
    const auto style = static_cast<user::DWORD>(user::GetWindowLong(hwnd, user::GWL_STYLE));
    if ((style & kEdgeLinesLow) != kEdgeLinesLow ||
        ((style >> 16) & kEdgeLinesHigh) != kEdgeLinesHigh)
        return;
    kernel::RECT r;
    user::GetWindowRect(hwnd, &r);
    const int right = r.right - r.left - 1, bottom = r.bottom - r.top - 1;
    const gdi::HDC dc = user::GetWindowDC(hwnd);
    gdi::MoveTo(dc, right, bottom);
    gdi::LineTo(dc, right, 0);
    gdi::MoveTo(dc, right, bottom);
    gdi::LineTo(dc, 0, bottom);
    user::ReleaseDC(hwnd, dc);
}

LRESULT EditKey(const Context& c, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == user::WM_KEYDOWN) g_swallow_next_char = false;
    if (DesignerTakes(c, hwnd, message, wParam, lParam)) return 0;
    const auto style = static_cast<user::DWORD>(user::GetWindowLong(hwnd, user::GWL_STYLE));
    if (wParam == user::VK_RETURN && (style & user::ES_MULTILINE) && (style & user::ES_WANTRETURN))
        return PassOn(Kind::kEdit, hwnd, message, wParam, lParam);
    if (message == user::WM_CHAR && g_swallow_next_char) return 0;
    const std::int16_t route =
        ScrnRouteKey(c.screen, hwnd.value, message, static_cast<std::uint32_t>(wParam));
    if (route == 0 && message == user::WM_KEYDOWN) g_swallow_next_char = true;
    if (route != kRouteProcess && route != kRouteProcessAlso) return 0;
    c.object->change_flags = kChangeKeyTaken;
    const LRESULT answer = PassOn(Kind::kEdit, hwnd, message, wParam, lParam);
    if (c.object->change_flags & kChangeText) ScrptFireEvent(c.object, kScriptEventChange);
    return answer;
}

LRESULT DbEditKey(const Context& c, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (DesignerTakes(c, hwnd, message, wParam, lParam)) return 0;
    const auto& data = DataObject();
    if (message != user::WM_SYSCHAR && data.process_char &&
        data.process_char(c.object->data_state, hwnd, message, wParam) == 0)
        return 0;
    return PassOn(Kind::kDbEdit, hwnd, message, wParam, lParam);
}

// The data object's own window, which the editor's focus comes from and goes to.
HWND DataWindow(const Context& c) {
    const auto& data = DataObject();
    return data.get_window ? data.get_window(c.object->data_state, 0) : HWND{};
}

}  // namespace

bool EditMessage(const Context& c, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                 LRESULT& answer) {
    if (IsKey(message)) {
        answer = EditKey(c, hwnd, message, wParam, lParam);
        return true;
    }
    switch (message) {
        case user::WM_SETFOCUS:
            c.screen->current_object = c.object;
            return false;
        case user::WM_SYSKEYDOWN:
        case user::WM_SYSKEYUP:
            if (!ForwardSystemKey(c, hwnd, message, wParam, lParam)) return false;
            answer = 0;
            return true;
        case user::WM_PAINT:
            answer = PassOn(Kind::kEdit, hwnd, message, wParam, lParam);
            DrawEdgeLines(hwnd);
            return true;
        default:
            return false;
    }
}

bool DbEditMessage(const Context& c, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                   LRESULT& answer) {
    if (IsKey(message)) {
        answer = DbEditKey(c, hwnd, message, wParam, lParam);
        return true;
    }
    const HWND other{static_cast<std::uint32_t>(wParam)};
    switch (message) {
        case user::WM_SETFOCUS:
            c.screen->current_object = c.object;
            if (other != DataWindow(c)) ScrnFocusIn(c.object, other.value);
            answer = PassOn(Kind::kDbEdit, hwnd, message, wParam, lParam);
            return true;
        case user::WM_KILLFOCUS:
            if (other != DataWindow(c)) ScrnFocusOut(c.object, other.value);
            answer = PassOn(Kind::kDbEdit, hwnd, message, wParam, lParam);
            return true;
        case user::WM_SETCURSOR: {
            const auto& data = DataObject();
            const bool editing =
                data.get_is_in_edit_state && data.get_is_in_edit_state(c.object->data_state, 0);
            user::SetCursor(user::LoadCursor(0, editing ? user::IDC_IBEAM : user::IDC_ARROW));
            answer = 0;
            return true;
        }
        case user::WM_SYSKEYDOWN:
        case user::WM_SYSKEYUP:
            answer = 0;
            if (user::GetKeyState(user::VK_NUMLOCK) != kNumLockOn &&
                ForwardSystemKey(c, hwnd, message, wParam, lParam))
                return true;
            return false;
        case user::WM_COMMAND:
            if (IsDataObject(c.object)) {
                const UINT clipboard = wParam == kDataCut     ? user::WM_CUT
                                       : wParam == kDataCopy  ? user::WM_COPY
                                       : wParam == kDataPaste ? user::WM_PASTE
                                                              : 0;
                if (clipboard) user::SendMessage(hwnd, clipboard, 0, 0);
            }
            answer = 0;
            return true;
        case user::WM_LBUTTONDOWN:
            if (DataObject().set_is_navigating)
                DataObject().set_is_navigating(c.object->data_state, 0, 0);
            answer = PassOn(Kind::kDbEdit, hwnd, message, wParam, lParam);
            return true;
        case user::WM_RBUTTONDOWN:
            if (c.Design()) {
                PostToScreen(c, hwnd, message, wParam, PointOf(lParam), false);
                answer = 0;
                return true;
            }
            [[fallthrough]];
        case user::WM_MOUSEMOVE:
        case user::WM_LBUTTONDBLCLK:
        case user::WM_RBUTTONDBLCLK:
            answer = PassOn(Kind::kDbEdit, hwnd, message, wParam, lParam);
            return true;
        default:
            return false;
    }
}

}  // namespace merok::host::controls
