// LSET, RSET and the MID statement: a String variable's bytes rewritten in place. The
// target keeps its length; a fixed-length string is written in its own buffer, any other
// string is replaced by a private copy so that no other holder of it sees the change.
#include <algorithm>
#include <cstring>

#include "script/core/builtin_routines.h"
#include "script/runtime/builtins/builtin_args.h"
#include "script/runtime/interpreter/interpreter.h"

namespace merok::script {

namespace {

// The variable a reference slot names, read as text and written back after an edit.
class TextTarget {
public:
    TextTarget(ScriptSession& s, ValueSlot& ref) : s_(s), ref_(ref) {
        if (!ref.isIndirect() || ref.v.ptr == nullptr || ref.type == VtHostProperty)
            RaiseRunError(kErrIllegalCall);
        if (ref.flags & kSlotFixed) {
            text_.assign(static_cast<const char*>(ref.v.ptr), ref.fixedLength());
        } else if (ref.type == VtString) {
            text_ = StringText(s, Handle());
        } else if (ref.type == VtEmpty) {  // a Variant variable: its content becomes text first
            ValueSlot v = Variant();
            if (v.type != VtString) {
                const std::uint8_t flags = v.flags & kSlotVariant;
                ToText(s, &v);
                v.flags |= flags;
                std::memcpy(ref.v.ptr, &v, sizeof v);
            }
            text_ = SlotText(s, v);
        } else {
            RaiseRunError(kErrIllegalCall);
        }
    }
    std::string& text() { return text_; }
    void Store() {
        if (ref_.flags & kSlotFixed) {
            std::memcpy(ref_.v.ptr, text_.data(), text_.size());
            return;
        }
        const StringHandle copy = NewString(s_, text_);
        if (ref_.type == VtString) {
            const StringHandle old = Handle();
            std::memcpy(ref_.v.ptr, &copy, sizeof copy);
            ReleaseString(s_, old);
        } else {
            ValueSlot v = Variant();
            const StringHandle old = v.v.str;
            v.v.str = copy;
            std::memcpy(ref_.v.ptr, &v, sizeof v);
            ReleaseString(s_, old);
        }
    }

private:
    // A Variant's storage is only 4-byte aligned: its slot is copied in and out.
    ValueSlot Variant() const {
        ValueSlot v;
        std::memcpy(&v, ref_.v.ptr, sizeof v);
        return v;
    }
    StringHandle Handle() const {
        StringHandle h;
        std::memcpy(&h, ref_.v.ptr, sizeof h);
        return h;
    }
    ScriptSession& s_;
    ValueSlot& ref_;
    std::string text_;
};

// The source text of slot `at`, released from its slot.
std::string TakeText(ScriptSession& s, ValueSlot& slot) {
    std::string text = ArgText(s, slot);
    DropString(s, slot);
    slot.setEmpty();
    return text;
}

}  // namespace

void BuiltinLSet(ScriptSession& s, ValueSlot* args) {
    TextTarget target(s, args[0]);
    const std::string source = TakeText(s, args[1]);
    std::string& t = target.text();
    const std::size_t n = std::min(source.size(), t.size());
    std::fill(t.begin() + static_cast<std::ptrdiff_t>(n), t.end(), ' ');
    std::copy_n(source.begin(), n, t.begin());
    target.Store();
}

void BuiltinRSet(ScriptSession& s, ValueSlot* args) {
    TextTarget target(s, args[0]);
    const std::string source = TakeText(s, args[1]);
    std::string& t = target.text();
    if (source.size() < t.size()) {
        const std::size_t blanks = t.size() - source.size();
        std::fill_n(t.begin(), blanks, ' ');
        std::copy(source.begin(), source.end(), t.begin() + static_cast<std::ptrdiff_t>(blanks));
    } else {
        std::copy_n(source.begin(), t.size(), t.begin());
    }
    target.Store();
}

// MID(target, start[, length]) = source, also MIDB.
void BuiltinMidStatement(ScriptSession& s, ValueSlot* args) {
    TextTarget target(s, args[0]);
    std::string& t = target.text();
    const std::int32_t start = ArgLong(s, args[1]);
    if (start < 1 || static_cast<std::size_t>(start) > t.size()) RaiseRunError(kErrIllegalCall);
    std::int32_t length = -1;
    if (!Omitted(args[2])) {
        length = ArgLong(s, args[2]);
        if (length < 1 || length > kBuiltinMaxCount) RaiseRunError(kErrIllegalCall);
    }
    const std::string source = TakeText(s, args[3]);
    std::size_t count = length < 0 ? source.size() : static_cast<std::size_t>(length);
    count = std::min({count, source.size(), t.size() - static_cast<std::size_t>(start - 1)});
    std::copy_n(source.begin(), count, t.begin() + (start - 1));
    target.Store();
}

}  // namespace merok::script
