// PUT and GET: a variable's bytes at a record (RANDOM) or byte position (BINARY).
#include <cstring>
#include <string>

#include "compiler/script_error.h"
#include "merok/bytes.h"
#include "runtime/assignment.h"
#include "runtime/builtin_args.h"
#include "runtime/file_open.h"
#include "runtime/file_routines.h"
#include "runtime/file_table.h"
#include "runtime/record_codec.h"
#include "runtime/run_error.h"
#include "runtime/value_strings.h"

namespace merok::script {

namespace {

struct Placed {
    OpenFile* file;
    std::uint32_t offset;  // where the bytes go or come from
};

// The file checks and the position of PUT and GET.
Placed Place(ScriptSession& s, ValueSlot* a) {
    OpenFile& f = OpenFileOf(s, FileNumberArg(s, a[0]));
    if (f.mode != FileRandom && f.mode != FileBinary) RaiseRunError(ErrIllegalForFileMode);
    CheckFileTarget(a[2]);
    std::int64_t offset = 0;
    if (Omitted(a[1])) {
        offset = FilePosition(f);
        if (f.mode == FileRandom) offset = offset / f.record_length * f.record_length;
    } else {
        const std::int64_t n = ArgLong(s, a[1]);
        if (n < 1) RaiseRunError(ErrBadRecordNumber);
        offset = f.mode == FileRandom ? (n - 1) * f.record_length : n - 1;
    }
    if (offset > 0x7FFFFFFF) RaiseRunError(ErrBadRecordNumber);
    return {&f, static_cast<std::uint32_t>(offset)};
}

// The value the reference names, borrowed (no string reference taken).
ValueSlot Referenced(const ValueSlot& ref) {
    ValueSlot v = MakeEmptySlot();
    const void* p = ref.v.ptr;
    switch (ref.type) {
    case VtEmpty: std::memcpy(&v, p, sizeof v); break;
    case VtInteger: std::memcpy(&v.v.i16, p, 2); v.type = VtInteger; break;
    case VtLong:
    case VtSingle: std::memcpy(&v.v.i32, p, 4); v.type = ref.type; break;
    case VtDouble:
    case VtCurrency:
    case VtDate: std::memcpy(&v.v.f64, p, 8); v.type = ref.type; break;
    case VtString:
        v.type = VtString;
        if (ref.flags & kSlotFixed) {
            v.v.ptr = ref.v.ptr;
            v.flags = kSlotFixed;
            v.extra = ref.extra;
        } else {
            std::memcpy(&v.v.str, p, 4);
        }
        break;
    default: RaiseRunError(ErrIllegalCall);
    }
    return v;
}

StringForm FormIn(const OpenFile& f) { return f.mode == FileRandom ? StringForm::Counted : StringForm::Plain; }

void MoveTo(const OpenFile& f, std::uint32_t offset) {
    if (!SeekFile(f, offset)) RaiseRunError(ErrInternal);
}

// RANDOM files move to the start of the next record; BINARY ones stay behind the bytes.
void Advance(const OpenFile& f, std::uint32_t offset, std::size_t bytes) {
    MoveTo(f, f.mode == FileRandom ? (offset / f.record_length + 1) * f.record_length
                                   : offset + static_cast<std::uint32_t>(bytes));
}

}  // namespace

void FilePut(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    ScriptSession& s = *t.session;
    const Placed at = Place(s, a);
    const OpenFile& f = *at.file;
    const ValueSlot v = Referenced(a[2]);
    const bool variant = a[2].type == VtEmpty;
    if (f.mode == FileRandom && RecordValueSize(s, v, variant) > f.record_length) RaiseRunError(ErrBadRecordLength);
    merok::ByteWriter w;
    EncodeRecordValue(s, v, variant, FormIn(f), w);
    MoveTo(f, at.offset);
    const auto& bytes = w.data();
    WriteFileBytes(f, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    Advance(f, at.offset, bytes.size());
}

void FileGet(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    ScriptSession& s = *t.session;
    const Placed at = Place(s, a);
    const OpenFile& f = *at.file;
    const bool variant = a[2].type == VtEmpty;
    MoveTo(f, at.offset);
    std::string bytes = ReadFileBytes(f, f.record_length);
    if (bytes.empty()) return MoveTo(f, at.offset);  // nothing read: variable and position kept
    for (;;) {
        // The value as it stands gives the shape to read (a plain string its length).
        ValueSlot shape = variant ? MakeEmptySlot() : Referenced(a[2]);
        if (shape.type == VtString && !(shape.flags & kSlotFixed)) AddRefString(s, shape.v.str);
        merok::ByteReader r(bytes.data(), bytes.size());
        try {
            DecodeRecordValue(s, shape, variant, FormIn(f), r);
        } catch (const ScriptException& e) {
            ReleaseSlotString(s, shape);
            // A BINARY value may go on behind the first block.
            const bool more = f.mode == FileBinary && RunErrorNumberOf(e) == ErrInputPastEnd &&
                              bytes.size() % f.record_length == 0;
            if (!more) throw;
            const std::string next = ReadFileBytes(f, f.record_length);
            if (next.empty()) throw;
            bytes += next;
            continue;
        }
        if (!(shape.flags & kSlotFixed)) StoreThroughReference(s, a[2], shape);
        return Advance(f, at.offset, r.pos());
    }
}

}  // namespace merok::script
