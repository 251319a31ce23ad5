// The ListBox class: its properties and item methods over the list box control of the object,
// through the list-box messages, with 1-based item indexes.
#include "classes/item_list_classes.h"
#include "classes/item_lists.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/controls.h"
#include "platform/user/window.h"

namespace merok::adt {
namespace {

namespace user = merok::user;

// Maps the script's list box properties and methods onto messages to the object's control,
// converting between the script's 1-based item indexes and the control's 0-based ones. Property
// calls go through the shared GetClassProperty and SetClassProperty with the kOwn table, which
// leads them back to IsOwn, GetOwn and SetOwn here. Methods either use the shared list helpers or
// run a lambda under RunObjectMethod. Much of the behaviour turns on IsMultiSelect, since single
// and multiple selection lists take different messages.
enum : std::uint16_t {
    kIdLineStyle = 7,
    kIdListBoxStyle = 100,
    kIdItemCount = 101,
    kIdItemSelected = 102,
    kIdItemSelCount = 103,
    kIdItemTopVisible = 104,
    kIdColumnWidth = 105,
    kIdContents = 106,
    kIdMultiColumn = 107,
    kIdSorted = 108,
    kIdVerticalScroll = 109,
};

// These are the two line styles a list box can have, and SetOwn refuses any number between or
// beyond them.
constexpr std::int16_t kLineBordered = 0, kLineNone = 5;
// Either bit makes the list a multiple selection one, so tests and clears work on both together.
constexpr std::uint32_t kMultiSelect = user::LBS_MULTIPLESEL | user::LBS_EXTENDEDSEL;

// Decides which messages fit the list: those for the current item with single selection, those for
// the caret and the item states with multiple selection.
bool IsMultiSelect(const ScreenObjectRecord& o) {
    return (LiveStyle(o) & kMultiSelect) != 0;
}

// The ItemSelected reading: the current item, or on a multi-select list the caret's.
std::int16_t SelectedItem(const ScreenObjectRecord& o) {
    if (!IsMultiSelect(o)) return OneBased(SendToControl(o, user::LB_GETCURSEL));
    // The count is checked first because a caret index of 0 on an empty list would otherwise read
    // as item 1.
    if (SendToControl(o, user::LB_GETCOUNT) <= 0) return 0;
    return OneBased(SendToControl(o, user::LB_GETCARETINDEX));
}

// Sorting, columns, scroll bar and border are read from the stored style, the selection mode from
// the live one, and the item figures from the control itself. Contents has no case here, since
// kOwn names ContentsText for it.
std::int32_t GetOwn(ScreenObjectRecord& o, std::uint16_t id) {
    const std::uint32_t stored = o.style;
    switch (id) {
        case kIdListBoxStyle: {
            const std::uint32_t live = LiveStyle(o);
            // The multiple bit is tested first, so a style with both bits set reads as 1 and not
            // 2.
            if (live & user::LBS_MULTIPLESEL) return 1;
            return (live & user::LBS_EXTENDEDSEL) ? 2 : 0;
        }
        case kIdItemCount:
            return static_cast<std::int16_t>(SendToControl(o, user::LB_GETCOUNT));
        case kIdItemSelected:
            return SelectedItem(o);
        case kIdItemSelCount:
            // A single selection list box answers this message with LB_ERR, so the property reads
            // -1 there and not 0 or 1.
            return static_cast<std::int16_t>(SendToControl(o, user::LB_GETSELCOUNT));
        case kIdItemTopVisible:
            return OneBased(SendToControl(o, user::LB_GETTOPINDEX));
        case kIdColumnWidth:
            // The record keeps the width in pixels, and only the reading is converted for a screen
            // that measures in twips. SetOwn makes the opposite conversion.
            return o.screen && o.screen->scale_twips ? UtilPixelsToTwipsX(o.column_width)
                                                     : o.column_width;
        case kIdMultiColumn:
            return BitReading(stored, user::LBS_MULTICOLUMN);
        case kIdSorted:
            return BitReading(stored, user::LBS_SORT);
        case kIdVerticalScroll:
            return BitReading(stored, user::WS_VSCROLL);
        case kIdLineStyle:
            return (stored & user::WS_BORDER) ? kLineBordered : kLineNone;
        default:
            return 0;
    }
}

// A set of an own property: 0, or the error to report.
std::uint16_t SetOwn(std::uint32_t, ScreenObjectRecord& o, std::uint16_t id, const PropertyValue& v) {
    // Only the low 16 bits of the value count, taken with their sign: 65535 is judged as -1 and so
    // fails the range check of the list box style.
    const std::int32_t value = static_cast<std::int16_t>(v.integer);
    // Style changes all go through Restyle, and a nonzero result from it is reported as a bad
    // value.
    auto restyle = [&](std::uint32_t style) -> std::uint16_t {
        return Restyle(o, style) ? kErrItemListValue : 0;
    };
    switch (id) {
        case kIdListBoxStyle: {
            if (value < 0 || value > 2) return kErrItemListValue;
            // Both selection bits are cleared before one is set. Going from 2 to 1 would otherwise
            // leave the extended bit beside the multiple one, and going to 0 would change nothing.
            std::uint32_t style = LiveStyle(o) & ~kMultiSelect;
            if (value == 1) style |= user::LBS_MULTIPLESEL;
            if (value == 2) style |= user::LBS_EXTENDEDSEL;
            return restyle(style);
        }
        case kIdItemSelected:
            // On a multiple selection list this moves only the caret. No item changes its state,
            // so the selection event is not fired.
            if (IsMultiSelect(o)) {
                SendToControl(o, user::LB_SETCARETINDEX, ZeroBased(value));
                return 0;
            }
            // An item that is already current is not set again, but the event below is fired in
            // both cases.
            if (value != OneBased(SendToControl(o, user::LB_GETCURSEL)))
                SendToControl(o, user::LB_SETCURSEL, ZeroBased(value));
            FireSelectionSet(o);
            return 0;
        case kIdItemTopVisible:
            return SendToControl(o, user::LB_SETTOPINDEX, ZeroBased(value)) == user::LB_ERR
                       ? kErrItemListValue
                       : 0;
        case kIdColumnWidth: {
            if (value <= 0) return kErrItemListValue;
            // The width is tested again after the conversion, because a small positive number of
            // twips can come to no whole pixel. At 96 dots per inch a pixel is 15 twips, so a
            // width of 5 is less than one pixel.
            const std::int32_t pixels =
                o.screen && o.screen->scale_twips ? UtilTwipsToPixelsX(value) : value;
            if (pixels <= 0) return kErrItemListValue;
            o.column_width = static_cast<std::int16_t>(pixels);
            // The new width is kept in the record for any list, while the control is told only
            // when it has columns, as the message applies to multi-column lists.
            if (o.style & user::LBS_MULTICOLUMN)
                SendToControl(o, user::LB_SETCOLUMNWIDTH, static_cast<std::uint16_t>(pixels));
            return 0;
        }
        case kIdContents:
            ListSetContents(o, kListBoxMessages, v);
            return 0;
        case kIdMultiColumn:
            return restyle(WithBits(LiveStyle(o), user::LBS_MULTICOLUMN, value != 0));
        case kIdSorted:
            return restyle(WithBits(LiveStyle(o), user::LBS_SORT, value != 0));
        case kIdVerticalScroll:
            return restyle(WithBits(LiveStyle(o), user::WS_VSCROLL, value != 0));
        case kIdLineStyle:
            // Only 0 and 5 are taken; the values 1 to 4 are refused and not rounded to the nearest
            // style.
            if (value != kLineBordered && value != kLineNone) return kErrItemListValue;
            return restyle(WithBits(o.style, user::WS_BORDER, value == kLineBordered));
        default:  // ItemCount and ItemSelCount are read only
            return 0;
    }
}

// The test relies on the ids from 100 to 109 being consecutive. A new property outside that run
// needs its own condition here, or it never reaches GetOwn and SetOwn.
bool IsOwn(std::uint16_t id, bool) {
    return id == kIdLineStyle || (id >= kIdListBoxStyle && id <= kIdVerticalScroll);
}

// This table is how the shared property code finds the class's functions. Contents is named
// separately because it is read as text, which GetOwn's integer result cannot carry.
const OwnProperties kOwn{&IsOwn, &GetOwn, &SetOwn, kIdContents, &ContentsText};
const PropertyOperationsRegistrar kRegistered({kObjectListBox}, &LBADTGET, &LBADTSET);

}  // namespace
}  // namespace merok::adt

