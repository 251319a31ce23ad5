// What the standard controls share (not part of the interface): their per-window state, the
// notification to the parent, the colours the parent chooses, the font and text measures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/gdi/gdi_types.h"
#include "platform/user/controls.h"
#include "platform/user/painting.h"
#include "platform/user/window_store.h"

namespace merok::user {

// A control's state by window; made at WM_NCCREATE and dropped at WM_NCDESTROY. Callers hold
// the shared pointer across calls that can run other procedures (a parent may destroy the
// control while it is notified).
template <class State>
class ControlStates {
public:
    std::shared_ptr<State> Find(HWND hwnd) const {
        auto it = states_.find(hwnd.value);
        return it == states_.end() ? nullptr : it->second;
    }
    std::shared_ptr<State> Make(HWND hwnd) {
        auto state = std::make_shared<State>();
        states_[hwnd.value] = state;
        return state;
    }
    void Drop(HWND hwnd) { states_.erase(hwnd.value); }

private:
    std::unordered_map<std::uint32_t, std::shared_ptr<State>> states_;
};

// The window's text (through WM_GETTEXT).
std::string WindowTextOf(HWND hwnd);

// WM_COMMAND with the code to the control's parent (its owner for a pop-up).
void NotifyParent(HWND control, WORD code);
// WM_CTLCOLOR to the parent with the control's kind: answers the brush to paint with (the
// parent also sets the DC's colours).
gdi::HBRUSH ControlColour(HWND control, gdi::HDC hdc, WORD kind);
// The font a control draws with: the one WM_SETFONT gave, else the system font.
gdi::HFONT ControlFont(gdi::HFONT chosen);
// The width of text in the font, and the height of a line.
int TextWidth(gdi::HFONT font, std::string_view text);
int LineHeight(gdi::HFONT font);
// The size text takes when DrawText lays it out in the font within max_width (the format's
// DT_* bits say how: word breaks, tabs, prefixes).
SIZE TextBlockSize(gdi::HFONT font, std::string_view text, int max_width, UINT format);
// The average character width of the font (its text metrics').
int AverageCharWidth(gdi::HFONT font);
// The width that four horizontal dialog units make in the font: the average of its letters
// A-Z and a-z, rounded ((width / 26 + 1) / 2).
int DialogBaseWidth(gdi::HFONT font);
// Paints a text with "&" prefixes, greyed when disabled.
void DrawControlText(gdi::HDC hdc, std::string_view text, RECT rect, UINT format, bool enabled);
// The character after the first single "&" (0 when none), upper-cased.
char MnemonicOf(std::string_view text);
// Draws a scroll bar into r: arrows at both ends, the track in the brush between them, and the
// thumb at pos of min to max when the range is not empty and the bar is enabled.
void DrawScrollBar(gdi::HDC hdc, RECT r, bool vertical, int min, int max, int pos, bool enabled,
                   gdi::HBRUSH track);
// Draws a window's own scroll bar (SB_HORZ, SB_VERT) into a DC of the whole window, its thumb
// at pos; nothing when the window has no such bar.
void DrawWindowScrollBar(gdi::HDC window_dc, HWND hwnd, int bar, int pos);
// Where a scroll-bar code (SB_*) takes a place that moves by line and page within 0 to max;
// thumb is the place SB_THUMBPOSITION and SB_THUMBTRACK give. Other codes keep the place.
int ScrollTarget(WPARAM code, int at, int line, int page, int thumb, int max);
// WM_PAINT of a control: paint(hdc) between BeginPaint and EndPaint; answers 0.
template <class PaintFn>
LRESULT PaintControl(HWND hwnd, PaintFn paint) {
    PAINTSTRUCT ps;
    gdi::HDC hdc = BeginPaint(hwnd, &ps);
    paint(hdc);
    EndPaint(hwnd, &ps);
    return 0;
}
// The font handle of WM_SETFONT's wParam.
inline gdi::HFONT FontOfMessage(WPARAM wParam) {
    return gdi::HFONT{static_cast<std::uint32_t>(wParam)};
}
// WM_SETTEXT and WM_ENABLE of a control that shows its text or state: the default handling,
// then the whole control painted again.
LRESULT DefaultThenRepaint(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The point of a mouse message's lParam.
inline POINT MousePoint(LPARAM lParam) {
    return POINT{static_cast<std::int16_t>(LOWORD(static_cast<std::uint64_t>(lParam))),
                 static_cast<std::int16_t>(HIWORD(static_cast<std::uint64_t>(lParam)))};
}

}  // namespace merok::user
