/*
 * Converts script values and user-defined records to bytes and back. Single values are handled by
 * slot type and record members by their kind, and a Variant member goes through the same routines
 * as a Variant variable. Both directions walk a record with ForEachRecordValue, which keeps the
 * order of the bytes the same for writing and reading. Reads pass through Pieces, which tests the
 * limit before it takes bytes from the shared reader. Running out of bytes surfaces as
 * ByteRangeError and is turned into a run error in the two public decode functions.
 */
#include "script/runtime/files/record_codec.h"

#include <cstring>
#include <string>

#include "script/core/script_error.h"
#include "script/core/values/run_error.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/containers/record_layout.h"

namespace merok::script {

namespace {

// The reads of one value: each piece (a scalar, a type word, a length word, a text) longer
// than the limit is error 59, as a RANDOM file's record length bounds every read.
struct Pieces {
    // Held by reference, so a second Pieces made for a Variant member goes on where the first one
    // stopped and the record continues after it.
    merok::ByteReader& r;
    std::size_t limit;

    // Each piece is measured alone, not their sum. With a limit of 10, a counted text of 10 bytes
    // passes: its length word counts 2 and its text 10, although together they take 12.
    void Check(std::size_t n) const {
        if (n > limit) RaiseRunError(kErrBadRecordLength);
    }
    // The comma runs the check before the read, so a piece over the limit gives the record length
    // error even when the bytes would have run out as well.
    std::uint16_t u16() { return Check(2), r.u16(); }
    std::uint32_t u32() { return Check(4), r.u32(); }
    std::uint64_t u64() { return Check(8), r.u64(); }
    std::string str(std::size_t n) { return Check(n), r.str(n); }
};

// 0 means that the type has no fixed-size number form. That includes String, Empty and Null, so
// callers sort those out before they treat 0 as an error.
std::uint32_t ScalarSize(std::uint8_t type) {
    switch (type) {
        case VtInteger:
            return 2;
        case VtLong:
        case VtSingle:
            return 4;
        case VtDouble:
        case VtCurrency:
        case VtDate:
            return 8;
        default:
            return 0;
    }
}

}  // namespace

// A Variant holding the variable-length text "abc" takes 2 + 3 + 2 = 7 bytes: type word, text and
// length word. As a plain String it takes 5, and as a fixed-length String of three characters 3.
std::uint32_t RecordValueSize(const ValueSession& s, const ValueSlot& v, bool variant) {
    std::uint32_t size = variant ? 2 : 0;
    if (v.type == VtEmpty || v.type == VtNull) return variant ? size : 0;
    if (v.type == VtString)
        return size + static_cast<std::uint32_t>(SlotText(s, v).size()) +
               ((v.flags & kSlotFixed) ? 0 : 2);
    const std::uint32_t n = ScalarSize(v.type);
    if (n == 0) RaiseRunError(kErrIllegalCall);
    return size + n;
}

void EncodeRecordValue(ValueSession& s, const ValueSlot& v, bool variant, StringForm form,
                       merok::ByteWriter& w) {
    if (variant) {
        // The type is tested before the type word goes out, so a refused value leaves nothing in
        // the writer.
        if (v.type != VtEmpty && v.type != VtNull && v.type != VtString && ScalarSize(v.type) == 0)
            RaiseRunError(kErrIllegalCall);
        w.u16(v.type);
        // The text of a Variant is counted whatever the caller asked for, because its reader has
        // no other way to learn the length.
        form = StringForm::Counted;
    }
    switch (v.type) {
        case VtEmpty:
        case VtNull:
            if (!variant) RaiseRunError(kErrIllegalCall);
            return;
        case VtInteger:
            w.i16(v.v.i16);
            return;
        case VtLong:
            w.i32(v.v.i32);
            return;
        case VtSingle:
            w.f32(v.v.f32);
            return;
        case VtDouble:
        case VtDate:
            w.f64(v.v.f64);
            return;
        case VtCurrency:
            w.i64(v.v.cy);
            return;
        case VtString: {
            const std::string_view t = SlotText(s, v);
            // A fixed-length String has no length word: the reader takes the length from the
            // variable.
            if (!(v.flags & kSlotFixed) && form == StringForm::Counted)
                w.u16(static_cast<std::uint16_t>(t.size()));
            w.bytes({reinterpret_cast<const std::uint8_t*>(t.data()), t.size()});
            return;
        }
        default:
            RaiseRunError(kErrIllegalCall);
    }
}

// The new value is built in a separate slot and replaces v once all its bytes are read, so an
// error leaves v as it was.
void DecodeRecordValue(ValueSession& s, ValueSlot& v, bool variant, StringForm form,
                       merok::ByteReader& reader, std::size_t limit) {
    Pieces r{reader, limit};
    try {
        std::uint8_t type = v.type;
        if (variant) {
            const std::uint16_t stored = r.u16();
            type = static_cast<std::uint8_t>(stored);
            // The whole 16-bit word is compared, not just the low byte kept in type. A stored
            // 0x0102 is refused instead of passing as type 2.
            if (stored > VtString ||
                (type != VtEmpty && type != VtNull && type != VtString && ScalarSize(type) == 0))
                RaiseRunError(kErrIllegalCall);
            form = StringForm::Counted;
        }
        ValueSlot out = MakeEmptySlot();
        switch (type) {
            case VtEmpty:
                break;
            case VtNull:
                out.setNull();
                break;
            case VtInteger:
                out.setInteger(static_cast<std::int16_t>(r.u16()));
                break;
            case VtLong:
                out.setLong(static_cast<std::int32_t>(r.u32()));
                break;
            case VtSingle: {
                const std::uint32_t bits = r.u32();
                float f;
                std::memcpy(&f, &bits, 4);
                out.setSingle(f);
                break;
            }
            case VtDouble:
            case VtDate: {
                const std::uint64_t bits = r.u64();
                double d;
                std::memcpy(&d, &bits, 8);
                if (type == VtDate)
                    out.setDate(d);
                else
                    out.setDouble(d);
                break;
            }
            case VtCurrency:
                out.setCurrency(static_cast<std::int64_t>(r.u64()));
                break;
            case VtString: {
                // A fixed-length String keeps its buffer and is overwritten in place, so the
                // function returns without replacing the slot. The text is read in full first, and
                // a short read leaves the buffer untouched.
                if (!variant && (v.flags & kSlotFixed)) {
                    const std::size_t n = v.fixedLength();
                    const std::string text = r.str(n);
                    std::memcpy(v.v.ptr, text.data(), n);
                    return;
                }
                // In Plain form the text v holds now sets how many bytes to read, so an empty
                // String reads none. This is why the old text has to live until after this line.
                const std::size_t n = form == StringForm::Counted ? r.u16() : SlotText(s, v).size();
                const std::string text = r.str(n);
                SetSlotText(s, out, text);
                break;
            }
            default:
                RaiseRunError(kErrIllegalCall);
        }
        // The old string has to be released before the assignment overwrites the slot that refers
        // to it.
        if (v.type == VtString && !(v.flags & kSlotFixed)) ReleaseSlotString(s, v);
        v = out;
        // The assignment also replaced the flags, so the Variant mark is set again.
        if (variant) v.markVariant();
    } catch (const merok::ByteRangeError&) {
        RaiseRunError(kErrInputPastEnd);
    }
}

namespace {

// Takes the raw bits of a number member, copied because a member in a packed record need not be
// aligned. Integers are not sign-extended: -1 in two bytes becomes 0xFFFF, and writing it back as
// 16 bits gives the same bytes.
std::uint64_t LoadScalar(const std::uint8_t* at, std::uint16_t size) {
    std::uint16_t v16;
    std::uint32_t v32;
    std::uint64_t v64;
    switch (size) {
        case 2:
            std::memcpy(&v16, at, 2);
            return v16;
        case 4:
            std::memcpy(&v32, at, 4);
            return v32;
        case 8:
            std::memcpy(&v64, at, 8);
            return v64;
        default:
            RaiseRunError(kErrInternal);
    }
}

// The value is narrowed to a variable of the right size before the copy, so the bytes stored do
// not depend on the byte order of the machine.
void StoreScalar(std::uint8_t* at, std::uint16_t size, std::uint64_t v) {
    const auto v16 = static_cast<std::uint16_t>(v);
    const auto v32 = static_cast<std::uint32_t>(v);
    switch (size) {
        case 2:
            std::memcpy(at, &v16, 2);
            break;
        case 4:
            std::memcpy(at, &v32, 4);
            break;
        case 8:
            std::memcpy(at, &v, 8);
            break;
        default:
            RaiseRunError(kErrInternal);
    }
}

// One member, or one element of an array member, of the given kind at `at`.
void EncodeOne(ValueSession& s, RecordMember::Kind kind, const RecordType* nested,
               std::uint16_t size, const std::uint8_t* at, merok::ByteWriter& w) {
    switch (kind) {
        case RecordMember::Variant: {
            // The slot is copied out for reading only. The record still owns a string it refers
            // to, so nothing is released here.
            ValueSlot v;
            std::memcpy(&v, at, sizeof v);
            EncodeRecordValue(s, v, true, StringForm::Counted, w);
            break;
        }
        case RecordMember::String: {
            // The record holds a 32-bit string handle for this member, not the text itself.
            const std::string_view text = StringText(s, LoadU32(at));
            w.u16(static_cast<std::uint16_t>(text.size()));
            w.bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
            break;
        }
        case RecordMember::FixedString:
            w.bytes({at, size});
            break;
        case RecordMember::Scalar: {
            const std::uint64_t v = LoadScalar(at, size);
            if (size == 2)
                w.u16(static_cast<std::uint16_t>(v));
            else if (size == 4)
                w.u32(static_cast<std::uint32_t>(v));
            else
                w.u64(v);
            break;
        }
        case RecordMember::Record:
            EncodeRecord(s, *nested, at, w);
            break;
        default:
            RaiseRunError(kErrIllegalCall);
    }
}

// Declared ahead because DecodeOne and DecodeMembers call each other for nested records.
void DecodeMembers(ValueSession& s, const RecordType& type, std::uint8_t* record, Pieces& r);

void DecodeOne(ValueSession& s, RecordMember::Kind kind, const RecordType* nested,
               std::uint16_t size, std::uint8_t* at, Pieces& r) {
    switch (kind) {
        case RecordMember::Variant: {
            // Decoding starts from a fresh Empty slot, so there is no old string to release. If it
            // fails, the member in the record keeps its zero bytes.
            ValueSlot v = MakeEmptySlot();
            v.markVariant();
            DecodeRecordValue(s, v, true, StringForm::Counted, r.r, r.limit);
            v.flags &= static_cast<std::uint8_t>(~kSlotVariant);  // stored Variants carry no flag
            std::memcpy(at, &v, sizeof v);
            break;
        }
        case RecordMember::String: {
            const std::uint16_t n = r.u16();
            // The text is read before the string is created, so when the bytes run out the member
            // still holds a zero handle.
            StoreU32(at, NewString(s, r.str(n)));
            break;
        }
        case RecordMember::FixedString: {
            const std::string text = r.str(size);
            std::memcpy(at, text.data(), size);
            break;
        }
        case RecordMember::Scalar:
            StoreScalar(at, size, size == 2 ? r.u16() : size == 4 ? r.u32() : r.u64());
            break;
        case RecordMember::Record:
            // Nested members are read with DecodeMembers and not DecodeRecord, which leaves the
            // release after an error to one place, the outermost call.
            DecodeMembers(s, *nested, at, r);
            break;
        default:
            RaiseRunError(kErrIllegalCall);
    }
}

void DecodeMembers(ValueSession& s, const RecordType& type, std::uint8_t* record, Pieces& r) {
    ForEachRecordValue(type,
                       [&](RecordMember::Kind kind, const RecordType* nested, std::uint16_t size,
                           std::size_t at) { DecodeOne(s, kind, nested, size, record + at, r); });
}

}  // namespace

void EncodeRecord(ValueSession& s, const RecordType& type, const std::uint8_t* record,
                  merok::ByteWriter& w) {
    ForEachRecordValue(type,
                       [&](RecordMember::Kind kind, const RecordType* nested, std::uint16_t size,
                           std::size_t at) { EncodeOne(s, kind, nested, size, record + at, w); });
}

// After an error the whole record is released, including members that were not reached. This
// relies on the caller passing zeroed memory, where such members hold no string.
void DecodeRecord(ValueSession& s, const RecordType& type, std::uint8_t* record,
                  merok::ByteReader& reader, std::size_t limit) {
    Pieces r{reader, limit};
    try {
        DecodeMembers(s, type, record, r);
    } catch (const merok::ByteRangeError&) {
        ReleaseRecord(s, type, record);
        RaiseRunError(kErrInputPastEnd);
    } catch (...) {
        // A Variant member that runs out of bytes arrives here, because DecodeRecordValue has
        // already turned its ByteRangeError into a run error.
        ReleaseRecord(s, type, record);
        throw;
    }
}

}  // namespace merok::script
