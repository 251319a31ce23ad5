// The colour dialog: the basic colours and the 16 custom colours; "Define Custom Colors" opens
// its other half, where the colour is mixed on a spectrum of hue and saturation and a bar of
// luminosity, or typed as hue, saturation and luminosity or as red, green and blue, and "Add to
// Custom Colors" puts it into the custom box chosen last. The custom colours go back to the
// caller's array on OK.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/commdlg/commdlg_internal.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/message_box.h"
#include "platform/user/painting.h"
#include "platform/user/proc_table.h"
#include "platform/user/registered_messages.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

namespace merok::commdlg {

namespace {

constexpr int kRgbMax = 255;
constexpr int kUndefinedHue = kHlsMax * 2 / 3;  // the hue a grey shows

// Gives one colour channel for a position on the hue circle. The value climbs from n1 to n2 over
// the first sixth, holds n2 up to the half, falls back by two thirds and stays at n1 for the rest.
int HueToValue(int n1, int n2, int hue) {
    // Callers pass a hue shifted by a third either way, so one turn of wrapping is enough.
    if (hue < 0) hue += kHlsMax;
    if (hue > kHlsMax) hue -= kHlsMax;
    // Adding kHlsMax / 12, half the divisor, rounds to nearest. With n1 = 0 and n2 = kHlsMax, a
    // hue of kHlsMax / 12 gives half of kHlsMax.
    if (hue < kHlsMax / 6) return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2) return n2;
    if (hue < kHlsMax * 2 / 3)
        return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return n1;
}

}  // namespace

Hls RgbToHls(COLORREF colour) {
    int r = kernel::GetRValue(colour), g = kernel::GetGValue(colour), b = kernel::GetBValue(colour);
    int most = std::max({r, g, b}), least = std::min({r, g, b});
    Hls out;
    // Luminosity is the mean of the strongest and weakest channel, scaled from 0..255 to
    // 0..kHlsMax; adding 255, half of 510, rounds it.
    out.lum = ((most + least) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    // A grey has no hue, and leaving here keeps the divisions by spread below from dividing by
    // zero.
    if (most == least) {
        out.hue = kUndefinedHue;
        return out;
    }
    int spread = most - least;
    // The spread is measured against the widest one possible at this luminosity. For RGB(255, 128,
    // 128) the sum is 383 and the spread 127; the upper half divides by 510 - 383 = 127, giving
    // full saturation. Neither divisor can be zero, since black and white have already returned.
    out.sat = out.lum <= kHlsMax / 2 ? (spread * kHlsMax + (most + least) / 2) / (most + least)
                                     : (spread * kHlsMax + (2 * kRgbMax - most - least) / 2) /
                                           (2 * kRgbMax - most - least);
    // How far a channel lies below the strongest one, from 0 for an equal channel to kHlsMax / 6
    // for the weakest.
    auto delta = [&](int v) { return ((most - v) * (kHlsMax / 6) + spread / 2) / spread; };
    // Red, green and blue sit at 0, one third and two thirds of the circle, and the other two
    // channels pull the hue to either side. On a tie the earlier branch wins with the same result:
    // yellow comes out at one sixth from red or from green.
    if (r == most)
        out.hue = delta(b) - delta(g);
    else if (g == most)
        out.hue = kHlsMax / 3 + delta(r) - delta(b);
    else
        out.hue = kHlsMax * 2 / 3 + delta(g) - delta(r);
    // Colours between magenta and red come out negative. Magenta gives 0 - kHlsMax / 6, which
    // wraps to five sixths of the circle.
    if (out.hue < 0) out.hue += kHlsMax;
    if (out.hue >= kHlsMax) out.hue -= kHlsMax;
    return out;
}

COLORREF HlsToRgb(Hls hls) {
    int lum = std::clamp(hls.lum, 0, kHlsMax), sat = std::clamp(hls.sat, 0, kHlsMax);
    int hue = std::clamp(hls.hue, 0, kHlsMax - 1);
    // Without saturation the hue has no effect, and the three channels share one rounded value.
    if (sat == 0) {
        auto v = static_cast<kernel::BYTE>((lum * kRgbMax + kHlsMax / 2) / kHlsMax);
        return kernel::RGB(v, v, v);
    }
    // n2 is the strongest channel and n1 the weakest, still on the kHlsMax scale. Their mean is
    // the luminosity, which is why n1 follows as 2 * lum - n2. Full saturation at half luminosity
    // gives n2 = kHlsMax and n1 = 0.
    int n2 = lum <= kHlsMax / 2 ? (lum * (kHlsMax + sat) + kHlsMax / 2) / kHlsMax
                                : lum + sat - (lum * sat + kHlsMax / 2) / kHlsMax;
    int n1 = 2 * lum - n2;
    auto channel = [&](int h) {
        return static_cast<kernel::BYTE>(
            std::clamp((HueToValue(n1, n2, h) * kRgbMax + kHlsMax / 2) / kHlsMax, 0, kRgbMax));
    };
    // Red reads the curve a third ahead of the hue and blue a third behind. For hue 0 red falls on
    // the plateau at n2, while green and blue get n1, which is red.
    return kernel::RGB(channel(hue + kHlsMax / 3), channel(hue), channel(hue - kHlsMax / 3));
}

namespace {

using namespace merok::user;  // the window system's messages, codes and calls

using kernel::RGB;
using user::SendDlgItemMessage;

// The custom grid is drawn and walked by columns times rows but stored in an array of
// kCustomColorCount, so the two sizes must agree.
constexpr int kBasicColumns = 8, kBasicRows = 6, kCustomColumns = 8, kCustomRows = 2;
constexpr int kMarkerWidth = 6;  // the luminosity bar's arrow, right of the bar

// The basic colours, row by row.
constexpr COLORREF kBasic[kBasicColumns * kBasicRows] = {
    RGB(255, 128, 128), RGB(255, 255, 232), RGB(128, 255, 128), RGB(0, 255, 128),
    RGB(128, 255, 255), RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255),
    RGB(255, 0, 0),     RGB(255, 255, 128), RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),
    RGB(128, 64, 64),   RGB(255, 255, 0),   RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),
    RGB(0, 0, 255),     RGB(0, 0, 160),     RGB(128, 0, 128),   RGB(128, 0, 255),
    RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128),
    RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
};

