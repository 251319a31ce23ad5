// The rules of the common methods every class inherits: the class names by type, where New
// places an object, the rectangle Position gives, the event FindEvent answers, the answers of
// DoEvent and DoEventArgs, and the script utility functions.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/kernel/win_types.h"
#include "zsi_adt.h"

extern "C" {

struct ScreenObjectRecord;
struct ScreenRecord;

// #376 Copies the class name of the type (the empty text for an unknown type) into output,
// which holds at least kClassNameSize bytes; answers output.
char* OBJGETCLASSNAMEFROMID(std::uint8_t type, char* output);
// #1700 The colour red + 256 * green + 65536 * blue when all three lie in 0 to 255, else 0.
std::int32_t QLRGB(std::int16_t red, std::int16_t green, std::int16_t blue);
}

namespace merok::adt {

// Errors and answers of the methods.
enum : std::uint16_t {
    kErrNewFailed = 5031,      // New answers it when the object could not be placed
    kErrCannotPlace = 5035,    // reported when New cannot place the object
    kErrNoEventMemory = 5007,  // no memory for an event's arguments
    kErrEventUnwind = 5010,    // the event's script raised an error
    kErrDisabled = 5051,       // the object is disabled
    kErrEventFailed = 5052,    // the event failed or its arguments did not match
    kErrNoScript = 5053,       // GetScript: the object has no such event
    kErrNoEvent = 5054,        // DoEvent, DoEventArgs: the object has no such event
};
// The answer of a report or a firing that tells the calling script to unwind.
inline constexpr std::int16_t kUnwind = -5002;

inline constexpr std::size_t kClassNameSize = 51;  // names of up to 50 characters
// The class name of the type code (0 to 33); the empty text for one without a name.
const char* ClassNameForType(std::uint16_t type);

// Where New places an object. The placement name arrives split at its first "!" or "\";
// the lookups are the screen module's.
struct PlacementLookup {
    std::function<ScreenRecord*()> design_screen;                // the screen being designed
    std::function<ScreenRecord*()> owner_screen;                 // the reference's, made valid
    std::function<ScreenRecord*(std::string_view)> find_screen;  // in the current application
    std::function<ScreenObjectRecord*(ScreenRecord*, std::string_view)> find_object;
};
struct Placement {
    ScreenRecord* screen = nullptr;
    ScreenObjectRecord* container = nullptr;
};
// The screen and container of the placement; false when none fits (then New reports
// kErrCannotPlace and answers kErrNewFailed). A container must be a Group or the AppWindow
// object.
bool ResolvePlacement(bool missing, bool separator, std::string_view screen_name,
                      std::string_view object_name, const PlacementLookup& lookup, Placement& out);
// True when New may place an object of the type (2 to 33) with the size.
bool CanCreate(std::uint16_t type, std::int32_t width, std::int32_t height);

// The rectangle Position gives an object whose current rectangle is current: a right edge
// left of the left edge (or a bottom above the top) is kept so, which keeps a line's direction.
merok::kernel::RECT OrientedRect(const merok::kernel::RECT& current, std::int32_t x, std::int32_t y,
                                 std::int32_t width, std::int32_t height);

// FindEvent's choice among count events in table order; named_index is the named event's
// index (-1 when the name is empty or unknown). Answers the index, kNoEventFound for the empty
// result or kBadEventDirection for a direction other than -1 to -4.
inline constexpr std::int32_t kNoEventFound = -1;
inline constexpr std::int32_t kBadEventDirection = -2;
std::int32_t FindEventIndex(std::int32_t count, bool has_name, std::int32_t named_index,
                            std::int16_t direction);

// DoEvent's answer for the firing's answer: 0, kErrEventUnwind for kUnwind, else
// kErrEventFailed.
std::uint16_t DoEventAnswer(std::int16_t fired);
// DoEventArgs' answer for the firing's answer, 0 when the arguments are copied back.
std::uint16_t DoEventArgsAnswer(std::int16_t fired);
// The answer of both for an unknown event, from the answer of its report: kUnwind is passed
// back, anything else gives kErrNoEvent.
std::int16_t UnknownEventAnswer(std::int16_t report);

// The control procedures whose New places a screen object: every class's but the Object
// class's (and those of Link and Matrix, which make their own).
bool ConstructsObjects(std::uint16_t control_ordinal);
// New's step after the cell is made: the placement name, x, y, width, height and visible
// from the create block's argument slots go to OBJADTCREATEOBJECT; without arguments the
// reference stays empty (0).
std::uint16_t ConstructObject(ZSISESSION session, std::uint32_t reference,
                              const ZSIADTCREATEBLOCK* block);

// WindowsHelp's data for a command: the data argument, 0 or the key text; kRefused for a
// command WinHelp is not called with.
enum class HelpData { kNumber, kZero, kKey, kRefused };
HelpData HelpDataForCommand(std::uint16_t command);

}  // namespace merok::adt

