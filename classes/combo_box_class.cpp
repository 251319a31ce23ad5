// The ComboBox class: the list box's twin over the combo box control, with the combo-box
// messages, the edit field's selection and limit, and the style kinds.
#include "classes/item_list_classes.h"
#include "classes/item_lists.h"
#include "platform/user/controls.h"
#include "platform/user/window.h"

namespace merok::adt {
namespace {

namespace user = merok::user;

// Serves the ComboBox class by turning property reads, property writes and method calls into combo
// box messages for the object's control. Properties pass through the shared GetClassProperty and
// SetClassProperty, which are given a table of this class's own handlers, while methods use the
// shared list helpers or send their message from a lambda under RunObjectMethod. Item positions
// are one-based for the script and zero-based in the control, so they are converted on the way,
// except where a method hands out the control's raw index. Style properties are kept as bits of
// the object's style and are changed through Restyle.
enum : std::uint16_t {
    kIdComboBoxStyle = 500,
    kIdItemCount = 501,
    kIdItemSelected = 502,
    kIdContents = 504,
    kIdSorted = 505,
    kIdAutoHScroll = 506,
};

// The answer is the control's own zero-based index, negative when no item is selected; a caller
// that wants a script position passes it through OneBased.
std::intptr_t Current(const ScreenObjectRecord& o) {
    return SendToControl(o, user::CB_GETCURSEL);
}

// The current item set (only when it differs) and the selection event fired either way.
void SelectItem(ScreenObjectRecord& o, std::int32_t index) {
    // Both sides are compared as one-based positions, so asking for item 3 while the third item is
    // current sends no message, yet the event still fires.
    if (index != OneBased(Current(o))) SendToControl(o, user::CB_SETCURSEL, ZeroBased(index));
    FireSelectionSet(o);
}

std::int32_t GetOwn(ScreenObjectRecord& o, std::uint16_t id) {
    const std::uint32_t style = o.style;
    switch (id) {
        case kIdComboBoxStyle:
            // The list kind must be tested first: its value 3 contains the drop-down bit 2, so the
            // next test alone would report it as 2.
            if ((style & user::CBS_KINDMASK) == user::CBS_DROPDOWNLIST) return 3;
            if (style & user::CBS_DROPDOWN) return 2;
            // What is left is the simple kind, 1, or 0 for a style with no kind bit set.
            return static_cast<std::int32_t>(style & user::CBS_SIMPLE);
        case kIdItemCount:
            return static_cast<std::int16_t>(SendToControl(o, user::CB_GETCOUNT));
        case kIdItemSelected:
            return OneBased(Current(o));
        case kIdSorted:
            return BitReading(style, user::CBS_SORT);
        case kIdAutoHScroll:
            return BitReading(style, user::CBS_AUTOHSCROLL);
        default:
            return 0;
    }
}

// 0, or the failing step's code: 5040 for a bad value, the drawing module's answer for a
// refused restyle.
std::uint16_t SetOwn(std::uint32_t, ScreenObjectRecord& o, std::uint16_t id, const PropertyValue& v) {
    // The value is cut to 16 bits and sign-extended before it is judged, so 65535 becomes -1 and
    // is refused as a style kind.
    const std::int32_t value = static_cast<std::int16_t>(v.integer);
    auto restyle = [&](std::uint32_t style) {
        return static_cast<std::uint16_t>(Restyle(o, style));
    };
    switch (id) {
        case kIdComboBoxStyle:
            if (value < 1 || value > 3) return kErrItemListValue;
            // The property's values 1 to 3 are the kind bits themselves, so the old kind is masked
            // out, the new one put in and the other style bits kept.
            return restyle((o.style & ~user::CBS_KINDMASK) | static_cast<std::uint32_t>(value));
        case kIdItemSelected:
            SelectItem(o, value);
            return 0;
        case kIdContents:
            ListSetContents(o, kComboBoxMessages, v);
            return 0;
        case kIdSorted:
            return restyle(WithBits(o.style, user::CBS_SORT, value != 0));
        case kIdAutoHScroll:
            return restyle(WithBits(o.style, user::CBS_AUTOHSCROLL, value != 0));
        default:  // ItemCount is read only
            return 0;
    }
}

// The id range has a hole at 503, which is therefore left to the common properties' handling along
// with everything outside 500 to 506.
bool IsOwn(std::uint16_t id, bool) {
    return id >= kIdComboBoxStyle && id <= kIdAutoHScroll && id != 503;
}

// Contents is named here with its own text reader because GetOwn can return only a number and has
// no case for it.
const OwnProperties kOwn{&IsOwn, &GetOwn, &SetOwn, kIdContents, &ContentsText};
const PropertyOperationsRegistrar kRegistered({kObjectComboBox}, &CBADTGET, &CBADTSET);

}  // namespace
}  // namespace merok::adt