// The controls of the half "Define Custom Colors" opens.
constexpr int kMixControls[] = {kColorRainbow,  kColorLumScroll,  kColorHue,      kColorSat,
                                kColorLum,      kColorRed,        kColorGreen,    kColorBlue,
                                kColorAdd,      kColorHueLabel,   kColorSatLabel, kColorLumLabel,
                                kColorRedLabel, kColorGreenLabel, kColorBlueLabel};

// State of one open dialog. It lives on ChooseColor's stack, and the dialog window holds a pointer
// to it. current and hls describe the same colour and must change together, as they do in Choose,
// Mix and OnValueTyped.
struct ColorDialog {
    CHOOSECOLOR* cc = nullptr;
    COLORREF current = 0;
    Hls hls;  // of the current colour; the hue stays as set while the colour is grey
    // A working copy; the caller's array is written on OK alone, so Cancel also drops colours
    // added meanwhile.
    COLORREF custom[kCustomColorCount] = {};
    int next_custom = 0;   // the custom box that "Add to Custom Colors" fills
    int basic_focus = 0;   // the basic colour the keys move from
    int focus_box = 0;     // the swatch box with the focus (0: none)
    bool setting = false;  // the dialog is writing the value edits itself
    bool full = false;
    bool tracking = false;  // a press on the spectrum or the bar is being dragged
    int full_width = 0;     // the dialog's width with both halves
};

// Each half is widened as a signed 16-bit number, because a captured drag can leave the box to the
// left or above: 0xFFFB is -5, not 65531.
POINT MousePoint(LPARAM lParam) {
    return POINT{static_cast<std::int16_t>(LOWORD(static_cast<std::uint64_t>(lParam))),
                 static_cast<std::int16_t>(HIWORD(static_cast<std::uint64_t>(lParam)))};
}

// Null while the dialog has no record, in which case BoxProc leaves the message to the default
// procedure.
ColorDialog* DialogOf(HWND box) {
    return static_cast<ColorDialog*>(RecordOf(user::GetParent(box)));
}

