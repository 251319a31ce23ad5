// PUT and GET: a variable's bytes at a record (RANDOM) or byte position (BINARY).
#include <cstring>
#include <string>
#include <vector>

#include "merok/bytes.h"
#include "script/core/file_routines.h"
#include "script/core/script_error.h"
#include "script/core/values/run_error.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/builtins/builtin_args.h"
#include "script/runtime/containers/record_layout.h"
#include "script/runtime/files/file_open.h"
#include "script/runtime/files/file_table.h"
#include "script/runtime/files/record_codec.h"
#include "script/runtime/interpreter/assignment.h"

namespace merok::script {

namespace {

struct Placed {
    OpenFile* file;
    std::uint32_t offset;  // where the bytes go or come from
};

// The file checks and the position of PUT and GET.
Placed Place(ScriptSession& s, ValueSlot* a) {
    OpenFile& f = OpenFileOf(s, FileNumberArg(s, a[0]));
    if (f.mode != FileRandom && f.mode != FileBinary) RaiseRunError(kErrIllegalForFileMode);
    if (a[2].type != VtRecord)
        CheckFileTarget(a[2]);
    else if (!a[2].isIndirect() || !a[2].v.ptr || (a[2].flags & (kSlotArray | kSlotList)))
        RaiseRunError(kErrIllegalCall);
    std::int64_t offset = 0;
    if (Omitted(a[1])) {
        offset = FilePosition(f);
        if (f.mode == FileRandom) offset = offset / f.record_length * f.record_length;
    } else {
        const std::int64_t n = ArgLong(s, a[1]);
        if (n < 1) RaiseRunError(kErrBadRecordNumber);
        offset = f.mode == FileRandom ? (n - 1) * f.record_length : n - 1;
    }
    if (offset > 0x7FFFFFFF) RaiseRunError(kErrBadRecordNumber);
    return {&f, static_cast<std::uint32_t>(offset)};
}

// The value the reference names, borrowed (no string reference taken).
ValueSlot Referenced(const ValueSlot& ref) {
    ValueSlot v = MakeEmptySlot();
    const void* p = ref.v.ptr;
    switch (ref.type) {
        case VtEmpty:
            std::memcpy(&v, p, sizeof v);
            break;
        case VtInteger:
            std::memcpy(&v.v.i16, p, 2);
            v.type = VtInteger;
            break;
        case VtLong:
        case VtSingle:
            std::memcpy(&v.v.i32, p, 4);
            v.type = ref.type;
            break;
        case VtDouble:
        case VtCurrency:
        case VtDate:
            std::memcpy(&v.v.f64, p, 8);
            v.type = ref.type;
            break;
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
        default:
            RaiseRunError(kErrIllegalCall);
    }
    return v;
}

StringForm FormIn(const OpenFile& f) {
    return f.mode == FileRandom ? StringForm::Counted : StringForm::Plain;
}

// A RANDOM file's record length bounds every piece GET reads (59).
std::size_t PieceLimit(const OpenFile& f) {
    return f.mode == FileRandom ? f.record_length : SIZE_MAX;
}

void MoveTo(const OpenFile& f, std::uint32_t offset) {
    if (!SeekFile(f, offset)) RaiseRunError(kErrInternal);
}

// RANDOM files move to the start of the next record; BINARY ones stay behind the bytes.
void Advance(const OpenFile& f, std::uint32_t offset, std::size_t bytes) {
    MoveTo(f, f.mode == FileRandom ? (offset / f.record_length + 1) * f.record_length
                                   : offset + static_cast<std::uint32_t>(bytes));
}

// Writes the encoded bytes at the offset and moves behind them (RANDOM: to the next record).
void WriteAt(const OpenFile& f, std::uint32_t offset, const merok::ByteWriter& w) {
    MoveTo(f, offset);
    const auto& bytes = w.data();
    WriteFileBytes(f, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    Advance(f, offset, bytes.size());
}

constexpr std::size_t kNothingRead = SIZE_MAX;

// Reads the value at the file's position with `decode`, starting from one record length of
// bytes; a value that runs on past them reads on, one record length at a time, until the file
// ends (62). Answers the bytes consumed, or kNothingRead when the file has no bytes there.
// `decode` leaves the variable as it was when it fails.
template <class Decode>
std::size_t ReadValue(const OpenFile& f, Decode&& decode) {
    std::string bytes = ReadFileBytes(f, f.record_length);
    if (bytes.empty()) return kNothingRead;
    for (;;) {
        merok::ByteReader r(bytes.data(), bytes.size());
        try {
            decode(r);
            return r.pos();
        } catch (const ScriptException& e) {
            const bool more =
                RunErrorNumberOf(e) == kErrInputPastEnd && bytes.size() % f.record_length == 0;
            if (!more) throw;
            const std::string next = ReadFileBytes(f, f.record_length);
            if (next.empty()) throw;
            bytes += next;
        }
    }
}

void PutRecord(ScriptSession& s, const ValueSlot& ref, const Placed& at) {
    const OpenFile& f = *at.file;
    const RecordType& type = RecordLayoutOf(s, ref.extra, ref.aux);
    merok::ByteWriter w;
    EncodeRecord(s, type, static_cast<const std::uint8_t*>(ref.v.ptr), w);
    if (f.mode == FileRandom && w.size() > f.record_length) RaiseRunError(kErrBadRecordLength);
    WriteAt(f, at.offset, w);
}

// The record is read into a copy of its own and replaces the variable's members only once
// all of it has been read.
void GetRecord(ScriptSession& s, const ValueSlot& ref, const Placed& at) {
    const OpenFile& f = *at.file;
    const RecordType& type = RecordLayoutOf(s, ref.extra, ref.aux);
    if (f.mode == FileRandom && type.size > f.record_length) RaiseRunError(kErrBadRecordLength);
    MoveTo(f, at.offset);
    std::vector<std::uint8_t> copy(type.size);
    const std::size_t used = ReadValue(f, [&](merok::ByteReader& r) {
        std::fill(copy.begin(), copy.end(), 0);
        DecodeRecord(s, type, copy.data(), r, PieceLimit(f));
    });
    if (used == kNothingRead)
        return MoveTo(f, at.offset);  // nothing read: variable and position kept
    auto* record = static_cast<std::uint8_t*>(ref.v.ptr);
    ReleaseRecord(s, type, record);
    std::memcpy(record, copy.data(), copy.size());
    Advance(f, at.offset, used);
}

}  // namespace

void FilePut(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    ScriptSession& s = *t.session;
    const Placed at = Place(s, a);
    if (a[2].type == VtRecord) return PutRecord(s, a[2], at);
    const OpenFile& f = *at.file;
    const ValueSlot v = Referenced(a[2]);
    const bool variant = a[2].type == VtEmpty;
    if (f.mode == FileRandom && RecordValueSize(s, v, variant) > f.record_length)
        RaiseRunError(kErrBadRecordLength);
    merok::ByteWriter w;
    EncodeRecordValue(s, v, variant, FormIn(f), w);
    WriteAt(f, at.offset, w);
}

void FileGet(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    ScriptSession& s = *t.session;
    const Placed at = Place(s, a);
    if (a[2].type == VtRecord) return GetRecord(s, a[2], at);
    const OpenFile& f = *at.file;
    const bool variant = a[2].type == VtEmpty;
    MoveTo(f, at.offset);
    ValueSlot got = MakeEmptySlot();
    const std::size_t used = ReadValue(f, [&](merok::ByteReader& r) {
        // The value as it stands gives the shape to read (a plain string its length).
        ValueSlot shape = variant ? MakeEmptySlot() : Referenced(a[2]);
        if (shape.type == VtString && !(shape.flags & kSlotFixed)) AddRefString(s, shape.v.str);
        try {
            DecodeRecordValue(s, shape, variant, FormIn(f), r, PieceLimit(f));
        } catch (...) {
            ReleaseSlotString(s, shape);
            throw;
        }
        got = shape;
    });
    if (used == kNothingRead)
        return MoveTo(f, at.offset);  // nothing read: variable and position kept
    if (!(got.flags & kSlotFixed)) StoreThroughReference(s, a[2], got);
    Advance(f, at.offset, used);
}

}  // namespace merok::script
