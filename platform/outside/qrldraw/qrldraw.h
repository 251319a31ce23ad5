// The outside drawing module QRLDRAW: the drawing of command buttons for the host's button
// control, the objects without a window (static texts, rectangles, lines, ellipses) painted on
// their screen window and hit there, repaints, the default-button mark, a group's value, the
// click of a button, object text and value, and the release of an object (every ObjectCell on
// its referencing list is reset). The calls the host services make are noted (DrawCalls), and
// the click handling answers a value tests may set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/qrlutil.h"

extern "C" {

// Bits of the state word a command button is drawn with.
enum : std::uint16_t {
    kDrawButtonPressed = 0x0001,
    kDrawButtonDisabled = 0x0006,
    kDrawButtonFocused = 0x0010,
};

// Draws a command button in dc (0: the module takes the window's own context).
void DrawCommandButton(ScreenObjectRecord* object, std::uint32_t dc, std::uint16_t state);
// Draws a group object through its device, already bound to the paint context.
void DrawGroup(ScreenObjectRecord* group, void* device);
void DrawRepaintObject(ScreenObjectRecord* object);
// What a repaint does, without noting the call: the object's window, or its place on the
// screen window, is invalidated.
void DrawInvalidateObject(ScreenObjectRecord* object);
// A data object's column goes away (#152): what the module keeps of it is dropped.
struct DataColumn;
void DrawColumnDeleted(DataColumn* column);
// The eight resize handles of a rectangle (right and bottom exclusive), squares of
// kHandleSize pixels centred on its corners and edge midpoints: 0 bottom-left, 1 top-left,
// 2 bottom-right, 3 top-right, 4 left, 5 right, 6 bottom, 7 top. (#153, ours)
inline constexpr int kHandleSize = 5;
void DrawMakeHandles(const merok::kernel::RECT* rect, merok::kernel::RECT* handles);
// Takes the default-button mark of the screen back to its default button.
void DrawResetDefaultButton(ScreenRecord* screen);
// The group's value becomes the button's.
void DrawSetGroupValue(ScreenObjectRecord* group, ScreenObjectRecord* button);
// A release inside a button at (x, y) of its client area: nonzero lets the control see it.
std::int16_t DrawClickObject(ScreenObjectRecord* object, std::int16_t x, std::int16_t y);
// Paints the screen's objects that have no window into dc (the screen window's paint context).
void DrawPaintObjects(ScreenRecord* screen, std::uint32_t dc);
// The topmost object without a window at the point of the screen window's client area.
ScreenObjectRecord* DrawHitTest(ScreenRecord* screen, merok::kernel::POINT point);
// What lies under a point of the screen window's client area for the designer: kDrawHitHandle
// when it is on a resize handle of a selected object, else 0.
inline constexpr std::int16_t kDrawHitHandle = 19;
std::int16_t DrawHandleHitTest(ScreenRecord* screen, merok::kernel::POINT point);
std::uint8_t DrawIsEnabled(ScreenObjectRecord* object);
// #88 The object's window (0 for an object painted on its screen).
std::uint32_t DrawGetObjectWindow(ScreenObjectRecord* object);
// #61 The object's style, stored; a window takes the new bits (its child and visible bits
// stay), which the system's controls read as they work, so the control keeps its contents.
// 0, or -1 for no object or a window that is gone.
std::int16_t DrawSetObjectStyle(ScreenObjectRecord* object, std::uint32_t style);
// #73 Brings the control's appearance up to date after a change of its tab stops or columns:
// its window is repainted.
void DrawUpdateObjectAppearance(ScreenObjectRecord* object);
std::int16_t DrawGetObjectValue(ScreenObjectRecord* object);
// #50 The object's value (a check or option button's check state, a command button's pushed
// state), shown by its window, which is repainted. 0.
std::int16_t DrawSetObjectValue(ScreenObjectRecord* object, std::int8_t value);
// #78, #79 A scroll bar's low and high end of its range, taken by its control. 0.
std::int16_t DrawSetScrollMin(ScreenObjectRecord* object, std::int16_t min);
std::int16_t DrawSetScrollMax(ScreenObjectRecord* object, std::int16_t max);
// #81 A scroll bar's position, kept within its range; the control redraws when redraw is
// nonzero. 0.
std::int16_t DrawSetScrollPosition(ScreenObjectRecord* object, std::int16_t position,
                                   std::uint8_t redraw);
// #62 A command button's drawing style; #143 the screen's default button (on) or none (off,
// when it was); #144 its Cancel flag. 0.
std::int16_t DrawSetButtonStyle(ScreenObjectRecord* object, std::int16_t style);
std::int16_t DrawSetDefaultButton(ScreenObjectRecord* object, std::int16_t on);
std::int16_t DrawSetCancelButton(ScreenObjectRecord* object, std::int16_t on);
// #106 Starts a timer object's timer on its screen's window under its timer id at its
// interval (an interval of 0 keeps it stopped): 0, or -1 when it cannot be started.
std::int16_t DrawStartTimer(ScreenObjectRecord* object);
// Resets every cell that refers to the object (and to its members) and empties the list; the
// screen module calls it when an object is deleted.
void DrawReleaseObject(ScreenObjectRecord* object);

// What the designer's clipboard uses: text, picture and rectangle of an object, the screen's
// selection, names unique on a screen, groups, and the objects written to and read from a
// container value (the utility module's value I/O). An object is written as: u16 type, its
// name and its text (u16 length, bytes), four i16 of its rectangle, u32 style, u16 member
// count and the members in the same form.
const char* DrawGetObjectText(ScreenObjectRecord* object);
void DrawSetObjectText(ScreenObjectRecord* object, const char* text);
Picture* DrawGetObjectPicture(ScreenObjectRecord* object);
// 0 when the object took the picture's contents (the picture is then left empty); the object
// is painted anew with it.
std::int16_t DrawSetObjectPicture(ScreenObjectRecord* object, Picture* picture);
void DrawSetObjectRect(ScreenObjectRecord* object, const merok::kernel::RECT* rect);
std::uint8_t DrawScreenHasSelection(ScreenRecord* screen);
std::uint8_t DrawScreenSelectionEmpty(ScreenRecord* screen);
// A new list of the selected objects in screen order (top level, then each group's members);
// the caller destroys it.
UtilList* DrawGetSelection(ScreenRecord* screen);
// #29 The designer's current selected object: the screen's current object when it is
// selected, else the first selected object in screen order; null when nothing is selected.
ScreenObjectRecord* DrawGetCurrentSelected(ScreenRecord* screen);
// #151 (ours) and #150: a cell that refers to the object joins or leaves its referencing list.
void DrawAddObjectCell(ScreenObjectRecord* object, ObjectCell* cell);
void DrawUnlinkObjectCell(ScreenObjectRecord* object, ObjectCell* cell);
void DrawSetObjectSelected(ScreenObjectRecord* object, std::uint8_t selected);
// Selects the object and makes it the screen's current one (select 0: deselects it).
void DrawSelectObject(ScreenObjectRecord* object, std::uint8_t select);
// Boolean: no other object of the object's screen (groups searched through) has its name.
std::uint8_t DrawIsNameFree(ScreenRecord* screen, ScreenObjectRecord* object);
// Gives the object a name free on the screen: its name without trailing digits, then the
// smallest number from 1 that makes it free.
void DrawMakeObjectName(ScreenRecord* screen, ScreenObjectRecord* object);
void DrawActivatePastedObject(ScreenObjectRecord* object);
ScreenObjectRecord* DrawGetOwnerGroup(ScreenObjectRecord* object);
// A group's member list, null for any other object.
std::vector<ScreenObjectRecord*>* DrawGetGroupMembers(ScreenObjectRecord* group);
// 0, or -1 when the value refused the bytes.
std::int16_t DrawWriteObject(void* value, ScreenObjectRecord* object);
// A new object of the screen read from the value's position (members with it); null when
// the value holds no whole object.
ScreenObjectRecord* DrawReadObject(void* value, ScreenRecord* screen, std::uint32_t, std::uint32_t,
                                   std::uint16_t version);
// Frees an object DrawReadObject made (with its members) that was never placed.
void DrawFreeObject(ScreenObjectRecord* object);
// The designer is told of an object added to its screen.
void AuthObjectAdded(ScreenRecord* screen, ScreenObjectRecord* object);

// A new object of the type for the screen (in the container when that is a Group), named
// base_name with the smallest number that makes it free; the screen module takes it over
// when it is added (ScreenAddObject). Null without a screen.
ScreenObjectRecord* DrawCreateObject(std::uint16_t type, ScreenRecord* screen,
                                     ScreenObjectRecord* container, const char* base_name);

// What the common properties of the object classes change (draw_properties.cpp); every change
// that shows repaints the object.
void DrawSetObjectBackColor(ScreenObjectRecord* object, merok::kernel::COLORREF color);
void DrawSetObjectForeColor(ScreenObjectRecord* object, merok::kernel::COLORREF color);
void DrawSetObjectLineColor(ScreenObjectRecord* object, merok::kernel::COLORREF color);
// The object's window is enabled or disabled, shown or hidden, with the flag.
void DrawSetObjectEnabled(ScreenObjectRecord* object, std::uint8_t enabled);
void DrawSetObjectVisible(ScreenObjectRecord* object, std::uint8_t visible);
std::uint8_t DrawHasWindow(ScreenObjectRecord* object);
// Whether the object may keep a tab stop: objects with a window of their own, not groups.
std::uint8_t DrawAllowsTabStop(ScreenObjectRecord* object);
// The object takes a standard cursor by code (0 the screen's, 1 arrow, 2 cross, 3 I-beam,
// 4 icon, 5 size, 6 NE-SW, 7 N-S, 8 NW-SE, 9 W-E, 10 up arrow, 11 hourglass; a control
// without a custom cursor shows it): 0, or 5040 for another code.
std::int16_t DrawSetObjectCursor(ScreenObjectRecord* object, std::int16_t code);
std::int16_t DrawGetObjectCursor(ScreenObjectRecord* object);
std::int16_t DrawGetObjectLayer(ScreenObjectRecord* object);
void DrawSetObjectLayer(ScreenObjectRecord* object, std::int16_t layer);
// The placement of the object's picture, by placement code; the set answers 0.
std::uint16_t DrawGetPictureJustify(ScreenObjectRecord* object);
std::int16_t DrawSetPictureJustify(ScreenObjectRecord* object, std::uint16_t code);
// -1 when the object takes its picture's size, else 0.
std::int16_t DrawGetPictureAutoSize(ScreenObjectRecord* object);
void DrawSetPictureAutoSize(ScreenObjectRecord* object, std::int16_t flag);
// True when the screen offers the font face (case-blind).
std::uint8_t DrawIsFontFace(const char* face);
// The object's font: face (null keeps it), size in points (0 the screen's, up to 255) and
// style bits (0 to 15); 0, or 5040 for a size or style out of range.
std::int16_t DrawSetObjectFont(ScreenObjectRecord* object, const char* face, std::int16_t size,
                               std::uint16_t style);
}

