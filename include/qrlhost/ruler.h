// QRLHOST ruler windows: a horizontal ruler along the top of a view and a vertical one along
// its left side, graduated in inches, centimetres or device units at a zoom scale, with a
// position marker that follows the mouse, a shaded band for the selection and range lines.
// `which` is 0 (horizontal), 1 (vertical) or, where allowed, 2 (both). A null ruler answers -1
// from the status operations and the stated default from the queries.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_types.h"
#include "platform/user/user_types.h"

extern "C" {

struct RulerInfo;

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

std::int16_t QLRULERINIT();
// font_list: the caller's font list (may be null); kept for the caller's fonts.
RulerInfo* QLRULERCREATE(merok::user::HWND parent, merok::user::HWND view, void* font_list);
std::int16_t QLRULERDESTROY(RulerInfo* ruler);
std::int16_t QLRULERSHOW(RulerInfo* ruler, std::int16_t which, std::int16_t show);
std::int16_t QLRULERISVISIBLE(RulerInfo* ruler, std::int16_t which);
std::int16_t QLRULERINITPOSITION(RulerInfo* ruler, std::int16_t which);
std::int16_t QLRULERSETPOSITION(RulerInfo* ruler, std::int16_t which, std::int16_t x,
                                std::int16_t y, std::int16_t cx, std::int16_t cy);
// which 2 answers the view window's place.
std::int16_t QLRULERGETPOSITION(RulerInfo* ruler, std::int16_t which, std::int16_t* x,
                                std::int16_t* y, std::int16_t* cx, std::int16_t* cy);
std::int16_t QLRULERSETUNIT(RulerInfo* ruler, std::int16_t unit);
std::int16_t QLRULERGETUNIT(RulerInfo* ruler);
std::int16_t QLRULERSETSCALE(RulerInfo* ruler, double scale);
double QLRULERGETSCALE(RulerInfo* ruler);
std::int16_t QLRULERSETCOLOR(RulerInfo* ruler, std::int16_t index, merok::gdi::COLORREF color);
merok::gdi::COLORREF QLRULERGETCOLOR(RulerInfo* ruler, std::int16_t index);
std::int16_t QLRULERSETFONT(RulerInfo* ruler, std::uint32_t font);
std::uint32_t QLRULERGETFONT(RulerInfo* ruler);
std::int16_t QLRULERSETDIR(RulerInfo* ruler, std::int16_t which, std::int16_t direction);
std::int16_t QLRULERGETDIR(RulerInfo* ruler, std::int16_t which);
std::int16_t QLRULERSETRANGE(RulerInfo* ruler, std::int16_t which, std::int16_t start,
                             std::int16_t end);
std::int16_t QLRULERGETRANGE(RulerInfo* ruler, std::int16_t which, std::int16_t* start,
                             std::int16_t* end);
std::int16_t QLRULERSETSHADOWRANGE(RulerInfo* ruler, std::int16_t which, std::int16_t start,
                                   std::int16_t end, std::int16_t mode);
std::int16_t QLRULERGETSHADOWRANGE(RulerInfo* ruler, std::int16_t which, std::int16_t* start,
                                   std::int16_t* end);
std::int16_t QLRULERSETHOFFSET(RulerInfo* ruler, std::int16_t offset);
std::int16_t QLRULERSETHSTART(RulerInfo* ruler, std::int16_t start);
std::int16_t QLRULERSETDISABLERENDER(RulerInfo* ruler, std::int16_t flag);
std::int16_t QLRULERRENDER(RulerInfo* ruler, std::int16_t which);
std::int16_t QLRULERSETCURRENTPOS(RulerInfo* ruler, std::int16_t x, std::int16_t y,
                                  std::int16_t client);
std::int16_t QLRULERERASECURRENTPOS(RulerInfo* ruler, std::int16_t which);
std::int16_t QLRULERSCROLL(RulerInfo* ruler, std::int16_t which, std::int16_t amount);
merok::user::LRESULT QLRULERWNDPROC(merok::user::HWND hwnd, merok::user::UINT message,
                                    merok::user::WPARAM wParam, merok::user::LPARAM lParam);
}
