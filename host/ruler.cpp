// The ruler windows: a record per pair in a heap of its own, the two windows, painting of the
// frame, graduations and labels, the XOR position marker and shaded band, and scrolling.
#include "qrlhost/ruler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>

#include "host/ruler_scale.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/resource.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "qrlhost/device.h"
#include "qrlhost/fonts.h"
#include "qrlhost/heap.h"

using merok::gdi::COLORREF;
using merok::gdi::HDC;
using merok::kernel::RECT;
using merok::user::HWND;

// Keeps the state of a horizontal and a vertical ruler in one record, which both windows find
// through the number in their window data. Most setters only store a value that shows at the next
// paint, which QLRULERRENDER forces; the marker and the shaded band are instead drawn at once by
// inverting pixels. Drawing them a second time removes them, so their fields hold the position
// last drawn. Arrays of two are indexed by kRulerHorizontal and kRulerVertical, and kRulerBoth
// must be resolved before indexing. QLRULERINIT registers the window class that QLRULERCREATE
// needs.
struct RulerInfo {
    // The heap this record itself lies in; destroying it frees the record.
    HeapHandle heap = 0;
    HWND windows[2];
    // The window whose client area sizes the rulers; null means the parent of the horizontal
    // ruler.
    HWND view;
    std::int16_t unit = kRulerInches;
    COLORREF colors[6] = {};
    // The caller's label font, 0 until one is set; default_font is made at creation when there is
    // a font list.
    std::uint32_t font = 0;
    std::uint32_t default_font = 0;
    FontList* font_list = nullptr;
    double scale = 1.0;
    // The box where the two rulers meet, in the horizontal window's client pixels. It is worked
    // out when both are positioned and used only while both_shown is set.
    RECT corner{};
    // The graduated range before the horizontal offset and corner are added. An end of 32767 in
    // effect leaves the ruler open.
    std::int16_t range_start[2] = {0, 0};
    std::int16_t range_end[2] = {32767, 32767};
    // The client pixel of the marker line last drawn; 0 or less draws nothing.
    std::int16_t marker[2] = {-1, -1};
    // Edges of the shaded band in client pixels, with the horizontal offset already added.
    std::int16_t shadow_start[2] = {0, 0};
    std::int16_t shadow_end[2] = {0, 0};
    // 0 lets the numbers run right or down from the start of the range, 1 lets them run back the
    // other way.
    std::int16_t direction[2] = {0, 0};
    bool both_shown = false;
    // Set only while QLRULERSCROLL repaints, to keep Paint from touching the marker that the
    // scroll has taken off.
    bool scrolling = false;
    bool render_disabled = false;
    merok::user::HCURSOR cursor;
    // The offset shifts the horizontal graduations and widens that window; the start below moves
    // the left edge of both windows.
    std::int16_t horizontal_offset = 0;
    std::int16_t horizontal_start = 0;
    // The 4 bytes of window data name the record by this number.
    std::uint32_t id = 0;
};