RECT ClientOf(HWND hwnd) {
    RECT r;
    user::GetClientRect(hwnd, &r);
    return r;
}

void Grid(int id, int* columns, int* rows) {
    *columns = id == kColorBasic ? kBasicColumns : kCustomColumns;
    *rows = id == kColorBasic ? kBasicRows : kCustomRows;
}

COLORREF Swatch(const ColorDialog& d, int id, int index) {
    return id == kColorBasic ? kBasic[index] : d.custom[index];
}

// The rectangle of one swatch, 2 pixels in from its grid cell on each side. In a basic box of 165
// by 90 a cell is 20 by 15, so index 10 (column 2, row 1) gives {42, 17, 58, 28}. The 5 pixels
// left over at the right belong to no cell.
RECT Cell(HWND box, int id, int index) {
    RECT r = ClientOf(box);
    int columns, rows;
    Grid(id, &columns, &rows);
    int w = r.right / columns, h = r.bottom / rows;
    int c = index % columns, row = index / columns;
    return RECT{c * w + 2, row * h + 2, (c + 1) * w - 2, (row + 1) * h - 2};
}

void Fill(gdi::HDC hdc, const RECT& r, COLORREF colour) {
    gdi::HBRUSH b = gdi::CreateSolidBrush(colour);
    gdi::FillRect(hdc, r, b);
    gdi::DeleteObject(b);
}

// Paints a picture given pixel by pixel (colour of x, y) as a 24-bit device-independent bitmap.
template <class ColourAt>
void PaintPixels(gdi::HDC hdc, int width, int height, ColourAt colour_at) {
    if (width <= 0 || height <= 0) return;
    gdi::BITMAPINFO info;
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, so row y of the buffer is row y on the screen.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    // Rows of a device-independent bitmap are padded to a multiple of four bytes: 5 pixels take 16
    // bytes, not 15. Hence the offsets below use row_bytes rather than width * 3.
    std::size_t row_bytes = gdi::DibRowBytes(width, 24);
    std::vector<std::uint8_t> bits(row_bytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            COLORREF c = colour_at(x, y);
            std::uint8_t* p =
                &bits[static_cast<std::size_t>(y) * row_bytes + static_cast<std::size_t>(x) * 3];
            // A 24-bit pixel is stored blue first, the reverse of the argument order of RGB.
            p[0] = kernel::GetBValue(c);
            p[1] = kernel::GetGValue(c);
            p[2] = kernel::GetRValue(c);
        }
    gdi::SetDIBitsToDevice(hdc, 0, 0, width, height, 0, 0, 0, static_cast<UINT>(height), bits, info,
                           gdi::DIB_RGB_COLORS);
}

// The spectrum: hue left to right, saturation from full at the top to none at the bottom, at
// the middle luminosity.
Hls RainbowAt(HWND box, POINT p) {
    RECT r = ClientOf(box);
    Hls hls;
    // Clamping holds a drag outside the box at its edge. The left column is hue 0 and the right
    // one kHlsMax - 1, as kHlsMax would be hue 0 again. The max avoids a division by zero in a box
    // one pixel wide.
    hls.hue = std::clamp(p.x, 0, r.right - 1) * (kHlsMax - 1) / std::max(1, r.right - 1);
    hls.sat = kHlsMax - std::clamp(p.y, 0, r.bottom - 1) * kHlsMax / std::max(1, r.bottom - 1);
    hls.lum = kHlsMax / 2;
    return hls;
}

// The reverse of RainbowAt, for placing the cross. Both round down, so a point taken there and
// back may move by a pixel.
POINT RainbowPoint(HWND box, Hls hls) {
    RECT r = ClientOf(box);
    return POINT{hls.hue * std::max(1, r.right - 1) / (kHlsMax - 1),
                 (kHlsMax - hls.sat) * std::max(1, r.bottom - 1) / kHlsMax};
}

// The luminosity bar: full at the top, none at the bottom, beside the arrow that points at it.
int LumAt(HWND box, int y) {
    RECT r = ClientOf(box);
    return kHlsMax - std::clamp(y, 0, r.bottom - 1) * kHlsMax / std::max(1, r.bottom - 1);
}

