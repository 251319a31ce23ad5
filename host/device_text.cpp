// The drawing device's text: single-line and word-wrapped text in a rectangle, disabled text,
// and the measuring calls, which bind the display's information context when the device has
// no context of its own.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "host/device_internal.h"

using namespace merok;
using namespace merok::gdi;
using namespace merok::host;

namespace merok::host {

namespace {

constexpr std::size_t kMaxSingleLine = 32767;
constexpr std::size_t kMaxMultiLine = 4095;

// With these defaults the grey text colour is neither 0 nor the button face colour, so
// DEVICERENDERGRAYTEXT takes its plain coloured path.
std::uint32_t DefaultSysColor(int index) {
    return index == COLOR_GRAYTEXT ? RGB(128, 128, 128) : RGB(192, 192, 192);
}

// The one procedure shared by all devices. It is returned by reference so that
// SetDeviceSysColorProc can assign through it.
SysColorProc& SysColors() {
    static SysColorProc proc = DefaultSysColor;
    return proc;
}

// The view points into the caller's text and has no null at a cut end, so users must go by its
// length. The text itself must not be null.
std::string_view Text(const char* text, std::size_t cap) {
    return std::string_view(text, std::min(std::strlen(text), cap));
}

void Draw(Device* d, const char* text, const DeviceShape* shape, UINT flags) {
    if (!Bound(d) || !text || !shape) return;
    RECT r = ToRect(*shape);
    DrawText(d->dc, Text(text, kMaxSingleLine), &r, flags);
}

TEXTMETRIC Metrics(Device* d) {
    TEXTMETRIC tm;
    if (!d) return tm;
    // An unbound device is accepted here: the scope lends it a context in d->dc, and must
    // therefore last until the metrics are read.
    MeasuringScope scope(d);
    GetTextMetrics(d->dc, &tm);
    return tm;
}

// GrayString's output procedure, handing the request on.
BOOL GrayOutput(HDC dc, LPARAM data, int count) {
    return QRLGRAYTEXT(dc, reinterpret_cast<GrayTextRequest*>(data),
                       static_cast<std::uint16_t>(count));
}

}  // namespace

void SetDeviceSysColorProc(SysColorProc proc) {
    // Null brings the default back, so the stored procedure can be called without a test.
    SysColors() = proc ? proc : DefaultSysColor;
}

}  // namespace merok::host

