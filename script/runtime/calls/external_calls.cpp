// DECLARE ... LIB procedures and library methods: the argument slots become the machine
// arguments of the entry (conventions in include/zsi_native.h), the entry is called through
// libffi (loaded at the first call), the result comes back into the result slot and the
// by-reference arguments are copied back into the script's variables.
#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "script/core/data_types.h"
#include "script/core/linker.h"
#include "script/core/symbol_records.h"
#include "script/core/values/conversions.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/calls/ffi_library.h"
#include "script/runtime/calls/host_calls.h"
#include "script/runtime/calls/native_library.h"
#include "script/runtime/containers/array_ops.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/objects/host_registration.h"
#include "zsi_native.h"

namespace merok::script {
namespace {

constexpr std::size_t kMaxVariablePart = 31;

// Storage of one machine argument; kept in a deque so addresses stay put.
struct Cell {
    // The fields are separate members, not a union, because some paths use two at once, such as
    // temp for a converted value and ptr for its address.
    std::int16_t i16 = 0;
    std::int32_t i32 = 0;
    std::int64_t i64 = 0;
    float f32 = 0;
    double f64 = 0;
    std::uint32_t key = 0;
    void* ptr = nullptr;
    ZSIVALUESLOT slot{};
    ValueSlot temp{};
    ZSISTRINGDESC desc{};
    ZSIOBJECTREF ref{};
    ZSIARRAYREF array{};
    ZSIARRAYDESC bounds{};
};

// The data type (0 Variant .. 6 String, 9 host object) a value has; 0xFF for none.
std::uint8_t DataTypeOfValue(const ValueSlot& v) {
    if (v.type == VtHostObject) return kDtNamed;
    // Dates are left out, so a Date has no data type here and is refused wherever the type is
    // taken from the value.
    if (v.type == VtEmpty || v.type == VtNull ||
        (v.type >= VtInteger && v.type <= VtString && v.type != VtDate))
        return DataTypeOfValueType(v.type);
    return 0xFF;
}

// Both tests are needed: kDtNamed alone also covers named types that are not host classes.
bool IsHostObjectType(std::uint16_t tw) {
    return (tw & 0xFF) == kDtNamed && (tw & kTwHostClass);
}

// State of one call. The Pass functions push a libffi type, a value address and a signature letter
// in step. Work queued in after_ runs once the entry has returned and copies changes back; work in
// cleanup_ waits for the destructor, so it also covers arguments prepared for a call that did not
// take place.
class ExternalCall {
public:
    ExternalCall(ScriptThread& t, ScriptModule& m, std::uint16_t symbol)
        : t_(t), s_(*t.session), m_(m), symbol_(symbol) {}
    // Releases run in reverse order of registration, after the steps in after_ that still read the
    // same strings and temporaries.
    ~ExternalCall() {
        for (auto it = cleanup_.rbegin(); it != cleanup_.rend(); ++it) (*it)();
    }

