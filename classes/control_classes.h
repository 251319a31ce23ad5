// The property operations and methods of the button, scroll bar, shape, line, draw, group,
// static text and timer classes. Each get and set takes the reference's key, the property id
// and the value; ids a class does not own go to the common operations (the button kinds
// through the Button operations first). A null reference answers 0 at once; a class
// reference is applied in the designer; an empty one raises 5030. A failed set is reported
// (kind 2, flags 16, the id as extra) and the report's answer returned.
#pragma once

#include <cstdint>

#include "classes/qrladt.h"
#include "platform/outside/qrlscrn/screen_records.h"

namespace merok::adt {

// Property ids of these classes.
enum : std::uint16_t {
    kIdButtonStyle = 300,  // CommandButtonStyle; a CheckBox's style (0 to 2)
    kIdDefault = 330,
    kIdCancel = 340,
    kIdThreeState = 361,
    kIdScrollBarStyle = 200,
    kIdScrollMax = 201,
    kIdScrollMin = 202,
    kIdScrollValue = 203,
    kIdLargeChange = 204,
    kIdSmallChange = 205,
    kIdCornerRounding = 800,
    kIdPattern = 801,
    kIdPatternColor = 802,
    kIdArrows = 1100,
    kIdStartX = 1101,
    kIdStartY = 1102,
    kIdEndX = 1103,
    kIdEndY = 1104,
    kIdInterval = 1300,
    kIdAutoDisable = 1301,
};

// The errors these classes report.
enum : std::uint16_t {
    kErrWrongClass = 5002,     // CornerRounding on an ellipse
    kErrNoSuchObject = 5050,   // FindObject: no object of the screen bears the name
    kErrTimerRefused = 5064,   // a timer cannot be started
};

// ScrollBarStyle values.
enum : std::int16_t { kScrollHorizontal = 5, kScrollVertical = 6 };

// The window styles a scroll bar and a check box are given: a child window, plus the
// scroll bar's vertical bit; a check box automatic (three-state or not), with its text on the
// left when its justification's drawing code is 4.
std::uint32_t ScrollBarWindowStyle(bool vertical);
std::uint32_t CheckBoxWindowStyle(bool three_state, std::uint16_t justify_code);
// A pattern value a shape or group takes: 0 to 6 or 252 to 255.
bool IsPatternValue(std::int32_t value);
// The fill that shapes and groups share, Pattern and PatternColor: false for another id.
bool GetFill(const ScreenObjectRecord& object, std::uint16_t id, PropertyValue& value);
// Stores a Pattern (refused out of range with kErrBadPropertyValue) or a PatternColor and
// repaints the object; handled is false for another id.
std::uint16_t SetFill(ScreenObjectRecord& object, std::uint16_t id, std::int32_t value,
                      bool& handled);
// The interval a timer stores for a set value: 0 to 65535 unchanged, above 65535 65535, a
// negative value its low 16 bits.
std::uint16_t TimerInterval(std::int32_t value);

}  // namespace merok::adt

extern "C" {
// #204 The Button control procedure (no class row names it) and #207 the ScrollBar's, whose
// destroy of a class reference frees only the reference (adt_module.cpp).
std::uint16_t BUTADTCONTROL(ZSISESSION session, std::uint16_t code, std::uintptr_t context,
                            std::uintptr_t block);
std::uint16_t SBADTCONTROL(ZSISESSION session, std::uint16_t code, std::uintptr_t context,
                           std::uintptr_t block);
// #130, #131 Button: the prologues, then the common operations.
std::uint16_t BUTADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
std::uint16_t BUTADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
// #132, #133 CommandButton: State (pushed), CommandButtonStyle (4 reads 0), Default, Cancel.
std::uint16_t PBADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
std::uint16_t PBADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
// #135, #136 OptionButton: id 300 reads 0 and sets nothing.
std::uint16_t RBADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
std::uint16_t RBADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
// #140, #141 ScrollBar: ScrollBarStyle (5, 6), Max, Min, Value, LargeChange, SmallChange.
std::uint16_t SBADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
std::uint16_t SBADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
// #145, #146 CheckBox: ThreeState and its style (id 300: 0 to 2).
std::uint16_t CHADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
std::uint16_t CHADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);

// Rectangle and Ellipse: CornerRounding (rectangles), Pattern, PatternColor.
std::uint16_t GRADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
std::uint16_t GRADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
// LineObject: Arrows and the two points, in twips on a screen that keeps twips.
std::uint16_t LINEADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
std::uint16_t LINEADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
// Draw and StaticText: the common properties only.
std::uint16_t DRWADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
std::uint16_t DRWADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
std::uint16_t STATICADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
std::uint16_t STATICADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
// Group: Pattern, PatternColor, Hwnd.
std::uint16_t GROUPADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
std::uint16_t GROUPADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
// TimerObject: Interval, AutoDisable and Enabled; a running screen's timer is restarted or
// stopped, with 5064 reported (and a retry offered) while it cannot be started.
std::uint16_t TIMERADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);
std::uint16_t TIMERADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value);

// #1401 FindObject: the name of the group's first (-1), last (-2), next (-4) or previous (-3)
// member from the named one; the empty text at either end, for a name that is no member's,
// and after an error (5062 a bad mode, 5050 a name no object of the screen bears).
const char* GROUPADTFINDOBJECT(std::uint32_t reference, const char* name, std::int16_t mode);
}