using namespace merok::adt;
namespace user = merok::user;

extern "C" {

std::uint16_t LBADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    return GetClassProperty(kOwn, &LBADTGET, reference, id, value);
}

std::uint16_t LBADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    return SetClassProperty(kOwn, &LBADTSET, reference, id, value);
}

// The message table tells the shared helper which list box messages to send, and the last argument
// is this function's own address, as in the other methods that use these helpers.
std::int16_t LBADTDIR(std::uint32_t reference, const char* spec, std::int16_t attributes) {
    return ListDir(reference, kListBoxMessages, spec, attributes, &LBADTDIR);
}

std::int16_t LBADTADDSTRING(std::uint32_t reference, const char* text) {
    return ListAdd(reference, kListBoxMessages, text, &LBADTADDSTRING);
}

std::int16_t LBADTDELETESTRING(std::uint32_t reference, std::int16_t index) {
    return ListDelete(reference, kListBoxMessages, index, &LBADTDELETESTRING);
}

std::int16_t LBADTINSERTSTRING(std::uint32_t reference, const char* text, std::int16_t index) {
    return ListInsert(reference, kListBoxMessages, text, index, &LBADTINSERTSTRING);
}

// Matches items that begin with the text, as LB_FINDSTRING does; the function below asks for the
// whole item to match.
std::int16_t LBADTFINDSTRING(std::uint32_t reference, const char* text, std::int16_t start) {
    return ListFind(reference, user::LB_FINDSTRING, text, start, &LBADTFINDSTRING);
}

