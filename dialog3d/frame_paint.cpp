// Edge lines, the dialog frame, the caption help button and the library's control colours.
#include "dialog3d/frame_paint.h"

#include "dialog3d/colours.h"
#include "dialog3d/dialog_setup.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/user/control_styles.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

namespace merok::dialog3d {
namespace {

// Draws the three-dimensional edges, the dialog frame and the caption help button, and answers
// colour requests for controls. Lines are opaque empty text in a cached slot colour, wider strips
// are filled with the cached face brush. PaintDialogFrame checks the dialog's consent and styles,
// then hands a window device context to DrawDialogFrame, which can also be called directly.
// Colours and brush come from the library's shared cache, which must be built first.
void Line(HDC hdc, ColourSlot slot, RECT r) {
    gdi::SetBkColor(hdc, Colour(slot));
    gdi::ExtTextOut(hdc, 0, 0, gdi::ETO_OPAQUE, &r, "", nullptr);
}

// Fills with the brush selected in the device context, so the caller selects it beforehand.
void Band(HDC hdc, int left, int top, int right, int bottom) {
    gdi::PatBlt(hdc, left, top, right - left, bottom - top, gdi::PATCOPY);
}

}  // namespace

// Right and bottom are drawn later and win the shared corners: in a 10 x 10 rectangle at 0,0 the
// pixels 9,0 and 0,9 take slot b. The background colour, which Line changes, is put back.
void EdgeLines(HDC hdc, RECT r, ColourSlot a, ColourSlot b, WORD sides) {
    COLORREF old = gdi::GetBkColor(hdc);
    if (sides & kSideTop) Line(hdc, a, RECT{r.left, r.top, r.right, r.top + 1});
    if (sides & kSideLeft) Line(hdc, a, RECT{r.left, r.top, r.left + 1, r.bottom});
    if (sides & kSideRight) Line(hdc, b, RECT{r.right - 1, r.top, r.right, r.bottom});
    if (sides & kSideBottom)
        Line(hdc, b,
             RECT{r.left, r.bottom - 1, (sides & kBottomShort) ? r.right - 2 : r.right, r.bottom});
    gdi::SetBkColor(hdc, old);
}

void SunkenBorder(HDC hdc, RECT r, WORD sides) {
    // Masking drops kBottomShort, so only the outer bottom line is shortened.
    EdgeLines(hdc, r, kFrame, kFace, sides & kAllSides);
    EdgeLines(hdc, RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}, kShadow, kHighlight,
              sides);
}

// The flag starts at 1, so a window that ignores the message agrees. Its address is good only
// while the message is handled; a receiver must not keep it.
bool WindowAgrees(HWND window, UINT message, WPARAM wParam) {
    WORD flag = 1;
    user::SendMessage(window, message, wParam, reinterpret_cast<LPARAM>(&flag));
    return flag != 0;
}

void PaintDialogFrame(HWND dialog) {
    using namespace user;
    if (!Lib().drawing.available || !WindowAgrees(dialog, kMsgPaintFrame, 0)) return;
    DWORD style = static_cast<DWORD>(GetWindowLong(dialog, GWL_STYLE));
    if (!(style & WS_VISIBLE) || !(style & WS_DLGFRAME) || !(style & DS_MODALFRAME)) return;
    RECT w;
    GetWindowRect(dialog, &w);
    HDC hdc = GetWindowDC(dialog);
    if (!hdc) return;
    DrawDialogFrame(hdc, SIZE{w.right - w.left, w.bottom - w.top}, style);
    ReleaseDC(dialog, hdc);
}

