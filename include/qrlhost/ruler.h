// QRLHOST ruler windows: a horizontal ruler along the top of a view and a vertical one along
// its left side, graduated in inches, centimetres or device units at a zoom scale, with a
// position marker that follows the mouse, a shaded band for the selection and range lines.
// `which` is 0 (horizontal), 1 (vertical) or, where allowed, 2 (both); ranges, shadow bands and
// scrolling take 0 or 1 only. A null ruler or a bad argument answers -1 from the status
// operations, without changes; the queries answer their default: unit 3, scale 0.0, colour 0,
// font 0, direction 2. Positions, ranges and bands are pixels along the ruler (ranges in view
// units, which the horizontal offset shifts); colours are COLORREF (0x00bbggrr).
// QLRULERCREATE makes the RulerInfo in a heap of its own ("QLRulerHeap") and two WS_CHILD
// windows of class "QLRulerClass" (ids 998 and 999) of the parent; the caller owns the pair and
// frees all of it with QLRULERDESTROY.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_types.h"
#include "platform/user/user_types.h"

extern "C" {

struct RulerInfo;
struct FontList;

// Units, the control ids of the two windows and the colour slots.
enum : std::int16_t { kRulerInches = 0, kRulerCentimetres = 1, kRulerDeviceUnits = 2 };
enum : std::int16_t { kRulerHorizontal = 0, kRulerVertical = 1, kRulerBoth = 2 };
enum : std::uint16_t { kRulerHorizontalId = 998, kRulerVerticalId = 999 };
enum : std::int16_t {
    kRulerBackgroundColor = 0,
    kRulerTextColor = 1,
    kRulerTickColor = 2,
    kRulerRangeColor = 3,
    kRulerMarkerColor = 4,
    kRulerSpareColor = 5,
};
// QLRULERSETSHADOWRANGE mode: start a new band rather than moving the old one.
inline constexpr std::int16_t kRulerShadowRestart = 2;
// Export ordinals.
enum : std::uint16_t {
    kOrdQlRulerWndProc = 450,
    kOrdQlRulerInit = 451,
    kOrdQlRulerCreate = 452,
    kOrdQlRulerDestroy = 453,
    kOrdQlRulerShow = 454,
    kOrdQlRulerIsVisible = 455,
    kOrdQlRulerRender = 456,
    kOrdQlRulerSetPosition = 457,
    kOrdQlRulerGetPosition = 458,
    kOrdQlRulerSetUnit = 459,
    kOrdQlRulerGetUnit = 460,
    kOrdQlRulerSetColor = 461,
    kOrdQlRulerGetColor = 462,
    kOrdQlRulerSetScale = 463,
    kOrdQlRulerGetScale = 464,
    kOrdQlRulerSetRange = 465,
    kOrdQlRulerGetRange = 466,
    kOrdQlRulerInitPosition = 467,
    kOrdQlRulerSetFont = 468,
    kOrdQlRulerGetFont = 469,
    kOrdQlRulerScroll = 470,
    kOrdQlRulerSetCurrentPos = 471,
    kOrdQlRulerEraseCurrentPos = 472,
    kOrdQlRulerSetDir = 473,
    kOrdQlRulerGetDir = 474,
    kOrdQlRulerSetShadowRange = 475,
    kOrdQlRulerGetShadowRange = 476,
    kOrdQlRulerSetHOffset = 477,
    kOrdQlRulerSetHStart = 478,
    kOrdQlRulerSetDisableRender = 479,
};

// Registers the window class once per process; 0, -1 when registration fails.
std::int16_t QLRULERINIT();
// font_list: the caller's FontList (may be null, and stays the caller's), bound to the
// drawing device when painting; with one the default label font is "Courier New" 12 bold of
// that list. 0 for a null parent or any failure (what was made is undone).
RulerInfo* QLRULERCREATE(merok::user::HWND parent, merok::user::HWND view, FontList* font_list);
// Destroys both windows (-1, and nothing freed, when one cannot be) and then the heap.
std::int16_t QLRULERDESTROY(RulerInfo* ruler);
std::int16_t QLRULERSHOW(RulerInfo* ruler, std::int16_t which, std::int16_t show);
std::int16_t QLRULERISVISIBLE(RulerInfo* ruler, std::int16_t which);
std::int16_t QLRULERINITPOSITION(RulerInfo* ruler, std::int16_t which);
// Moves and sizes one window (0 or 1) without redrawing; cx or cy 0 or below only moves it.
std::int16_t QLRULERSETPOSITION(RulerInfo* ruler, std::int16_t which, std::int16_t x,
                                std::int16_t y, std::int16_t cx, std::int16_t cy);
// The window's rectangle in its parent's client coordinates; which 2 answers the view
// window's. Each output may be null.
std::int16_t QLRULERGETPOSITION(RulerInfo* ruler, std::int16_t which, std::int16_t* x,
                                std::int16_t* y, std::int16_t* cx, std::int16_t* cy);
// Device units (2) set the scale to 1.0 and keep it there.
std::int16_t QLRULERSETUNIT(RulerInfo* ruler, std::int16_t unit);
std::int16_t QLRULERGETUNIT(RulerInfo* ruler);
// The zoom factor; -1 unless above 0.0.
std::int16_t QLRULERSETSCALE(RulerInfo* ruler, double scale);
double QLRULERGETSCALE(RulerInfo* ruler);
std::int16_t QLRULERSETCOLOR(RulerInfo* ruler, std::int16_t index, merok::gdi::COLORREF color);
merok::gdi::COLORREF QLRULERGETCOLOR(RulerInfo* ruler, std::int16_t index);
// The caller's label font (a FontId of the ruler's font list; 0 = the default font). The labels
// use it, or the default font, at its size times the scale, kept within 7 to 10 points; a
// ruler made without a font list keeps the number but draws its own Courier New.
std::int16_t QLRULERSETFONT(RulerInfo* ruler, std::uint32_t font);
std::uint32_t QLRULERGETFONT(RulerInfo* ruler);
std::int16_t QLRULERSETDIR(RulerInfo* ruler, std::int16_t which, std::int16_t direction);
std::int16_t QLRULERGETDIR(RulerInfo* ruler, std::int16_t which);
// -1 unless start < end; start -1 means 0 and end -1 means 32,767.
std::int16_t QLRULERSETRANGE(RulerInfo* ruler, std::int16_t which, std::int16_t start,
                             std::int16_t end);
std::int16_t QLRULERGETRANGE(RulerInfo* ruler, std::int16_t which, std::int16_t* start,
                             std::int16_t* end);
// Toggles (XOR) only the difference between the old and the new band; an end below 0 means
// the ruler's extent.
std::int16_t QLRULERSETSHADOWRANGE(RulerInfo* ruler, std::int16_t which, std::int16_t start,
                                   std::int16_t end, std::int16_t mode);
std::int16_t QLRULERGETSHADOWRANGE(RulerInfo* ruler, std::int16_t which, std::int16_t* start,
                                   std::int16_t* end);
// The horizontal offset (added to horizontal positions) and start (x of both windows in the
// parent, plus 1); -1 for a negative value.
std::int16_t QLRULERSETHOFFSET(RulerInfo* ruler, std::int16_t offset);
std::int16_t QLRULERSETHSTART(RulerInfo* ruler, std::int16_t start);
std::int16_t QLRULERSETDISABLERENDER(RulerInfo* ruler, std::int16_t flag);
std::int16_t QLRULERRENDER(RulerInfo* ruler, std::int16_t which);
// Moves the XOR marker of each visible ruler to x (horizontal) or y (vertical) + 1, pinned to
// the graduated span; x is in the view's coordinates unless `client` is set (then the ruler's).
std::int16_t QLRULERSETCURRENTPOS(RulerInfo* ruler, std::int16_t x, std::int16_t y,
                                  std::int16_t client);
std::int16_t QLRULERERASECURRENTPOS(RulerInfo* ruler, std::int16_t which);
// Scrolls the graduations by `amount` pixels along the ruler.
std::int16_t QLRULERSCROLL(RulerInfo* ruler, std::int16_t which, std::int16_t amount);
merok::user::LRESULT QLRULERWNDPROC(merok::user::HWND hwnd, merok::user::UINT message,
                                    merok::user::WPARAM wParam, merok::user::LPARAM lParam);
}