namespace {

namespace user = merok::user;
namespace gdi = merok::gdi;
using merok::host::TruncateToInt;

constexpr const char* kRulerClass = "QLRulerClass";
constexpr const char* kRulerHeapName = "QLRulerHeap";
constexpr int kRulerWindowBytes = 4;
constexpr int kFrameWidth = 3;  // the raised frame the graduated area lies inside
constexpr int kBandInset = 2;   // the shaded band keeps this far from the edges
// The default label font: "Courier New" 12 points, bold.
constexpr const char* kLabelFace = "Courier New";
constexpr int kLabelFontSize = 12;
constexpr std::uint16_t kLabelStyles = kFontBold;
constexpr double kThicknessFactor = 1.2;

// The starting state copied into each new record, so the colours are set without a call from the
// owner.
const RulerInfo kTemplate = [] {
    RulerInfo r;
    r.colors[kRulerBackgroundColor] = merok::kernel::RGB(192, 192, 192);
    r.colors[kRulerTextColor] = merok::kernel::RGB(0, 0, 0);
    r.colors[kRulerTickColor] = merok::kernel::RGB(255, 255, 255);
    r.colors[kRulerRangeColor] = merok::kernel::RGB(255, 255, 255);
    r.colors[kRulerMarkerColor] = merok::kernel::RGB(255, 0, 0);
    r.colors[kRulerSpareColor] = merok::kernel::RGB(128, 128, 128);
    return r;
}();

// Finds the record from the number in the window data, since a pointer can be wider than the 4
// bytes kept there.
std::unordered_map<std::uint32_t, RulerInfo*>& Rulers() {
    static std::unordered_map<std::uint32_t, RulerInfo*> rulers;
    return rulers;
}
// Starts at 1 because a new window's extra bytes are zero: until its number is stored, a ruler
// window finds no record.
std::uint32_t g_next_id = 1;

RulerInfo* RulerOf(HWND hwnd) {
    const auto id = static_cast<std::uint32_t>(user::GetWindowLong(hwnd, 0));
    auto it = Rulers().find(id);
    return it == Rulers().end() ? nullptr : it->second;
}

// Functions that index the arrays directly pass false for both_allowed, which keeps kRulerBoth out
// of the index.
bool IsWhich(std::int16_t which, bool both_allowed) {
    return which == kRulerHorizontal || which == kRulerVertical ||
           (both_allowed && which == kRulerBoth);
}

HWND ViewOf(const RulerInfo& r) {
    return r.view ? r.view : user::GetParent(r.windows[kRulerHorizontal]);
}

// A little thicker than a scroll bar: a metric of 17 gives 17 * 1.2 = 20.4, so 20 pixels.
int HorizontalThickness() {
    return TruncateToInt(user::GetSystemMetrics(user::SM_CXVSCROLL) * kThicknessFactor);
}
int VerticalThickness() {
    return TruncateToInt(user::GetSystemMetrics(user::SM_CYHSCROLL) * kThicknessFactor);
}

RECT ClientOf(HWND hwnd) {
    RECT rc{};
    user::GetClientRect(hwnd, &rc);
    return rc;
}

// Takes a client rectangle, whose left and top are 0, so right or bottom is the length.
int Along(const RECT& rc, int which) {
    return which == kRulerHorizontal ? rc.right : rc.bottom;
}

// The graduated span of a ruler in its client coordinates.
struct Span {
    int start, end;
};
// Only the horizontal ruler is shifted. With range start 0, offset 10 and corner.right 21 the span
// starts at 0 + 10 + 20 = 30. The sums are made in int, as an end of 32767 would not fit 16 bits
// after the shift.
Span GraduatedSpan(const RulerInfo& r, int which) {
    Span s{r.range_start[which], r.range_end[which]};
    if (which == kRulerHorizontal) {
        s.start += r.horizontal_offset;
        s.end += r.horizontal_offset;
        if (r.both_shown) {
            s.start += r.corner.right - 1;
            s.end += r.corner.right - 1;
        }
    }
    return s;
}

// The first client pixel of the graduated area (right of the corner on the horizontal ruler).
int AreaStart(const RulerInfo& r, int which) {
    return which == kRulerHorizontal && r.both_shown ? r.corner.right : 0;
}

// The marker line across the ruler, drawn XOR in the marker colour.
void DrawMarker(const RulerInfo& r, int which, HDC hdc, int position) {
    if (position <= 0) return;
    const RECT rc = ClientOf(r.windows[which]);
    // XOR makes the line its own eraser: drawn twice at one place, it restores the pixels beneath.
    // MoveMarker and QLRULERSCROLL depend on this.
    const int old_rop = gdi::SetROP2(hdc, gdi::R2_XORPEN);
    auto pen = gdi::CreatePen(gdi::PS_SOLID, 1, r.colors[kRulerMarkerColor]);
    auto old_pen = gdi::SelectObject(hdc, pen);
    if (which == kRulerHorizontal) {
        gdi::MoveTo(hdc, position, 0);
        gdi::LineTo(hdc, position, rc.bottom);
    } else {
        gdi::MoveTo(hdc, 0, position);
        gdi::LineTo(hdc, rc.right, position);
    }
    // The pen must be out of the device context before it is deleted.
    gdi::SelectObject(hdc, old_pen);
    gdi::DeleteObject(pen);
    gdi::SetROP2(hdc, old_rop);
}

// Flips the line at the stored position, taking it off if it is shown and drawing it if not. The
// stored position stays as it is.
void ToggleMarker(const RulerInfo& r, int which) {
    HWND hwnd = r.windows[which];
    HDC hdc = user::GetDC(hwnd);
    DrawMarker(r, which, hdc, r.marker[which]);
    user::ReleaseDC(hwnd, hdc);
}

void Line(HDC hdc, int x0, int y0, int x1, int y1) {
    gdi::MoveTo(hdc, x0, y0);
    gdi::LineTo(hdc, x1, y1);
}

// The raised box: light top and left edges, the text colour on the bottom and right.
void DrawFrame(const RulerInfo& r, HDC hdc, const RECT& box) {
    auto fill = gdi::CreateSolidBrush(r.colors[kRulerBackgroundColor]);
    gdi::FillRect(hdc, box, fill);
    gdi::DeleteObject(fill);
    auto dark = gdi::CreatePen(gdi::PS_SOLID, 1, r.colors[kRulerTextColor]);
    auto light = gdi::CreatePen(gdi::PS_SOLID, 1, merok::kernel::RGB(255, 255, 255));
    auto old = gdi::SelectObject(hdc, light);
    // Two nested outlines, one pixel apart: up the left side, then on along the top from where the
    // first line ended.
    for (int i = 0; i < 2; ++i) {
        Line(hdc, box.left + i, box.bottom - 1 - i, box.left + i, box.top + i);
        gdi::LineTo(hdc, box.right - 1 - i, box.top + i);
    }
    gdi::SelectObject(hdc, dark);
    for (int i = 0; i < 2; ++i) {
        Line(hdc, box.left + i, box.bottom - 1 - i, box.right - 1 - i, box.bottom - 1 - i);
        // LineTo leaves out its end point, so the target lies one pixel above the last one wanted:
        // for top 0 and i 0 it is -1, and pixel 0 is still drawn. The dark lines come second and
        // so own the corners they share with the light ones.
        gdi::LineTo(hdc, box.right - 1 - i, box.top + i - 1);
    }
    gdi::SelectObject(hdc, old);
    gdi::DeleteObject(dark);
    gdi::DeleteObject(light);
}

// Without a font list no FontId can be resolved: the labels get a plain Courier New of their own.
gdi::HFONT ListlessLabelFont(const RulerInfo& r, HDC hdc) {
    const int points = merok::host::RulerLabelPoints(kLabelFontSize, r.scale);
    // A negative height asks for character height rather than cell height, and the 36 rounds the
    // division by 72. For 12 points at 96 dots per inch: -(1152 + 36) / 72 = -16.
    const int height = -(points * gdi::GetDeviceCaps(hdc, gdi::LOGPIXELSY) + 36) / 72;
    return gdi::CreateFont(height, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, kLabelFace);
}

// Draws the labels with whatever font is selected in hdc, so the caller has to select it first.
// The range limits come first, then ticks and labels over them.
void PaintGraduations(const RulerInfo& r, int which, HDC hdc, const RECT& rc) {
    const int ppi =
        gdi::GetDeviceCaps(hdc, which == kRulerHorizontal ? gdi::LOGPIXELSX : gdi::LOGPIXELSY);
    const auto step = merok::host::RulerStepFor(r.unit, ppi, r.scale);
    const auto& grad = merok::host::RulerGraduationFor(r.unit);
    const Span span = GraduatedSpan(r, which);
    const int area_start = AreaStart(r, which);
    // Both visible limits are inclusive pixels: the graduated span cut to the window, less the
    // corner.
    const int visible_first = std::max(area_start, span.start);
    const int visible_last = std::min(Along(rc, which) - 1, span.end);
    const int thickness = which == kRulerHorizontal ? rc.bottom : rc.right;
    const int inner = thickness - 1;

    auto range_pen = gdi::CreatePen(gdi::PS_SOLID, 1, r.colors[kRulerRangeColor]);
    auto tick_pen = gdi::CreatePen(gdi::PS_SOLID, 1, r.colors[kRulerTickColor]);
    auto old_pen = gdi::SelectObject(hdc, range_pen);
    // A limit line is drawn only where it falls inside the window; the default end of 32767
    // normally lies far beyond it.
    for (int at : {span.start, span.end}) {
        if (at < area_start || at >= Along(rc, which)) continue;
        if (which == kRulerHorizontal)
            Line(hdc, at, 0, at, rc.bottom);
        else
            Line(hdc, 0, at, rc.right, at);
    }
    gdi::SelectObject(hdc, tick_pen);

    // Tick heights are counted in eighths of the thickness, rounded: 20 * 0.125 + 0.5 gives 3, so
    // a height of 4 is 12 pixels.
    const int tick_unit = TruncateToInt(thickness * 0.125 + 0.5);
    const int direction = r.direction[which];
    const auto ticks =
        merok::host::RulerTicks(direction, span.start, visible_first, visible_last, step);
    gdi::SetBkMode(hdc, gdi::TRANSPARENT);
    gdi::SetTextColor(hdc, r.colors[kRulerTextColor]);
    for (long long n = ticks.first; n <= ticks.last; n += step.step) {
        const int number = static_cast<int>(n);
        const int pixel =
            merok::host::RulerTickPixel(direction, span.start, span.end, number, step.pixels);
        // The place within a major interval: 0 is the labelled tick, and other values select a
        // height from the graduation table.
        const int place = number % grad.major;
        if (place == 0) {
            // Pixels rise in direction 0 and fall in direction 1, so a labelled tick that reaches
            // the far edge means no later one can be visible. The loop ends without drawing that
            // tick or its label.
            if (direction == 0 ? pixel >= visible_last : pixel <= visible_first) break;
            char label[16];
            std::snprintf(label, sizeof label, "%d", grad.label(number));
            merok::kernel::SIZE size{};
            gdi::GetTextExtentPoint(hdc, label, &size);
            int x, y;
            // The label sits on the side of the tick facing the start of the count. In direction 0
            // a text 14 pixels wide at tick 100 starts at 100 - 2 - 14 = 84; in direction 1 it
            // starts at 103.
            if (direction == 0 && which == kRulerHorizontal) {
                x = pixel - 2 - size.cx;
                y = -1;
            } else if (direction == 0) {
                x = 2;
                y = pixel - size.cy;
            } else if (which == kRulerHorizontal) {
                x = pixel + 3;
                y = -1;
            } else {
                x = 2;
                y = pixel + 3;
            }
            gdi::TextOut(hdc, x, y, label);
        }
        // Tested after the label, because the text of a tick just outside can still reach into the
        // visible area.
        if (pixel < visible_first || pixel > visible_last) continue;
        // Ticks stand on the bottom or right edge of the ruler and grow inward.
        const int length = grad.height(place) * tick_unit;
        if (which == kRulerHorizontal)
            Line(hdc, pixel, inner, pixel, inner - length);
        else
            Line(hdc, inner, pixel, inner - length, pixel);
    }
    gdi::SelectObject(hdc, old_pen);
    gdi::DeleteObject(range_pen);
    gdi::DeleteObject(tick_pen);
}

void Paint(RulerInfo& r, int which) {
    HWND hwnd = r.windows[which];
    user::PAINTSTRUCT ps;
    HDC hdc = user::BeginPaint(hwnd, &ps);
    Device device;
    DEVICESETCONTEXT(&device, r.font_list, hdc);
    // With rendering disabled nothing is drawn, but BeginPaint and EndPaint still run; without
    // them the window would stay invalid and keep getting WM_PAINT.
    if (!r.render_disabled) {
        if (!r.scrolling) DrawMarker(r, which, hdc, r.marker[which]);
        const RECT rc = ClientOf(hwnd);
        RECT box = rc;
        if (which == kRulerHorizontal && r.both_shown) {
            DrawFrame(r, hdc, r.corner);
            // The ruler's box overlaps the corner box by one pixel, so the two frames meet without
            // a gap.
            box.left = r.corner.right - 1;
        }
        DrawFrame(r, hdc, box);
        // The saved state lets the clip be dropped afterwards, so that it does not cut off the
        // marker drawn below. The clip keeps labels out of the corner.
        const int saved = gdi::SaveDC(hdc);
        if (which == kRulerHorizontal && r.both_shown)
            gdi::IntersectClipRect(hdc, r.corner.right, 0, rc.right, rc.bottom);
        if (r.font_list) {
            QLFONTLOAD(merok::host::RulerLabelFont(r.font, r.default_font, r.scale), &device);
            PaintGraduations(r, which, hdc, rc);
            QLFONTLOAD(0, &device);
        } else {
            auto font = ListlessLabelFont(r, hdc);
            auto old_font = gdi::SelectObject(hdc, font);
            PaintGraduations(r, which, hdc, rc);
            gdi::SelectObject(hdc, old_font);
            gdi::DeleteObject(font);
        }
        gdi::RestoreDC(hdc, saved);
        // The frame's fill has wiped the marker where the window was repainted, so it is drawn
        // anew. During a scroll QLRULERSCROLL puts it back itself; doing it here too would erase
        // part of it.
        if (!r.scrolling) DrawMarker(r, which, hdc, r.marker[which]);
    }
    // The device lets go of the context before EndPaint gives it up.
    DEVICESETCONTEXT(&device, r.font_list, HDC{});
    user::EndPaint(hwnd, &ps);
}

void MoveMarker(RulerInfo& r, int which, int position) {
    HWND hwnd = r.windows[which];
    const RECT rc = ClientOf(hwnd);
    const Span span = GraduatedSpan(r, which);
    // The marker keeps to the graduated span and off the corner; when both rulers are shown the
    // vertical one starts at 1.
    int low = std::max(span.start,
                       which == kRulerHorizontal ? AreaStart(r, which) : (r.both_shown ? 1 : 0));
    int high = std::min(span.end, Along(rc, which) - 1);
    // std::clamp requires low <= high, which a span lying outside a small window would break. The
    // marker then goes to low.
    if (high < low) high = low;
    position = std::clamp(position, low, high);
    if (position == r.marker[which]) return;
    HDC hdc = user::GetDC(hwnd);
    // The first call erases the old line, the second draws the new one. The field is updated right
    // after, so that the next move erases at the right place.
    DrawMarker(r, which, hdc, r.marker[which]);
    DrawMarker(r, which, hdc, position);
    user::ReleaseDC(hwnd, hdc);
    r.marker[which] = static_cast<std::int16_t>(position);
}

// XOR-inverts the strip between two band edges, across the ruler inside the frame.
void ToggleStrip(const RulerInfo& r, int which, HDC hdc, int from, int to) {
    // Equal edges mean no change, and inverting nothing is what the band logic expects here.
    if (from == to) return;
    const RECT rc = ClientOf(r.windows[which]);
    // The 1 added makes both edges inclusive: from 10 to 14 inverts pixels 10 through 14.
    const int low = std::min(from, to), high = std::max(from, to) + 1;
    RECT inner{kBandInset, kBandInset, rc.right - kBandInset, rc.bottom - kBandInset};
    if (which == kRulerHorizontal && r.both_shown)
        inner.left = std::max<int>(inner.left, r.corner.right);
    RECT strip = which == kRulerHorizontal ? RECT{low, inner.top, high, inner.bottom}
                                           : RECT{inner.left, low, inner.right, high};
    // Clipping to the inner area keeps the frame and the corner from being inverted; a strip
    // wholly outside becomes empty and is skipped.
    strip.left = std::max(strip.left, inner.left);
    strip.top = std::max(strip.top, inner.top);
    strip.right = std::min(strip.right, inner.right);
    strip.bottom = std::min(strip.bottom, inner.bottom);
    if (strip.left < strip.right && strip.top < strip.bottom) gdi::InvertRect(hdc, strip);
}

}  // namespace