    // The order matters: the entry is bound first, so a missing procedure fails before the
    // arguments touch script variables. Then come the object key, the declared arguments, the
    // variable part, the result buffer, the signature check, the call itself, the copy-backs and
    // last the result.
    void Run(ValueSlot* result, ValueSlot* args, std::uint16_t argc, const std::uint32_t* object) {
        const std::uint8_t kind = m_.symbols.u8(symbol_ + 1u) & kProcCallKindMask;
        TypeEntry res;
        // Entry 0 of the type list is the result; parameter i is entry i + 1.
        if (!TypeListEntry(m_, symbol_, 0, res)) RaiseRunError(kErrCompiler);
        const std::uint8_t rdt = res.type & 0xFF;
        const bool named = (res.type & kTwNamedMask) != 0;
        // Kind 3 returns these three types through a buffer whose address is its last argument.
        // Kinds 1 and 2 refuse them, and other kinds return them directly.
        const bool buffered =
            !named && (rdt == kDtVariant || rdt == kDtCurrency || rdt == kDtString);
        if ((kind == 1 || kind == 2) && buffered) RaiseRunError(kErrReturnType);
        void* entry = BindExternalEntry(m_, symbol_);
        if (!entry) RaiseRunError(kErrExternalFunctionNotFound);
        ffi_ = Ffi();
        if (!ffi_) RaiseRunError(kErrDllLoad);
        const std::uint16_t params = m_.symbols.u16(symbol_ + sym::kExternalParams);

        if (object) Pass(ffi_->uint32, &NewCell().key, 'o')->key = *object;
        std::uint16_t i = 0;
        // Kind 3 stops at the declared parameters and leaves the rest to VariablePart. The other
        // kinds pass surplus arguments too, by value and in their own type. With 2 parameters and
        // 4 arguments, kind 3 passes 2 here and the others 4.
        for (; i < argc && (i < params || kind != 3); ++i) {
            TypeEntry p{};
            const bool declared = i < params;
            if (declared && !TypeListEntry(m_, symbol_, static_cast<std::uint16_t>(i + 1), p))
                RaiseRunError(kErrCompiler);
            Argument(args[i], p, declared);
        }
        if (i < params && argc < params) RaiseRunError(kErrBadArgument);
        Cell* rbuf = nullptr;
        if (kind == 3) {
            VariablePart(args + i, static_cast<std::uint16_t>(argc - i));
            if (buffered) {
                // A deque keeps references to its elements valid when it grows at the end, so rbuf
                // survives the second NewCell.
                rbuf = &NewCell();
                Pass(ffi_->pointer, &(NewCell().ptr = &rbuf->slot), 'p');
            }
        }
        // Must come before Check, because it sets the result letter that Check compares.
        ffi_type* rtype = ResultType(res, rbuf != nullptr);
        Check(kind == 3);
        ffi_cif cif;
        // The cif keeps a pointer to the type array, so types_ must not change between here and
        // the call.
        if (ffi_->prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(types_.size()), rtype,
                         types_.data()) != FFI_OK)
            RaiseRunError(kErrBadArgument);
        // libffi stores an integer result narrower than ffi_arg as a whole ffi_arg, so the buffer
        // has to be larger than the declared type.
        alignas(16) unsigned char rvalue[32] = {};
        ffi_->call(&cif, FFI_FN(entry), rvalue, values_.data());
        // The copy-backs run in the order they were queued and before TakeResult, so variables are
        // already updated if the result is refused.
        for (auto& f : after_) f();
        if (result)
            TakeResult(res, rbuf ? reinterpret_cast<unsigned char*>(&rbuf->slot) : rvalue,
                       rbuf != nullptr, *result);
    }

private:
    // A new cell starts zeroed and stays at its address until the call object goes, which values_
    // and the queued lambdas rely on.
    Cell& NewCell() { return cells_.emplace_back(); }
    // value is the address of the argument's storage, not the argument itself, and must stay valid
    // until the call. The newest cell is returned so that callers can write Pass(type,
    // &NewCell().i16, 'h')->i16 = x; the returned pointer is of no use when value lies in an older
    // cell.
    Cell* Pass(ffi_type* type, void* value, char code) {
        types_.push_back(type);
        values_.push_back(value);
        codes_ += code;
        return cells_.empty() ? nullptr : &cells_.back();
    }

    // The value a slot stands for, read through a reference (no reference is taken).
    ValueSlot Referenced(const ValueSlot& a) {
        if (!a.isIndirect()) return a;
        ValueSlot v = MakeEmptySlot();
        if (!a.v.ptr) RaiseRunError(kErrObjectNotSet);
        // A fixed-length string has no handle, so the result only tells its type, with handle 0.
        // Code that needs the bytes has to read the buffer through the original slot.
        if (a.flags & kSlotFixed) {
            v.setString(0);
            return v;
        }
        // A reference of type VtEmpty points to a whole Variant slot, which brings its own type
        // along.
        if (a.type == VtEmpty) {
            std::memcpy(&v, a.v.ptr, sizeof v);
            return v;
        }
        const auto* p = static_cast<const std::uint8_t*>(a.v.ptr);
        switch (a.type) {
            case VtInteger:
                std::memcpy(&v.v.i16, p, 2);
                break;
            case VtLong:
            case VtSingle:
            case VtString:
            case VtHostObject:
            case VtScriptObject:
                // Strings and objects are 4-byte handles, so they are copied like a Long. The
                // caller gets the handle without a reference of its own.
                std::memcpy(&v.v.i32, p, 4);
                break;
            case VtDouble:
            case VtCurrency:
            case VtDate:
                std::memcpy(&v.v.f64, p, 8);
                break;
            case VtRecord:
                // A record's value is its address; its fields are not copied.
                v.v.ptr = a.v.ptr;
                break;
            default:
                RaiseRunError(kErrBadArgument);
        }
        v.type = a.type;
        v.aux = a.aux;
        v.extra = a.extra;
        return v;
    }

    // The value converted to a scalar data type (1 to 5) in a cell.
    void PassScalar(const ValueSlot& value, std::uint8_t dt) {
        ValueSlot v = value;
        // The conversions rewrite v in place, so v takes its own reference to a string first and
        // the argument's slot keeps the one it has.
        if (v.type == VtString) AddRefString(s_, v.v.str);
        v.flags = 0;
        switch (dt) {
            case kDtInteger:
                ToInteger(s_, &v);
                Pass(ffi_->sint16, &NewCell().i16, 'h')->i16 = v.v.i16;
                break;
            case kDtLong:
                ToLong(s_, &v);
                Pass(ffi_->sint32, &NewCell().i32, 'l')->i32 = v.v.i32;
                break;
            case kDtSingle:
                ToSingle(s_, &v);
                Pass(ffi_->float_type, &NewCell().f32, 'f')->f32 = v.v.f32;
                break;
            case kDtDouble:
                ToDouble(s_, &v);
                Pass(ffi_->double_type, &NewCell().f64, 'd')->f64 = v.v.f64;
                break;
            default:
                ToCurrency(s_, &v);
                Pass(ffi_->sint64, &NewCell().i64, 'c')->i64 = v.v.cy;
                break;
        }
    }

