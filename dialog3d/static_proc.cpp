// STATICWNDPROC3D: rectangles and frames drawn as sunken, etched or raised lines, texts on the
// colour their parent chooses.
#include <vector>

#include "dialog3d/colours.h"
#include "dialog3d/control_classes.h"
#include "dialog3d/frame_paint.h"
#include "dialog3d/static_paint.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw_text.h"
#include "platform/gdi/fills.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/regions.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/control_styles.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

using namespace merok::dialog3d;

namespace {

using namespace merok;
using namespace merok::user;

// Replaces the painting of static controls. The window procedure handles paint and enable messages
// itself, cleans up at destruction and passes everything else to the procedure it replaced.
// PaintStatic picks the drawing from the type bits of the style: rectangles and frames become edge
// lines, and text goes to DrawStaticText, which asks the parent for brush and colours. All drawing
// happens between saving and restoring the device context, so a context supplied by the caller
// comes back as it was.
constexpr int kStackText = 512;

RECT Moved(RECT r, int dx, int dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

void DrawStaticText(HWND hwnd, HDC hdc, RECT r, DWORD style, DWORD t) {
    // A null font handle means the control has none of its own, and the font already in the
    // context stays.
    if (auto font = gdi::HGDIOBJ{static_cast<std::uint32_t>(SendMessage(hwnd, WM_GETFONT, 0, 0))})
        gdi::SelectObject(hdc, font);
    gdi::SetBkMode(hdc, gdi::OPAQUE);
    // Asked for before any text colour is set, so that the grey for a disabled control below is
    // applied last and wins over the parent's choice.
    HBRUSH b = ParentBrush(hwnd, hdc, CTLCOLOR_STATIC);
    gdi::SelectObject(hdc, b);
    gdi::FillRect(hdc, r, b);
    // Texts that fit are read into a buffer on the stack, longer ones into a global block.
    const int length = GetWindowTextLength(hwnd);
    char stack[kStackText];
    kernel::HGLOBAL block;
    char* text = stack;
    int size = kStackText;
    // The length leaves out the closing NUL. A text of 511 characters still fits the stack buffer;
    // one of 512 needs a block of 513 bytes.
    if (length + 1 > kStackText) {
        size = length + 1;
        block = kernel::GlobalAlloc(kernel::GHND, static_cast<DWORD>(size));
        text = block ? static_cast<char*>(kernel::GlobalLock(block)) : nullptr;
        // Without memory the text is left out, but the background has already been filled. A block
        // that could not be locked is freed first.
        if (!text) {
            if (block) kernel::GlobalFree(block);
            return;
        }
    }
    GetWindowText(hwnd, text, size);
    if (text[0]) {
        // SS_LEFT, SS_CENTER and SS_RIGHT have the values 0, 1 and 2 of the matching DT_ alignment
        // flags, so the type goes straight into the format. SS_LEFTNOWORDWRAP is 12, which would
        // read as vertical alignment flags, and so gets a format of its own.
        UINT format = t == SS_LEFTNOWORDWRAP ? gdi::DT_NOCLIP | gdi::DT_EXPANDTABS
                                             : gdi::DT_NOCLIP | gdi::DT_EXPANDTABS |
                                                   gdi::DT_WORDBREAK | static_cast<UINT>(t);
        if (style & SS_NOPREFIX) format |= gdi::DT_NOPREFIX;
        if (style & WS_DISABLED) gdi::SetTextColor(hdc, Colour(kGreyText));
        gdi::DrawText(hdc, text, &r, format);
    }
    if (block) {
        kernel::GlobalUnlock(block);
        kernel::GlobalFree(block);
    }
}

}  // namespace

void merok::dialog3d::PaintStatic(HWND hwnd, HDC hdc) {
    if (!IsWindowVisible(hwnd)) return;
    const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    // The low four bits of the style hold the static's type; the bits above are flags such as
    // SS_NOPREFIX.
    const DWORD t = style & 15;
    RECT r;
    GetClientRect(hwnd, &r);
    int saved = gdi::SaveDC(hdc);
    gdi::IntersectClipRect(hdc, r.left, r.top, r.right, r.bottom);
    switch (t) {
        case SS_BLACKRECT:
        case SS_BLACKFRAME:
            EdgeLines(hdc, r, kShadow, kHighlight, kAllSides);
            break;
        case SS_GRAYRECT:
        case SS_GRAYFRAME: {
            // Makes an etched line from two frames one pixel apart. In a client area of 100 by 20
            // the highlight frame covers 1,1 to 100,20 and the shadow frame 0,0 to 99,19. The
            // shadow is drawn second so that it stays on top where they cross.
            RECT in{r.left + 1, r.top + 1, r.right, r.bottom};
            EdgeLines(hdc, in, kHighlight, kHighlight, kAllSides);
            EdgeLines(hdc, Moved(in, -1, -1), kShadow, kShadow, kAllSides);
            break;
        }
        case SS_WHITERECT:
        case SS_WHITEFRAME:
            EdgeLines(hdc, r, kHighlight, kShadow, kAllSides);
            break;
        case SS_LEFT:
        case SS_CENTER:
        case SS_RIGHT:
        case SS_LEFTNOWORDWRAP:
            DrawStaticText(hwnd, hdc, r, style, t);
            break;
        default:
            break;
    }
    gdi::RestoreDC(hdc, saved);
}

LRESULT STATICWNDPROC3D(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const LONG replaced = ReplacedProc(hwnd, kClassStatic);
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // A caller may pass its own context in wParam. BeginPaint and EndPaint then both have
            // to be skipped, as they belong together and validate the window's update region.
            HDC hdc = wParam ? HDC{static_cast<std::uint32_t>(wParam)} : BeginPaint(hwnd, &ps);
            if (hdc) PaintStatic(hwnd, hdc);
            if (!wParam) EndPaint(hwnd, &ps);
            return 0;
        }
        // Not passed on, as the replaced procedure would draw its own look. Painting at once is
        // needed because the text colour depends on WS_DISABLED.
        case WM_ENABLE: {
            HDC hdc = GetDC(hwnd);
            if (hdc) {
                PaintStatic(hwnd, hdc);
                ReleaseDC(hwnd, hdc);
            }
            return 0;
        }
        case WM_NCDESTROY:
            return DestroyedSubclass(hwnd, replaced, wParam, lParam);
        default:
            return CallWindowProc(replaced, hwnd, message, wParam, lParam);
    }
}