// The reverse of LumAt: full luminosity gives row 0 and none gives the last row.
int LumY(HWND box, int lum) {
    return (kHlsMax - lum) * std::max(1, ClientOf(box).bottom - 1) / kHlsMax;
}

// Each branch covers the whole client area, which it must, because BoxProc suppresses the erasing
// of the background.
void PaintBox(HWND box, gdi::HDC hdc, const ColorDialog& d) {
    int id = user::GetDlgCtrlID(box);
    RECT r = ClientOf(box);
    COLORREF frame = user::GetSysColor(user::COLOR_WINDOWFRAME);
    gdi::HBRUSH frame_brush = gdi::CreateSolidBrush(frame);
    if (id == kColorRainbow) {
        PaintPixels(hdc, r.right, r.bottom, [&](int x, int y) {
            return HlsToRgb(RainbowAt(box, POINT{x, y}));
        });
        // A cross marks the hue and saturation.
        POINT at = RainbowPoint(box, d.hls);
        // Four bars of 4 by 3 pixels leave a gap of 5 pixels in the middle, so the chosen colour
        // stays visible.
        Fill(hdc, RECT{at.x - 6, at.y - 1, at.x - 2, at.y + 2}, 0);
        Fill(hdc, RECT{at.x + 3, at.y - 1, at.x + 7, at.y + 2}, 0);
        Fill(hdc, RECT{at.x - 1, at.y - 6, at.x + 2, at.y - 2}, 0);
        Fill(hdc, RECT{at.x - 1, at.y + 3, at.x + 2, at.y + 7}, 0);
    } else if (id == kColorLumScroll) {
        // The arrow takes the last kMarkerWidth columns: a control 18 wide has a bar of 12 and the
        // arrow in columns 12 to 17.
        int bar = std::max(1, r.right - kMarkerWidth);
        Fill(hdc, r, user::GetSysColor(user::COLOR_BTNFACE));
        PaintPixels(hdc, bar, r.bottom, [&](int, int y) {
            return HlsToRgb(Hls{d.hls.hue, LumAt(box, y), d.hls.sat});
        });
        int y = LumY(box, d.hls.lum);
        // One column at a time, 1, 1, 3, 3, 5 and 5 pixels high, which makes a triangle with its
        // tip against the bar at row y.
        for (int i = 0; i < kMarkerWidth; ++i)
            Fill(hdc, RECT{bar + i, y - i / 2, bar + i + 1, y + i / 2 + 1}, frame);
    } else if (id == kColorCurrent) {
        Fill(hdc, r, d.current);
        gdi::FrameRect(hdc, r, frame_brush);
    } else {
        Fill(hdc, r, user::GetSysColor(user::COLOR_WINDOW));
        int columns, rows;
        Grid(id, &columns, &rows);
        for (int i = 0; i < columns * rows; ++i) {
            RECT cell = Cell(box, id, i);
            Fill(hdc, cell, Swatch(d, id, i));
            gdi::FrameRect(hdc, cell, frame_brush);
        }
        // The custom box that "Add to Custom Colors" fills always has a focus mark; the basic
        // colour the keys move from has one while its box has the focus.
        if (id == kColorCustom || d.focus_box == id) {
            // The mark goes into the 2-pixel margin that Cell leaves around the swatch.
            RECT mark = Cell(box, id, id == kColorCustom ? d.next_custom : d.basic_focus);
            gdi::DrawFocusRect(hdc,
                               RECT{mark.left - 2, mark.top - 2, mark.right + 2, mark.bottom + 2});
        }
    }
    gdi::DeleteObject(frame_brush);
}

bool Swatches(int id) {
    return id == kColorBasic || id == kColorCustom;
}

void Repaint(HWND dlg, int id) {
    // A caller's own template may lack the control, and then there is nothing to repaint.
    if (HWND box = user::GetDlgItem(dlg, id)) user::InvalidateRect(box, nullptr, kernel::kTrue);
}

