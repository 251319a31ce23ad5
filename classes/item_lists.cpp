// The pieces the list box, combo box and text box classes share (item_lists.h).
#include "classes/item_lists.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/outside/linkole/linkole.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/outside/qrlscrpt/script_events.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/window.h"

namespace merok::adt {
namespace {

namespace user = merok::user;


// A handle left in the record after its window was destroyed fails IsWindow and counts as no
// window, so callers then take their windowless path instead of using a dead handle.
bool HasWindow(const ScreenObjectRecord& object) {
    return object.window && user::IsWindow(user::HWND{object.window});
}

// Texts from scripts may be null. The methods that send a text pass it through here, so a null
// adds or looks for the empty text.
const char* NonNull(const char* text) {
    return text ? text : "";
}

// The lists' failures: no such item, or no room for one.
bool Refused(std::intptr_t answer) {
    // Combo boxes use the same two values (-1 and -2) for these failures, so one test serves both
    // kinds of list.
    return answer == user::LB_ERR || answer == user::LB_ERRSPACE;
}

// The answer of a change of the items: 0 and the change made known, or -1.
std::int16_t ChangeAnswer(ScreenObjectRecord& object, std::intptr_t answer);

}  // namespace

// The 0 for a missing window does not read as a failure everywhere: ChangeAnswer takes it as a
// change that was made, ItemText as an empty item, SetTabStops as a refusal. A new caller must
// decide which meaning it needs.
std::intptr_t SendToControl(const ScreenObjectRecord& object, std::uint32_t message,
                            std::uintptr_t wParam, std::intptr_t lParam) {
    if (!HasWindow(object)) return 0;
    return user::SendMessage(user::HWND{object.window}, message,
                             static_cast<user::WPARAM>(wParam), lParam);
}

std::uintptr_t ZeroBased(std::int32_t index) {
    // Index 3 gives 2, and index 0 gives -1 held as 0xFFFF: the cast to 16 unsigned bits keeps the
    // sign from spreading over the rest of wParam.
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(index - 1));
}

std::int16_t OneBased(std::intptr_t answer) {
    // Every negative answer gives 0, which no item has as its index; an answer of 4 gives 5.
    return static_cast<std::int16_t>(answer < 0 ? 0 : answer + 1);
}

std::uint32_t LiveStyle(const ScreenObjectRecord& object) {
    if (!HasWindow(object)) return object.style;
    return static_cast<std::uint32_t>(user::GetWindowLong(user::HWND{object.window}, user::GWL_STYLE));
}

std::int16_t Restyle(ScreenObjectRecord& object, std::uint32_t style) {
    return DrawSetObjectStyle(&object, style);
}

void MarkDesignModified(ScreenObjectRecord& object) {
    // A change made in any other mode, such as by a running script, leaves the modified mark
    // alone.
    if (object.screen && object.screen->mode == kScreenDesign) object.screen->modified = 1;
}

void ItemsChanged(ScreenObjectRecord& object) {
    if (LinkOleHasLinks(&object)) LinkOleNotifyLinks(&object);
    MarkDesignModified(object);
}

namespace {
std::int16_t ChangeAnswer(ScreenObjectRecord& object, std::intptr_t answer) {
    // The position an add or insert answers is dropped here: an item placed at 4 still gives 0. A
    // refused change returns before the links or the design screen hear of it.
    if (Refused(answer)) return -1;
    ItemsChanged(object);
    return 0;
}
}  // namespace

void FireSelectionSet(ScreenObjectRecord& object) {
    ScriptFireEvent(&object, kScriptEventSelectionSet);
}

std::string ItemText(const ScreenObjectRecord& object, std::uint32_t length_message,
                     std::uint32_t text_message, std::int32_t index) {
    if (index < 0) return {};
    const std::intptr_t length = SendToControl(object, length_message, static_cast<std::uintptr_t>(index));
    // An empty item, a refused index and an object without a window all end here, before a buffer
    // is made.
    if (length <= 0) return {};
    // The buffer holds what the length message answers and the end byte; the text ends within
    // it whatever the text message answers.
    std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
    const std::intptr_t got = SendToControl(object, text_message, static_cast<std::uintptr_t>(index),
                                            reinterpret_cast<std::intptr_t>(buffer.data()));
    if (got < 0) return {};
    // The cut removes the end byte and caps the answer at the length asked for. With a length of 5
    // the buffer has 6 bytes, and an answer of 5 or more leaves 5 characters.
    buffer.resize(std::min<std::size_t>(static_cast<std::size_t>(got),
                                        static_cast<std::size_t>(length)));
    return buffer;
}

// The values are matched to the fields of ListMessages by position alone. All are plain 32-bit
// numbers, so a swapped pair would compile and send the wrong message.
const ListMessages kListBoxMessages{user::LB_ADDSTRING,   user::LB_INSERTSTRING, user::LB_DELETESTRING,
                                    user::LB_RESETCONTENT, user::LB_GETCOUNT,     user::LB_FINDSTRING,
                                    user::LB_SELECTSTRING, user::LB_GETTEXTLEN,   user::LB_GETTEXT,
                                    user::LB_DIR};