namespace merok::outside {
// The stand-in's record of calls, one line each, and the answer the click handling gives.
std::vector<std::string>& DrawCalls();
void DrawSetClickAnswer(std::int16_t answer);
// The pictures objects show are the host services' records, which this module cannot reach
// (the host services sit above it): the application module hands over what keeps, paints and
// frees them, tests their own. Without a take the objects refuse pictures (answer 1).
struct DrawPictureLinks {
    // Takes the picture's contents into the object's own picture (the picture is left
    // empty): 0, else nonzero when the object shows no pictures.
    std::int16_t (*take)(ScreenObjectRecord* object, Picture* picture) = nullptr;
    // Paints the object's picture inside the rectangle on the device context.
    void (*paint)(const ScreenObjectRecord* object, std::uint32_t dc,
                  const merok::kernel::RECT* rect) = nullptr;
    // Frees the object's picture as the object is deleted.
    void (*release)(ScreenObjectRecord* object) = nullptr;
};
void DrawSetPictureLinks(const DrawPictureLinks& links);
// The objects DrawReadObject made and DrawFreeObject has not freed yet.
std::size_t DrawLiveReadObjects();
// What DrawSetObjectRect calls before and after it moves an object (the link module redraws
// the object's links there).
void DrawSetMoveWatcher(void (*watcher)(ScreenObjectRecord* object));
// What DrawFreeObject calls for the object and each of its members before it frees them (the
// link module deletes the links a paste made for objects it then gave up).
void DrawSetFreeWatcher(void (*watcher)(ScreenObjectRecord* object));
}  // namespace merok::outside