std::int16_t LBADTFINDSTRINGEXACT(std::uint32_t reference, const char* text, std::int16_t start) {
    return ListFind(reference, user::LB_FINDSTRINGEXACT, text, start, &LBADTFINDSTRINGEXACT);
}

const char* LBADTGETSTRING(std::uint32_t reference, std::int16_t index) {
    return ListItem(reference, kListBoxMessages, index, &LBADTGETSTRING);
}

std::int16_t LBADTRESETCONTENT(std::uint32_t reference) {
    return ListReset(reference, kListBoxMessages, &LBADTRESETCONTENT);
}

void LBADTCLEAR(std::uint32_t reference) {
    LBADTRESETCONTENT(reference);
}

// The start is the 1-based number of the last item seen, which as a 0-based index is already the
// item after it. With items 2 and 5 selected, start 0 gives 2, start 2 gives 5, and start 5 gives
// 0 for no more. A negative start answers -1 before the object is looked up.
std::int16_t LBADTGETNEXTSEL(std::uint32_t reference, std::int16_t start) {
    if (start < 0) return -1;
    return RunObjectMethod(
        reference, 1, std::int16_t{0},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            const std::intptr_t count = SendToControl(o, user::LB_GETCOUNT);
            for (std::intptr_t i = start; i < count; ++i) {
                const std::intptr_t selected =
                    SendToControl(o, user::LB_GETSEL, static_cast<std::uintptr_t>(i));
                // An error from the control ends the walk like the end of the list; LB_ERR is
                // nonzero, so without this test it would count as a selected item.
                if (selected == user::LB_ERR) return 0;
                if (selected) return static_cast<std::int16_t>(i + 1);
            }
            return 0;
        },
        &LBADTGETNEXTSEL, start);
}

std::int16_t LBADTSELECTSTRING(std::uint32_t reference, const char* text, std::int16_t start) {
    if (start < 0) return -1;
    return RunObjectMethod(
        reference, 2, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            // A negative answer means that no item matched, and then no event is fired. On success
            // the method answers 0, not the number of the item found.
            if (SendText(o, user::LB_SELECTSTRING, ZeroBased(start), text ? text : "") < 0)
                return -1;
            FireSelectionSet(o);
            return 0;
        },
        &LBADTSELECTSTRING, text, start);
}