void DrawDialogFrame(HDC hdc, SIZE window, DWORD style) {
    using namespace user;
    const DrawingState& d = Lib().drawing;
    const int k = (style & WS_CAPTION) == WS_CAPTION ? 1 : 0;
    // With a caption the top band gives up one pixel to the edge lines around the caption: for dy
    // = 4 it is 3 high, from y = 2 to 5, and the caption's edge starts at 5.
    const int t = d.dy - k;
    RECT r{0, 0, window.cx, window.cy};
    EdgeLines(hdc, r, kShadow, kFrame, kAllSides);
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    EdgeLines(hdc, r, kHighlight, kShadow, kAllSides);
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    gdi::HGDIOBJ old = gdi::SelectObject(hdc, d.cache.face_brush);
    Band(hdc, r.left, r.top, r.left + d.dx, r.bottom);
    Band(hdc, r.right - d.dx, r.top, r.right, r.bottom);
    Band(hdc, r.left + d.dx, r.top, r.right - d.dx, r.top + t);
    if (k)
        EdgeLines(hdc, RECT{r.left + d.dx, r.top + t, r.right - d.dx, r.top + t + d.caption_height},
                  kShadow, kHighlight, kAllSides);
    Band(hdc, r.left + d.dx, r.bottom - d.dx, r.right - d.dx, r.bottom - d.dx + d.dy);
    // The cached brush must not stay selected, since GDI cannot properly delete a brush that a
    // device context still holds.
    gdi::SelectObject(hdc, old);
}

void DrawCaptionButton(HWND dialog, bool pressed) {
    using namespace user;
    const Library& lib = Lib();
    if (!lib.caption_bitmap) return;
    gdi::BITMAP info;
    if (!gdi::GetObject(lib.caption_bitmap, &info)) return;
    // The bitmap holds two images side by side, released then pressed: at 36 pixels wide, the
    // pressed one starts at x = 18.
    const int image_w = info.bmWidth / 2, image_h = info.bmHeight;
    RECT w;
    GetWindowRect(dialog, &w);
    RECT b =
        CaptionButtonRect(w.right - w.left, static_cast<DWORD>(GetWindowLong(dialog, GWL_STYLE)),
                          static_cast<DWORD>(GetWindowLong(dialog, GWL_EXSTYLE)), lib.metrics);
    HDC hdc = GetWindowDC(dialog);
    if (!hdc) return;
    HDC memory = gdi::CreateCompatibleDC(hdc);
    if (memory) {
        gdi::PatBlt(hdc, b.left - 1, b.top, 1, image_h, gdi::BLACKNESS);
        gdi::HGDIOBJ old = gdi::SelectObject(memory, lib.caption_bitmap);
        const int source_x = pressed ? image_w : 0;
        const int cx = lib.metrics.cx_size, cy = lib.metrics.cy_size;
        if (!lib.stretch_caption_button) {
            gdi::BitBlt(hdc, b.left, b.top, cx, cy, memory, source_x, 0, gdi::SRCCOPY);
        } else {
            int mode = gdi::SetStretchBltMode(hdc, gdi::COLORONCOLOR);
            gdi::StretchBlt(hdc, b.left, b.top, cx, cy, memory, source_x, 0, image_w, image_h,
                            gdi::SRCCOPY);
            gdi::SetStretchBltMode(hdc, mode);
        }
        // The shared bitmap is deselected before the context goes, because a bitmap can be
        // selected into only one device context at a time.
        gdi::SelectObject(memory, old);
        gdi::DeleteDC(memory);
    }
    ReleaseDC(dialog, hdc);
}

// Reads lParam as ParentBrush packs it: control in the low word, type in the high one. Message box
// and edit types lie below CTLCOLOR_LISTBOX and get the default answer, as does a list type whose
// control has no child or is a drop-down list. The returned brush still belongs to the cache, so
// the receiver must not delete it.
LRESULT LibraryControlColour(HWND window, WPARAM wParam, LPARAM lParam) {
    using namespace user;
    const DrawingState& d = Lib().drawing;
    const WORD type = HIWORD(static_cast<std::uint64_t>(lParam));
    HWND control = HwndFromImage(LOWORD(static_cast<std::uint64_t>(lParam)));
    if (d.available && type >= CTLCOLOR_LISTBOX) {
        DWORD style = static_cast<DWORD>(GetWindowLong(control, GWL_STYLE));
        bool plain_list = type == CTLCOLOR_LISTBOX &&
                          (!GetWindow(control, GW_CHILD) || (style & 3) == CBS_DROPDOWNLIST);
        if (!plain_list) {
            HDC hdc{static_cast<std::uint32_t>(wParam)};
            gdi::SetTextColor(hdc, Colour(kButtonText));
            gdi::SetBkColor(hdc, Colour(kFace));
            return static_cast<LRESULT>(d.cache.face_brush.value);
        }
    }
    return DefWindowProc(window, WM_CTLCOLOR, wParam, lParam);
}

}  // namespace merok::dialog3d
