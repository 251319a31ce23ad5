/*
 * Stores a value cell into a typed target, converting it first when the declared type differs.
 * StoreValue gives the source its own text, converts it through the operator table, then writes by
 * declared type, handing records to CopyRecord and object variables to StoreObjectRef. CopyRecord
 * makes two passes over one layout: CheckRecord raises for what cannot be copied before
 * CopyMembers writes the first byte. Old strings and references are given up after their
 * replacements are in place, which keeps self-assignment working. The session's object hooks are
 * optional and tested for null before use.
 */
#include "script/runtime/interpreter/assignment.h"

#include <cstring>
#include <string>

#include "script/core/values/run_error.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/operators/operators.h"

namespace merok::script {

// The cell only points at the storage and owns nothing. Starting from an EMPTY slot leaves
// kSlotFixed clear, the flag by which StoreValue tells a fixed-length buffer from a string handle.
ValueSlot AssignTarget::Make(void* storage, std::uint8_t declared, std::uint16_t index,
                             std::uint32_t owner) {
    ValueSlot t = MakeEmptySlot();
    t.v.ptr = storage;
    t.type = declared;
    t.aux = index;
    t.extra = owner;
    return t;
}

// The length replaces Make's owner in extra, so a fixed-length target has no owner to look up.
ValueSlot AssignTarget::Fixed(char* buffer, std::uint16_t length) {
    ValueSlot t = Make(buffer, VtString);
    t.flags = kSlotFixed;
    t.extra = length;
    return t;
}

ValueSlot AssignTarget::HostProperty(std::uint32_t object, std::uint32_t owner,
                                     std::uint16_t index) {
    ValueSlot t = MakeEmptySlot();
    t.v.object = object;
    t.type = VtHostProperty;
    t.aux = index;
    t.extra = owner;
    return t;
}

namespace {

// A source that refers to storage it does not own (a fixed-length buffer, an indirect slot)
// becomes a value of its own, so a store never shares a buffer or a string.
void OwnSource(ValueSession& s, ValueSlot& src) {
    // An indirect cell is replaced by what it points to, or by EMPTY for a null pointer. A plain
    // string read that way gets a new handle, because the slot it came from keeps the old one; a
    // fixed-length one is left to the next step.
    if (src.isIndirect()) {
        ValueSlot copy = src.v.ptr ? LoadSlot(src.v.ptr) : MakeEmptySlot();
        if (copy.type == VtString && !(copy.flags & kSlotFixed)) {
            copy.setString(NewString(s, SlotText(s, copy)));
        }
        src = copy;
    }
    if (src.type == VtString && (src.flags & kSlotFixed)) {
        // The Variant flag is saved before setString and put back after it, so the text becomes an
        // owned string without losing that mark.
        std::uint8_t variant = src.flags & kSlotVariant;
        src.setString(NewString(s, SlotText(s, src)));
        src.flags |= variant;
    }
}

bool IsObjectType(std::uint8_t t) {
    return t == VtScriptObject || t == VtHostObject;
}

// Object 0 is nothing even without a hook; isNothing can add other handles that count as nothing.
bool Nothing(const ValueSession& s, std::uint32_t object) {
    return object == 0 || (s.objects.isNothing && s.objects.isNothing(object));
}

// Refuses, before anything is written, a record that cannot be copied.
// A record that cannot be copied raises 157, the number of an instruction not implemented.
void CheckRecord(const RecordType& type, const void* source) {
    const auto* src = static_cast<const unsigned char*>(source);
    for (const RecordMember& m : type.members) {
        switch (m.kind) {
            case RecordMember::Variant: {
                ValueSlot v;
                std::memcpy(&v, src + m.offset, sizeof v);
                // CopyVariantMember duplicates strings and copies other types bit for bit, so type
                // codes above 15 are turned away here.
                if (v.type > 15) RaiseRunError(kErrNotImplemented);
                break;
            }
            case RecordMember::Record:
                // A nested record without a layout stops here, also as an array element, so
                // CopyMembers can follow m.type without a test.
                if (!m.type) RaiseRunError(kErrInternal);
                CheckRecord(*m.type, src + m.offset);
                break;
            case RecordMember::FixedArray:
                for (std::uint16_t i = 0; i < m.elementCount; ++i) {
                    // Each element is checked as a one-member record. Its offset already includes
                    // the array's own, so the recursion gets the whole record's source: with the
                    // array at 10 and 4-byte elements, element 2 lies at 10 + 2 * 4 = 18.
                    RecordMember element{m.elementKind,
                                         static_cast<std::uint16_t>(m.offset + i * m.elementSize),
                                         m.elementSize, m.type};
                    RecordType one{type.size, {element}};
                    if (m.elementKind == RecordMember::FixedArray ||
                        m.elementKind == RecordMember::DynamicArray)
                        RaiseRunError(kErrInternal);
                    CheckRecord(one, source);
                }
                break;
            case RecordMember::DynamicArray:
                RaiseRunError(kErrNotImplemented);
            case RecordMember::Internal:
                RaiseRunError(kErrInternal);
            default:
                break;
        }
    }
}

void CopyVariantMember(ValueSession& s, unsigned char* dst, const unsigned char* src) {
    ValueSlot from, old;
    std::memcpy(&from, src, sizeof from);
    std::memcpy(&old, dst, sizeof old);
    if (from.type == VtString) {
        // The type word is read before setString so that its other bits can be restored around the
        // new handle.
        std::uint16_t word = from.typeWord();
        std::string text(SlotText(s, from));
        from.setString(NewString(s, text));
        from.setTypeWord(
            static_cast<std::uint16_t>(word & ~kTypeWordFixed));  // an owned string now
    }
    std::memcpy(dst, &from, sizeof from);
    ReleaseSlotString(s, old);
}

// The old handle is released last: should both members hold the same one, its text is still there
// while the duplicate is made.
void CopyStringMember(ValueSession& s, unsigned char* dst, const unsigned char* src) {
    StringHandle old = LoadU32(dst);
    StoreU32(dst, NewString(s, StringText(s, LoadU32(src))));
    ReleaseString(s, old);
}

// Relies on CheckRecord having passed the same source; kinds without a copy step fall to the
// default and are left alone.
void CopyMembers(ValueSession& s, const RecordType& type, unsigned char* dst,
                 const unsigned char* src) {
    for (const RecordMember& m : type.members) {
        unsigned char* d = dst + m.offset;
        const unsigned char* f = src + m.offset;
        switch (m.kind) {
            case RecordMember::Variant:
                CopyVariantMember(s, d, f);
                break;
            case RecordMember::String:
                CopyStringMember(s, d, f);
                break;
            case RecordMember::FixedString:
            case RecordMember::Scalar:
                std::memmove(d, f, m.size);
                break;
            case RecordMember::Record:
                CopyMembers(s, *m.type, d, f);
                break;
            case RecordMember::FixedArray:
                for (std::uint16_t i = 0; i < m.elementCount; ++i) {
                    unsigned char* de = d + i * m.elementSize;
                    const unsigned char* fe = f + i * m.elementSize;
                    switch (m.elementKind) {
                        case RecordMember::Record:
                            CopyMembers(s, *m.type, de, fe);
                            break;
                        case RecordMember::String:
                            CopyStringMember(s, de, fe);
                            break;
                        // Variant elements are copied one by one, so their strings are not shared.
                        case RecordMember::Variant:
                            CopyVariantMember(s, de, fe);
                            break;
                        default:
                            std::memmove(de, fe, m.elementSize);
                            break;
                    }
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace

void CopyRecord(ValueSession& s, const RecordType& type, void* destination, const void* source) {
    // Without this return a record stored into itself would duplicate each of its strings, and one
    // with a dynamic array would raise 157.
    if (destination == source) return;
    CheckRecord(type, source);
    CopyMembers(s, type, static_cast<unsigned char*>(destination),
                static_cast<const unsigned char*>(source));
}

void StoreObjectRef(ValueSession& s, ValueSlot* record) {
    ValueSlot& target = record[0];
    ValueSlot& src = record[1];
    std::uint32_t old = LoadU32(target.v.ptr);
    std::uint32_t object = IsObjectType(src.type) || src.type == VtEmpty ? src.v.object : 0;
    if (!IsObjectType(src.type) && src.type != VtEmpty) RaiseRunError(kErrTypeMismatch);
    // Object 0 or a type word of 0 stores nothing, so leftover bits in v.object of an EMPTY cell
    // are never taken for a handle.
    if (object != 0 && src.typeWord() != 0) {
        if (s.objects.fits &&
            !s.objects.fits(object, target.type, TargetOwner(target), target.aux)) {
            // A refused object still costs the variable its old one: it is cleared and the old
            // reference released before the error is raised.
            StoreU32(target.v.ptr, 0);
            if (old && s.objects.release) s.objects.release(old);
            RaiseRunError(kErrTypeMismatch);
        }
        // The new reference is taken before the old one goes. Storing an object into the variable
        // that already holds its only reference moves the count from 1 to 2 and back to 1, never
        // through 0.
        if (s.objects.addRef) s.objects.addRef(object);
    } else {
        object = 0;
    }
    StoreU32(target.v.ptr, object);
    if (old && s.objects.release) s.objects.release(old);
}

void StoreValue(ValueSession& s, ValueSlot* record) {
    ValueSlot& target = record[0];
    ValueSlot& src = record[1];
    const std::uint8_t declared = target.type;
    OwnSource(s, src);
    if (declared == VtEmpty) {
        // A Variant's storage is only 4-byte aligned: it is copied, never bound as a slot.
        ValueSlot old;
        std::memcpy(&old, target.v.ptr, sizeof old);
        // The Variant holds a reference of an object it takes, as an object variable does
        // (the value on the stack holds none); taken before the old one goes.
        if (IsObjectType(src.type) && !src.isIndirect() && src.v.object && s.objects.addRef)
            s.objects.addRef(src.v.object);
        src.flags &= static_cast<std::uint8_t>(~kSlotVariant);
        std::memcpy(target.v.ptr, &src, sizeof src);
        ReleaseSlotString(s, old);
        if (IsObjectType(old.type) && old.v.object && s.objects.release)
            s.objects.release(old.v.object);
        // The string handle now belongs to the Variant; emptying the cell keeps a later release
        // from freeing it there too.
        src.setEmpty();
        return;
    }
    // Types from VtRecord up skip the conversion and are checked in their own cases. The converter
    // works on src in place, so an error it raises leaves the target unwritten.
    if (declared < VtRecord && src.type != declared) {
        OperatorTable[kConvertEntry + declared](s, &src);
        if (src.type == VtNull) RaiseRunError(kErrInvalidNull);  // a DATE target takes no NULL
    }
    void* storage = target.v.ptr;
    switch (declared) {
        case VtInteger:
            std::memcpy(storage, &src.v.i16, 2);
            break;
        case VtLong:
            std::memcpy(storage, &src.v.i32, 4);
            break;
        case VtSingle:
            std::memcpy(storage, &src.v.f32, 4);
            break;
        case VtDouble:
        case VtDate:
            std::memcpy(storage, &src.v.f64, 8);
            break;
        case VtCurrency:
            std::memcpy(storage, &src.v.cy, 8);
            break;
        case VtString:
            if (target.flags & kSlotFixed) {
                std::string_view text = SlotText(s, src);
                const std::size_t n = target.fixedLength();
                // With a length of 5, "ab" gives k = 2 and three blanks of padding, while
                // "abcdefg" gives k = 5, is cut to "abcde" and gets none.
                const std::size_t k = std::min(n, text.size());
                std::memmove(storage, text.data(), k);
                std::memset(static_cast<char*>(storage) + k, ' ', n - k);
                ReleaseSlotString(s, src);
            } else {
                StringHandle old = LoadU32(storage);
                // The handle moves to the variable without copying the text, and src is emptied
                // below so that one owner remains.
                StoreU32(storage, src.v.str);
                ReleaseString(s, old);
            }
            src.setEmpty();
            break;
        case VtRecord: {
            const RecordType* type = s.objects.recordType
                                         ? s.objects.recordType(TargetOwner(target), target.aux)
                                         : nullptr;
            // A target whose layout cannot be found is an internal error; a source that is no
            // record is a type mismatch.
            if (!type || src.type != VtRecord)
                RaiseRunError(type ? kErrTypeMismatch : kErrInternal);
            // The source must be a record of the same TYPE: copying by the target's layout
            // from a smaller record would read past it.
            if (s.objects.recordType(TargetOwner(src), src.aux) != type)
                RaiseRunError(kErrTypeMismatch);
            // The source record keeps its own strings, so the cell is not emptied here as a moved
            // string is.
            CopyRecord(s, *type, storage, src.v.ptr);
            break;
        }
        case VtScriptObject:
        case VtHostObject:
            StoreObjectRef(s, record);  // adds its own reference; the source keeps its one
            break;
        case VtHostProperty: {
            if (Nothing(s, target.v.object)) RaiseRunError(kErrObjectNotSet);
            if (!s.objects.setProperty) RaiseRunError(kErrObjectNotSet);
            s.objects.setProperty(target.v.object, TargetOwner(target), target.aux, src);
            // The cell still holds its string after the hook returns, so it is released here.
            ReleaseSlotString(s, src);
            src.setEmpty();
            break;
        }
        default:
            break;
    }
}

}  // namespace merok::script