const ListMessages kComboBoxMessages{user::CB_ADDSTRING,    user::CB_INSERTSTRING, user::CB_DELETESTRING,
                                     user::CB_RESETCONTENT, user::CB_GETCOUNT,     user::CB_FINDSTRING,
                                     user::CB_SELECTSTRING, user::CB_GETLBTEXTLEN, user::CB_GETLBTEXT,
                                     user::CB_DIR};

std::int16_t ListDir(std::uint32_t reference, const ListMessages& m, const char* spec,
                     std::int16_t attributes, ListTextIntMethod self) {
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            // The unsigned cast keeps a negative attributes value to its low 16 bits: -32768 is
            // sent as 0x8000, without sign bits above it.
            const std::intptr_t r =
                SendText(o, m.dir, static_cast<std::uint16_t>(attributes), NonNull(spec));
            if (Refused(r)) return -1;
            ItemsChanged(o);
            return static_cast<std::int16_t>(r + 1);
        },
        self, spec, attributes);
}

std::int16_t ListAdd(std::uint32_t reference, const ListMessages& m, const char* text,
                     std::int16_t (*self)(std::uint32_t, const char*)) {
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) {
            return ChangeAnswer(o, SendText(o, m.add, 0, NonNull(text)));
        },
        self, text);
}

std::int16_t ListInsert(std::uint32_t reference, const ListMessages& m, const char* text,
                        std::int16_t index, ListTextIntMethod self) {
    // A negative index is refused before the reference is looked at, so this also holds for a
    // class reference. 0 passes, because ZeroBased turns it into the -1 that appends.
    if (index < 0) return -1;
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) {
            return ChangeAnswer(o, SendText(o, m.insert, ZeroBased(index), NonNull(text)));
        },
        self, text, index);
}

std::int16_t ListDeleteItem(ScreenObjectRecord& object, const ListMessages& m, std::int16_t index) {
    // The delete message answers the number of items left, so 0 after removing the last item is a
    // success; only the negative answers are failures.
    return ChangeAnswer(object, SendToControl(object, m.remove, ZeroBased(index)));
}

std::int16_t ListDelete(std::uint32_t reference, const ListMessages& m, std::int16_t index,
                        ListIntMethod self) {
    // Unlike in ListInsert, 0 is refused too: it would become -1, which is no item to delete.
    if (index <= 0) return -1;
    return RunObjectMethod(
        reference, 0, std::int16_t{-1},
        [&](ScreenObjectRecord& o) { return ListDeleteItem(o, m, index); }, self, index);
}

std::int16_t ListFind(std::uint32_t reference, std::uint32_t message, const char* text,
                      std::int16_t start, ListTextIntMethod self) {
    if (start < 0) return -1;
    return RunObjectMethod(
        reference, 1, std::int16_t{-1},
        [&](ScreenObjectRecord& o) -> std::int16_t {
            // The search begins behind the given item and wraps round at the end of the list. With
            // start 3 the message gets 2 and item 4 is tried first, so the item found can also lie
            // at or before start.
            const std::intptr_t r = SendText(o, message, ZeroBased(start), NonNull(text));
            // No match stays -1 here, where OneBased would give 0.
            return static_cast<std::int16_t>(r < 0 ? -1 : r + 1);
        },
        self, text, start);
}

const char* ListItem(std::uint32_t reference, const ListMessages& m, std::int16_t index,
                     const char* (*self)(std::uint32_t, std::int16_t)) {
    if (index <= 0) return "";
    return RunObjectMethod(
        reference, 1, static_cast<const char*>(""),
        [&](ScreenObjectRecord& o) {
            // The string ItemText returns is gone after this statement, so the pointer answered
            // has to be the one KeepText provides.
            return KeepText(ItemText(o, m.text_length, m.text, index - 1));
        },
        self, index);
}

namespace {
std::int16_t ClearList(ScreenObjectRecord& object, const ListMessages& m) {
    // An answer of -1 only holds back the notice of the change; the method still answers 0.
    if (SendToControl(object, m.reset) != -1) ItemsChanged(object);
    return 0;
}
}  // namespace

std::int16_t ListReset(std::uint32_t reference, const ListMessages& m,
                       std::int16_t (*self)(std::uint32_t)) {
    return RunObjectMethod(
        reference, 0, std::int16_t{-1}, [&](ScreenObjectRecord& o) { return ClearList(o, m); },
        self);
}

std::int16_t ListCount(std::uint32_t reference, std::uint32_t message,
                       std::int16_t (*self)(std::uint32_t)) {
    // The caller chooses the message, so different counts can share this method. A refusal of -1
    // reaches the script unchanged.
    return RunObjectMethod(
        reference, 1, std::int16_t{-1},
        [&](ScreenObjectRecord& o) { return static_cast<std::int16_t>(SendToControl(o, message)); },
        self);
}