// Shows the current colour in every part: the values other than `typed`, the spectrum's cross,
// the bar and the swatch.
void ShowValues(HWND dlg, ColorDialog& d, int typed = 0) {
    // Writing an edit raises EN_CHANGE before the call returns. ColorProc ignores it while this
    // flag is set; otherwise each value written would be taken as typed and the colour computed
    // again from half-updated edits.
    d.setting = true;
    const std::pair<int, int> values[] = {
        {kColorHue, d.hls.hue},
        {kColorSat, d.hls.sat},
        {kColorLum, d.hls.lum},
        {kColorRed, kernel::GetRValue(d.current)},
        {kColorGreen, kernel::GetGValue(d.current)},
        {kColorBlue, kernel::GetBValue(d.current)},
    };
    // The edit being typed into keeps its text, since rewriting it would disturb the caret. Typing
    // 300 for red therefore leaves 300 standing while the colour uses 255.
    for (auto [id, value] : values)
        if (id != typed && user::GetDlgItem(dlg, id))
            user::SetDlgItemInt(dlg, id, static_cast<UINT>(value), kernel::kFalse);
    d.setting = false;
    for (int id : {kColorCurrent, kColorRainbow, kColorLumScroll}) Repaint(dlg, id);
}

// Takes a colour given as red, green and blue and derives the hue, luminosity and saturation from
// it. Mix goes the other way.
void Choose(HWND dlg, ColorDialog& d, COLORREF colour) {
    d.current = colour;
    d.hls = RgbToHls(colour);
    ShowValues(dlg, d);
}

void Mix(HWND dlg, ColorDialog& d, Hls hls, int typed = 0) {
    // The values are kept as given, not derived again from the rounded colour. Dragging the bar
    // down to black thus keeps hue and saturation, and dragging it up brings the colour back.
    d.hls = hls;
    d.current = HlsToRgb(hls);
    ShowValues(dlg, d, typed);
}

// Chooses a swatch of the basic or custom box, which keeps it as its focus.
void PickSwatch(HWND box, ColorDialog& d, int index) {
    int id = user::GetDlgCtrlID(box);
    (id == kColorCustom ? d.next_custom : d.basic_focus) = index;
    user::InvalidateRect(box, nullptr, kernel::kTrue);
    // Reads the swatch after the index is stored, and through Choose also refreshes the edits, the
    // spectrum and the bar.
    Choose(user::GetParent(box), d, Swatch(d, id, index));
}

void OnBoxPress(HWND box, ColorDialog& d, POINT p) {
    HWND dlg = user::GetParent(box);
    int id = user::GetDlgCtrlID(box);
    if (id == kColorRainbow) {
        Hls at = RainbowAt(box, p);
        // The spectrum sets hue and saturation and the bar sets luminosity; each keeps what the
        // other chose. The members of Hls come in the order hue, luminosity, saturation.
        Mix(dlg, d, Hls{at.hue, d.hls.lum, at.sat});
        return;
    }
    if (id == kColorLumScroll) {
        Mix(dlg, d, Hls{d.hls.hue, LumAt(box, p.y), d.hls.sat});
        return;
    }
    if (id != kColorBasic && id != kColorCustom) return;
    int columns, rows;
    Grid(id, &columns, &rows);
    for (int i = 0; i < columns * rows; ++i) {
        RECT c = Cell(box, id, i);
        // Adding 2 on each side undoes the inset of Cell, so neighbouring swatches meet without a
        // dead gap. A press outside the grid chooses nothing.
        if (p.x >= c.left - 2 && p.x < c.right + 2 && p.y >= c.top - 2 && p.y < c.bottom + 2) {
            PickSwatch(box, d, i);
            return;
        }
    }
}

// The arrow keys move among a box's swatches (choosing each), the box's rows wrapping.
void OnBoxKey(HWND box, ColorDialog& d, WPARAM vk) {
    int id = user::GetDlgCtrlID(box);
    int columns, rows;
    Grid(id, &columns, &rows);
    int count = columns * rows, at = id == kColorCustom ? d.next_custom : d.basic_focus;
    switch (vk) {
        case VK_LEFT:
            // Adding count first keeps the remainder from going negative: from 0 in the basic box,
            // (0 + 48 - 1) % 48 is 47.
            at = (at + count - 1) % count;
            break;
        case VK_RIGHT:
            at = (at + 1) % count;
            break;
        case VK_UP:
            // Up and down stay in their column: from 3 in the basic box, (3 + 48 - 8) % 48 is 43,
            // column 3 of the last row.
            at = (at + count - columns) % count;
            break;
        case VK_DOWN:
            at = (at + columns) % count;
            break;
        default:
            return;
    }
    PickSwatch(box, d, at);
}

