// The string built-ins: LEN, ASC, CHR, case, trimming, LEFT, RIGHT, MID, SPACE, STR,
// STRCOMPARE and the value tests.
#include <algorithm>
#include <cstring>

#include "platform/kernel/ansi.h"
#include "script/core/builtin_routines.h"
#include "script/core/values/numeric_text.h"
#include "script/core/values/text_helpers.h"
#include "script/runtime/builtins/builtin_args.h"
#include "script/runtime/calls/host_calls.h"
#include "script/runtime/interpreter/assignment.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/objects/object_runtime.h"

namespace merok::script {

namespace {

// NULL stays NULL (answers false); any other value is converted to text in place.
bool TextArgument(ScriptSession& s, ValueSlot& slot) {
    // On false the callers return at once, which leaves the NULL in the slot as their result.
    if (slot.type == VtNull) return false;
    if (slot.type != VtString) ToText(s, &slot);
    return true;
}

// The text of slot, which is released; the result is a new string in the same slot.
template <typename Edit>
void EditText(ScriptSession& s, ValueSlot& slot, Edit edit) {
    if (!TextArgument(s, slot)) return;
    // A copy is edited, so the length may change freely; the slot's old string is released after
    // the edit is done.
    std::string text(SlotText(s, slot));
    edit(text);
    SetResultText(s, slot, text);
}

// The part of slot's text from offset (count bytes at most) becomes its value, read in place:
// the new string is made from the old one's bytes before that is released.
void KeepPart(ScriptSession& s, ValueSlot& slot, std::size_t offset, std::size_t count) {
    const std::string_view text = SlotText(s, slot);
    // substr throws when its offset lies past the end, so the offset is clipped first. For "abc"
    // and offset 8 it becomes 3 and the part is empty. substr clips the count by itself.
    offset = std::min(offset, text.size());
    const StringHandle part = NewString(s, text.substr(offset, count));
    DropString(s, slot);
    slot.setString(part);
}

// low is 0 for lengths and 1 for MID's start. The slot is converted to Long in place, so it no
// longer holds a string afterwards.
std::int32_t CheckedCount(ScriptSession& s, ValueSlot& slot, std::int32_t low) {
    const std::int32_t n = ArgLong(s, slot);
    if (n < low || n > kBuiltinMaxCount) RaiseRunError(kErrIllegalCall);
    return n;
}

// The Variant rules of LEN: EMPTY 0, NULL stays, a text its length, others their text's.
void VariantLength(ScriptSession& s, ValueSlot& value, ValueSlot& result) {
    // value is only read here; if it holds a string, its release is up to the caller.
    if (value.type == VtNull) return result.setNull();
    std::size_t n = 0;
    if (value.type == VtString)
        n = SlotText(s, value).size();
    else if (value.type != VtEmpty) {
        ValueSlot copy = value;
        // With the indirect bit set, ReleaseSlotString would skip the copy and its new string
        // would never be freed. The conversion works on the copy, so value keeps its type: an
        // Integer 42 becomes "42" and counts 2.
        copy.flags &= static_cast<std::uint8_t>(~kSlotIndirect);
        ToText(s, &copy);
        n = SlotText(s, copy).size();
        ReleaseSlotString(s, copy);
    }
    result.setLong(static_cast<std::int32_t>(n));
}

// -1 marks types without a fixed size here; callers test for more than 0 and then go on to their
// own rules.
std::int32_t TypedSize(std::uint8_t type) {
    switch (type) {
        case VtInteger:
            return 2;
        case VtLong:
        case VtSingle:
            return 4;
        case VtDouble:
        case VtCurrency:
            return 8;
        default:
            return -1;
    }
}

}  // namespace

namespace {

// A reference names its variable's storage by the reference's own type word: a Variant's
// slot, a String's handle, a fixed-length string's buffer, a number's bytes, a record.
// A host-object property is read first (an unset object or a refusal: 91) and measured by
// the type of its value.
void PropertyLength(ScriptSession& s, ValueSlot& a) {
    // The reference packs three things: the object in v.object, the module's id in extra and the
    // property in aux. All are read before a takes the result.
    const std::uint32_t object = a.v.object;
    ScriptModule* m = ModuleById(a.extra);
    if (!m || !s.current || !s.objects_rt || s.objects_rt->isNothing(object))
        RaiseRunError(kErrObjectNotSet);
    ValueSlot value = MakeEmptySlot();
    if (GetHostPropertyValue(*s.current, *m, a.aux, object, value) != 0) {
        // A refused read may still have put a string into value, so it is released before the
        // error leaves the routine.
        ReleaseSlotString(s, value);
        RaiseRunError(kErrObjectNotSet);
    }
    // A number counts by its storage, not its digits: an Integer property holding 1234 gives 2,
    // whereas a Variant holding 1234 gives 4.
    if (const std::int32_t size = TypedSize(value.type); size > 0) return a.setLong(size);
    if (value.type != VtEmpty && value.type != VtNull && value.type != VtString &&
        value.type != VtDate)
        RaiseRunError(kErrIllegalCall);  // objects and types above 15
    VariantLength(s, value, a);
    ReleaseSlotString(s, value);
}

void ReferencedLength(ScriptSession& s, ValueSlot& a) {
    // This test comes first because such a slot has an object in v, not a pointer to storage.
    if (a.type == VtHostProperty) return PropertyLength(s, a);
    const void* storage = a.v.ptr;
    if (storage == nullptr) RaiseRunError(kErrIllegalCall);
    // The declared length is the answer; the buffer itself is not read.
    if (a.flags & kSlotFixed) return a.setLong(a.fixedLength());
    switch (a.type) {
        case VtEmpty: {         // a Variant variable: looked through to its content
            ValueSlot content;  // the storage is only 4-byte aligned
            // The copy borrows any string the variable holds. It must not be released here, since
            // the variable still owns it.
            std::memcpy(&content, storage, sizeof content);
            return VariantLength(s, content, a);
        }
        case VtString: {
            StringHandle h;
            // The handle is borrowed from the variable too, so its text is measured without adding
            // or dropping a reference.
            std::memcpy(&h, storage, sizeof h);
            return a.setLong(static_cast<std::int32_t>(StringText(s, h).size()));
        }
        case VtDate: {
            // A date counts by the length of its text, not by its 8 bytes, so the bare serial is
            // wrapped in a slot and measured like a Variant.
            ValueSlot date = MakeEmptySlot();
            double serial;
            std::memcpy(&serial, storage, sizeof serial);
            date.setDate(serial);
            return VariantLength(s, date, a);
        }
        case VtRecord: {
            // The size comes from the record's type, found through extra and aux. The lookup
            // function may be unset, which ends in the same error as an unknown type.
            const RecordType* type =
                s.objects.recordType ? s.objects.recordType(a.extra, a.aux) : nullptr;
            if (type == nullptr) RaiseRunError(kErrIllegalCall);
            return a.setLong(type->size);
        }
        default:
            if (const std::int32_t size = TypedSize(a.type); size > 0) return a.setLong(size);
            RaiseRunError(kErrIllegalCall);
    }
}

}  // namespace

void BuiltinLen(ScriptSession& s, ValueSlot* args) {
    ValueSlot& a = args[0];
    if (a.flags & kSlotArray) RaiseRunError(kErrIllegalCall);
    // References are sorted out first, because their type describes the variable they point to and
    // not a value in the slot.
    if (a.isIndirect()) {
        ReferencedLength(s, a);
    } else if (a.isVariant() || a.type == VtNull) {  // the NULL constant is a Variant value too
        const bool held = a.type == VtString;
        // The result is written over a, so the copy keeps the string's handle until it can be
        // released.
        ValueSlot value = a;
        VariantLength(s, value, a);
        if (held) ReleaseSlotString(s, value);
    } else if (a.type == VtString) {
        const auto n = static_cast<std::int32_t>(SlotText(s, a).size());
        ReleaseSlotString(s, a);
        a.setLong(n);
    } else {
        RaiseRunError(kErrIllegalCall);  // a number that is no variable
    }
    // A NULL result is not a Long and is left as VariantLength set it.
    if (a.type == VtLong) MarkVariant(a);
}

void BuiltinAsc(ScriptSession& s, ValueSlot* args) {
    const std::string text = ArgText(s, args[0]);
    if (text.empty()) RaiseRunError(kErrIllegalCall);
    DropString(s, args[0]);
    // Through unsigned char, a byte above 127 stays positive: 0xE9 gives 233 and not -23.
    args[0].setInteger(static_cast<unsigned char>(text[0]));
}

void BuiltinChr(ScriptSession& s, ValueSlot* args) {
    // As an unsigned number, a negative code turns large (-1 becomes 65535), so the single test
    // below refuses it as well.
    const auto code = static_cast<std::uint16_t>(ArgInteger(s, args[0]));
    if (code >= 256) RaiseRunError(kErrIllegalCall);
    SetResultText(s, args[0], std::string(1, static_cast<char>(code)));
}

void BuiltinLCase(ScriptSession& s, ValueSlot* args) {
    EditText(s, args[0], [](std::string& t) {
        for (char& c : t)
            c = static_cast<char>(merok::kernel::AnsiLowerChar(static_cast<std::uint8_t>(c)));
    });
}

void BuiltinUCase(ScriptSession& s, ValueSlot* args) {
    EditText(s, args[0], [](std::string& t) {
        for (char& c : t)
            c = static_cast<char>(merok::kernel::AnsiUpperChar(static_cast<std::uint8_t>(c)));
    });
}

void BuiltinLTrim(ScriptSession& s, ValueSlot* args) {
    // For a text of blanks alone the search finds nothing and returns npos; min turns that into
    // the full size and the whole text is erased.
    EditText(s, args[0],
             [](std::string& t) { t.erase(0, std::min(t.find_first_not_of(' '), t.size())); });
}

void BuiltinRTrim(ScriptSession& s, ValueSlot* args) {
    EditText(s, args[0], [](std::string& t) {
        const auto last = t.find_last_not_of(' ');
        // Erases from just after the last non-blank: in "ab  " that is position 1, so two
        // characters stay. Without a non-blank everything goes.
        t.erase(last == std::string::npos ? 0 : last + 1);
    });
}

void BuiltinTrim(ScriptSession& s, ValueSlot* args) {
    BuiltinRTrim(s, args);
    BuiltinLTrim(s, args);
}

void BuiltinLeft(ScriptSession& s, ValueSlot* args) {
    // A NULL text returns before the count is looked at, so even a count out of range raises
    // nothing then; RIGHT and MID behave alike.
    if (!TextArgument(s, args[0])) return;
    const auto count = static_cast<std::size_t>(CheckedCount(s, args[1], 0));
    KeepPart(s, args[0], 0, count);
}

void BuiltinRight(ScriptSession& s, ValueSlot* args) {
    if (!TextArgument(s, args[0])) return;
    const auto count = static_cast<std::size_t>(CheckedCount(s, args[1], 0));
    const std::size_t size = SlotText(s, args[0]).size();
    // "hello" with count 2 starts at 5 - 2 = 3 and gives "lo". A count of the full size or more
    // starts at 0, which also keeps the unsigned subtraction from wrapping.
    KeepPart(s, args[0], count < size ? size - count : 0, count);
}

void BuiltinMid(ScriptSession& s, ValueSlot* args) {
    if (!TextArgument(s, args[0])) return;
    const auto start = static_cast<std::size_t>(CheckedCount(s, args[1], 1));
    const bool hasLength = !Omitted(args[2]);
    const auto length = hasLength ? static_cast<std::size_t>(CheckedCount(s, args[2], 0))
                                  : std::string_view::npos;
    // Start counts from 1: "hello" with start 2 and length 3 gives offset 1 and "ell". Without a
    // length, npos takes everything to the end.
    KeepPart(s, args[0], start - 1, length);
}

void BuiltinSpace(ScriptSession& s, ValueSlot* args) {
    const auto count = static_cast<std::size_t>(CheckedCount(s, args[0], 0));
    SetResultText(s, args[0], std::string(count, ' '));
}

void BuiltinStr(ScriptSession& s, ValueSlot* args) {
    ValueSlot& a = args[0];
    // EMPTY counts as the number 0 and so gives " 0".
    if (a.type == VtEmpty) a.setInteger(0);
    if (a.type == VtString) {
        // A plain String is a type mismatch, whereas a Variant holding text is first turned into a
        // number.
        if (!a.isVariant()) RaiseRunError(kErrTypeMismatch);
        TextToNumber(s, a, kWantSmallest);
    }
    // Noted now because ToText changes the slot's type to String.
    const bool date = a.type == VtDate;
    ToText(s, &a);
    const std::string text(SlotText(s, a));
    // The place of the sign is kept for numbers: 42 gives " 42" and -42 gives "-42". Dates get no
    // leading space.
    if (!date && (text.empty() || text[0] != '-')) SetResultText(s, a, " " + text);
}

void BuiltinStrCompare(ScriptSession& s, ValueSlot* args) {
    ValueSlot &a = args[0], &b = args[1];
    // One NULL is enough for a NULL result. Both strings are released first, and the compare
    // argument is not examined.
    if (a.type == VtNull || b.type == VtNull) {
        DropString(s, a);
        DropString(s, b);
        return a.setNull();
    }
    std::int16_t compare =
        Omitted(args[2]) ? static_cast<std::int16_t>(s.textCompareMode) : ArgInteger(s, args[2]);
    // The session's default mode passes through the same check as a given one.
    if (compare != 0 && compare != 1) RaiseRunError(kErrIllegalCall);
    // Both texts are copied out before either string is released, as the comparison runs after the
    // releases.
    const std::string x = ArgText(s, a), y = ArgText(s, b);
    DropString(s, a);
    DropString(s, b);
    a.setInteger(static_cast<std::int16_t>(CompareText(s, x, y, compare == 1)));
    MarkVariant(a);
}

void BuiltinIsEmpty(ScriptSession& s, ValueSlot* args) {
    // The type is read first, since the result overwrites it. True is -1, as in the other tests.
    const bool empty = args[0].type == VtEmpty;
    DropString(s, args[0]);
    args[0].setInteger(empty ? -1 : 0);
}

void BuiltinIsNull(ScriptSession& s, ValueSlot* args) {
    const bool null = args[0].type == VtNull;
    DropString(s, args[0]);
    args[0].setInteger(null ? -1 : 0);
}

void BuiltinIsNumeric(ScriptSession& s, ValueSlot* args) {
    ValueSlot& a = args[0];
    // Values that are neither NULL nor text count as numeric without further checks, EMPTY
    // included.
    bool numeric = a.type != VtNull;
    if (a.type == VtString) {
        const std::string_view text = SlotText(s, a);
        ValueSlot out = MakeEmptySlot();
        // Only whether the parse succeeds matters; the number in out is dropped. The text is a
        // view into the slot's string, so the release has to follow the parse.
        numeric = !text.empty() &&
                  ParseNumericText(&s, text, out, kParseRunTime, kWantSmallest) == kParseOk;
        ReleaseSlotString(s, a);
    }
    a.setInteger(numeric ? -1 : 0);
}

void BuiltinDataType(ScriptSession& s, ValueSlot* args) {
    // Taken before the slot is reused; flags such as the Variant mark are not part of the answer.
    const std::uint8_t type = args[0].type;
    DropString(s, args[0]);
    args[0].setInteger(type);
}

}  // namespace merok::script