using namespace merok::adt;
namespace user = merok::user;

extern "C" {

std::uint16_t CBADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    return GetClassProperty(kOwn, &CBADTGET, reference, id, value);
}

std::uint16_t CBADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    return SetClassProperty(kOwn, &CBADTSET, reference, id, value);
}

std::int16_t CBADTDIR(std::uint32_t reference, const char* spec, std::int16_t attributes) {
    return ListDir(reference, kComboBoxMessages, spec, attributes, &CBADTDIR);
}

std::int16_t CBADTADDSTRING(std::uint32_t reference, const char* text) {
    return ListAdd(reference, kComboBoxMessages, text, &CBADTADDSTRING);
}

std::int16_t CBADTDELETESTRING(std::uint32_t reference, std::int16_t index) {
    // Positions start at 1, so 0 and negative numbers are refused before the reference is even
    // resolved.
    if (index <= 0) return -1;
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) {
            const std::int16_t r = ListDeleteItem(o, kComboBoxMessages, index);
            // An emptied list keeps no selection.
            if (r == 0 && SendToControl(o, user::CB_GETCOUNT) == 0)
                SendToControl(o, user::CB_SETCURSEL, ZeroBased(0));
            // The answer is the deletion's alone; clearing the selection does not change it.
            return r;
        },
        &CBADTDELETESTRING, index);
}

std::int16_t CBADTFINDSTRING(std::uint32_t reference, const char* text, std::int16_t start) {
    return ListFind(reference, user::CB_FINDSTRING, text, start, &CBADTFINDSTRING);
}

std::int16_t CBADTFINDSTRINGEXACT(std::uint32_t reference, const char* text, std::int16_t start) {
    return ListFind(reference, user::CB_FINDSTRINGEXACT, text, start, &CBADTFINDSTRINGEXACT);
}

std::int16_t CBADTINSERTSTRING(std::uint32_t reference, const char* text, std::int16_t index) {
    return ListInsert(reference, kComboBoxMessages, text, index, &CBADTINSERTSTRING);
}

std::int16_t CBADTSELECTSTRING(std::uint32_t reference, const char* text, std::int16_t start) {
    // A start of 0 is accepted: ZeroBased turns it into -1, which makes the control search from
    // the top of the list.
    if (start < 0) return -1;
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            if (SendText(o, user::CB_SELECTSTRING, ZeroBased(start), text ? text : "") < 0)
                return -1;
            // A selection made in the designer only marks the screen as changed, one on a running
            // screen fires the event, and an object without a screen gets neither.
            if (o.screen && o.screen->mode == kScreenDesign)
                MarkDesignModified(o);
            else if (o.screen && o.screen->mode == kScreenRun)
                FireSelectionSet(o);
            return 0;
        },
        &CBADTSELECTSTRING, text, start);
}

const char* CBADTGETSTRING(std::uint32_t reference, std::int16_t index) {
    return ListItem(reference, kComboBoxMessages, index, &CBADTGETSTRING);
}

std::int16_t CBADTRESETCONTENT(std::uint32_t reference) {
    return ListReset(reference, kComboBoxMessages, &CBADTRESETCONTENT);
}

void CBADTCLEAR(std::uint32_t reference) {
    CBADTRESETCONTENT(reference);
}

std::int16_t CBADTCOUNT(std::uint32_t reference) {
    return ListCount(reference, user::CB_GETCOUNT, &CBADTCOUNT);
}