    // Gives 0 when the handle does not lead to a host object; dynamic_cast turns a null pointer
    // into null.
    std::uint32_t KeyOf(const ValueSlot& v) {
        auto* cell = dynamic_cast<HostObjectCell*>(s_.objects_rt->find(v.v.object));
        return cell ? cell->context.key : 0;
    }

    // A private copy of a string the procedure may change in place.
    StringHandle PrivateCopy(StringHandle h) {
        const std::string_view text = StringText(s_, h);
        return AllocRunString(text.data(), static_cast<std::int32_t>(text.size()), s_.strings);
    }

    // Host objects travel as their key, and an Empty value as key 0. Text is handed on as the
    // original slot a, because PassTextByValue replaces the string held there, while the other
    // cases work on the value v.
    void PassByValue(ValueSlot& a, std::uint8_t dt, bool hostObject) {
        const ValueSlot v = Referenced(a);
        if (hostObject || (dt == kDtNamed && v.type == VtHostObject)) {
            if (v.type != VtHostObject && v.type != VtEmpty) RaiseRunError(kErrBadArgument);
            Pass(ffi_->uint32, &NewCell().key, 'o')->key =
                v.type == VtHostObject ? KeyOf(v) : 0;
            return;
        }
        switch (dt) {
            case kDtString:
                return PassTextByValue(a);
            case kDtVariant: {
                Cell& c = NewCell();
                // The slot's bytes go as they are, including a string handle, for which no extra
                // reference is taken.
                std::memcpy(&c.slot, &v, sizeof v);
                Pass(&ffi_->variant, &c.slot, 'V');
                return;
            }
            case kDtInteger:
            case kDtLong:
            case kDtSingle:
            case kDtDouble:
            case kDtCurrency:
                if (v.type == VtRecord || v.type == VtScriptObject || v.type == VtHostObject ||
                    v.type == VtDate)
                    RaiseRunError(kErrBadArgument);
                return PassScalar(v, dt);
            default:
                RaiseRunError(kErrBadArgument);
        }
    }

    // Passes a writable char* to a text that nobody else holds. What the entry changes in place
    // therefore shows up in the script's variable, although the parameter is by value, and other
    // holders of the same string keep the old text.
    void PassTextByValue(ValueSlot& a) {
        Cell& c = NewCell();
        if (a.isIndirect() && (a.flags & kSlotFixed)) {
            // A fixed-length string: a copy, whose bytes go back into the buffer afterwards.
            auto* buffer = static_cast<char*>(a.v.ptr);
            const std::uint16_t length = a.fixedLength();
            const StringHandle copy = AllocRunString(buffer, length, s_.strings);
            cleanup_.push_back([this, copy] { ReleaseString(s_, copy); });
            // Runs before cleanup_ releases the copy. The smaller of the two lengths is copied, so
            // the buffer is not overrun and a shorter text leaves its tail as it was.
            after_.push_back([this, copy, buffer, length] {
                std::memcpy(buffer, s_.strings.Text(copy),
                            std::min<std::size_t>(length, RunStringLength(copy, s_.strings)));
            });
            c.ptr = s_.strings.MutableText(copy);
        } else if (a.isIndirect()) {
            // A reference to a Variant variable fails here even when it holds a string, since its
            // storage is a slot and not a bare handle.
            if (a.type != VtString) RaiseRunError(kErrBadArgument);
            // A variable's string: the variable takes a private copy, which is passed.
            StringHandle old;
            std::memcpy(&old, a.v.ptr, 4);
            const StringHandle copy = PrivateCopy(old);
            // The new handle is stored before the old one is released, so the variable does not
            // hold a released string in between.
            std::memcpy(a.v.ptr, &copy, 4);
            ReleaseString(s_, old);
            c.ptr = s_.strings.MutableText(copy);
        } else {
            if (a.type != VtString) RaiseRunError(kErrBadArgument);
            const StringHandle copy = PrivateCopy(a.v.str);
            ReleaseString(s_, a.v.str);
            // The copy stays in the argument's slot, which now owns it in place of the old string.
            a.v.str = copy;
            c.ptr = s_.strings.MutableText(copy);
        }
        Pass(ffi_->pointer, &c.ptr, 's');
    }