extern "C" {

std::int16_t QLRULERINIT() {
    user::WNDCLASS wc;
    // Global, so that the windows are found whichever library's instance creates them.
    wc.style = user::CS_DBLCLKS | user::CS_GLOBALCLASS;
    wc.lpfnWndProc = QLRULERWNDPROC;
    wc.cbWndExtra = kRulerWindowBytes;
    wc.lpszClassName = kRulerClass;
    user::WNDCLASS existing;
    // A class already registered counts as success, so the function can be called again.
    if (user::GetClassInfo(0, kRulerClass, &existing)) return 0;
    return user::RegisterClass(&wc) ? 0 : -1;
}

// Returns null on any failure with nothing left behind from the steps before it. Until the record
// exists only the heap has to go; after that QLRULERDESTROY does the clearing and copes with
// windows not yet made.
RulerInfo* QLRULERCREATE(HWND parent, HWND view, FontList* font_list) {
    if (!parent) return nullptr;
    HeapHandle heap = 0;
    if (QLCREATENAMEDHEAP(0, kRulerHeapName, &heap) != 0) return nullptr;
    void* block = nullptr;
    if (QLALLOC(heap, sizeof(RulerInfo), &block) != 0 || !block) {
        QLDESTROYHEAP(heap);
        return nullptr;
    }
    // Built in place in heap memory, which is why QLRULERDESTROY calls the destructor by hand.
    auto* r = new (block) RulerInfo(kTemplate);
    r->heap = heap;
    r->view = view;
    r->font_list = font_list;
    r->id = g_next_id++;
    Rulers()[r->id] = r;
    const user::UINT ids[2] = {kRulerHorizontalId, kRulerVerticalId};
    for (int w = 0; w < 2; ++w) {
        // Created without WS_VISIBLE: the rulers stay hidden until QLRULERSHOW.
        r->windows[w] = user::CreateWindow(
            kRulerClass, "", user::WS_CHILD, user::CW_USEDEFAULT, user::CW_USEDEFAULT,
            user::CW_USEDEFAULT, user::CW_USEDEFAULT, parent, user::ChildId(ids[w]), 0, nullptr);
        if (!r->windows[w]) {
            QLRULERDESTROY(r);
            return nullptr;
        }
        user::SetWindowLong(r->windows[w], 0, static_cast<user::LONG>(r->id));
    }
    if (font_list) {
        r->default_font = _QLFONTCREATE(font_list, kLabelFace, kLabelFontSize, kLabelStyles);
        if (!r->default_font) {
            QLRULERDESTROY(r);
            return nullptr;
        }
    }
    // Positioning both also fills in the corner box, which showing both rulers relies on.
    QLRULERINITPOSITION(r, kRulerBoth);
    r->cursor = user::LoadCursor(0, user::IDC_ARROW);
    return r;
}

std::int16_t QLRULERDESTROY(RulerInfo* r) {
    if (!r) return -1;
    for (HWND& w : r->windows) {
        // Windows may already be gone with their parent, hence IsWindow. If one cannot be
        // destroyed the record stays valid and registered; windows already handled are cleared, so
        // a second call goes on with the rest.
        if (w && user::IsWindow(w) && !user::DestroyWindow(w)) return -1;
        w = HWND{};
    }
    // Taken out of the table before the memory goes, so that no message can find a freed record.
    Rulers().erase(r->id);
    // A FontId owns no font object: releasing the default font is forgetting it.
    r->default_font = 0;
    // Copied out first, because the record holding the handle lies in the heap being destroyed.
    const HeapHandle heap = r->heap;
    r->~RulerInfo();
    QLDESTROYHEAP(heap);
    return 0;
}

std::int16_t QLRULERSHOW(RulerInfo* r, std::int16_t which, std::int16_t show) {
    if (!r || !IsWhich(which, true)) return -1;
    // Showing one ruler hides the other, while hiding one leaves the other as it is. both_shown
    // changes only when showing.
    if (show) {
        r->both_shown = which == kRulerBoth;
        QLRULERINITPOSITION(r, which);
        for (int w = 0; w < 2; ++w)
            user::ShowWindow(r->windows[w],
                             which == kRulerBoth || which == w ? user::SW_SHOW : user::SW_HIDE);
    } else {
        for (int w = 0; w < 2; ++w)
            if (which == kRulerBoth || which == w) user::ShowWindow(r->windows[w], user::SW_HIDE);
    }
    return 0;
}

std::int16_t QLRULERISVISIBLE(RulerInfo* r, std::int16_t which) {
    if (!r || !IsWhich(which, true)) return 0;
    // Both counts as visible only if each of the two windows is.
    if (which == kRulerBoth)
        return user::IsWindowVisible(r->windows[0]) && user::IsWindowVisible(r->windows[1]) ? 1 : 0;
    return user::IsWindowVisible(r->windows[which]) ? 1 : 0;
}

std::int16_t QLRULERINITPOSITION(RulerInfo* r, std::int16_t which) {
    if (!r || !IsWhich(which, true)) return -1;
    const int h_thick = HorizontalThickness(), v_thick = VerticalThickness();
    const RECT view = ClientOf(ViewOf(*r));
    // One pixel left of the start; together with the -1 for y below and the 2 added to the lengths
    // this puts the outer edges just outside the view.
    const int x0 = r->horizontal_start - 1;
    const user::UINT flags = user::SWP_NOZORDER | user::SWP_NOREDRAW | user::SWP_NOACTIVATE;
    auto place = [&](int w, int x, int y, int cx, int cy) {
        user::SetWindowPos(r->windows[w], HWND{}, x, y, cx, cy, flags);
    };
    if (which == kRulerHorizontal) {
        // With offset 0 and a view 500 wide the window runs from x -1 for 502 pixels and so ends
        // one pixel beyond the view.
        place(0, x0, -1, r->horizontal_offset + view.right + 2, h_thick);
    } else if (which == kRulerVertical) {
        place(1, x0, -1, v_thick + 1, view.bottom + 2);
    } else {
        // With both shown the vertical ruler starts 2 pixels above the horizontal one's lower edge
        // measure, and the horizontal one grows by the width of the corner.
        place(1, x0, h_thick - 2, v_thick + 1, view.bottom + 2);
        place(0, x0, -1, r->horizontal_offset + v_thick + view.right + 2, h_thick);
        r->corner = RECT{0, 0, v_thick + 1, h_thick};
    }
    return 0;
}

std::int16_t QLRULERSETPOSITION(RulerInfo* r, std::int16_t which, std::int16_t x, std::int16_t y,
                                std::int16_t cx, std::int16_t cy) {
    if (!r || !IsWhich(which, false)) return -1;
    user::UINT flags = user::SWP_NOZORDER | user::SWP_NOREDRAW | user::SWP_NOACTIVATE;
    // A width or height of 0 or less means move only: the size is kept.
    if (cx <= 0 || cy <= 0) flags |= user::SWP_NOSIZE;
    user::SetWindowPos(r->windows[which], HWND{}, x, y, cx, cy, flags);
    return 0;
}

std::int16_t QLRULERGETPOSITION(RulerInfo* r, std::int16_t which, std::int16_t* x, std::int16_t* y,
                                std::int16_t* cx, std::int16_t* cy) {
    if (!r || !IsWhich(which, true)) return -1;
    // For kRulerBoth the view's place is reported, not that of a ruler.
    HWND hwnd = which == kRulerBoth ? ViewOf(*r) : r->windows[which];
    RECT rc{};
    if (!user::GetWindowRect(hwnd, &rc)) return -1;
    // Screen coordinates are turned into those of the window's parent, the kind QLRULERSETPOSITION
    // takes. Each result pointer may be null.
    merok::kernel::POINT origin{rc.left, rc.top};
    if (HWND parent = user::GetParent(hwnd)) user::ScreenToClient(parent, &origin);
    if (x) *x = static_cast<std::int16_t>(origin.x);
    if (y) *y = static_cast<std::int16_t>(origin.y);
    if (cx) *cx = static_cast<std::int16_t>(rc.right - rc.left);
    if (cy) *cy = static_cast<std::int16_t>(rc.bottom - rc.top);
    return 0;
}

std::int16_t QLRULERSETUNIT(RulerInfo* r, std::int16_t unit) {
    if (!r || unit < kRulerInches || unit > kRulerDeviceUnits) return -1;
    r->unit = unit;
    // Device units have no zoom. The earlier scale is dropped, so changing to another unit later
    // needs QLRULERSETSCALE again.
    if (unit == kRulerDeviceUnits) r->scale = 1.0;
    return 0;
}
std::int16_t QLRULERGETUNIT(RulerInfo* r) {
    return r ? r->unit : 3;
}

std::int16_t QLRULERSETSCALE(RulerInfo* r, double scale) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!r || !(scale > 0.0)) return -1;
    r->scale = r->unit == kRulerDeviceUnits ? 1.0 : scale;
    return 0;
}
double QLRULERGETSCALE(RulerInfo* r) {
    return r ? r->scale : 0.0;
}