std::int16_t LBADTCOUNT(std::uint32_t reference) {
    return ListCount(reference, user::LB_GETCOUNT, &LBADTCOUNT);
}

std::int16_t LBADTSELCOUNT(std::uint32_t reference) {
    return ListCount(reference, user::LB_GETSELCOUNT, &LBADTSELCOUNT);
}

std::int16_t LBADTGETSELECTIONSTATE(std::uint32_t reference, std::int16_t index) {
    if (index <= 0) return 0;
    return RunObjectMethod(
        reference, 1, std::int16_t{0},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            const std::intptr_t r = SendToControl(o, user::LB_GETSEL, ZeroBased(index));
            // LB_ERR is nonzero too, so it is excluded by name; otherwise an index outside the
            // list would read as selected.
            return r != 0 && r != user::LB_ERR ? -1 : 0;
        },
        &LBADTGETSELECTIONSTATE, index);
}

std::int16_t LBADTSELITEMRANGE(std::uint32_t reference, std::int16_t select, std::int16_t first,
                               std::int16_t last) {
    // The range is 1-based and includes both ends. Checking it first keeps the subtraction below
    // from going under zero and refuses a reversed range.
    if (first < 1 || last < first) return -1;
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            if (!IsMultiSelect(o)) return -1;
            // The message takes the first item in the low word and the last in the high word, both
            // 0-based: items 2 to 4 become 1 and 3, packed as 0x00030001.
            const auto range = user::MAKELONG(static_cast<user::WORD>(first - 1),
                                              static_cast<user::WORD>(last - 1));
            return SendToControl(o, user::LB_SELITEMRANGE, static_cast<std::uint16_t>(select),
                                 range) == user::LB_ERR
                       ? -1
                       : 0;
        },
        &LBADTSELITEMRANGE, select, first, last);
}

// Index 0 is allowed and clears the selection. Unlike a set of ItemSelected, this method fires no
// selection event, and it refuses a multiple selection list instead of moving the caret.
std::int16_t LBADTSETCURSEL(std::uint32_t reference, std::int16_t index) {
    if (index < 0) return -1;
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            if (IsMultiSelect(o)) return -1;
            const std::intptr_t r = SendToControl(o, user::LB_SETCURSEL, ZeroBased(index));
            // LB_SETCURSEL answers LB_ERR even when it has cleared the selection as asked, so that
            // answer counts as a failure only for a real item number.
            return r == user::LB_ERR && index != 0 ? -1 : 0;
        },
        &LBADTSETCURSEL, index);
}

std::int16_t LBADTSETSELECTIONSTATE(std::uint32_t reference, std::int16_t index,
                                    std::int16_t state) {
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            if (!IsMultiSelect(o)) return -1;
            // LB_SETSEL takes the state in the first parameter and the item in the second, the
            // other way round from LB_GETSEL. An item of -1, which index 0 stands for, applies the
            // state to the whole list.
            const auto item = static_cast<user::LPARAM>(ZeroBased(index));
            if (SendToControl(o, user::LB_SETSEL, static_cast<std::uint16_t>(state), item) ==
                user::LB_ERR)
                return -1;
            FireSelectionSet(o);
            return 0;
        },
        &LBADTSETSELECTIONSTATE, index, state);
}

std::int16_t LBADTSETTABSTOPS(std::uint32_t reference, const ZSIARRAYREF* stops) {
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) { return SetTabStops(o, stops, user::LB_SETTABSTOPS); },
        &LBADTSETTABSTOPS, stops);
}

// Takes the object record directly instead of a reference, so RunObjectMethod is not involved and
// a null object simply counts 0 items.
std::int16_t LBADTCOUNTGET(ScreenObjectRecord* object) {
    return object ? static_cast<std::int16_t>(SendToControl(*object, user::LB_GETCOUNT)) : 0;
}

std::int16_t LBADTCURSELGET(ScreenObjectRecord* object) {
    // Shares SelectedItem with the ItemSelected property, so on a multiple selection list this is
    // the caret's item as well.
    return object ? SelectedItem(*object) : 0;
}

}  // extern "C"