    // Describes the text by pointer and length in a ZSISTRINGDESC. There are three cases: a
    // fixed-length buffer, a variable's string and a temporary, and they differ in how changes get
    // back to the script.
    void PassDescriptor(ValueSlot& a) {
        Cell& c = NewCell();
        ZSISTRINGDESC& d = c.desc;
        d.session = s_.handle;
        d.type = ZSI_DESC_TEMPORARY;
        const bool marked = (a.flags & kSlotByValue) != 0;
        if (a.isIndirect() && (a.flags & kSlotFixed)) {
            auto* buffer = static_cast<char*>(a.v.ptr);
            const std::uint16_t length = a.fixedLength();
            d.type |= ZSI_DESC_VARIABLE;
            d.flags = ZSI_DESC_VARIABLE;
            // Marked by value, the entry works on a copy whose bytes are put back afterwards.
            // Unmarked, it gets the variable's own buffer and its writes land there at once.
            if (marked) {
                const StringHandle copy = AllocRunString(buffer, length, s_.strings);
                cleanup_.push_back([this, copy] { ReleaseString(s_, copy); });
                after_.push_back([this, copy, buffer, length] {
                    std::memcpy(buffer, s_.strings.Text(copy),
                                std::min<std::size_t>(length, RunStringLength(copy, s_.strings)));
                });
                d.text = s_.strings.MutableText(copy);
            } else {
                d.flags |= ZSI_DESC_FIXED;
                d.text = buffer;
            }
            d.length = length;
        } else if (a.isIndirect()) {
            // The variable's text, made private first so no other holder sees the changes.
            StringHandle old;
            std::memcpy(&old, a.v.ptr, 4);
            const StringHandle mine = PrivateCopy(old);
            std::memcpy(a.v.ptr, &mine, 4);
            ReleaseString(s_, old);
            d.type |= ZSI_DESC_VARIABLE;
            d.flags = ZSI_DESC_VARIABLE;
            d.text = s_.strings.MutableText(mine);
            d.length = RunStringLength(mine, s_.strings);
            void* storage = a.v.ptr;
            // If the entry left d.text alone, its edits are already in the variable's string. If
            // it set another pointer, that text becomes a new run-time string. The handle to
            // release is read from the variable again, not assumed to be mine.
            after_.push_back([this, &d, storage, mine] {
                if (d.text == s_.strings.MutableText(mine)) return;
                const StringHandle now = ToRunString(s_.strings, d.text);
                StringHandle held;
                std::memcpy(&held, storage, 4);
                std::memcpy(storage, &now, 4);
                ReleaseString(s_, held);
            });
        } else {
            // A temporary: released after the call, the slot emptied.
            const StringHandle mine = PrivateCopy(a.v.str);
            ReleaseString(s_, a.v.str);
            a.v.str = mine;
            d.text = s_.strings.MutableText(mine);
            d.length = RunStringLength(mine, s_.strings);
            ValueSlot* slot = &a;
            // The release waits until after the call because d.text points into this string.
            after_.push_back([this, slot] { ReleaseSlot(s_, *slot); });
        }
        // libffi wants the address of each argument's value, so a pointer argument needs a second
        // cell that holds the pointer itself.
        Pass(ffi_->pointer, &(NewCell().ptr = &d), 'S');
    }

    // The entry gets a ZSIOBJECTREF and may change its key. For a variable, the queued step turns
    // a new key into an object handle; for a temporary nothing is copied back.
    void PassObjectReference(ValueSlot& a, const TypeEntry& p) {
        Cell& c = NewCell();
        ZSIOBJECTREF& r = c.ref;
        const ValueSlot v = Referenced(a);
        auto* cell = v.type == VtHostObject
                         ? dynamic_cast<HostObjectCell*>(s_.objects_rt->find(v.v.object))
                         : nullptr;
        r.key = cell ? cell->context.key : 0;
        r.session = s_.handle;
        const HostClassInfo* cls = nullptr;
        // The declared class comes first, then the class recorded in the slot through its module
        // and symbol. A live object's own class id still takes precedence over both in class_id.
        if (IsHostObjectType(p.type))
            cls =
                (p.type & kTwClassId) ? HostClassById(s_, p.second) : HostClassOf(s_, m_, p.second);
        if (ScriptModule* vm = cls ? nullptr : ModuleById(a.extra); vm && a.aux)
            cls = HostClassOf(s_, *vm, a.aux);
        r.class_id = cell ? cell->context.class_id : cls ? cls->classId : 0;
        // 0x4023 is 35 with bit 0x4000 added, used here when the argument refers to a variable.
        r.type = a.isIndirect() ? 0x4023 : 35;
        if (a.isIndirect()) {
            void* storage = a.v.ptr;
            const std::uint32_t before = r.key, handle = v.v.object;
            after_.push_back([this, &r, storage, before, handle, cls] {
                if (r.key == before) return;
                // A variable may go from no object to one, or from one to none. Replacing key 7 by
                // key 9 is an error, replacing 0 by 9 or 7 by 0 is not.
                if (before != 0 && r.key != 0) RaiseRunError(kErrHandleChanged);
                ObjectRunTime& rt = *s_.objects_rt;
                std::uint32_t now = 0;
                if (r.key) {
                    // The entry may have set class_id along with the key; when it matches no known
                    // class, the class found before the call is used.
                    const HostClassInfo* c = HostClassById(s_, r.class_id);
                    if (!c) c = cls;
                    if (!c) RaiseRunError(kErrBadArgument);
                    now = rt.cellForKey(r.key, *c);
                    rt.addRef(now);
                }
                // The new handle already has its reference and is stored before the old one is
                // released. A key set to 0 stores handle 0.
                std::memcpy(storage, &now, 4);
                if (handle) rt.release(handle);
            });
        }
        Pass(ffi_->pointer, &(NewCell().ptr = &r), 'O');
    }