std::int16_t QLRULERSETCOLOR(RulerInfo* r, std::int16_t index, COLORREF color) {
    if (!r || index < 0 || index > kRulerSpareColor) return -1;
    r->colors[index] = color;
    return 0;
}
COLORREF QLRULERGETCOLOR(RulerInfo* r, std::int16_t index) {
    return r && index >= 0 && index <= kRulerSpareColor ? r->colors[index] : 0;
}

std::int16_t QLRULERSETFONT(RulerInfo* r, std::uint32_t font) {
    if (!r) return -1;
    r->font = font;
    return 0;
}
std::uint32_t QLRULERGETFONT(RulerInfo* r) {
    return r ? r->font : 0;
}

std::int16_t QLRULERSETDIR(RulerInfo* r, std::int16_t which, std::int16_t direction) {
    if (!r || !IsWhich(which, true) || (direction != 0 && direction != 1)) return -1;
    for (int w = 0; w < 2; ++w)
        if (which == kRulerBoth || which == w) r->direction[w] = direction;
    return 0;
}
std::int16_t QLRULERGETDIR(RulerInfo* r, std::int16_t which) {
    // 2 is no valid direction, so it tells the caller that the record or the ruler was not valid.
    return r && IsWhich(which, false) ? r->direction[which] : 2;
}