void ListSetContents(ScreenObjectRecord& object, const ListMessages& m, const PropertyValue& v) {
    // Unless the reset is refused, the links are told of the emptied list at this point, before
    // the new items are in.
    ClearList(object, m);
    FillFromContents(object, v.text, v.length);
}

std::string ContentsText(ScreenObjectRecord& object) {
    char* text = LinkOleGetContentsText(&object);
    if (!text) return {};
    // The text has to be copied before UtilStringFree releases it; this function owns it once
    // LinkOleGetContentsText has answered.
    std::string out = text;
    UtilStringFree(&text);
    return out;
}

void FillFromContents(ScreenObjectRecord& object, const char* text, std::uint16_t length) {
    // The copy takes exactly length characters and adds the end byte that the call below relies
    // on. A null text is paired with length 0, so nothing is read beyond the empty literal.
    const std::string whole(text ? text : "", text ? length : 0);
    LinkOleSetContentsText(&object, whole.c_str());
}

std::int16_t SetTabStops(ScreenObjectRecord& object, const ZSIARRAYREF* array,
                         std::uint32_t message) {
    // The order matters: the descriptor is tested before its fields are read, and the element size
    // before the data is read as 16-bit integers.
    if (!array || !array->descriptor || array->descriptor->dimensions != 1 ||
        array->element_size != sizeof(std::int16_t) || array->descriptor->bounds[0].count == 0 ||
        !array->data)
        return -1;
    const auto* elements = static_cast<const std::int16_t*>(array->data);
    const std::size_t total = array->descriptor->bounds[0].count;
    // For the elements 40, 80, 0, 120 this gives n = 2; the 120 is ignored.
    std::size_t n = 0;
    while (n < total && elements[n] != 0) ++n;
    if (n == 0) {
        // A count of 0 puts the control back to its default tab stops. The record's own stops are
        // cleared only once the control has accepted.
        if (SendToControl(object, message, 0, 0) == 0) return -1;
        object.tab_stops.clear();
    } else {
        const bool twips = object.screen && object.screen->scale_twips;
        // Two lists are needed: the record keeps 16-bit pixel positions, while the message reads
        // an array of int in dialog units.
        std::vector<std::int16_t> kept(n);
        std::vector<int> dialog_units(n);
        // Pixels to dialog units: a quarter of the dialog base width is one unit.
        const int quarter =
            std::max(1, static_cast<int>(user::GetDialogBaseUnits() & 0xFFFF) >> 2);
        for (std::size_t i = 0; i < n; ++i) {
            kept[i] = twips ? UtilTwipsToPixelsX(elements[i]) : elements[i];
            // With a base width of 8, quarter is 2 and a stop at 51 pixels becomes 25 units, the
            // remainder being dropped. The lower bound of 1 on quarter prevents a division by
            // zero.
            dialog_units[i] = kept[i] / quarter;
        }
        if (SendToControl(object, message, n, reinterpret_cast<std::intptr_t>(dialog_units.data())) == 0)
            return -1;
        // Stored only after the control accepted, so a refusal leaves the earlier stops in place.
        object.tab_stops = std::move(kept);
    }
    MarkDesignModified(object);
    DrawUpdateObjectAppearance(&object);
    return 0;
}

std::uint32_t TextLimitValue(std::int32_t limit) {
    // 65534 is sent as it is, 65535 becomes 0, and -1 becomes 65535.
    if (limit >= 0xFFFF) return 0;
    return static_cast<std::uint16_t>(limit);
}

std::uint16_t GetClassProperty(const OwnProperties& own, PropertyOperation self,
                               std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    // An exception from the lookup or a reading ends in the catch below and the answer is 0, so it
    // does not leave through the C exports.
    try {
        ScreenObjectRecord* o = GetTarget(reference, self, id, value);
        if (!o) return 0;
        // The text id is tested first, so it never reaches own.get, which can only answer
        // integers.
        if (id == own.text_id) {
            value->text = KeepText(own.get_text(*o));
            value->length = static_cast<std::uint16_t>(std::strlen(value->text));
        } else if (own.is_own(id, true)) {
            value->integer = own.get(*o, id);
        } else {
            return OBJADTGET(reference, id, value);
        }
    } catch (...) {
    }
    return 0;
}

std::uint16_t SetClassProperty(const OwnProperties& own, PropertyOperation self,
                               std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        ScreenObjectRecord* o = SetTarget(reference, self, id, value);
        if (!o) return 0;
        // The false asks about setting: an id the class reads itself may still be set by the
        // common handling. The text id has no branch of its own here, so is_own must accept it for
        // own.set to see it.
        if (!own.is_own(id, false)) return OBJADTSET(reference, id, value);
        // A failure is made known through ReportSetError alone; the function still answers 0.
        if (const std::uint16_t code = own.set(reference, *o, id, *value))
            ReportSetError(o, id, code);
    } catch (...) {
    }
    return 0;
}

}  // namespace merok::adt