    // Sorts by the value first: strings go as descriptors, objects as references, records by
    // address. A scalar goes by its own address when its storage already has the declared type,
    // and otherwise through a converted temporary.
    void PassByReference(ValueSlot& a, const TypeEntry& p) {
        const std::uint8_t dt = p.type & 0xFF;
        const bool hostObject = IsHostObjectType(p.type);
        if ((a.flags & kSlotByValue) && dt != kDtString) {
            // In place of an address: the value as a Long.
            ValueSlot v = Referenced(a);
            if (v.type == VtString) AddRefString(s_, v.v.str);
            v.flags = 0;
            ToLong(s_, &v);
            // The Long itself takes the place of the pointer, sign-extended: 5 arrives as address
            // 5 and -1 as an address with all bits set.
            Pass(ffi_->pointer,
                 &(NewCell().ptr = reinterpret_cast<void*>(static_cast<std::intptr_t>(v.v.i32))),
                 CodeOfReference(p));
            return;
        }
        const ValueSlot v = Referenced(a);
        if (dt == kDtString || (dt == kDtAny && v.type == VtString)) return PassDescriptor(a);
        if (hostObject || v.type == VtHostObject) return PassObjectReference(a, p);
        if (v.type == VtScriptObject) {
            auto* inst = dynamic_cast<ScriptInstance*>(s_.objects_rt->find(v.v.object));
            // The address of the instance's data is passed, or null when the handle leads to no
            // instance.
            Pass(ffi_->pointer, &(NewCell().ptr = inst ? inst->data.get() : nullptr), 'R');
            return;
        }
        if (v.type == VtRecord) {
            Pass(ffi_->pointer, &(NewCell().ptr = v.v.ptr), 'R');
            return;
        }
        // Indexed by data type, from 0 for Variant to 5 for Currency, to find the slot type whose
        // storage matches the declaration.
        static constexpr std::uint8_t kValueTypes[] = {VtEmpty,  VtInteger, VtLong,
                                                       VtSingle, VtDouble,  VtCurrency};
        const bool variantRef = a.isIndirect() && a.type == VtEmpty;
        bool direct = false;
        if (dt == kDtAny)
            direct = true;
        else if (dt == kDtVariant)
            direct = variantRef || !a.isIndirect();
        else if (dt <= kDtCurrency)
            direct = !variantRef && a.type == kValueTypes[dt];
        if (direct) {
            void* address = a.isIndirect() ? a.v.ptr : static_cast<void*>(&a.v);
            // A Variant parameter expects a whole slot, so a temporary passes its own address and
            // not that of the value inside it.
            if (dt == kDtVariant && !a.isIndirect()) address = &a;
            Pass(ffi_->pointer, &(NewCell().ptr = address), CodeOfReference(p));
            return;
        }
        // Another type than the declared one: through a temporary, not copied back.
        Cell& c = NewCell();
        // An Integer variable given to a Long parameter comes here: the entry sees a converted
        // copy, and what it writes there is lost after the call.
        c.temp = v;
        if (dt == kDtVariant) {
            if (c.temp.type == VtString) {
                // The temporary holds its own reference to the string until the destructor
                // releases it.
                AddRefString(s_, c.temp.v.str);
                cleanup_.push_back([this, &c] { ReleaseSlot(s_, c.temp); });
            }
            c.ptr = &c.temp;
        } else if (dt >= kDtInteger && dt <= kDtCurrency) {
            if (c.temp.type == VtString) AddRefString(s_, c.temp.v.str);
            c.temp.flags = 0;
            void (*convert[])(ValueSession&, ValueSlot*) = {ToInteger, ToLong, ToSingle, ToDouble,
                                                            ToCurrency};
            // Data types 1 to 5 match elements 0 to 4 of the conversion table, so its order must
            // follow the data type numbers.
            convert[dt - 1](s_, &c.temp);
            c.ptr = &c.temp.v;
        } else {
            RaiseRunError(kErrBadArgument);
        }
        Pass(ffi_->pointer, &(NewCell().ptr = c.ptr), CodeOfReference(p));
    }

    // Letters for by-reference arguments, mostly the capital of the by-value letter. They must
    // stay in step with the signatures that Check compares; a type without a letter of its own,
    // such as Any, gives p.
    static char CodeOfReference(const TypeEntry& p) {
        if (IsHostObjectType(p.type)) return 'O';
        if (p.type & (kTwType | kTwClass)) return 'R';
        switch (p.type & 0xFF) {
            case kDtVariant:
                return 'W';
            case kDtInteger:
                return 'H';
            case kDtLong:
                return 'L';
            case kDtSingle:
                return 'F';
            case kDtDouble:
                return 'D';
            case kDtCurrency:
                return 'C';
            case kDtString:
                return 'S';
            default:
                return 'p';
        }
    }

