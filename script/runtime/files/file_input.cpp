// INPUT #, LINE INPUT # and INPUT$: fields and lines read from an open file, stored into
// the variables whose references are on the stack.
#include <string>

#include "script/core/file_routines.h"
#include "script/core/script_error.h"
#include "script/core/values/date_serial.h"
#include "script/core/values/date_text.h"
#include "script/core/values/numeric_text.h"
#include "script/runtime/builtins/builtin_args.h"
#include "script/runtime/files/file_items.h"
#include "script/runtime/files/file_open.h"
#include "script/runtime/files/file_table.h"
#include "script/runtime/interpreter/assignment.h"
#include "script/runtime/operators/operators.h"
#include "zas_file.h"

namespace merok::script {

namespace {

constexpr int kCtrlZ = 26;
constexpr std::uint32_t kReadBlock = 512;

// Character classes of the INPUT # fields; a stop set is an OR of them.
enum FieldClass : unsigned {
    kEnd = 0,
    kBlank = 1,
    kOrdinary = 2,
    kComma = 4,
    kLineFeed = 8,
    kQuote = 16,
    kHash = 32,
};

unsigned ClassOf(int c) {
    switch (c) {
        case ' ':
            return kBlank;
        case ',':
            return kComma;
        case '\n':
            return kLineFeed;
        case '"':
            return kQuote;
        case '#':
            return kHash;
        default:
            return kOrdinary;
    }
}

// Bytes of the file from the position where the statement started, read in blocks.
class FieldReader {
public:
    explicit FieldReader(const OpenFile& f) : f_(f), start_(FilePosition(f)) {}

    // The next byte, or -1 at the end of the file.
    int next() {
        if (at_ == bytes_.size()) {
            if (ended_) return -1;
            const std::string more = ReadFileBytes(f_, kReadBlock);
            if (more.size() < kReadBlock) ended_ = true;
            bytes_ += more;
            if (at_ == bytes_.size()) return -1;
        }
        return static_cast<unsigned char>(bytes_[at_++]);
    }
    void giveBack() { --at_; }

