// Buttons in the three-dimensional look: push buttons, check boxes, radio buttons, three-state
// boxes and group boxes.
#include "dialog3d/button_paint.h"

#include <algorithm>
#include <string>

#include "dialog3d/colours.h"
#include "dialog3d/control_classes.h"
#include "dialog3d/frame_paint.h"
#include "dialog3d/text_measure.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw_text.h"
#include "platform/gdi/fills.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/regions.h"
#include "platform/user/control_styles.h"
#include "platform/user/controls.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

namespace merok::dialog3d {
namespace {

// Includes the terminator, so at most 255 characters of a button's text are painted.
constexpr int kTextBuffer = 256;
constexpr int kCheckTextGap = 18;  // the text of a check box begins this far right
// Rows of the check-box bitmap, multiplied by the cell height in PaintCheck to find the source
// rectangle.
constexpr int kRowCheckBox = 0, kRowRadio = 1, kRowIndeterminate = 2;
constexpr int kLastColumn = kCheckColumns - 1;

RECT Shrunk(RECT r, int by) {
    return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// The common part of both rectangles. When they don't overlap, the result has its right before its
// left or its bottom above its top.
RECT Limited(RECT r, RECT to) {
    return RECT{std::max(r.left, to.left), std::max(r.top, to.top), std::min(r.right, to.right),
                std::min(r.bottom, to.bottom)};
}

// The right and bottom edges are exclusive, as with FillRect. PatBlt paints with the selected
// brush, so the former one is put back afterwards.
void Fill(HDC hdc, HBRUSH brush, int left, int top, int right, int bottom) {
    gdi::HGDIOBJ old = gdi::SelectObject(hdc, brush);
    gdi::PatBlt(hdc, left, top, right - left, bottom - top, gdi::PATCOPY);
    gdi::SelectObject(hdc, old);
}

bool IsPush(DWORD type) {
    return type == user::BS_PUSHBUTTON || type == user::BS_DEFPUSHBUTTON;
}

// What PaintButton gathers once and hands to the painter of the button's type. The rectangle is in
// client coordinates, and the text stays empty unless a part that needs it was asked for or the
// button is a push button.
struct ButtonPaint {
    HWND button;
    HDC hdc;
    WORD state;
    WORD parts;
    RECT r;
    bool enabled;
    std::string text;
    HBRUSH brush;  // the parent's answer for buttons
};

// An enabled button keeps the text colour already set in the device context. The change for a
// disabled one ends with RestoreDC in PaintButton.
void TextColourFor(const ButtonPaint& p) {
    if (!p.enabled) gdi::SetTextColor(p.hdc, Colour(kGreyText));
}

// Ignores the requested parts and repaints the whole button from the outside in: frame, corners,
// edge bands, face, text and focus. Each step covers part of the one before, so the order matters.
void PaintPush(ButtonPaint& p, DWORD type) {
    const ColourCache& c = Lib().drawing.cache;
    const RECT r = p.r;
    EdgeLines(p.hdc, r, kFrame, kFrame, kAllSides);
    RECT in = Shrunk(r, 1);
    // The default button has a second frame inside the first, which moves everything within it one
    // pixel inwards. A disabled one looks like an ordinary button.
    if (type == user::BS_DEFPUSHBUTTON && p.enabled) {
        EdgeLines(p.hdc, in, kFrame, kFrame, kAllSides);
        in = Shrunk(in, 1);
    }
    // Repainting the four corner pixels in the parent's brush rounds the frame, so it has to
    // follow the frame lines.
    for (POINT corner : {POINT{r.left, r.top}, POINT{r.right - 1, r.top},
                         POINT{r.left, r.bottom - 1}, POINT{r.right - 1, r.bottom - 1}})
        Fill(p.hdc, p.brush, corner.x, corner.y, corner.x + 1, corner.y + 1);
    const bool pushed = p.state & user::BST_PUSHED;
    // A pushed button has a one-pixel shadow at the left and top only; a released one has a
    // two-pixel highlight there and a shadow at the right and bottom.
    const int w = pushed ? 1 : 2;
    HBRUSH band = pushed ? c.shadow_brush : c.highlight_brush;
    Fill(p.hdc, band, in.left, in.top, in.left + w, in.bottom);
    Fill(p.hdc, band, in.left, in.top, in.right, in.top + w);
    if (!pushed) {
        // Right and bottom now name the last pixel inside. For a plain 80 x 24 button the first
        // round shades column 78 and row 22, the second column 77 and row 21. After the two
        // increments below, the face fills from 3 up to, but not including, 77 and 21.
        --in.right;
        --in.bottom;
        for (int round = 0; round < 2; ++round) {
            if (round) in = Shrunk(in, 1);
            Fill(p.hdc, c.shadow_brush, in.left, in.bottom, in.right + 1, in.bottom + 1);
            Fill(p.hdc, c.shadow_brush, in.right, in.top, in.right + 1, in.bottom + 1);
        }
    }
    ++in.left;
    ++in.top;
    Fill(p.hdc, c.face_brush, in.left, in.top, in.right, in.bottom);
    TextColourFor(p);
    SIZE size = MeasureText(p.hdc, p.text);
    // Centred in the face: between 3 and 77 a text 40 wide begins at 3 + (74 - 40) / 2 = 20. A
    // text larger than the face gets a start outside it, which Limited then pulls back.
    RECT text{in.left + (in.right - in.left - size.cx) / 2,
              in.top + (in.bottom - in.top - size.cy) / 2, 0, 0};
    text.right = text.left + size.cx;
    text.bottom = text.top + size.cy;
    text = Limited(text, in);
    // The text moves one pixel right and down with the pushed button, but stays three pixels short
    // of the outer edges.
    if (pushed) {
        text = RECT{text.left + 1, text.top + 1, std::min(text.right + 1, r.right - 3),
                    std::min(text.bottom + 1, r.bottom - 3)};
    }
    gdi::DrawText(p.hdc, p.text, &text, gdi::DT_SINGLELINE);
    // Follows the state and not the requested parts, because the face fill has just wiped out any
    // earlier focus rectangle.
    if (p.state & user::BST_FOCUS)
        gdi::DrawFocusRect(
            p.hdc, Limited(RECT{text.left - 1, text.top - 1, text.right + 1, text.bottom + 1}, r));
}

void PaintCheck(ButtonPaint& p, DWORD type) {
    if (p.parts & kPartImage) {
        CheckCell cell = CheckBoxCell(type, p.state, p.enabled);
        HDC memory = gdi::CreateCompatibleDC(p.hdc);
        if (memory) {
            gdi::HGDIOBJ old = gdi::SelectObject(memory, CheckBoxes());
            gdi::BitBlt(p.hdc, p.r.left, p.r.top + (p.r.bottom - p.r.top - kCheckCellHeight) / 2,
                        kCheckCellWidth, kCheckCellHeight, memory, cell.column * kCheckCellWidth,
                        cell.row * kCheckCellHeight, gdi::SRCCOPY);
            // The cached bitmap must be deselected before the memory context goes, since it is
            // used again for the next box and a bitmap can't be deleted while selected.
            gdi::SelectObject(memory, old);
            gdi::DeleteDC(memory);
        }
    }
    if (p.parts & kPartText) {
        TextColourFor(p);
        RECT text{p.r.left + kCheckTextGap, p.r.top, p.r.right, p.r.bottom};
        gdi::DrawText(p.hdc, p.text, &text, gdi::DT_SINGLELINE | gdi::DT_VCENTER);
    }
    // DrawFocusRect inverts, so painting this part a second time over the same pixels removes the
    // rectangle. With a left edge of 0 and a text 50 wide it runs from 17 to 69.
    if (p.parts & kPartFocus) {
        SIZE size = MeasureText(p.hdc, p.text);
        int top = p.r.top + (p.r.bottom - p.r.top - size.cy) / 2;
        RECT focus{p.r.left + kCheckTextGap - 1, top - 1, p.r.left + kCheckTextGap + size.cx + 1,
                   top + size.cy + 1};
        gdi::DrawFocusRect(p.hdc, Limited(focus, p.r));
    }
}

void PaintGroup(ButtonPaint& p) {
    using namespace user;
    if (!(p.parts & (kPartImage | kPartText | kPartInvalidateText))) return;
    // An empty caption is measured as "X" to keep a line height, so the frame's top stays half a
    // line down; its width then counts as zero.
    SIZE size = MeasureText(p.hdc, p.text.empty() ? std::string("X") : p.text);
    if (p.text.empty()) size.cx = 0;
    RECT text{p.r.left + 4, p.r.top, p.r.left + size.cx + 8, p.r.top + size.cy};
    // Draws nothing itself: the caption's area is handed to the parent to erase and repaint.
    // kPartText has to be requested as well, since without it the text isn't read and the area has
    // no caption width.
    if (p.parts & kPartInvalidateText) {
        HWND parent = GetParent(p.button);
        POINT a{text.left, text.top}, b{text.right, text.bottom};
        ClientToScreen(p.button, &a);
        ClientToScreen(p.button, &b);
        ScreenToClient(parent, &a);
        ScreenToClient(parent, &b);
        RECT area{a.x, a.y, b.x, b.y};
        InvalidateRect(parent, &area, kTrue);
        return;
    }
    RECT line{p.r.left, p.r.top + size.cy / 2, p.r.right - 1, p.r.bottom - 1};
    EdgeLines(p.hdc, line, kShadow, kShadow, kAllSides);
    line = RECT{line.left + 1, line.top + 1, line.right + 1, line.bottom + 1};
    EdgeLines(p.hdc, line, kHighlight, kHighlight, kAllSides);
    TextColourFor(p);
    // The opaque background of the text interrupts the frame line behind the caption, so the text
    // comes after the lines.
    gdi::SetBkMode(p.hdc, gdi::OPAQUE);
    gdi::DrawText(p.hdc, p.text, &text, gdi::DT_SINGLELINE);
}

}  // namespace

CheckCell CheckBoxCell(DWORD type, WORD state, bool enabled) {
    using namespace user;
    CheckCell cell;
    if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
        cell.row = kRowRadio;
    else if ((type == BS_3STATE || type == BS_AUTO3STATE) && (state & 3) == BST_INDETERMINATE)
        cell.row = kRowIndeterminate;
    else
        cell.row = kRowCheckBox;
    const int k = (state & 3) ? 1 : 0;
    const int pushed = (state & BST_PUSHED) ? 1 : 0;
    // Enabled boxes use columns 0 and 1 when released and 2 and 3 when pushed, the odd ones being
    // checked. A disabled box gives 2 when unchecked and 1 + 0 + 3 = 4 when checked.
    cell.column = k + 2 * pushed + (enabled ? 0 : k + 2);
    // A disabled box that is pushed would read past the last column.
    cell.column = std::min(cell.column, kLastColumn);
    return cell;
}

void PaintButton(HWND button, HDC hdc, WORD state, WORD parts) {
    using namespace user;
    const DWORD style = static_cast<DWORD>(GetWindowLong(button, GWL_STYLE));
    const DWORD type = style & 0x1F;
    // The painters change font, brush, colours and clipping without undoing it all; the matching
    // RestoreDC at the end does that for the caller's context.
    int saved = gdi::SaveDC(hdc);
    ButtonPaint p{button, hdc, state, parts, RECT{}, !(style & WS_DISABLED), {}, HBRUSH{}};
    GetClientRect(button, &p.r);
    gdi::SetBkMode(hdc, gdi::OPAQUE);
    if (auto font = gdi::HGDIOBJ{static_cast<std::uint32_t>(SendMessage(button, WM_GETFONT, 0, 0))})
        gdi::SelectObject(hdc, font);
    p.brush = ParentBrush(button, hdc, CTLCOLOR_BTN);
    gdi::SelectObject(hdc, p.brush);
    gdi::IntersectClipRect(hdc, p.r.left, p.r.top, p.r.right, p.r.bottom);
    // A group box is not erased, because its rectangle usually encloses other controls.
    if ((parts & kPartErase) && type != BS_GROUPBOX) gdi::FillRect(hdc, p.r, p.brush);
    if ((parts & (kPartText | kPartFocus)) || IsPush(type)) {
        char text[kTextBuffer] = {};
        GetWindowText(button, text, sizeof text);
        p.text = text;
    }
    // BS_USERBUTTON lies numerically inside the check-box range and is therefore excluded by name.
    // Types that match no branch get no more than the erase above.
    if (IsPush(type))
        PaintPush(p, type);
    else if (type == BS_GROUPBOX)
        PaintGroup(p);
    else if (type >= BS_CHECKBOX && type <= BS_AUTORADIOBUTTON && type != BS_USERBUTTON)
        PaintCheck(p, type);
    gdi::RestoreDC(hdc, saved);
}

}  // namespace merok::dialog3d