    // Decides between value and reference. Arrays are handled first and host properties are
    // fetched into a temporary. Undeclared arguments, and Any parameters whose argument is marked
    // by value, then go by value in the type they hold; the rest follow the declaration.
    void Argument(ValueSlot& slot, const TypeEntry& declaredEntry, bool declared) {
        if (slot.flags & (kSlotArray | kSlotList)) {
            // A whole array goes by reference only; a LIST never.
            if ((slot.flags & kSlotList) || !declared || (declaredEntry.type & kTwByValue) ||
                (slot.flags & kSlotByValue))
                RaiseRunError(kErrBadArgument);
            return PassArray(slot, declaredEntry);
        }
        // A parameter declared as an array does not accept a single value.
        if (declared && (declaredEntry.type & kTwArray))
            RaiseRunError(kErrBadArgument);  // no array given
        ValueSlot* a = &slot;
        // From here on a points to the temporary, so the code below treats a property like an
        // ordinary value. Only a declared by-reference parameter asks for the write-back.
        if (slot.type == VtHostProperty)
            a = FetchProperty(slot, declared && !(declaredEntry.type & kTwByValue));
        TypeEntry p = declaredEntry;
        bool byValue = !declared || (p.type & kTwByValue);
        std::uint8_t dt = p.type & 0xFF;
        if (declared && dt == kDtAny && (a->flags & kSlotByValue)) byValue = true;
        if (byValue && (!declared || dt == kDtAny)) {
            // Its own data type.
            const ValueSlot v = Referenced(*a);
            dt = DataTypeOfValue(v);
            if (dt == 0xFF) RaiseRunError(kErrBadArgument);
            return PassByValue(*a, dt == kDtNamed ? kDtNamed : dt, dt == kDtNamed);
        }
        if (byValue) return PassByValue(*a, dt, IsHostObjectType(p.type));
        PassByReference(*a, p);
    }

    // A whole array: a ZSIARRAYREF over its elements, whose type must be the declared one.
    void PassArray(const ValueSlot& a, const TypeEntry& p) {
        ScriptModule* am = ModuleById(a.extra);
        if (!am || !a.v.ptr) RaiseRunError(kErrBadArgument);
        // The element type is read from the module that declares the array, which need not be the
        // calling one.
        const SymbolBlock sb = SymbolsOf(*am);
        const std::uint16_t tw = sb.u16(a.aux + sym::kTypeWord);
        const std::uint16_t second = sb.u16(a.aux + sym::kSecondWord);
        const std::uint16_t element =
            static_cast<std::uint16_t>(tw & ~(kTwArray | kTwList | kTwByValue));
        const std::uint16_t wanted = static_cast<std::uint16_t>(p.type & ~(kTwArray | kTwByValue));
        const bool any = wanted == kDtAny;
        if (!any && !(p.type & kTwArray)) RaiseRunError(kErrBadArgument);
        // Arrays of class or host class elements are refused even for an Any parameter.
        if (element & (kTwClass | kTwHostClass)) RaiseRunError(kErrBadArgument);
        if (!any) {
            if (wanted & kTwType) {
                // The second word belongs to its own module's symbols, so two record types are
                // compared through SameNamedType and not by number.
                if (!(element & kTwType) || !SameNamedType(m_, p.second, *am, second))
                    RaiseRunError(kErrBadArgument);
            } else if (element != wanted) {
                RaiseRunError(kErrBadArgument);
            }
        }
        ArrayView view;
        Cell& c = NewCell();
        c.bounds.kind = 14;
        // Without a view the entry still receives an array reference, with data null and no
        // dimensions in its descriptor.
        if (ViewArray(s_, *am, a.aux, static_cast<std::uint8_t*>(a.v.ptr), view)) {
            c.bounds.dimensions = view.bounds.dimensions;
            // dimensions keeps the full number while at most ZSI_ARRAY_MAX_DIMENSIONS bounds are
            // filled in.
            for (int d = 0; d < view.bounds.dimensions && d < ZSI_ARRAY_MAX_DIMENSIONS; ++d)
                c.bounds.bounds[d] = {view.bounds.bounds[d].lower, view.bounds.bounds[d].count};
            c.array.data = view.data;
            c.array.element_size = view.elementSize;
            // Only strings of variable length are handles that must be turned into pointers;
            // fixed-length ones lie in the array as bytes.
            if ((element & 0xFF) == kDtString && !(element & (kTwFixed | kTwNamedMask)))
                PassTexts(c.array, ArrayElementCount(view.bounds));
        }
        c.array.descriptor = &c.bounds;
        Pass(ffi_->pointer, &(NewCell().ptr = &c.array), 'A');
    }

