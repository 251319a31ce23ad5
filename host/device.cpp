// The drawing device: binding, the state it sets on its context, the counters of the pens and
// brushes it makes, control colours and the colour index.
#include "host/device_internal.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/window_pos.h"
#include "qrlhost/fonts.h"

using namespace merok;
using namespace merok::gdi;
using merok::host::Counters;

namespace merok::host {

namespace {

// Windows values of the program codes.
constexpr int kPenStyles[] = {PS_SOLID, PS_DASH, PS_DOT,         PS_DASHDOT, PS_DASHDOTDOT, PS_NULL,
                              PS_NULL,  PS_NULL, PS_INSIDEFRAME, PS_NULL,    PS_NULL};
// Indexed by the mix code, which DEVICESETMIXMODE checks first.
constexpr int kMixRop2[] = {R2_COPYPEN, R2_XORPEN};
constexpr int kBackModes[] = {OPAQUE, TRANSPARENT};
// Indexed by patterns 0 to 6; 0 and 5 share the horizontal hatch.
constexpr int kPatternHatches[] = {HS_HORIZONTAL, HS_BDIAGONAL,  HS_CROSS,   HS_DIAGCROSS,
                                   HS_FDIAGONAL,  HS_HORIZONTAL, HS_VERTICAL};
// The built-in patterns 252 to 255, rows top first.
constexpr std::uint8_t kPatterns[4][8] = {
    {0x55, 0xFF, 0xAA, 0xFF, 0x55, 0xFF, 0xAA, 0xFF},
    {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA},
    {0x00, 0x55, 0x00, 0xAA, 0x00, 0x55, 0x00, 0xAA},
    {0x7F, 0xFF, 0xF7, 0xFF, 0x7F, 0xFF, 0xF7, 0xFF},
};
constexpr COLORREF kColorIndex[16] = {
    RGB(0, 0, 0),     RGB(0, 0, 255),   RGB(128, 128, 0),   RGB(0, 128, 128),
    RGB(0, 0, 128),   RGB(0, 128, 128), RGB(128, 128, 128), RGB(0, 128, 0),
    RGB(128, 0, 128), RGB(128, 0, 0),   RGB(0, 255, 0),     RGB(192, 192, 192),
    RGB(255, 0, 255), RGB(255, 0, 0),   RGB(255, 255, 255), RGB(255, 255, 0)};

// Clears what a binding starts afresh.
void ResetBinding(Device* d, FontList* fonts) {
    d->brush = HBRUSH{};
    d->initial_brush = HBRUSH{};
    d->pen = HPEN{};
    d->initial_pen = HPEN{};
    d->mix_code = 255;
    d->pen_style = 255;
    d->pen_width = -1;
    d->clip_stack = nullptr;
    d->update_shape = {};
    d->font_list = fonts;
    QLFONTRESETCURRENCIES(d);
}

// Both unbinding paths call this while d->dc is still set.
void ReleaseFont(Device* d) {
    if (!d->font_list) return;
    QLFONTLOAD(0, d);
    QLFONTRESETCURRENCIES(d);
}

}  // namespace

// One set of counters for the whole process, shared by every device and by the control colour
// brushes.
DeviceCounters& Counters() {
    static DeviceCounters counters;
    return counters;
}

HPEN CountedPen(int style, int width, std::uint32_t color) {
    const HPEN pen = CreatePen(style, width, color);
    ++Counters().pens_created;
    return pen;
}

// Takes a brush already made, so solid, hatched, patterned and hollow brushes share one count.
HBRUSH CountedBrush(HBRUSH made) {
    ++Counters().brushes_created;
    return made;
}

void DeleteCountedPen(HPEN pen) {
    DeleteObject(pen);
    ++Counters().pens_destroyed;
}

void DeleteCountedBrush(HBRUSH brush) {
    DeleteObject(brush);
    ++Counters().brushes_destroyed;
}

// Takes ownership of the brush. The first call after binding displaces the context's own brush,
// which is kept in initial_brush; later calls displace one the device made, which is deleted.
// Selecting comes first because GDI objects must not be deleted while selected.
void ReplaceBrush(Device* d, HBRUSH brush) {
    const HGDIOBJ displaced = SelectObject(d->dc, brush);
    if (d->brush)
        DeleteCountedBrush(HBRUSH{displaced.value});
    else
        d->initial_brush = HBRUSH{displaced.value};
    d->brush = brush;
}

// Follows the same rule as ReplaceBrush: the context's own pen is saved once, and the device's own
// pens are deleted when displaced.
void ReplacePen(Device* d, HPEN pen) {
    const HGDIOBJ displaced = SelectObject(d->dc, pen);
    if (d->pen)
        DeleteCountedPen(HPEN{displaced.value});
    else
        d->initial_pen = HPEN{displaced.value};
    d->pen = pen;
}

// Puts the context's own objects back before deleting the device's, so d->dc must still be valid.
// Clearing the handles makes a second call do nothing.
void ReleaseBrushAndPen(Device* d) {
    if (d->brush) {
        SelectObject(d->dc, d->initial_brush);
        DeleteCountedBrush(d->brush);
        d->brush = HBRUSH{};
    }
    if (d->pen) {
        SelectObject(d->dc, d->initial_pen);
        DeleteCountedPen(d->pen);
        d->pen = HPEN{};
    }
}

// Codes 3, 7, 11 and anything from 12 up give 0.
UINT SingleLineFlags(std::uint16_t code) {
    constexpr UINT kFlags[12] = {0x25, 0x29, 0x21, 0, 0x24, 0x28, 0x20, 0, 0x26, 0x2A, 0x22, 0};
    return code < 12 ? kFlags[code] : 0;
}

// Codes without an entry still give DT_EXPANDTABS, unlike in SingleLineFlags.
UINT MultiLineFlags(std::uint16_t code) {
    constexpr UINT kFlags[12] = {0x11, 0x11, 0x11, 0, 0x10, 0x10, 0x10, 0, 0x12, 0x12, 0x12, 0};
    return (code < 12 ? kFlags[code] : 0) | DT_EXPANDTABS;
}

// Lends an information context to a device that has none, keeping its font list. bound_here_
// records this, so the destructor undoes only a binding made here and leaves a caller's context in
// place.
MeasuringScope::MeasuringScope(Device* device) : device_(device) {
    if (device_ && !device_->dc) {
        DEVICESETINFOCONTEXT(device_, device_->font_list, 1);
        bound_here_ = true;
    }
}

MeasuringScope::~MeasuringScope() {
    if (bound_here_) DEVICESETINFOCONTEXT(device_, device_->font_list, 0);
}

}  // namespace merok::host