// The swatch boxes, the spectrum and the bar paint themselves and choose by the mouse.
LRESULT BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    ColorDialog* d = DialogOf(box);
    if (!d) return user::DefWindowProc(box, message, wParam, lParam);
    switch (message) {
        case WM_PAINT: {
            user::PAINTSTRUCT ps;
            gdi::HDC hdc = user::BeginPaint(box, &ps);
            PaintBox(box, hdc, *d);
            user::EndPaint(box, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            // Claims the background as erased; PaintBox fills everything, and erasing first would
            // flicker.
            return 1;
        case WM_LBUTTONDOWN: {
            int id = user::GetDlgCtrlID(box);
            if (id == kColorRainbow || id == kColorLumScroll) {
                // The capture keeps moves and the button's release coming to this box when the
                // mouse leaves it, so a drag cannot be left hanging. Swatches are not dragged and
                // take the focus instead.
                d->tracking = true;
                user::SetCapture(box);
            }
            if (Swatches(id)) user::SetFocus(box);
            OnBoxPress(box, *d, MousePoint(lParam));
            return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // The box losing the focus is told before the one gaining it, so a move between the
            // two swatch boxes ends with the new id here, not 0.
            d->focus_box = message == WM_SETFOCUS ? user::GetDlgCtrlID(box) : 0;
            user::InvalidateRect(box, nullptr, kernel::kTrue);
            return 0;
        case WM_KEYDOWN:
            if (Swatches(user::GetDlgCtrlID(box))) OnBoxKey(box, *d, wParam);
            return 0;
        case WM_MOUSEMOVE:
            if (d->tracking) OnBoxPress(box, *d, MousePoint(lParam));
            return 0;
        case WM_LBUTTONUP:
            if (d->tracking) {
                d->tracking = false;
                user::ReleaseCapture();
            }
            return 0;
        case WM_GETDLGCODE:
            // The swatch boxes take the arrow keys; the others are no stop for Tab.
            return Swatches(user::GetDlgCtrlID(box)) ? user::DLGC_WANTARROWS : user::DLGC_STATIC;
        default:
            return user::DefWindowProc(box, message, wParam, lParam);
    }
}

// Gives the caller's hook a message; a result other than 0 means the hook has dealt with it.
// Without a hook the result is 0 and the dialog carries on.
UINT CallHook(HWND dlg, const ColorDialog& d, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!(d.cc->Flags & CC_ENABLEHOOK) || !d.cc->lpfnHook) return 0;
    return d.cc->lpfnHook(dlg, message, wParam, lParam);
}

// Shows one half or both: the mixing half's controls take part only while it shows, and the
// dialog's width is cut at its left edge otherwise.
void ShowHalves(HWND dlg, ColorDialog& d, bool full) {
    d.full = full;
    for (int id : kMixControls)
        if (HWND c = user::GetDlgItem(dlg, id)) user::EnableWindow(c, full);
    // The button is of use just while the dialog is closed to its left half and the caller lets it
    // open.
    if (HWND mix = user::GetDlgItem(dlg, kColorMix))
        user::EnableWindow(mix, !full && !(d.cc->Flags & CC_PREVENTFULLOPEN));
    RECT window;
    user::GetWindowRect(dlg, &window);
    int width = d.full_width;
    if (HWND rainbow = user::GetDlgItem(dlg, kColorRainbow); rainbow && !full) {
        RECT r;
        user::GetWindowRect(rainbow, &r);
        // Both edges are in screen coordinates, so their difference is the width left of the
        // spectrum: a dialog at 100 with the spectrum at 320 is cut to 220. Without a spectrum the
        // full width stays.
        width = r.left - window.left;
    }
    user::SetWindowPos(dlg, HWND{}, 0, 0, width, window.bottom - window.top,
                       user::SWP_NOMOVE | user::SWP_NOZORDER | user::SWP_NOACTIVATE);
}

void OnInit(HWND dlg, ColorDialog& d) {
    CHOOSECOLOR& cc = *d.cc;
    // Without a caller's array the custom boxes start out black.
    if (cc.lpCustColors) std::copy(cc.lpCustColors, cc.lpCustColors + kCustomColorCount, d.custom);
    for (int id : {kColorBasic, kColorCustom, kColorCurrent, kColorRainbow, kColorLumScroll})
        if (HWND box = user::GetDlgItem(dlg, id))
            user::SetWindowLong(box, user::GWL_WNDPROC, user::WndProcImage(&BoxProc));
    // Three digits still allow up to 999, so OnValueTyped limits the value again.
    for (int id : {kColorHue, kColorSat, kColorLum, kColorRed, kColorGreen, kColorBlue})
        SendDlgItemMessage(dlg, id, EM_LIMITTEXT, 3, 0);
    if (!(cc.Flags & CC_SHOWHELP))
        user::ShowWindow(user::GetDlgItem(dlg, kColorHelp), user::SW_HIDE);
    RECT window;
    user::GetWindowRect(dlg, &window);
    // Must be measured before ShowHalves, which may narrow the window; opening the mixing half
    // later restores this width.
    d.full_width = window.right - window.left;
    ShowHalves(dlg, d, (cc.Flags & CC_FULLOPEN) != 0);
    Choose(dlg, d, (cc.Flags & CC_RGBINIT) ? cc.rgbResult : kBasic[0]);
    // The keys start from the basic colour chosen, when it is one.
    const COLORREF* basic = std::find(std::begin(kBasic), std::end(kBasic), d.current);
    // A colour outside the table starts the keys at the first box. RGB(64, 0, 64) stands at 38 and
    // 46, and the search finds 38.
    d.basic_focus = basic == std::end(kBasic) ? 0 : static_cast<int>(basic - std::begin(kBasic));
}

// A value typed into one of the six edits.
void OnValueTyped(HWND dlg, ColorDialog& d, int id) {
    BOOL ok = kernel::kFalse;
    UINT typed = user::GetDlgItemInt(dlg, id, &ok, kernel::kFalse);
    // An edit that is empty or holds no number leaves the colour as it was, so the user can clear
    // it and type anew.
    if (!ok) return;
    int v = static_cast<int>(typed);
    if (id == kColorHue || id == kColorSat || id == kColorLum) {
        Hls hls = d.hls;
        // Hue stops one short of kHlsMax because the circle closes there; saturation and
        // luminosity may reach it.
        if (id == kColorHue) hls.hue = std::min(v, kHlsMax - 1);
        if (id == kColorSat) hls.sat = std::min(v, kHlsMax);
        if (id == kColorLum) hls.lum = std::min(v, kHlsMax);
        Mix(dlg, d, hls, id);
        return;
    }
    auto c = static_cast<kernel::BYTE>(std::min(v, kRgbMax));
    BYTE r = kernel::GetRValue(d.current), g = kernel::GetGValue(d.current),
         b = kernel::GetBValue(d.current);
    if (id == kColorRed) r = c;
    if (id == kColorGreen) g = c;
    if (id == kColorBlue) b = c;
    d.current = RGB(r, g, b);
    // Typing red, green or blue derives the hue afresh, so a grey entered this way shows
    // kUndefinedHue, unlike one reached through Mix.
    d.hls = RgbToHls(d.current);
    ShowValues(dlg, d, id);
}

BOOL ColorProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* d = static_cast<ColorDialog*>(RecordOf(dlg));
    if (message == WM_INITDIALOG) {
        d = reinterpret_cast<ColorDialog*>(lParam);
        // The record must be in place before OnInit, whose calls send messages back to this
        // procedure and to the boxes, and both look it up.
        KeepRecord(dlg, d);
        OnInit(dlg, *d);
        // The hook gets the caller's record as lParam here, not the ColorDialog. Its answer
        // becomes the dialog's own, which decides whether the default control gets the focus.
        if (d->cc->Flags & CC_ENABLEHOOK)
            return CallHook(dlg, *d, message, wParam, reinterpret_cast<LPARAM>(d->cc))
                       ? kernel::kTrue
                       : kernel::kFalse;
        return kernel::kTrue;
    }
    // Messages that arrive before WM_INITDIALOG find no record yet.
    if (!d) return kernel::kFalse;
    if (CallHook(dlg, *d, message, wParam, lParam)) return kernel::kTrue;
    // Registered messages get their numbers at run time and cannot be case labels, hence the
    // comparison.
    if (message == user::RegisterWindowMessage(kSetRgbString)) {
        Choose(dlg, *d, static_cast<COLORREF>(lParam));
        return kernel::kTrue;
    }
    if (message == WM_NCDESTROY) {
        user::RemoveProp(dlg, "CommDlgRecord");
        return kernel::kFalse;
    }
    if (message != WM_COMMAND) return kernel::kFalse;
    // In this message layout wParam is the control's id alone, and the notification code is the
    // high word of lParam.
    WORD code = HIWORD(static_cast<std::uint64_t>(lParam));
    switch (static_cast<int>(wParam)) {
        case kColorHue:
        case kColorSat:
        case kColorLum:
        case kColorRed:
        case kColorGreen:
        case kColorBlue:
            if (code == EN_CHANGE && !d->setting) OnValueTyped(dlg, *d, static_cast<int>(wParam));
            return kernel::kTrue;
        case kColorMix:
            if (d->full || (d->cc->Flags & CC_PREVENTFULLOPEN)) return kernel::kTrue;
            ShowHalves(dlg, *d, true);
            // ShowHalves has just disabled the button that was pressed, so the focus moves on to
            // the first mixing edit.
            if (HWND hue = user::GetDlgItem(dlg, kColorHue)) user::SetFocus(hue);
            return kernel::kTrue;
        case kColorAdd:
            d->custom[d->next_custom] = d->current;
            // Moves on to the next box, so repeated adding fills them in turn and starts over at 0
            // after the last.
            d->next_custom = (d->next_custom + 1) % kCustomColorCount;
            Repaint(dlg, kColorCustom);
            return kernel::kTrue;
        case user::IDOK:
            // The hook may refuse the OK by returning other than 0: the dialog then stays open and
            // nothing is written to the caller's array.
            if (CallHook(dlg, *d, user::RegisterWindowMessage(kColorOkString), 0,
                         reinterpret_cast<LPARAM>(d->cc)))
                return kernel::kTrue;
            d->cc->rgbResult = d->current;
            if (d->cc->lpCustColors)
                std::copy(d->custom, d->custom + kCustomColorCount, d->cc->lpCustColors);
            user::EndDialog(dlg, 1);
            return kernel::kTrue;
        case user::IDCANCEL:
            user::EndDialog(dlg, 0);
            return kernel::kTrue;
        case kColorHelp:
            if (d->cc->hwndOwner)
                user::SendMessage(d->cc->hwndOwner, user::RegisterWindowMessage(kHelpMsgString), 0,
                                  reinterpret_cast<LPARAM>(d->cc));
            return kernel::kTrue;
        default:
            return kernel::kFalse;
    }
}

}  // namespace