    // String elements hold run-time strings: the procedure gets the texts of private copies
    // (char*), and an element whose pointer it replaced receives that text afterwards.
    void PassTexts(ZSIARRAYREF& array, std::uint32_t count) {
        auto texts = std::make_shared<std::vector<char*>>(count);
        auto* elements = static_cast<std::uint8_t*>(array.data);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint8_t* at = elements + 4u * i;
            const StringHandle old = LoadU32(at);
            const StringHandle mine = PrivateCopy(old);
            // The element owns the private copy from here on, so an edit made in place needs no
            // copying back.
            StoreU32(at, mine);
            ReleaseString(s_, old);
            (*texts)[i] = s_.strings.MutableText(mine);
        }
        after_.push_back([this, texts, elements] {
            for (std::size_t i = 0; i < texts->size(); ++i) {
                std::uint8_t* at = elements + 4u * i;
                const StringHandle mine = LoadU32(at);
                // An unchanged pointer means that the element already holds the entry's edits.
                // Otherwise the new text is stored before the old string is released.
                if ((*texts)[i] == s_.strings.MutableText(mine)) continue;
                StoreU32(at, ToRunString(s_.strings, (*texts)[i]));
                ReleaseString(s_, mine);
            }
        });
        keep_.push_back(texts);
        // The entry sees an array of pointers in place of the 4-byte handles, so the element size
        // changes with it.
        array.data = texts->data();
        array.element_size = sizeof(char*);
    }

    // A property reference argument: the property's value in a temporary; written back after
    // the call unless passed by value.
    ValueSlot* FetchProperty(ValueSlot& slot, bool writeBack) {
        Cell& c = NewCell();
        const std::uint32_t object = slot.v.object;
        ScriptModule* pm = ModuleById(slot.extra);
        const std::uint16_t property = slot.aux;
        // The object is checked before its property is read; a missing module or object raises the
        // same error.
        if (!pm || s_.objects_rt->isNothing(object)) RaiseRunError(kErrObjectNotSet);
        GetHostPropertyValue(t_, *pm, property, object, c.temp);
        cleanup_.push_back([this, &c] { ReleaseSlot(s_, c.temp); });
        // Queued before the argument is passed, so it runs ahead of the step in PassDescriptor
        // that empties a temporary string. The object is tested again because it may have gone
        // during the call.
        if (writeBack)
            after_.push_back([this, &c, pm, property, object] {
                if (!s_.objects_rt->isNothing(object))
                    SetHostPropertyValue(t_, *pm, property, object, c.temp);
            });
        return &c.temp;
    }

    // Passes surplus arguments as three machine arguments: a 16-bit count, an array of type codes
    // and an array of pointers. The three are passed even when the count is 0, and more than 31
    // surplus arguments are refused.
    void VariablePart(ValueSlot* extra, std::uint16_t count) {
        if (count > kMaxVariablePart) RaiseRunError(kErrBadArgument);
        Cell& types = NewCell();
        Cell& pointers = NewCell();
        auto typeArray = std::make_shared<std::vector<std::uint32_t>>(count);
        auto pointerArray = std::make_shared<std::vector<void*>>(count);
        for (std::uint16_t i = 0; i < count; ++i) {
            ValueSlot& a = extra[i];
            if (a.flags & (kSlotArray | kSlotList)) RaiseRunError(kErrBadArgument);
            const ValueSlot v = Referenced(a);
            const std::uint8_t dt = DataTypeOfValue(v);
            // A record has no data type number and is marked 0x100; other values without one, such
            // as dates, are refused.
            if (dt == 0xFF && v.type != VtRecord) RaiseRunError(kErrBadArgument);
            (*typeArray)[i] = dt == 0xFF ? 0x100u : dt;
            if (v.type == VtString) {
                // PassDescriptor is used for the descriptor it builds and the copy-back it queues.
                // The argument it pushed is taken off again, and its pointer goes into the pointer
                // array instead.
                const std::size_t before = types_.size();
                PassDescriptor(a);
                (*pointerArray)[i] =
                    values_.back() ? *static_cast<void**>(values_.back()) : nullptr;
                types_.resize(before), values_.resize(before), codes_.resize(codes_.size() - 1);
            } else {
                (*pointerArray)[i] = a.isIndirect() ? a.v.ptr : static_cast<void*>(&a.v);
            }
        }
        // The cells hold bare pointers into these arrays, so keep_ has to own them until the call
        // is over.
        keep_.push_back(typeArray);
        keep_.push_back(pointerArray);
        Pass(ffi_->uint16, &NewCell().i16, '+')->i16 = static_cast<std::int16_t>(count);
        types.ptr = typeArray->data();
        pointers.ptr = pointerArray->data();
        Pass(ffi_->pointer, &types.ptr, '+');
        Pass(ffi_->pointer, &pointers.ptr, '+');
    }

    ffi_type* ResultType(const TypeEntry& res, bool buffered) {
        const std::uint8_t dt = res.type & 0xFF;
        // With a result buffer the entry itself returns nothing; the value arrives through the
        // last pointer argument.
        if (buffered || dt == kDtNoResult) return Code('v', ffi_->void_type);
        if (IsHostObjectType(res.type)) return Code('o', ffi_->uint32);
        if (res.type & kTwNamedMask) RaiseRunError(kErrReturnType);
        switch (dt) {
            case kDtVariant:
                return Code('V', &ffi_->variant);
            case kDtInteger:
                return Code('h', ffi_->sint16);
            case kDtLong:
                return Code('l', ffi_->sint32);
            case kDtSingle:
                return Code('f', ffi_->float_type);
            case kDtDouble:
                return Code('d', ffi_->double_type);
            case kDtCurrency:
                return Code('c', ffi_->sint64);
            case kDtString:
                return Code('s', ffi_->pointer);
            default:
                RaiseRunError(kErrReturnType);
        }
    }
    // Sets the letter together with the type, so that the two cannot drift apart.
    ffi_type* Code(char c, ffi_type* t) {
        result_code_ = c;
        return t;
    }

