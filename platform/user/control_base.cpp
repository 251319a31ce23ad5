// What the standard controls share: notifications, colours from the parent, fonts, measures.
#include "platform/user/control_base.h"

#include <algorithm>
#include <cctype>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/user/dispatch.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/window.h"
#include "platform/user/window_surface.h"

namespace merok::user {
namespace {

// A memory context kept for measuring text.
gdi::HDC MeasureDC() {
    // Created on the first call and then shared by the measuring functions below, which is why
    // each of them selects the previous font back before it returns.
    static gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC{});
    return dc;
}

}  // namespace

std::string WindowTextOf(HWND hwnd) {
    int n = GetWindowTextLength(hwnd);
    // One byte more than the reported length leaves room for the terminator that GetWindowText
    // writes.
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    int got = GetWindowText(hwnd, text.data(), n + 1);
    // Cuts the buffer to the count really copied, which also drops the terminator; a negative
    // count gives an empty string.
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return text;
}

void NotifyParent(HWND control, WORD code) {
    HWND parent = GetParent(control);
    if (!parent) return;
    SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(control)),
                CommandLParam(control, code));
}

gdi::HBRUSH ControlColour(HWND control, gdi::HDC hdc, WORD kind) {
    HWND parent = GetParent(control);
    // A control without a parent is asked itself, so the message still has a receiver.
    LRESULT brush = SendMessage(parent ? parent : control, WM_CTLCOLOR,
                                static_cast<WPARAM>(hdc.value), MAKELONG(HwndImage(control), kind));
    // A zero answer means no brush was chosen. The default handling then sets the DC's text and
    // background colours and supplies a system brush.
    if (!brush)
        brush = DefWindowProc(control, WM_CTLCOLOR, static_cast<WPARAM>(hdc.value),
                              MAKELONG(HwndImage(control), kind));
    return gdi::HBRUSH{static_cast<std::uint32_t>(brush)};
}

gdi::HFONT ControlFont(gdi::HFONT chosen) {
    if (chosen) return chosen;
    return gdi::HFONT{gdi::GetStockObject(gdi::SYSTEM_FONT).value};
}

int TextWidth(gdi::HFONT font, std::string_view text) {
    if (text.empty()) return 0;
    gdi::HDC dc = MeasureDC();
    gdi::HGDIOBJ old = gdi::SelectObject(dc, ControlFont(font));
    SIZE size;
    gdi::GetTextExtentPoint(dc, text, &size);
    gdi::SelectObject(dc, old);
    return size.cx;
}

namespace {
gdi::TEXTMETRIC Metrics(gdi::HFONT font) {
    gdi::HDC dc = MeasureDC();
    gdi::HGDIOBJ old = gdi::SelectObject(dc, ControlFont(font));
    gdi::TEXTMETRIC tm;
    gdi::GetTextMetrics(dc, &tm);
    gdi::SelectObject(dc, old);
    return tm;
}
}  // namespace

// DT_CALCRECT makes DrawText adjust r instead of drawing, so the rectangle starts with no height
// and the answer is read back from it.
SIZE TextBlockSize(gdi::HFONT font, std::string_view text, int max_width, UINT format) {
    gdi::HDC dc = MeasureDC();
    gdi::HGDIOBJ old = gdi::SelectObject(dc, ControlFont(font));
    RECT r{0, 0, max_width, 0};
    gdi::DrawText(dc, text, &r, format | gdi::DT_CALCRECT);
    gdi::SelectObject(dc, old);
    return SIZE{Width(r), Height(r)};
}

int LineHeight(gdi::HFONT font) {
    int h = Metrics(font).tmHeight;
    // The fallback keeps the answer above zero when the metrics give no usable height.
    return h > 0 ? h : 16;
}

int AverageCharWidth(gdi::HFONT font) {
    int w = Metrics(font).tmAveCharWidth;
    return w > 0 ? w : 8;
}

int DialogBaseWidth(gdi::HFONT font) {
    int letters = TextWidth(font, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // With letters 390 pixels wide, 390 / 26 is 15 and (15 + 1) / 2 gives 8. A width of zero takes
    // the fixed fallback instead.
    return letters > 0 ? (letters / 26 + 1) / 2 : 8;
}

// An enabled control keeps the text colour already in the DC, so ControlColour has to run before
// this. The grey colour and the transparent mode stay set in the DC afterwards.
void DrawControlText(gdi::HDC hdc, std::string_view text, RECT rect, UINT format, bool enabled) {
    if (!enabled) {
        gdi::SetTextColor(hdc, SystemColour(COLOR_GRAYTEXT));
    }
    gdi::SetBkMode(hdc, gdi::TRANSPARENT);
    gdi::DrawText(hdc, text, &rect, format);
}

char MnemonicOf(std::string_view text) {
    // Stops one character early, because an "&" at the very end has nothing to mark. In "Save &&
    // E&xit" the doubled "&&" is skipped as a literal and the answer is 'X'.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which characters above 127 can be.
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

int ScrollTarget(WPARAM code, int at, int line, int page, int thumb, int max) {
    switch (code) {
        case SB_LINEUP:
            at -= line;
            break;
        case SB_LINEDOWN:
            at += line;
            break;
        case SB_PAGEUP:
            at -= page;
            break;
        case SB_PAGEDOWN:
            at += page;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            at = thumb;
            break;
        case SB_TOP:
            at = 0;
            break;
        case SB_BOTTOM:
            at = max;
            break;
        default:
            break;
    }
    // From 95 with a page of 10 and a max of 100, a page down reaches 105 and is held at 100. A
    // negative max counts as 0, since clamp needs its upper bound not to be below the lower one.
    return std::clamp(at, 0, std::max(0, max));
}

LRESULT DefaultThenRepaint(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
    // Asks for the background to be erased too, so that a shorter new text leaves no remains of
    // the old one.
    InvalidateRect(hwnd, nullptr, kTrue);
    return r;
}

}  // namespace merok::user