BOOL ChooseColor(CHOOSECOLOR* record) {
    // Cleared first, so that an error left by an earlier call is not mistaken for one of this
    // call.
    SetError(0);
    if (!record || record->lStructSize != sizeof(CHOOSECOLOR)) {
        SetError(CDERR_STRUCTSIZE);
        return kernel::kFalse;
    }
    if ((record->Flags & CC_ENABLEHOOK) && !record->lpfnHook) {
        SetError(CDERR_NOHOOK);
        return kernel::kFalse;
    }
    std::vector<std::uint8_t> bytes = DialogTemplateFor(
        record->Flags & CC_ENABLETEMPLATE, record->Flags & CC_ENABLETEMPLATEHANDLE,
        record->hInstance, record->lpTemplateName, "ChooseColor");
    if (bytes.empty()) return kernel::kFalse;
    // A local is enough because RunDialog returns after the dialog has ended, and the window's
    // pointer to it is not used beyond that.
    ColorDialog d;
    d.cc = record;
    int result = RunDialog(bytes, record->hwndOwner, &ColorProc, reinterpret_cast<LPARAM>(&d));
    // OK ends the dialog with 1 and Cancel with 0; a negative result counts as false too.
    return result > 0 ? kernel::kTrue : kernel::kFalse;
}

}  // namespace merok::commdlg