    // An entry that gives its signature must match what the declaration passes.
    void Check(bool variablePart) {
        // The first letter is the result and the rest are the arguments in order. "lhS" stands for
        // a Long result, an Integer by value and a String by reference. An entry without a
        // signature is called unchecked, and so is one with a variable part.
        const char* sig = BoundEntrySignature(m_, symbol_);
        if (!sig || variablePart) return;
        if (sig[0] != result_code_) RaiseRunError(kErrReturnType);
        if (codes_ != sig + 1) RaiseRunError(kErrBadArgument);
    }

    void TakeResult(const TypeEntry& res, const unsigned char* raw, bool buffered, ValueSlot& out) {
        const std::uint8_t dt = res.type & 0xFF;
        // The old value goes first, so a refused result leaves the slot empty.
        ReleaseSlot(s_, out);
        out = MakeEmptySlot();
        if (dt == kDtNoResult) return;
        if (IsHostObjectType(res.type)) {
            std::uint32_t key;
            std::memcpy(&key, raw, 4);
            const HostClassInfo* cls = (res.type & kTwClassId) ? HostClassById(s_, res.second)
                                                               : HostClassOf(s_, m_, res.second);
            // Key 0 or an unknown class leaves the result Empty without raising an error.
            if (key == 0 || !cls) return;
            const std::uint32_t h = s_.objects_rt->cellForKey(key, *cls);
            // The result slot holds its own reference. The module and class symbol copied below
            // let PassObjectReference find the class later.
            s_.objects_rt->addRef(h);
            ObjectBase* obj = s_.objects_rt->find(h);
            out.v.object = h;
            out.type = VtHostObject;
            out.extra = obj->module;
            out.aux = obj->classSymbol;
            return;
        }
        switch (dt) {
            case kDtVariant: {
                std::memcpy(&out, raw, sizeof out);
                // The slot is emptied before the error is raised, so that nobody later releases a
                // handle from bytes of an unsupported type.
                if (out.type >= 15 || out.type == VtRecord) {
                    out = MakeEmptySlot();
                    RaiseRunError(kErrReturnType);
                }
                if (out.type == VtString) {
                    const StringHandle h = out.v.str;
                    // The handle comes from outside, so it is checked first. A valid one gets a
                    // reference for the result slot, and an invalid one is replaced by the empty
                    // string.
                    out.setString(s_.strings.IsRunString(h) ? AddRefRunString(s_.strings, h)
                                                            : s_.strings.Empty());
                }
                out.flags = kSlotVariant;
                return;
            }
            case kDtInteger:
                out.setInteger(*reinterpret_cast<const std::int16_t*>(raw));
                return;
            case kDtLong:
                out.setLong(*reinterpret_cast<const std::int32_t*>(raw));
                return;
            case kDtSingle:
                out.setSingle(*reinterpret_cast<const float*>(raw));
                return;
            case kDtDouble:
                out.setDouble(*reinterpret_cast<const double*>(raw));
                return;
            case kDtCurrency:
                out.setCurrency(*reinterpret_cast<const std::int64_t*>(raw));
                return;
            case kDtString: {
                const char* text;
                // The raw bytes hold a char*, either returned directly or written into the buffer,
                // and its text becomes a new run-time string.
                std::memcpy(&text, raw, sizeof text);
                out.setString(ToRunString(s_.strings, text));
                return;
            }
            default:
                (void)buffered;
                RaiseRunError(kErrReturnType);
        }
    }

    ScriptThread& t_;
    ScriptSession& s_;
    ScriptModule& m_;
    std::uint16_t symbol_;
    const FfiLibrary* ffi_ = nullptr;
    // A vector would move its elements as it grows and break the addresses held in values_.
    std::deque<Cell> cells_;
    std::vector<ffi_type*> types_;
    std::vector<void*> values_;
    std::string codes_;
    char result_code_ = 'v';
    std::vector<std::function<void()>> after_;
    std::vector<std::function<void()>> cleanup_;
    // Owns the text, type and pointer arrays, which cells and argument records refer to by bare
    // pointer.
    std::vector<std::shared_ptr<void>> keep_;
};

}  // namespace

// One ExternalCall keeps the cells, strings and arrays alive for the length of the call, and its
// destructor makes the remaining releases after the result is taken. object, when not null, points
// to the key that is passed ahead of the arguments.
void CallExternalProcedure(ScriptThread& t, ScriptModule& m, std::uint16_t symbol,
                           ValueSlot* result, ValueSlot* args, std::uint16_t argc,
                           const std::uint32_t* object) {
    ExternalCall call(t, m, symbol);
    call.Run(result, args, argc, object);
}

}  // namespace merok::script