// The common methods' exports. Each takes the reference's key first; on a class reference it
// is applied in the designer through the design-time family, and an empty reference raises
// 5030. Texts answered stay valid until the next text answer on the thread.
extern "C" {
// #300 Class: the class name of the object's type.
const char* OBJADTCLASS(std::uint32_t reference);
// #301 Move: Position at (x, y) with the current width and height.
std::int16_t OBJADTMOVE(std::uint32_t reference, std::int32_t x, std::int32_t y);
// #302 Position: -1 for a negative size; a line keeps its direction; on a screen keeping
// twips the values are twips, converted, and kept as the object's twips rectangle.
std::int16_t OBJADTPOSITION(std::uint32_t reference, std::int32_t x, std::int32_t y,
                            std::int32_t width, std::int32_t height);
// #314 DoEvent: fires the named event of the object's event table (5051 disabled, 5054
// reported for an unknown event, -5002 passed back from that report).
std::int16_t OBJADTDOEVENT(std::uint32_t reference, const char* name);
// #320 GetADTaddr: the reference's key.
std::int32_t OBJADTGETADTADDR(std::uint32_t reference);
// #325 SetProperty: sets the named property from its text; -1 for an unknown name.
std::int16_t QLSETPROPERTYVALUE(std::uint32_t reference, const char* name, const char* text);
// #326 GetProperty: the named property as text; 5044 reported and the empty text for an
// unknown name.
const char* QLGETPROPERTYVALUE(std::uint32_t reference, const char* name);
// #330 FindEvent: the first (-1), last (-2), next (-4) or previous (-3) event of the object's
// table by name; 5062 reported for another direction.
const char* OBJADTFINDEVENT(std::uint32_t reference, const char* name, std::int16_t direction);
// #332 Repaint: the object (an AppWindow: its whole screen) repainted and its window updated.
std::int16_t OBJADTREPAINT(std::uint32_t reference);
// #312 SetFocus: the screen's window for an AppWindow, else the object's window; -1 for an
// object without a window.
std::int16_t OBJADTSETFOCUS(std::uint32_t reference);
// #323 GetHandle: the reference's key while it holds a live object.
std::int32_t OBJADTGETHANDLE(std::uint32_t reference);
// #304 GetScript: the procedure that handles the named event; 5053 reported and the empty
// text when the object has no such event.
const char* OBJADTGETSCRIPT(std::uint32_t reference, const char* name);
// #305 SetScript: on a screen in design mode the named event is handled by the procedure
// (an empty one: no longer handled); -1 on a running screen or for an unknown event name.
std::int16_t OBJADTSETSCRIPT(std::uint32_t reference, const char* name, const char* script);
// #327 DoEventArgs: the named event fired with the call's further arguments (Integers by
// reference, as many as its handler takes, else 5052), which come back changed; the
// argument block is freed on every path. 5051 disabled, 5054 for an unknown event or an
// argument that is no number, 5010 when the handler raised an error.
std::int16_t _OBJADTDOEVENTARGS(std::uint32_t reference, const char* name, std::uint16_t count,
                                const std::uint32_t* types, void* const* values);
// #1701 WindowsHelp: the help file for the main screen's window; the data by command (the
// number, 0 or the key text); -1 for another command or when help cannot be shown.
std::int16_t QLWINHELP(const char* file, std::uint16_t command, const char* key, std::int32_t data);
// #1702 ColorSelect: the colour chosen from the starting colour; -1 when cancelled.
std::int32_t QLCOLORSELECT(std::int32_t color);
// #1703 PlaySound: the sound played (1) or not (0); 0 for no name.
std::int16_t QLPLAYSOUND(const char* name);
// #307, #309, #311, #313 do nothing (the first answers 0); #345 answers as GetADTaddr.
std::int16_t ANYOBJADTCREATENEW(std::uint32_t, std::int16_t, std::int16_t, std::int16_t,
                                std::int16_t, std::int16_t);
void ANYOBJADTAUTHORCREATE(std::uint32_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t,
                           std::int16_t);
void ANYOBJADTDESTROY(std::uint32_t);
void ANYOBJADTSETFOCUS(std::uint32_t);
std::int32_t ANYOBJADTGETADTADDR(std::uint32_t reference);
// #315, #316, #317, #328 The DDE client's request (the data becomes the object's text),
// execute, poke (its text) and use of the last data, through the DDE module: 0, or -1 when
// no server took it.
std::int16_t OBJADTDDECLIENTLINKREQUEST(std::uint32_t reference);
std::int16_t OBJADTDDECLIENTLINKEXECUTE(std::uint32_t reference, const char* command);
std::int16_t OBJADTDDECLIENTLINKPOKE(std::uint32_t reference);
std::int16_t OBJADTDDEUSEDATA(std::uint32_t reference);
// #319 LinkDataSet: the link "server|topic!item" into the object's DDE settings; -1 for a
// text of another form.
std::int16_t OBJADTSETPROPERTYDATA(std::uint32_t reference, const char* link);
// #303 FontSelect: the font dialog over the object (or its screen) from its font; the font
// chosen becomes the object's (0), -1 when cancelled.
std::int16_t OBJADTFONTSELECT(std::uint32_t reference);
// #306 A new object of the cell's type on the owner screen at (x, y) with the size (twips on a
// screen keeping them), realised when the screen runs, held by the cell: 0, or -1 when the
// cell holds an object already or a size is negative.
std::int16_t OBJADTCREATENEW(std::uint32_t reference, std::int16_t x, std::int16_t y,
                             std::int16_t width, std::int16_t height, std::int16_t visible);
// #308 The same on the screen being designed, in pixels, placed at design time; answers the
// new object's key (the cell's own object's when nothing was placed, 0 for none).
std::int32_t OBJADTAUTHORCREATE(std::uint32_t reference, std::int16_t x, std::int16_t y,
                                std::int16_t width, std::int16_t height, std::int16_t visible);
// #310 Deletes the cell's object; the cell stays an empty reference of the object's type.
void OBJADTDESTROY(std::uint32_t reference);
// #367 Stores the class name of the object's type (the empty text for none) into the heap
// string variable; 1.
std::uint16_t OBJADTGETCLASSNAME(ScreenObjectRecord* object, char** variable);
// #324 PictureLoad: the picture file becomes the object's (0), -1 when it cannot be read or
// the object does not take it. #346 PictureCopy: the picture of the named object of the owner
// screen (no name: the designer's current object) copied into the object; -1 without a source
// picture, else 0. (picture_cursor_methods.cpp)
std::int16_t OBJADTPICTURELOAD(std::uint32_t reference, const char* file);
std::int16_t OBJADTPICTURECOPY(std::uint32_t reference, const char* source);
// #318 CursorLoad: the cursor file becomes the object's custom cursor; #329 CursorCopy: the
// cursor of the source object (as for PictureCopy), standard or custom. 0, or -1.
std::int16_t OBJADTLOADCURSOR(std::uint32_t reference, const char* file);
std::int16_t OBJADTCOPYCURSOR(std::uint32_t reference, const char* source);
// #374 New's placement: a new object of the empty reference's type on the screen and in the
// container the placement name chooses, at (x, y) with the size (twips on a screen keeping
// twips), visible or not; realised when the screen runs, and then deleted with its last
// reference. 0, or kErrNewFailed with kErrCannotPlace reported.
std::uint16_t OBJADTCREATEOBJECT(std::uint32_t reference, const char* placement, std::int16_t x,
                                 std::int16_t y, std::int16_t width, std::int16_t height,
                                 std::int16_t visible);
}