std::int16_t QLRULERSETRANGE(RulerInfo* r, std::int16_t which, std::int16_t start,
                             std::int16_t end) {
    if (!r || !IsWhich(which, false)) return -1;
    // -1 asks for the default at that end, so passing -1 twice restores 0 to 32767. The defaults
    // go in before the order is checked, and an empty or reversed range changes nothing.
    if (start == -1) start = 0;
    if (end == -1) end = 32767;
    if (start >= end) return -1;
    r->range_start[which] = start;
    r->range_end[which] = end;
    return 0;
}
std::int16_t QLRULERGETRANGE(RulerInfo* r, std::int16_t which, std::int16_t* start,
                             std::int16_t* end) {
    if (!r || !IsWhich(which, false)) return -1;
    if (start) *start = r->range_start[which];
    if (end) *end = r->range_end[which];
    return 0;
}

std::int16_t QLRULERSETSHADOWRANGE(RulerInfo* r, std::int16_t which, std::int16_t start_in,
                                   std::int16_t end_in, std::int16_t mode) {
    if (!r || !IsWhich(which, false)) return -1;
    HWND hwnd = r->windows[which];
    const int extent = Along(ClientOf(hwnd), which);
    int start = start_in, end = end_in;
    if (which == kRulerHorizontal) {
        start += r->horizontal_offset;
        end += r->horizontal_offset;
    }
    start = std::max(start, 0);
    // A negative end, or one past the window, means to the end of the ruler.
    if (end < 0 || end > extent) end = extent;
    // Painting does not draw the band again, so after a full repaint the stored edges no longer
    // match the screen. Restart folds the old band to nothing at the new start, and the whole new
    // band is then drawn.
    if (mode == kRulerShadowRestart)
        r->shadow_start[which] = r->shadow_end[which] = static_cast<std::int16_t>(start);
    HDC hdc = user::GetDC(hwnd);
    // Only the difference at each edge is inverted. Moving a band from 10-50 to 20-60 flips the
    // strip 10-20, which clears it, and 50-60, which shades it.
    ToggleStrip(*r, which, hdc, r->shadow_start[which], start);
    ToggleStrip(*r, which, hdc, r->shadow_end[which], end);
    user::ReleaseDC(hwnd, hdc);
    r->shadow_start[which] = static_cast<std::int16_t>(start);
    r->shadow_end[which] = static_cast<std::int16_t>(end);
    return 0;
}
std::int16_t QLRULERGETSHADOWRANGE(RulerInfo* r, std::int16_t which, std::int16_t* start,
                                   std::int16_t* end) {
    if (!r || !IsWhich(which, false)) return -1;
    // These are the stored edges, clipped and with the horizontal offset included, so they can
    // differ from the values passed in.
    if (start) *start = r->shadow_start[which];
    if (end) *end = r->shadow_end[which];
    return 0;
}