    // Reads one field: characters whose class is in the stop set end it (an ordinary one is
    // stored and given back); a carriage return never ends it and is dropped when line feeds
    // stop; Ctrl-Z or the end of the file answers kEnd.
    unsigned field(unsigned stop, std::string& text) {
        text.clear();
        for (;;) {
            const int c = next();
            if (c < 0 || c == kCtrlZ) return kEnd;
            if (c == '\r') {
                if (!(stop & kLineFeed)) text += '\r';
                continue;
            }
            const unsigned cls = ClassOf(c);
            if (cls == kOrdinary || !(cls & stop)) text += static_cast<char>(c);
            if (cls & stop) {
                if (cls == kOrdinary) giveBack();
                return cls;
            }
        }
    }
    // Passes blanks over and takes one comma or line feed, so that the next variable starts
    // behind the separator.
    void skip() {
        for (;;) {
            const int c = next();
            if (c < 0 || c == kCtrlZ) return;
            if (c == ' ' || c == '\r') continue;
            if (c != ',' && c != '\n') giveBack();
            return;
        }
    }
    // Moves the file behind what was consumed (or back to where the statement started).
    void settle(bool consumed) {
        if (!SeekFile(f_, start_ + (consumed ? static_cast<std::uint32_t>(at_) : 0)))
            RaiseRunError(kErrInternal);
    }

private:
    const OpenFile& f_;
    std::uint32_t start_;
    std::string bytes_;
    std::size_t at_ = 0;
    bool ended_ = false;
};

OpenFile& InputFile(ScriptSession& s, ValueSlot& number) {
    OpenFile& f = OpenFileOf(s, FileNumberArg(s, number));
    if (f.mode != FileInput) RaiseRunError(kErrIllegalForFileMode);
    return f;
}

ValueSlot TextValue(ScriptSession& s, std::string_view text) {
    ValueSlot v = MakeEmptySlot();
    SetSlotText(s, v, text);
    return v;
}

[[noreturn]] void PastEnd() {
    RaiseRunError(kErrInputPastEnd);
}

// A Variant field: EMPTY, a quoted STRING, a #date#, or a number or STRING.
ValueSlot ReadVariant(ScriptSession& s, FieldReader& r) {
    std::string text;
    ValueSlot v = MakeEmptySlot();
    switch (r.field(kHash | kQuote | kLineFeed | kComma | kOrdinary, text)) {
        case kEnd:
            PastEnd();
        case kComma:
        case kLineFeed:
            return v;
        case kQuote:
            if (r.field(kQuote, text) == kEnd) PastEnd();
            r.skip();
            return TextValue(s, text);
        case kHash: {
            if (r.field(kHash, text) == kEnd) PastEnd();
            r.skip();
            double serial = 0;
            if (ParseDateText(s, text, "yyyy-mm-dd hh:mm:ss", 0, serial)) {
                v.setDate(serial);
                return v;
            }
            return TextValue(s, text);
        }
        default: {
            const unsigned end = r.field(kBlank | kComma | kLineFeed, text);
            if (end == kEnd) PastEnd();
            if (end == kBlank) r.skip();
            if (ParseNumericText(&s, text, v, kParseRunTime, kWantSmallest) == 0) return v;
            return TextValue(s, text);
        }
    }
}

// A numeric field of the variable's type; text that is not a number gives 0.
ValueSlot ReadNumber(ScriptSession& s, FieldReader& r, std::uint8_t type) {
    std::string text;
    ValueSlot v = MakeEmptySlot();
    const unsigned first = r.field(kQuote | kComma | kOrdinary, text);
    if (first == kEnd) PastEnd();
    if (first != kComma && r.field(kBlank | kComma | kLineFeed, text) == kBlank) r.skip();
    const int status = ParseNumericText(&s, text, v, kParseRunTime, type);
    if (status == -3) RaiseRunError(kErrOverflow);
    if (status != 0) {
        v.setInteger(0);
        OperatorTable[kConvertEntry + type](s, &v);
    }
    return v;
}

ValueSlot ReadString(ScriptSession& s, FieldReader& r) {
    std::string text;
    switch (r.field(kQuote | kLineFeed | kComma | kOrdinary, text)) {
        case kEnd:
            PastEnd();
        case kLineFeed:
        case kComma:
            return TextValue(s, "");
        case kQuote:
            if (r.field(kQuote, text) == kEnd) PastEnd();
            r.skip();
            return TextValue(s, text);
        default:
            r.field(kQuote | kLineFeed | kComma, text);
            return TextValue(s, text);
    }
}

// A DATE variable reads its field as a Variant would (so "#1995-03-14#" reads back), then
// takes it as a date; a field that is no date gives 0.
ValueSlot ReadDate(ScriptSession& s, FieldReader& r) {
    ValueSlot v = ReadVariant(s, r);
    try {
        ToDate(s, &v);
    } catch (const ScriptException&) {
        ReleaseSlotString(s, v);
        v.setDate(0);
    }
    return v;
}

ValueSlot ReadField(ScriptSession& s, FieldReader& r, const ValueSlot& ref) {
    switch (ref.type) {
        case VtEmpty:
            return ReadVariant(s, r);
        case VtString:
            return ReadString(s, r);
        case VtDate:
            return ReadDate(s, r);
        case VtInteger:
        case VtLong:
        case VtSingle:
        case VtDouble:
        case VtCurrency:
            return ReadNumber(s, r, ref.type);
        default:
            RaiseRunError(kErrIllegalCall);
    }
}

}  // namespace

void FileInputStatement(ScriptThread& t, ValueSlot* a, std::uint8_t count) {
    ScriptSession& s = *t.session;
    OpenFile& f = InputFile(s, a[0]);
    FieldReader r(f);
    try {
        for (std::uint8_t i = 1; i <= count; ++i) {
            CheckFileTarget(a[i]);
            StoreThroughReference(s, a[i], ReadField(s, r, a[i]));
        }
    } catch (...) {
        try {
            r.settle(false);
        } catch (...) {
        }
        throw;
    }
    r.settle(true);
}

void FileLineInput(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    ScriptSession& s = *t.session;
    if (a[1].type == VtHostProperty) RaiseRunError(kErrIllegalCall);
    OpenFile& f = InputFile(s, a[0]);
    CheckFileTarget(a[1]);
    FieldReader r(f);
    std::string line;
    int c = r.next();
    if (c < 0) PastEnd();
    for (; c >= 0; c = r.next()) {
        if (c == '\r') {
            const int after = r.next();
            if (after == '\n') break;
            if (after >= 0) r.giveBack();
        }
        line += static_cast<char>(c);
    }
    ValueSlot v = TextValue(s, line);
    StoreThroughReference(s, a[1], v);
    r.settle(true);
}

void FileInputBytes(ScriptThread& t, ValueSlot* a, std::uint8_t) {
    ScriptSession& s = *t.session;
    const std::int32_t count = ArgLong(s, a[0]);
    OpenFile& f = OpenFileOf(s, FileNumberArg(s, a[1]));
    const std::string bytes = InputFromFile(count, f.mode, [&](void* buf, std::uint16_t n) {
        return ZASFMREAD(FileService(), f.handle, buf, n);
    });
    SetResultText(s, a[0], bytes);
}

}  // namespace merok::script
