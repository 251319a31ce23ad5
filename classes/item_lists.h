// What the list box, combo box and text box classes share: how a method holds its reference,
// the messages to the object's control, the 1-based index convention, item texts made from the
// control, the tab stops, the notice of a changed list, restyles through the drawing module and
// the report of a failed property set.
#pragma once

#include <cstdint>
#include <string>

#include "classes/cells.h"
#include "classes/class_operations.h"
#include "classes/design_time.h"
#include "classes/qrladt.h"
#include "platform/kernel/win_types.h"
#include "zsi_native.h"

namespace merok::adt {

// The error a failed property set of these classes reports (against the property id).
inline constexpr std::uint16_t kErrItemListValue = 5040;

// The message sent to the object's control; 0 when it has no window.
std::intptr_t SendToControl(const ScreenObjectRecord& object, std::uint32_t message,
                            std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
inline std::intptr_t SendText(const ScreenObjectRecord& object, std::uint32_t message,
                              std::uintptr_t wParam, const char* text) {
    return SendToControl(object, message, wParam, reinterpret_cast<std::intptr_t>(text));
}
// The 0-based index a message takes for a script's 1-based one (0 becomes -1: from the start,
// at the end), as the 16-bit value the control reads.
std::uintptr_t ZeroBased(std::int32_t index);
// A control's 0-based answer as a script's index: LB_ERR (-1) becomes 0.
std::int16_t OneBased(std::intptr_t answer);

// The window style the control has now (the stored one without a window).
std::uint32_t LiveStyle(const ScreenObjectRecord& object);
// Hands the style to the drawing module, which restyles the control and stores it: its answer.
std::int16_t Restyle(ScreenObjectRecord& object, std::uint32_t style);
// A style with the bits set or cleared.
inline std::uint32_t WithBits(std::uint32_t style, std::uint32_t bits, bool on) {
    return on ? style | bits : style & ~bits;
}
inline std::int16_t BitReading(std::uint32_t style, std::uint32_t bits) {
    return (style & bits) == bits ? -1 : 0;
}

// After a change of the items: the object's links told, the design screen marked modified.
void ItemsChanged(ScreenObjectRecord& object);
void MarkDesignModified(ScreenObjectRecord& object);
// The scripts' event "selection set by script".
void FireSelectionSet(ScreenObjectRecord& object);

// The messages of one kind of item list (list box or combo box).
struct ListMessages {
    std::uint32_t add, insert, remove, reset, count, find, select, text_length, text, dir;
};
extern const ListMessages kListBoxMessages;
extern const ListMessages kComboBoxMessages;

// The item methods of both kinds of list, with the scripts' indexes; self is the class's own
// export, which a class reference applies in the designer. dir: the last item + 1, or -1;
// add, insert at index (0 appends), delete: 0, or -1; find after start (0: from the first):
// the item found, or -1; the item's text; the list emptied: 0; the item count.
using ListTextIntMethod = std::int16_t (*)(std::uint32_t, const char*, std::int16_t);
using ListIntMethod = std::int16_t (*)(std::uint32_t, std::int16_t);
std::int16_t ListDir(std::uint32_t reference, const ListMessages& m, const char* spec,
                     std::int16_t attributes, ListTextIntMethod self);
std::int16_t ListAdd(std::uint32_t reference, const ListMessages& m, const char* text,
                     std::int16_t (*self)(std::uint32_t, const char*));
std::int16_t ListInsert(std::uint32_t reference, const ListMessages& m, const char* text,
                        std::int16_t index, ListTextIntMethod self);
// The delete itself, on the live list (the combo box adds to it).
std::int16_t ListDeleteItem(ScreenObjectRecord& object, const ListMessages& m, std::int16_t index);
std::int16_t ListDelete(std::uint32_t reference, const ListMessages& m, std::int16_t index,
                        ListIntMethod self);
std::int16_t ListFind(std::uint32_t reference, std::uint32_t message, const char* text,
                      std::int16_t start, ListTextIntMethod self);
const char* ListItem(std::uint32_t reference, const ListMessages& m, std::int16_t index,
                     const char* (*self)(std::uint32_t, std::int16_t));
std::int16_t ListReset(std::uint32_t reference, const ListMessages& m,
                       std::int16_t (*self)(std::uint32_t));
std::int16_t ListCount(std::uint32_t reference, std::uint32_t message,
                       std::int16_t (*self)(std::uint32_t));
// Contents: the list emptied, then filled from the text.
void ListSetContents(ScreenObjectRecord& object, const ListMessages& m, const PropertyValue& v);

// The text of the item at the 0-based index, asked with the length message and fetched with
// the text message into a buffer sized from that length; the empty text when the index is
// negative or either message fails.
std::string ItemText(const ScreenObjectRecord& object, std::uint32_t length_message,
                     std::uint32_t text_message, std::int32_t index);
// The whole list as one text (items separated by CR LF), and the list filled from one.
std::string ContentsText(ScreenObjectRecord& object);
void FillFromContents(ScreenObjectRecord& object, const char* text, std::uint16_t length);

// The tab stops of a script's array of Integers (the first 0 ends them): converted from twips
// on a twips screen, sent in dialog units with the message, kept in the object on success and
// its appearance brought up to date. 0, or -1 for an array that is not one-dimensional with
// 2-byte elements, an empty one, or a refusal of the control.
std::int16_t SetTabStops(ScreenObjectRecord& object, const ZSIARRAYREF* array,
                         std::uint32_t message);

// The 16-bit value LimitText sends for a script's limit: 65535 or more is 0 (no explicit
// limit), a negative limit gives its low 16 bits.
std::uint32_t TextLimitValue(std::int32_t limit);

// A class's own properties: which ids it answers itself (read or set), its integer readings,
// its sets (0, or the error to report; reference for the common handling), and the one id it
// reads as text.
struct OwnProperties {
    bool (*is_own)(std::uint16_t id, bool read);
    std::int32_t (*get)(ScreenObjectRecord& object, std::uint16_t id);
    std::uint16_t (*set)(std::uint32_t reference, ScreenObjectRecord& object, std::uint16_t id,
                         const PropertyValue& value);
    std::uint16_t text_id;
    std::string (*get_text)(ScreenObjectRecord& object);
};
// The class's get and set: its own ids through the table, every other one the common handling.
std::uint16_t GetClassProperty(const OwnProperties& own, PropertyOperation self,
                               std::uint32_t reference, std::uint16_t id, PropertyValue* value);
std::uint16_t SetClassProperty(const OwnProperties& own, PropertyOperation self,
                               std::uint32_t reference, std::uint16_t id, PropertyValue* value);

}  // namespace merok::adt