using namespace merok::host;

extern "C" {

// A non-null context binds the device; a null one unbinds it. Unbinding does not delete the
// context, which remains the caller's and is returned. The brush and pen are released before d->dc
// is cleared, because restoring the initial ones needs it.
HDC DEVICESETCONTEXT(Device* d, FontList* fonts, HDC dc) {
    if (!d) return HDC{};
    const HDC previous = d->dc;
    if (dc) {
        d->dc = dc;
        ResetBinding(d, fonts);
        return previous;
    }
    if (!previous) return HDC{};
    ReleaseBrushAndPen(d);
    ReleaseFont(d);
    FreeClipStack(d);
    d->dc = HDC{};
    return previous;
}

// Unlike DEVICESETCONTEXT, this creates the context itself and so deletes it on unbinding, after
// everything selected into it has been released.
HDC DEVICESETINFOCONTEXT(Device* d, FontList* fonts, std::uint16_t bind) {
    if (!d) return HDC{};
    if (bind) {
        const HDC previous = d->dc;
        d->dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
        ResetBinding(d, fonts);
        return previous;
    }
    if (d->dc) {
        ReleaseFont(d);
        // Objects made on the information context go with it, so nothing the device counted
        // outlives the context.
        ReleaseBrushAndPen(d);
        FreeClipStack(d);
        DeleteDC(d->dc);
        d->dc = HDC{};
    }
    return HDC{};
}

// Returns the code in force before the call, which is 255 for the first change after binding. A
// refused mix leaves the state alone and returns the current code, or 0 without a device.
std::uint8_t DEVICESETMIXMODE(Device* d, std::uint8_t mix) {
    if (!Bound(d) || mix > kMixXor) return d ? d->mix_code : 0;
    if (mix == d->mix_code) return mix;
    SetROP2(d->dc, kMixRop2[mix]);
    const std::uint8_t previous = d->mix_code;
    d->mix_code = mix;
    return previous;
}

void DEVICESETBACKMODE(Device* d, std::uint8_t mode) {
    if (!Bound(d) || mode > kBackTransparent) return;
    SetBkMode(d->dc, kBackModes[mode]);
    if (mode == kBackTransparent)
        ReplaceBrush(d, CountedBrush(CreateBrushIndirect({BS_HOLLOW, 0, 0})));
    // Replacing the recorded colour keeps DEVICESETBACKCOLOR from comparing with the colour set
    // before the mode change.
    d->back_color = kBackColorAfterMode;
}

std::uint32_t DEVICESETBACKCOLOR(Device* d, std::uint32_t color) {
    if (!Bound(d)) return 0;
    LOGBRUSH log;
    // The colour alone is not enough to skip the work: DEVICESETBACKPATTERN swaps the brush but
    // leaves back_color as it was. Setting red, then a hatch, then red again must make a new solid
    // brush.
    if (d->brush && GetObject(d->brush, &log) && log.lbStyle == BS_SOLID && d->back_color == color)
        return color;
    ReplaceBrush(d, CountedBrush(CreateSolidBrush(color)));
    SetBkColor(d->dc, color);
    const std::uint32_t previous = d->back_color;
    d->back_color = color;
    return previous;
}

// Returns the previous text colour. A hatch brush takes the text colour when it is made, so set
// this before DEVICESETBACKPATTERN.
std::uint32_t DEVICESETFORECOLOR(Device* d, std::uint32_t color) {
    if (!Bound(d)) return 0;
    return SetTextColor(d->dc, color);
}

void DEVICESETPEN(Device* d, std::uint16_t style, std::int16_t width, std::uint32_t color) {
    if (!Bound(d)) return;
    const auto code = static_cast<std::uint8_t>(style & 0xFF);
    // The pen handle is tested first because ResetBinding leaves pen_color from the last binding.
    if (d->pen && d->pen_style == code && d->pen_width == width && d->pen_color == color) return;
    // Width 0 means no line here, whereas GDI would draw a pen of width 0 one pixel wide.
    const int windows_style = width == 0 || code > kPenEtched2 ? PS_NULL : kPenStyles[code];
    ReplacePen(d, CountedPen(windows_style, width, color));
    d->pen_style = code;
    d->pen_width = width;
    d->pen_color = color;
}

// Patterns 0 to 6 are hatches in the current text colour; those from 7 up to kPattern252 change
// nothing.
void DEVICESETBACKPATTERN(Device* d, std::uint8_t pattern) {
    if (!Bound(d)) return;
    if (pattern < std::size(kPatternHatches)) {
        ReplaceBrush(d,
                     CountedBrush(CreateHatchBrush(kPatternHatches[pattern], GetTextColor(d->dc))));
        return;
    }
    if (pattern < kPattern252) return;
    std::uint8_t rows[16] = {};
    // CreateBitmap expects rows padded to 16 bits, so each 8-pixel row fills the first byte of a
    // pair.
    for (int i = 0; i < 8; ++i) rows[2 * i] = kPatterns[pattern - kPattern252][i];
    const HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
    const HBRUSH brush = CountedBrush(CreatePatternBrush(bits));
    // The pattern brush keeps its own copy of the bits, so the bitmap can go at once.
    DeleteObject(bits);
    ReplaceBrush(d, brush);
}

// The shape is only stored, and a new binding clears it, so set it after binding.
void DEVICESETUPDATESHAPE(Device* d, const DeviceShape* shape) {
    if (d && shape) d->update_shape = *shape;
}

void DEVICEQUERYUPDATESHAPE(Device* d, DeviceShape* shape) {
    if (d && shape) *shape = d->update_shape;
}

// The caller keeps the brush and its colour between calls. An opaque call with the same colour
// reuses the brush; otherwise the old one is deleted and replaced. A transparent call always makes
// a hollow brush and records 0xFFFFFFFF, which no RGB colour equals, so the next opaque call makes
// a solid one.
void DEVICEWINDOW_WM_CTLCOLOR(HBRUSH* brush, user::HWND window, HDC dc, std::uint32_t* brush_color,
                              std::uint32_t text_color, std::uint32_t back_color,
                              std::uint8_t transparent) {
    if (!brush || !brush_color) return;
    SetBkColor(dc, back_color);
    if (transparent) SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text_color);
    if (!(*brush && *brush_color == back_color && !transparent)) {
        if (*brush) DeleteCountedBrush(*brush);
        if (transparent) {
            *brush = CountedBrush(CreateBrushIndirect({BS_HOLLOW, 0, 0}));
            *brush_color = 0xFFFFFFFF;
        } else {
            *brush = CountedBrush(CreateSolidBrush(back_color));
            *brush_color = back_color;
        }
    }
    // The brush must be unrealized before it is next selected for the new origin to take effect.
    // The origin is the window's client corner in screen coordinates.
    UnrealizeObject(*brush);
    POINT origin{0, 0};
    user::ClientToScreen(window, &origin);
    SetBrushOrg(dc, origin.x, origin.y);
}

// Index 13 gives RGB(255, 0, 0); from 16 up the result is 0, the same black as index 0.
std::uint32_t DEVICECVTCOLOR(std::uint8_t index) {
    return index < 16 ? kColorIndex[index] : 0;
}

// Created less destroyed gives the counted pens not yet deleted, over all devices.
std::uint16_t DEVICEGETCREATEDPENS() {
    return Counters().pens_created;
}
std::uint16_t DEVICEGETDESTROYEDPENS() {
    return Counters().pens_destroyed;
}
std::uint16_t DEVICEGETCREATEDBRUSHES() {
    return Counters().brushes_created;
}
std::uint16_t DEVICEGETDESTROYEDBRUSHES() {
    return Counters().brushes_destroyed;
}

}  // extern "C"