std::int16_t QLRULERSETHOFFSET(RulerInfo* r, std::int16_t offset) {
    if (!r || offset < 0) return -1;
    r->horizontal_offset = offset;
    return 0;
}
std::int16_t QLRULERSETHSTART(RulerInfo* r, std::int16_t start) {
    if (!r || start < 0) return -1;
    r->horizontal_start = start;
    return 0;
}
std::int16_t QLRULERSETDISABLERENDER(RulerInfo* r, std::int16_t flag) {
    if (!r) return -1;
    r->render_disabled = flag != 0;
    return 0;
}

std::int16_t QLRULERRENDER(RulerInfo* r, std::int16_t which) {
    if (!r || !IsWhich(which, true)) return -1;
    for (int w = 0; w < 2; ++w) {
        // Hidden rulers are skipped; for a visible one UpdateWindow paints before the function
        // returns.
        if ((which != kRulerBoth && which != w) || !user::IsWindowVisible(r->windows[w])) continue;
        user::InvalidateRect(r->windows[w], nullptr, merok::kernel::kTrue);
        user::UpdateWindow(r->windows[w]);
    }
    return 0;
}

std::int16_t QLRULERSETCURRENTPOS(RulerInfo* r, std::int16_t x, std::int16_t y,
                                  std::int16_t client) {
    if (!r) return -1;
    int along_x = x;
    // Unless x is already in ruler client pixels, the offset and the corner are added. With offset
    // 0 and corner.right 21, x 100 becomes 121 and the marker goes to 122 after the 1 added below.
    if (!client) along_x += r->horizontal_offset + AreaStart(*r, kRulerHorizontal);
    for (int w = 0; w < 2; ++w)
        if (user::IsWindowVisible(r->windows[w]))
            MoveMarker(*r, w, (w == kRulerHorizontal ? along_x : y) + 1);
    return 0;
}

