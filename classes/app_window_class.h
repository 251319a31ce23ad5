// The AppWindow class: a reference bound to a screen's own object reaches the screen itself
// (frame, caption, colours, grid, window state, scale mode, menus and accelerators) through
// the screen module, and the designer's selection through the drawing module.
#pragma once

#include <cstdint>

#include "classes/qrladt.h"

namespace merok::adt {

// DesignerNotify: the screen joins (on) or leaves the process's list of screens that asked
// for designer notices, at most once; true while it is listed.
void SetDesignerNotify(ScreenRecord* screen, bool on);
bool DesignerNotifyListed(const ScreenRecord* screen);

}  // namespace merok::adt

extern "C" {
// #159, #160 The AppWindow's property get and set.
std::uint16_t SCREENADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
std::uint16_t SCREENADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);

// The methods (each -1, or the empty text, for a failure; 5030 for an empty reference).
const char* SCREENADTOBJECTCLASS(std::uint32_t reference, const char* name);
std::int16_t SCREENMENUINSERT(std::uint32_t reference, std::int16_t parent, std::int16_t position,
                              const char* text, std::int16_t popup);
std::int16_t SCREENMENUDELETE(std::uint32_t reference, std::int16_t id);
std::int16_t SCREENMENUGETLEVEL(std::uint32_t reference, std::int16_t id);
std::int16_t SCREENMENUGETENABLED(std::uint32_t reference, std::int16_t id);
std::int16_t SCREENMENUGETCHECKED(std::uint32_t reference, std::int16_t id);
std::int16_t SCREENMENUSETENABLED(std::uint32_t reference, std::int16_t id, std::int16_t flag);
std::int16_t SCREENMENUSETCHECKED(std::uint32_t reference, std::int16_t id, std::int16_t flag);
const char* SCREENMENUGETTEXT(std::uint32_t reference, std::int16_t id);
std::int16_t SCREENMENUSETTEXT(std::uint32_t reference, std::int16_t id, const char* text);
// Accelerators: item ids 0 to 9999 only; the number names a key of the screen module's table.
std::int16_t SCREENMENUGETACCELID(std::uint32_t reference, std::int16_t id);
std::int16_t SCREENMENUSETACCELID(std::uint32_t reference, std::int16_t id, std::int16_t accelerator);
std::int16_t SCREENMENUFINDID(std::uint32_t reference, std::int16_t first, std::int16_t second,
                              std::int16_t third);
// NextLink: the link after the named one in the screen's walk (the first for the empty name);
// the empty text after the last or for an unknown name.
const char* SCREENADTNEXTLINK(std::uint32_t reference, const char* name);
// The designer's selection: states 0 not selected, -1 selected, 2 the current object.
std::int16_t SCREENADTSETSELECTSTATE(std::uint32_t reference, const char* name, std::int16_t state);
std::int16_t SCREENADTGETSELECTSTATE(std::uint32_t reference, const char* name);
const char* SCREENADTFINDMOSTSELECTED(std::uint32_t reference);
// The object whose window has the focus (run mode only; 5070 in design mode).
const char* SCREENADTGETACTIVECONTROL(std::uint32_t reference);
// Directions -1 first, -2 last, -4 next, -3 previous; names compared without case.
const char* SCREENADTFINDSELECTED(std::uint32_t reference, const char* name, std::int16_t direction);
const char* SCREENADTFINDOBJECT(std::uint32_t reference, const char* name, std::int16_t direction);
// #903 The item after id in menu order (0: the first); 0 after the last.
std::int16_t SCREENMENUNEXTID(std::uint32_t reference, std::int16_t id);
// #88 The name of the accelerator key after number (0: the first); the empty text after the
// last.
const char* MENUADTNEXTACCELNAME(std::int16_t number, std::uint32_t reference);
}