extern "C" {

void DEVICERENDERTEXT(Device* d, const char* text, const DeviceShape* shape, std::uint16_t just) {
    Draw(d, text, shape, SingleLineFlags(just));
}

void DEVICERENDERTEXTNOCLIP(Device* d, const char* text, const DeviceShape* shape,
                            std::uint16_t just) {
    Draw(d, text, shape, SingleLineFlags(just) | DT_NOCLIP);
}

void DEVICERENDERTEXT2(Device* d, const char* text, const DeviceShape* shape, std::uint16_t just,
                       std::uint8_t clip, std::uint8_t no_prefix) {
    Draw(d, text, shape,
         SingleLineFlags(just) | (clip ? 0 : DT_NOCLIP) | (no_prefix ? DT_NOPREFIX : 0));
}

void DEVICERENDERTEXT3(Device* d, const char* text, const DeviceShape* shape, std::uint16_t just,
                       std::uint16_t extra) {
    // The extra flags are only added; they cannot take away one that the justification code sets.
    Draw(d, text, shape, SingleLineFlags(just) | extra);
}

void DEVICERENDERGRAYTEXT(Device* d, const char* text, const DeviceShape* shape, std::uint16_t just,
                          std::uint8_t clip, std::uint8_t no_prefix) {
    if (!Bound(d) || !text || !shape) return;
    const std::uint32_t gray = SysColors()(COLOR_GRAYTEXT);
    // A grey of 0 means that the display has no solid grey, and one equal to the button face would
    // not show on it. Both cases go to GrayString instead.
    if (gray != 0 && gray != SysColors()(COLOR_BTNFACE)) {
        DEVICESETFORECOLOR(d, gray);
        DEVICERENDERTEXT(d, text, shape, just);
        return;
    }
    // GrayString has the text drawn in a memory context and then copies it to the position given,
    // so the rectangle is moved to the origin: 20, 30, 120, 50 becomes 0, 0, 100, 20.
    const DeviceShape local{0, 0, static_cast<std::int16_t>(shape->right - shape->left),
                            static_cast<std::int16_t>(shape->bottom - shape->top)};
    GrayTextRequest request{text, &local, just, clip, no_prefix};
    GrayString(d->dc, HBRUSH{GetStockObject(GRAY_BRUSH).value}, GrayOutput,
               reinterpret_cast<LPARAM>(&request),
               static_cast<int>(Text(text, kMaxSingleLine).size()), shape->left, shape->top,
               local.right, local.bottom);
}

BOOL QRLGRAYTEXT(HDC dc, GrayTextRequest* request, std::uint16_t) {
    if (!request) return kTrue;
    Device temp;
    // The context is only borrowed from the caller, so it is not freed here.
    temp.dc = dc;
    DEVICERENDERTEXT2(&temp, request->text, request->shape, request->justification, request->clip,
                      request->no_prefix);
    return kTrue;
}

void DEVICERENDERMULTITEXT(Device* d, const char* text, const DeviceShape* shape, std::uint8_t just,
                           std::uint8_t clip, std::uint16_t) {
    if (!Bound(d) || !text || !*text || !shape) return;
    UINT flags = MultiLineFlags(just);
    // The caller's text is left as it is: the length alone stops at the limit.
    const std::string_view body = Text(text, kMaxMultiLine);
    // The low two bits place the text: 0 in the middle, 2 at the top, 1 and 3 at the bottom. Only
    // the top needs no measured height.
    const int vertical = just & 3;
    int text_height = 0;
    if (vertical != 2) {
        // DT_CALCRECT draws nothing but changes the rectangle, so the measuring works on a copy.
        RECT measure = ToRect(*shape);
        DrawText(d->dc, body, &measure, flags | DT_CALCRECT);
        text_height = measure.bottom - measure.top;
    }
    RECT r = ToRect(*shape);
    if (vertical == 0) {
        // In a shape from 10 to 110, text 40 high runs from 40 to 80. Text 140 high runs from -10
        // to 130, overhanging equally on both sides.
        r.top = shape->top + (shape->bottom - shape->top - text_height) / 2;
        r.bottom = r.top + text_height;
    } else if (vertical == 1 || vertical == 3) {
        r.top = shape->bottom - text_height;
    }
    bool pushed = false;
    if (!clip) {
        flags |= DT_NOCLIP;
    } else if (vertical != 2) {
        // DrawText would clip to the moved rectangle r, not to the shape, so the shape becomes the
        // clip region and DrawText's own clipping is turned off. DEVICESETCLIP replaces the
        // caller's region, hence the push before it and the pop after drawing.
        DEVICEPUSHCLIP(d);
        DEVICESETCLIP(d, shape);
        flags |= DT_NOCLIP;
        pushed = true;
    }
    DrawText(d->dc, body, &r, flags);
    if (pushed) DEVICEPOPCLIP(d);
}

void DEVICECALCTEXTSHAPE(Device* d, const char* text, std::int16_t* width, std::int16_t* height) {
    if (!d || !text) return;
    MeasuringScope scope(d);
    SIZE size{};
    GetTextExtentPoint(d->dc, text, &size);
    // Either result may be null when the caller wants just the other.
    if (width) *width = static_cast<std::int16_t>(size.cx);
    if (height) *height = static_cast<std::int16_t>(size.cy);
}

std::int16_t DEVICEGETTEXTMAXHEIGHT(Device* d) {
    return static_cast<std::int16_t>(Metrics(d).tmHeight);
}
std::int16_t DEVICEGETTEXTOVERALLHEIGHT(Device* d) {
    const TEXTMETRIC tm = Metrics(d);
    return static_cast<std::int16_t>(tm.tmHeight + tm.tmExternalLeading);
}
std::int16_t DEVICEGETTEXTASCENT(Device* d) {
    return static_cast<std::int16_t>(Metrics(d).tmAscent);
}
std::int16_t DEVICEGETTEXTDESCENT(Device* d) {
    return static_cast<std::int16_t>(Metrics(d).tmDescent);
}
std::int16_t DEVICEGETTEXTAVECHARWIDTH(Device* d) {
    return static_cast<std::int16_t>(Metrics(d).tmAveCharWidth);
}
std::int16_t DEVICEGETTEXTMAXCHARWIDTH(Device* d) {
    return static_cast<std::int16_t>(Metrics(d).tmMaxCharWidth);
}

std::uint8_t DEVICECONVERTJUST(std::uint8_t alignment) {
    // The low two bits are the vertical code of DEVICERENDERMULTITEXT: alignments 0 to 2 give the
    // middle, 3 to 5 the top, 6 to 8 the bottom. Alignment 7 gives 9, whose low bits are 1. Values
    // from 9 up give 0, like alignment 2.
    constexpr std::uint8_t kCodes[9] = {4, 8, 0, 6, 10, 2, 5, 9, 1};
    return alignment < 9 ? kCodes[alignment] : 0;
}

}  // extern "C"