// Works by toggling, so a second call brings the line back; the stored position is not reset.
std::int16_t QLRULERERASECURRENTPOS(RulerInfo* r, std::int16_t which) {
    if (!r || !IsWhich(which, true)) return -1;
    for (int w = 0; w < 2; ++w)
        if (which == kRulerBoth || which == w) ToggleMarker(*r, w);
    return 0;
}

// Moves pixels only. The strip uncovered is painted within this call from the stored range and
// offset, so the caller has to have set those to the shifted values beforehand.
std::int16_t QLRULERSCROLL(RulerInfo* r, std::int16_t which, std::int16_t amount) {
    if (!r || !IsWhich(which, false)) return -1;
    if (amount == 0) return 0;
    HWND hwnd = r->windows[which];
    const RECT rc = ClientOf(hwnd);
    // Scrolling is confined to the area inside the frame, which stays in place.
    RECT area{kFrameWidth, kFrameWidth, rc.right - kFrameWidth, rc.bottom - kFrameWidth};
    if (which == kRulerHorizontal && r->both_shown)
        area.left = std::max<int>(area.left, r->corner.right);
    // Taken off before the pixels move, or the scroll would carry a copy of the line along; the
    // toggle at the end puts it back at its unchanged position.
    ToggleMarker(*r, which);
    if (which == kRulerHorizontal)
        user::ScrollWindow(hwnd, amount, 0, &area, &area);
    else
        user::ScrollWindow(hwnd, 0, amount, &area, &area);
    // The frame strip the graduations came from is painted again with them.
    RECT uncovered = rc;
    if (which == kRulerHorizontal) {
        // ScrollWindow invalidates what it uncovers; this adds the frame at the same end, the
        // right or bottom edge for a negative amount, the left or top for a positive one.
        if (amount < 0)
            uncovered.left = rc.right - 1;
        else
            uncovered = RECT{area.left - kFrameWidth, rc.top, area.left, rc.bottom};
    } else {
        if (amount < 0)
            uncovered.top = rc.bottom - 1;
        else
            uncovered.bottom = kFrameWidth;
    }
    user::InvalidateRect(hwnd, &uncovered, merok::kernel::kFalse);
    // Set only around the immediate repaint, while the marker is off the screen.
    r->scrolling = true;
    user::UpdateWindow(hwnd);
    r->scrolling = false;
    ToggleMarker(*r, which);
    return 0;
}

