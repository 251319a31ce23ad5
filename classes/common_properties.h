// The rules of the common properties every class inherits: justification codes both ways,
// the State values a check box or button takes, the font values, the error-reporting ids of
// a set and the steps of a rename. The get and set operations apply them to the live object.
#pragma once

#include <cstdint>
#include <string_view>

#include "classes/qrladt.h"

namespace merok::adt {

// Errors of property sets.
enum : std::uint16_t {
    kErrBadPropertyValue = 5040,  // State, face name, FontSize or FontStyle out of range
    kErrBadName = 5060,           // a new name the drawing module or the script refuses
    kErrRenameRunning = 5071,     // renaming an object of a running screen
};

// Property ids the Object class's get and set answer.
namespace property_id {
enum : std::uint16_t {
    kIdName0 = 0,
    kIdBackColor = 1,
    kIdForeColor = 2,
    kIdText = 3,
    kIdTransparent = 4,
    kIdJustify = 5,
    kIdState = 6,
    kIdLineStyle = 7,
    kIdLineWidth = 8,
    kIdLineColor = 9,
    kIdEnabled = 10,
    kIdVisible = 11,
    kIdTop = 12,
    kIdBottom = 13,
    kIdLeft = 14,
    kIdRight = 15,
    kIdWidth = 16,
    kIdHeight = 17,
    kIdName = 18,
    kIdHwnd = 19,
    kIdCursor = 20,
    kIdDescription = 21,
    kIdLayer = 22,
    kIdFontName = 23,
    kIdFontSize = 24,
    kIdFontStyle = 25,
    kIdPictureJustify = 40,
    kIdFocus = 42,
    kIdTabIndex = 45,
    kIdTabStop = 46,
    kIdPictureAutoSize = 47,
    kIdParent = 48,
    kIdObjectName = 99,
};
}  // namespace property_id

// The drawing module's answer to a State set that ends the set quietly.
inline constexpr std::int16_t kDrawStateAborted = -8001;
// The event a State change fires on the owning group (check state changed).
inline constexpr std::uint16_t kEventCheckStateChanged = 46;

// FontStyle bits.
enum : std::uint16_t { kFontBold = 1, kFontItalic = 2, kFontUnderline = 4, kFontStrikeout = 8 };

// Justification: script values 0 to 8 and the drawing module's codes map one to one; any
// other script value gives code 0, any other code reads as 0. Justify and PictureJustify
// share the map.
std::uint16_t JustifyToDrawing(std::int32_t value);
std::int16_t JustifyFromDrawing(std::uint16_t code);

// True when the style word has both three-state bits (1 and 2) of a check box.
bool IsThreeStateStyle(std::uint32_t style);
// The State a script reads from the drawing module's state: 0 stays 0, 2 stays 2 on a
// three-state CheckBox, any other non-zero value reads -1.
std::int16_t StateReading(std::int32_t state, std::uint16_t type, std::uint32_t style);
// 0 when the value may be set as State, else kErrBadPropertyValue: -1 to 2, and 2 only on a
// three-state CheckBox.
std::uint16_t CheckStateValue(std::int32_t value, std::uint16_t type, std::uint32_t style);

// 0 for a FontSize of 1 to 255 and a FontStyle of 0 to 15, else kErrBadPropertyValue.
std::uint16_t CheckFontSize(std::int32_t size);
std::uint16_t CheckFontStyle(std::int32_t style);
std::uint16_t FontStyleBits(bool bold, bool italic, bool underline, bool strikeout);

// True for the ids whose set answers an error code that is reported to the script (Justify,
// State, LineStyle, LineWidth, Name, Cursor, the three font properties, PictureJustify).
bool SetReportsError(std::uint16_t id);

// What a rename does before the screen module or the drawing module is asked.
enum class RenameStep {
    kUnchanged,  // the same name: nothing to do, 0
    kRunning,    // the screen runs: kErrRenameRunning
    kStore,      // differs only in letter case: stored without the checks
    kCheck,      // checked for the drawing module and the script, then stored
};
RenameStep ClassifyRename(std::string_view current, std::string_view wanted,
                          std::int16_t screen_mode);

// The common properties kept in the object's own fields (Transparent, Justify, State,
// LineStyle, LineWidth, Hwnd, FontName, FontSize, TabStop, Parent; Name set through
// OBJADTNAMESET). Get: false for an
// id left to the caller; texts stay valid while the object and its parent keep their names.
bool GetObjectField(ScreenObjectRecord& object, std::uint16_t id, PropertyValue& value);
// Set: handled is false for an id left to the caller; answers the error code. A State that
// changes fires kEventCheckStateChanged on the owning group when there is one.
std::uint16_t SetObjectField(ScreenObjectRecord& object, std::uint16_t id,
                             const PropertyValue& value, bool& handled);

}  // namespace merok::adt

extern "C" {
// #224 Renames the object: 0 when stored or unchanged, kErrRenameRunning on a running screen,
// kErrBadName for a name another object of the screen has or the script cannot use (checked
// only when it differs in more than letter case). The screen's own object is renamed by the
// screen module, which does not offer it yet: kErrBadName.
std::uint16_t OBJADTNAMESET(ScreenObjectRecord* object, const char* name);
}