// This variant takes the object record itself, so no reference is resolved and no call can be
// handed to the designer; a null record counts as empty.
std::int16_t CBADTCOUNTGET(ScreenObjectRecord* object) {
    return object ? static_cast<std::int16_t>(SendToControl(*object, user::CB_GETCOUNT)) : 0;
}

std::int16_t CBADTGETSEL(std::uint32_t reference, std::int16_t index) {
    return RunObjectMethod(
        reference, 1, std::int16_t{0},
        [](ScreenObjectRecord& o) {
            const std::intptr_t r = Current(o);
            return static_cast<std::int16_t>(r < 0 ? 0 : r);
        },
        &CBADTGETSEL, index);
}

std::int16_t CBADTSETCHARSEL(std::uint32_t reference, std::int16_t start, std::int16_t end) {
    if (start < 0 || end < 0) return -1;
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            // The low word carries the start and the high word the end, both moved to zero-based.
            // Start 1 and end 4 give 0 and 3, which selects the first three characters. An end of
            // 0 wraps to 0xFFFF, which the control takes as the end of the text.
            const auto range = user::MAKELONG(static_cast<user::WORD>(start - 1),
                                              static_cast<user::WORD>(end - 1));
            return SendToControl(o, user::CB_SETEDITSEL, 0, range) == user::CB_ERR ? -1 : 0;
        },
        &CBADTSETCHARSEL, start, end);
}

std::int16_t CBADTGETCHARSEL(std::uint32_t reference, std::int16_t* start, std::int16_t* end) {
    return RunObjectMethod(
        reference, 1, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            // This undoes the packing of CBADTSETCHARSEL: an answer of 0x00030000 gives start 1
            // and end 4. Either output may be null and is then skipped.
            const auto sel = static_cast<std::uint32_t>(SendToControl(o, user::CB_GETEDITSEL));
            if (start) *start = static_cast<std::int16_t>((sel & 0xFFFF) + 1);
            if (end) *end = static_cast<std::int16_t>((sel >> 16) + 1);
            return 0;
        },
        &CBADTGETCHARSEL, start, end);
}

std::int16_t CBADTLIMITTEXT(std::uint32_t reference, std::int32_t limit) {
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            const std::uint32_t sent = TextLimitValue(limit);
            if (SendToControl(o, user::CB_LIMITTEXT, sent) == user::CB_ERR) return -1;
            MarkDesignModified(o);
            // The limit is stored on the object only once the control has accepted it, in the
            // converted form that was sent, so the two agree.
            o.text_limit = sent;
            return 0;
        },
        &CBADTLIMITTEXT, limit);
}

// Unlike the ItemSelected property this hands out the control's raw index: 0 for the first item
// and -1 for no selection.
std::int16_t CBADTGETCURSEL(std::uint32_t reference) {
    return RunObjectMethod(
        reference, 1, std::int16_t{-1},
        [](ScreenObjectRecord& o) { return static_cast<std::int16_t>(Current(o)); },
        &CBADTGETCURSEL);
}

// A combo box has at most one selected item, so there is no further selection to step to and the
// current one is the answer.
std::int16_t CBADTGETNEXTSEL(std::uint32_t reference) {
    return CBADTGETCURSEL(reference);
}

std::int16_t CBADTSETCURSEL(std::uint32_t reference, std::int16_t index) {
    // Position 0 passes on purpose of the conversion: it reaches the control as -1, which clears
    // the selection.
    if (index < 0) return -1;
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            SelectItem(o, index);
            return 0;
        },
        &CBADTSETCURSEL, index);
}

std::int16_t CBADTSHOWDROPDOWN(std::uint32_t reference, std::int16_t flag) {
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            // The control only distinguishes zero from nonzero, so a script's -1, sent as 65535,
            // opens the list just as 1 does.
            SendToControl(o, user::CB_SHOWDROPDOWN, static_cast<std::uint16_t>(flag));
            return 0;
        },
        &CBADTSHOWDROPDOWN, flag);
}

}  // extern "C"