user::LRESULT QLRULERWNDPROC(HWND hwnd, user::UINT message, user::WPARAM wParam,
                             user::LPARAM lParam) {
    // Null while the window is still being created and after its record is gone; the default
    // procedure then answers everything.
    RulerInfo* r = RulerOf(hwnd);
    if (r) {
        const int which = hwnd == r->windows[kRulerVertical] ? kRulerVertical : kRulerHorizontal;
        if (message == user::WM_PAINT) {
            Paint(*r, which);
            return 0;
        }
        if (message == user::WM_MOUSEMOVE) {
            if (r->cursor && user::GetCursor() != r->cursor) user::SetCursor(r->cursor);
            // The casts keep the sign, so 0xFFFF is read as -1 and not 65535.
            const int mx = static_cast<std::int16_t>(lParam & 0xFFFF);
            const int my = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
            // The 1 taken off here cancels the 1 QLRULERSETCURRENTPOS adds, so the line lands
            // under the pointer. The other ruler gets 0, which sends its marker to the low end of
            // its range.
            if (which == kRulerHorizontal)
                QLRULERSETCURRENTPOS(r, static_cast<std::int16_t>(mx - 1), 0, 1);
            else
                QLRULERSETCURRENTPOS(r, 0, static_cast<std::int16_t>(my - 1), 1);
            return 0;
        }
    }
    return user::DefWindowProc(hwnd, message, wParam, lParam);
}

}  // extern "C"
