/*
 * Translates a module's bytecode into ready-to-run records, one slot for each code offset.
 * RenewDecodedCode sizes and clears the table, then DecodeInstruction fills one slot at a time.
 * Decode resolves operands through the symbol block and leaves the kDecodedStep handler on
 * whatever it cannot resolve. When fusing is asked for, UnitBuilder follows one or more whole
 * statements symbolically and appends their operations and constants to two vectors that all
 * records of the module share. A fused record refers to its operations by index, so table and
 * vectors have to be cleared together.
 */
#include "script/runtime/interpreter/decoded_code.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "script/core/opcodes.h"
#include "script/core/symbol_records.h"
#include "script/runtime/interpreter/variable_access.h"
#include "script/runtime/operators/operators.h"

namespace merok::script {
namespace {

// Read and written with relaxed ordering: the flag stands alone, and a thread that sees it change
// may conclude nothing about other memory.
std::atomic<bool> g_reference_stepping{false};

// The pushed slot of a value decoded once: the payload and the type, nothing else set.
bool PlainValue(const ValueSlot& v) {
    // SetPushValue keeps only the type and the payload, so a value with anything in aux, flags or
    // extra would lose it. A string is refused even when those three are zero.
    return v.aux == 0 && v.flags == 0 && v.extra == 0 && v.type != VtString;
}

// Drops aux, flags and extra, so v has to be a value for which these are zero, as PushedConstant
// delivers it.
void SetPushValue(DecodedOp& d, const ValueSlot& v) {
    d.handler = kDecodedPushValue;
    d.type = v.type;
    d.bits = v.v.bits;
}

// The storage of a plain scalar variable (module or local), as LoadVariable finds it.
bool DecodeVariable(const ScriptModule& m, std::uint16_t symbol, bool reference, DecodedOp& d) {
    // The symbol operand is a byte offset into the symbol block, so the whole variable entry has
    // to lie inside the block before any of its fields is read.
    const auto block = SymbolsOf(m).bytes();
    if (std::size_t{symbol} + sym::kVariableSize > block.size()) return false;
    const std::uint8_t* p = block.data() + symbol;
    // Fields are put together byte by byte, low byte first, so neither the alignment of the entry
    // nor the byte order of the host matters.
    const std::uint16_t tw =
        static_cast<std::uint16_t>(p[sym::kTypeWord] | (p[sym::kTypeWord + 1] << 8));
    const std::uint8_t dt = tw & 0xFF;
    // A Variant's value keeps the general path (its flags, what it holds); a reference to it
    // is plain.
    if ((tw & 0xFF00) || dt > 6 || !IsVariableKind(p[sym::kKind])) return false;
    // Type 0 is the Variant: its value is left to the general path, while a reference to it needs
    // only the address and goes on.
    if (dt == 0 && !reference) return false;
    // Indexed by the declared type number, so type 1 takes 2 bytes and type 5 takes 8. Entry 0,
    // with 16 bytes, is reached only for a reference.
    constexpr std::uint8_t kSize[] = {16, 2, 4, 4, 8, 8, 4};
    d.a = static_cast<std::uint16_t>(p[sym::kStorage] | (p[sym::kStorage + 1] << 8));
    d.size = kSize[dt];
    d.type = kScalarType[dt];
    // The low two bits of the flags choose the storage. By now a, size and type are already
    // written, so after a false return only the handler, which is set last, tells that d holds no
    // variable.
    switch (p[sym::kFlags] & 3) {
        case kStoreModule:
            d.handler = reference ? kDecodedRefModule : kDecodedLoadModule;
            return true;
        case kStoreLocal:
            d.handler = reference ? kDecodedRefLocal : kDecodedLoadLocal;
            return true;
        default:
            return false;
    }
}

// An element of a one-dimensional array of plain numbers, module or local, as
// ElementInstruction finds it.
bool DecodeElement(const ScriptModule& m, std::uint16_t symbol, bool reference, DecodedOp& d) {
    const auto block = SymbolsOf(m).bytes();
    // The furthest field read through `symbol` is the two-byte reference to the array descriptor,
    // hence the end of the range checked here.
    if (std::size_t{symbol} + sym::kArrayDescriptorRef + 2 > block.size()) return false;
    auto u16 = [&](std::size_t at) {
        return static_cast<std::uint16_t>(block[at] | (block[at + 1] << 8));
    };
    const std::uint8_t* p = block.data() + symbol;
    if (p[sym::kKind] != kSymVariable) return false;
    const std::uint16_t tw = u16(symbol + sym::kTypeWord);
    // The array and by-value bits are taken off first. Whatever is then left in the high byte
    // marks a type this path does not handle, and the low byte has to be one of the scalar types 1
    // to 5.
    const std::uint16_t element = static_cast<std::uint16_t>(tw & ~(kTwArray | kTwByValue));
    const std::uint8_t dt = element & 0xFF;
    if (!(tw & kTwArray) || (element & 0xFF00) || dt < 1 || dt > 5) return false;
    // An offset of 0 means there is no descriptor. Otherwise the first pair of bounds, a lower
    // bound and a count of two bytes each, has to lie inside the block.
    const std::uint16_t at = u16(symbol + sym::kArrayDescriptorRef);
    if (at == 0 || std::size_t{at} + sym::kBounds + 4 > block.size()) return false;
    if (block[at + sym::kDimensions] != 1) return false;
    constexpr std::uint8_t kSize[] = {16, 2, 4, 4, 8, 8, 4};
    d.size = kSize[dt];
    d.type = kScalarType[dt];
    d.a = u16(symbol + sym::kStorage);
    std::uint64_t bits = reference ? kElementReference : 0;
    // For a declared array the storage holds only a 4-byte handle, and lower bound and count stay
    // 0 in the bits. `line` is reused as the number of storage bytes the instruction touches,
    // which UnitBuilder::Element passes to Need.
    if (p[sym::kFlags] & kFlDeclared) {
        bits |= kElementDynamic;
        d.line = 4;  // the block's handle
    } else {
        const std::uint16_t lower = u16(at + sym::kBounds);
        const std::uint16_t count = u16(at + sym::kBounds + 2);
        // The total has to fit the 16-bit `line`. With 8-byte elements a count of 8191 gives 65528
        // and passes, while 8192 gives 65536 and is refused.
        const std::uint32_t bytes = std::uint32_t{count} * d.size;
        if (bytes > 0xFFFF) return false;
        d.line = static_cast<std::uint16_t>(bytes);
        // Flags stay in the low 16 bits, the lower bound goes into bits 16 to 31 and the count
        // into bits 32 to 47. Ten 2-byte elements from 1 give line = 20 and bits with 1 << 16 and
        // 10 << 32 added.
        bits |= (std::uint64_t{lower} << 16) | (std::uint64_t{count} << 32);
    }
    switch (p[sym::kFlags] & 3) {
        case kStoreModule:
            break;
        case kStoreLocal:
            bits |= kElementLocal;
            break;
        default:
            return false;
    }
    d.bits = bits;
    d.handler = kDecodedElement;
    return true;
}

// An INTEGER constant converted to `type` as the conversion entry converts it; false when the
// result is not a plain numeric value.
bool ConvertedConstant(ValueSession& s, std::int16_t n, std::uint8_t type, ValueSlot& v) {
    // The type comes straight from the bytecode and is about to index OperatorTable, so it is
    // limited to the numeric types first.
    if (type < VtInteger || type > VtCurrency) return false;
    v = MakeEmptySlot();
    v.setInteger(n);
    // An exception from the conversion is not handled here. It passes through PushedConstant and
    // ends in DecodeFused or in DecodeInstruction, both of which fall back to a less specialised
    // record.
    OperatorTable[kConvertEntry + type](s, &v);
    return PlainValue(v);
}

// The plain value a constant-pushing instruction at `at` pushes; false for any other
// instruction and for a value that is not plain.
bool PushedConstant(const ScriptModule& m, ValueSession& s, std::size_t at, ValueSlot& v) {
    const auto code = CodeOf(m);
    // Reads the opcode without a check, so the caller has to make sure that `at` is inside the
    // code. The length test below then covers the operand bytes.
    const std::uint8_t op = code[at];
    const std::size_t len = kFixedInstructionLength[op];
    if (len == 0 || at + len > code.size()) return false;
    auto u8 = [&](std::size_t k) { return code[at + k]; };
    auto u16 = [&](std::size_t k) {
        return static_cast<std::uint16_t>(code[at + k] | (code[at + k + 1] << 8));
    };
    // Every case starts from an empty slot, which is already the complete answer for
    // BC_PUSH_EMPTY.
    v = MakeEmptySlot();
    switch (op) {
        case BC_PUSH_NULL:
        case BC_PUSH_NULL_B:
            v.setNull();
            return true;
        case BC_PUSH_EMPTY:
            return true;
        case BC_PUSH_TRUE:
            v.setInteger(-1);
            return true;
        case BC_PUSH_FALSE:
            v.setInteger(0);
            return true;
        case BC_PUSH_ONE:
            v.setInteger(1);
            return true;
        case BC_PUSH_LONG_M1:
        case BC_PUSH_LONG_0:
        case BC_PUSH_LONG_1:
            // The three opcodes follow one another, so the distance from the middle one is the
            // value itself: -1, 0 or 1. The converting forms below use the same subtraction.
            v.setLong(op - BC_PUSH_LONG_0);
            return true;
        case BC_PUSH_INT8:
            v.setInteger(static_cast<std::int8_t>(u8(1)));
            return true;
        case BC_PUSH_INT16:
            v.setInteger(static_cast<std::int16_t>(u16(1)));
            return true;
        case BC_PUSH_M1_CVT:
        case BC_PUSH_0_CVT:
        case BC_PUSH_1_CVT:
            return ConvertedConstant(s, static_cast<std::int16_t>(op - BC_PUSH_0_CVT), u8(1), v);
        case BC_PUSH_INT8_CVT:
            return ConvertedConstant(s, static_cast<std::int8_t>(u8(1)), u8(2), v);
        case BC_PUSH_INT16_CVT:
            // The target type follows the two-byte value and so sits at byte 3, whereas after a
            // one-byte value it sits at byte 2.
            return ConvertedConstant(s, static_cast<std::int16_t>(u16(1)), u8(3), v);
        case BC_PUSH_CONST: {
            const auto block = SymbolsOf(m).bytes();
            // The slot image begins two bytes after the offset the operand names.
            const std::size_t c = std::size_t{u16(1)} + 2u;
            if (c + sizeof(ValueSlot) > block.size()) return false;
            // Copied rather than read in place, since the position in the block need not be
            // aligned for a ValueSlot. A constant that is not plain is refused only after v has
            // been overwritten, so v means nothing after a false return.
            std::memcpy(&v, block.data() + c, sizeof v);
            return PlainValue(v);
        }
        default:
            return false;
    }
}

// --- Fused statements ---------------------------------------------------------------------

// The index of a numeric type in the fused operations' order, or -1.
int TypeIndex(std::uint8_t type) {
    // The index also selects among operations laid out in runs of five, one for each numeric type,
    // so the order of the types and the order of the fused codes have to stay in step.
    return type >= VtInteger && type <= VtCurrency ? type - VtInteger : -1;
}

// Bytes of a value by TypeIndex. An index of -1 must not reach this table.
constexpr std::uint8_t kTypeBytes[] = {2, 4, 4, 8, 8};

// A value slot of the statement as the decoder follows it: where its value lies and its type,
// or the target of the assignment that ends the statement.
struct FusedEntry {
    // Only a kValue entry may be used as an operand. The two target kinds wait at the bottom of
    // the stack for the instruction that ends the statement.
    enum Kind : std::uint8_t { kValue, kVariableTarget, kElementTarget } kind = kValue;
    std::uint8_t area = 0;
    std::uint8_t type = 0;
    // Byte offset within `area`. Together they say where the value can be read, so no operation is
    // needed merely to load a variable or a constant.
    std::uint16_t at = 0;
    // Stays -1 for variables, constants and arguments. Comparing it with the index of the last
    // operation tells whether that operation may be altered or dropped, because its result is
    // still on the stack and nothing has been added after it.
    int producer = -1;  // the operation that wrote its temporary
    FusedOp element;    // an element target: the store without its value
};

// Runs the bytecode over a stack of descriptions instead of values: a load pushes where its value
// lies, and an operator adds a FusedOp and pushes its temporary. Operations and constants collect
// in the builder and reach the DecodedCode only at the end of Build, so a statement that turns out
// not to fuse can simply be dropped. One builder makes one record.
class UnitBuilder {
public:
    UnitBuilder(DecodedCode& c, const ScriptModule& m, ValueSession& s) : c_(c), m_(m), s_(s) {}

    // The statements from `start`, of the record at `record`; true with its fields set in d.
    bool Build(std::size_t record, std::size_t start, DecodedOp& d);

private:
    // How a statement ends: not fused, going on to the next instruction (an assignment, a
    // branch not taken), or always leaving (a jump, a loop's NEXT).
    enum Ending { kNone, kOnward, kLeaves };
    // One statement from `at`, which it leaves after the statement.
    Ending Statement(std::size_t& at);
    // What the record says of the statement as a whole.
    struct Unit {
        std::uint16_t local_need = 0, data_need = 0;  // bytes of locals and of data it touches
        std::uint16_t slots = 0;  // the most value slots its instructions push, and one
        // The code offset found by the latest call of `target` in Statement. It is copied into the
        // operation and does not go into the record itself.
        std::uint16_t target = 0;
    };
    // Keeps the highest end offset touched in each of the two areas, so that the record carries
    // one figure for each: an 8-byte local at offset 24 raises local_need to at least 32. Other
    // areas are not counted. An end above 0xFFFF would not fit the 16-bit fields and refuses the
    // statement.
    bool Need(std::uint8_t area, std::uint32_t end) {
        if (end > 0xFFFF) return false;
        if (area == kAreaLocal) unit_.local_need = std::max<std::uint16_t>(unit_.local_need, end);
        if (area == kAreaModule) unit_.data_need = std::max<std::uint16_t>(unit_.data_need, end);
        return true;
    }
    // A statement that needs more than kFusedDepth entries does not fuse. `slots` keeps the
    // deepest stack plus one over the statements of the unit, so three entries at once give at
    // least 4.
    bool Push(const FusedEntry& e) {
        if (depth_ == kFusedDepth) return false;
        stack_[depth_++] = e;
        unit_.slots = std::max<std::uint16_t>(unit_.slots, static_cast<std::uint16_t>(depth_ + 1));
        return true;
    }
    // The temporary of stack position p, written by the operation about to be added.
    FusedEntry Temporary(std::size_t p, std::uint8_t type) {
        // Each stack position owns 8 bytes of temporary storage, so values on the stack together
        // cannot overlap: position 2 lies at offset 16. The producer is the index the next
        // operation will get, which is why this has to be called before that operation is added.
        FusedEntry e;
        e.area = kAreaTemporary;
        e.at = static_cast<std::uint16_t>(p * 8);
        e.type = type;
        e.producer = static_cast<int>(ops_.size());
        return e;
    }
    bool Constant(const ValueSlot& v) {
        if (TypeIndex(v.type) < 0) return false;
        // The offset counts the constants already shared and then those of this build, because
        // Build appends them in that order. Offsets are 16 bits wide, so the last constant that
        // fits is number 8190, at 65520.
        const std::size_t offset = (c_.constants.size() + constants_.size()) * 8;
        if (offset + 8 > 0xFFFF) return false;
        constants_.push_back(v.v.bits);
        FusedEntry e;
        e.area = kAreaConstant;
        e.at = static_cast<std::uint16_t>(offset);
        e.type = v.type;
        return Push(e);
    }
    // Place 0 is the result and places 1 and 2 are the inputs, except in stores to an element,
    // where place 0 is the value, and in jumps, where at[0] holds the code offset to go to.
    void Operand(FusedOp& f, int k, const FusedEntry& e) {
        f.area[k] = e.area;
        f.at[k] = e.at;
    }
    // An operation on the top `n` values whose result replaces them.
    void Emit(FusedCode code, std::size_t n, std::uint8_t type, std::uint8_t mask = 0) {
        // With three entries and n = 2, positions 1 and 2 become the inputs, the result goes to
        // the temporary of position 1 and the depth becomes 2. The first input may be that very
        // temporary, so an operation has to read its inputs before it writes its result.
        FusedOp f;
        f.code = code;
        f.mask = mask;
        const std::size_t p = depth_ - n;
        for (std::size_t k = 0; k < n; ++k) Operand(f, static_cast<int>(k + 1), stack_[p + k]);
        const FusedEntry r = Temporary(p, type);
        Operand(f, 0, r);
        ops_.push_back(f);
        depth_ = p;
        stack_[depth_++] = r;
    }
    // The value at stack position p converted to `type` (a constant converted now); false when
    // the decoded form does not convert it.
    bool Convert(std::size_t p, std::uint8_t type);
    bool Variable(std::uint16_t symbol, bool reference);
    bool Argument(std::uint16_t symbol, bool reference);
    // The values left on the stack pushed for the instruction at `at`, which takes them.
    bool PushValues();
    bool Element(std::uint16_t symbol, bool reference);
    bool Arithmetic(std::uint8_t op);
    // A DOUBLE + of the top two values, one of them the product the last operation computed:
    // the two become one operation; false when they do not.
    bool MultiplyAdd();

    DecodedCode& c_;
    const ScriptModule& m_;
    ValueSession& s_;
    Unit unit_;
    std::array<FusedEntry, kFusedDepth> stack_{};
    std::size_t depth_ = 0;
    std::vector<FusedOp> ops_;
    // Includes the line or statement instruction before the first statement, so that a loop which
    // jumps back to it can be recognised.
    std::size_t record_ = 0;     // the record's code offset
    // Lets PushValues tell whether anything apart from these checks has been computed.
    std::size_t arguments_ = 0;  // checks of argument slots among the operations
    std::vector<std::uint64_t> constants_;
};

// Converts in place: the entry keeps its stack position and changes its type and usually its
// location. The caller has to have checked that the entry is a value and not a target.
bool UnitBuilder::Convert(std::size_t p, std::uint8_t type) {
    FusedEntry& e = stack_[p];
    if (e.type == type) return true;
    if (e.area == kAreaConstant) {
        ValueSlot v = MakeEmptySlot();
        // `at` counts from the start of the shared vector, so the constants already there are
        // subtracted. With 10 of them, offset 88 is entry 11 and therefore constants_[1].
        v.v.bits = constants_[e.at / 8 - c_.constants.size()];
        v.type = e.type;
        OperatorTable[kConvertEntry + type](s_, &v);
        if (!PlainValue(v) || v.type != type) return false;
        // The constant can be overwritten because each push makes its own entry, so no other
        // operand reads this one.
        constants_[e.at / 8 - c_.constants.size()] = v.v.bits;
        e.type = type;
        return true;
    }
    FusedCode code;
    // Only these conversions have a fused code: the widening ones and LONG to INTEGER. Others,
    // such as DOUBLE to INTEGER or anything to or from CURRENCY, refuse the statement unless the
    // operand is a constant.
    if (e.type == VtInteger && type == VtLong)
        code = kFusedIntegerToLong;
    else if (e.type == VtInteger && type == VtSingle)
        code = kFusedIntegerToSingle;
    else if (e.type == VtInteger && type == VtDouble)
        code = kFusedIntegerToDouble;
    else if (e.type == VtLong && type == VtInteger)
        code = kFusedLongToInteger;
    else if (e.type == VtLong && type == VtSingle)
        code = kFusedLongToSingle;
    else if (e.type == VtLong && type == VtDouble)
        code = kFusedLongToDouble;
    else if (e.type == VtSingle && type == VtDouble)
        code = kFusedSingleToDouble;
    else
        return false;
    FusedOp f;
    f.code = code;
    // The source has to be taken from the entry before the entry is replaced by the temporary
    // below.
    Operand(f, 1, e);
    const FusedEntry r = Temporary(p, type);
    Operand(f, 0, r);
    ops_.push_back(f);
    e = r;
    return true;
}

bool UnitBuilder::Variable(std::uint16_t symbol, bool reference) {
    // A reference of another type can only be a FOR loop's control record: no value of the
    // statement has its type.
    DecodedOp d{};
    if (!DecodeVariable(m_, symbol, reference, d) || (!reference && TypeIndex(d.type) < 0))
        return false;
    FusedEntry e;
    e.kind = reference ? FusedEntry::kVariableTarget : FusedEntry::kValue;
    // The handler chosen by DecodeVariable serves here only to tell local storage from module
    // storage.
    e.area =
        d.handler == kDecodedLoadLocal || d.handler == kDecodedRefLocal ? kAreaLocal : kAreaModule;
    e.at = d.a;
    e.type = d.type;
    return Need(e.area, std::uint32_t{d.a} + d.size) && Push(e);
}

// A parameter or a function's result, read or written in its argument slot once a check found
// there a plain value of its declared type (anything else leaves the statement to its records).
bool UnitBuilder::Argument(std::uint16_t symbol, bool reference) {
    const auto block = SymbolsOf(m_).bytes();
    if (std::size_t{symbol} + sym::kStorage + 2 > block.size()) return false;
    const std::uint8_t* p = block.data() + symbol;
    const std::uint16_t tw = static_cast<std::uint16_t>(
        (p[sym::kTypeWord] | (p[sym::kTypeWord + 1] << 8)) & ~kTwByValue);
    const std::uint16_t number =
        static_cast<std::uint16_t>(p[sym::kStorage] | (p[sym::kStorage + 1] << 8));
    // Argument slots are 16 bytes apart and their offset has to fit 16 bits: number 0xFFF gives
    // 65520, while 0x1000 would give 65536. The type has to be one of the scalar types 1 to 5.
    if ((tw & 0xFF00) || tw < 1 || tw > 5 || number >= 0x1000) return false;
    FusedEntry e;
    e.kind = reference ? FusedEntry::kVariableTarget : FusedEntry::kValue;
    e.area = kAreaArgument;
    e.at = static_cast<std::uint16_t>(number * 16);
    e.type = kScalarType[tw];
    // The check carries the expected type in `size` and is added where the instruction stands,
    // also for a target, so it runs before the operations that compute the value to be assigned.
    FusedOp f;
    f.code = kFusedArgument;
    f.size = e.type;
    Operand(f, 1, e);
    ops_.push_back(f);
    ++arguments_;
    return Push(e);
}

bool UnitBuilder::PushValues() {
    // A record that would only push what the instructions push costs more than they do.
    if (depth_ == 0 || (ops_.empty() || ops_.size() == arguments_)) return false;
    // All entries are examined before the first push is added. A target waiting for its value also
    // stops the record here, since it cannot be pushed as a number.
    for (std::size_t p = 0; p < depth_; ++p) {
        const FusedEntry& e = stack_[p];
        // An argument's slot is pushed whole by its own instruction.
        if (e.kind != FusedEntry::kValue || e.area == kAreaArgument) return false;
    }
    // From the bottom up, so the values arrive on the real stack in the order the bytecode would
    // have pushed them.
    for (std::size_t p = 0; p < depth_; ++p) {
        FusedOp f;
        f.code = kFusedPush;
        f.mask = stack_[p].type;
        f.size = kTypeBytes[TypeIndex(stack_[p].type)];
        Operand(f, 1, stack_[p]);
        ops_.push_back(f);
    }
    return true;
}

// Expects the subscript as an INTEGER on top of the stack and replaces it by the loaded element
// or, for a reference, by a target that keeps the store until BC_ASSIGN supplies the value.
bool UnitBuilder::Element(std::uint16_t symbol, bool reference) {
    DecodedOp d{};
    if (depth_ == 0 || stack_[depth_ - 1].kind != FusedEntry::kValue ||
        stack_[depth_ - 1].type != VtInteger || !DecodeElement(m_, symbol, reference, d))
        return false;
    FusedOp f;
    // Loads and stores each come in three neighbouring codes for elements of 2, 4 and 8 bytes.
    f.code = static_cast<FusedCode>((reference ? kFusedStoreElement : kFusedLoadElement) +
                                    (d.size == 2 ? 0 : d.size == 4 ? 1 : 2));
    f.size = d.size;
    f.dynamic = (d.bits & kElementDynamic) ? kFusedDynamic : 0;
    f.area[2] = (d.bits & kElementLocal) ? kAreaLocal : kAreaModule;
    f.at[2] = d.a;
    // Undoes the packing of DecodeElement. The cast to a signed type brings back negative lower
    // bounds: 0xFFFB becomes -5.
    f.lower = static_cast<std::int16_t>(d.bits >> 16);
    f.count = static_cast<std::uint16_t>(d.bits >> 32);
    if (!Need(f.area[2], std::uint32_t{d.a} + d.line)) return false;
    const std::size_t p = depth_ - 1;
    Operand(f, 1, stack_[p]);
    // Possible only if that conversion is the last operation and made this very subscript. Its
    // result then has no other reader and the operation can be removed.
    if (stack_[p].producer >= 0 && stack_[p].producer + 1 == static_cast<int>(ops_.size()) &&
        ops_.back().code == kFusedLongToInteger) {
        // The element takes the LONG and its conversion's check.
        f.area[1] = ops_.back().area[1];
        f.at[1] = ops_.back().at[1];
        f.dynamic |= kFusedLongSubscript;
        ops_.pop_back();
    }
    if (reference) {
        // The target of the assignment: the store waits for its value.
        if (p != 0) return false;
        FusedEntry e;
        e.kind = FusedEntry::kElementTarget;
        e.type = d.type;
        e.element = f;
        stack_[p] = e;
        return true;
    }
    const FusedEntry r = Temporary(p, d.type);
    Operand(f, 0, r);
    ops_.push_back(f);
    stack_[p] = r;
    return true;
}

// Alters the last operation instead of adding one, so that operation has to be the product and one
// of the two operands has to be its result.
bool UnitBuilder::MultiplyAdd() {
    const int last = static_cast<int>(ops_.size()) - 1;
    if (last < 0) return false;
    FusedEntry& l = stack_[depth_ - 2];
    FusedEntry& r = stack_[depth_ - 1];
    const int product = r.producer == last ? 1 : l.producer == last ? 0 : -1;
    const FusedCode code = ops_[last].code;
    // Follows the layout used in Arithmetic, (kind * 3 + operator) * 2 + side. INTEGER widened to
    // DOUBLE is kind 1 and multiply is operator 2, which gives 10 and 11 for the two sides. LONG
    // widened to DOUBLE is kind 2 and gives 16 and 17, hence + 6 and + 7.
    constexpr FusedCode kWideMultiply = static_cast<FusedCode>(kFusedWidening + 10);
    const int kind = code == kFusedMultiply + 3                           ? 0
                     : code == kWideMultiply                              ? 1
                     : code == kWideMultiply + 1                          ? 2
                     : code == static_cast<FusedCode>(kWideMultiply + 6) ? 3
                     : code == static_cast<FusedCode>(kWideMultiply + 7) ? 4
                                                                          : -1;
    if (product < 0 || kind < 0) return false;
    const FusedEntry& addend = product == 1 ? l : r;
    FusedOp& f = ops_[last];
    // Both input places are taken by the factors, so the addend travels in `mask` (its area) and
    // `count` (its offset). Which side of the + the product stood on is not kept.
    f.code = static_cast<FusedCode>(kFusedMultiplyAdd + kind);
    f.mask = addend.area;
    f.count = addend.at;
    depth_ -= 2;
    FusedEntry sum = Temporary(depth_, VtDouble);
    // Temporary assumes a new operation and names the index after the last one. Here the existing
    // operation writes the sum, so the producer is set back to it; otherwise an assignment that
    // follows could not store straight into its variable.
    sum.producer = last;
    Operand(f, 0, sum);
    stack_[depth_++] = sum;
    return true;
}

// Replaces the two top values by the operation's result. After a false return it may have left
// conversions behind in ops_, which Build discards with the statement.
bool UnitBuilder::Arithmetic(std::uint8_t op) {
    if (depth_ < 2) return false;
    FusedEntry& l = stack_[depth_ - 2];
    FusedEntry& r = stack_[depth_ - 1];
    if (l.kind != FusedEntry::kValue || r.kind != FusedEntry::kValue) return false;
    const int t = TypeIndex(l.type);
    switch (op) {
        case BC_ADD_T:
        case BC_ADD_T + 1:
        case BC_ADD_T + 2: {
            // There is no fused form for mixed types: the operands have to agree already, through
            // conversions in the bytecode if need be.
            if (l.type != r.type || t < 0) return false;
            // An operand the conversion just before widened is read as it is.
            const int last = static_cast<int>(ops_.size()) - 1;
            const FusedCode code = last >= 0 ? ops_[last].code : kFusedEnd;
            const int kind = l.type == VtLong && code == kFusedIntegerToLong       ? 0
                             : l.type == VtDouble && code == kFusedIntegerToDouble ? 1
                             : l.type == VtDouble && code == kFusedLongToDouble    ? 2
                                                                                   : -1;
            // 0 when the right operand is the one just widened, 1 when it is the left, and -1 when
            // neither came from the last operation.
            const int side = kind < 0 ? -1 : r.producer == last ? 0 : l.producer == last ? 1 : -1;
            if (side >= 0) {
                FusedEntry& narrow = side == 0 ? r : l;
                // The entry now points at the unconverted source while its type stays the wide
                // one, so the result type passed to Emit is still right.
                narrow.area = ops_[last].area[1];
                narrow.at = ops_[last].at[1];
                narrow.producer = -1;
                ops_.pop_back();
                // For a DOUBLE subtraction whose right operand was a LONG, kind is 2, the operator
                // 1 and the side 0, so the code is kFusedWidening + 14.
                Emit(static_cast<FusedCode>(kFusedWidening + (kind * 3 + (op - BC_ADD_T)) * 2 +
                                            side),
                     2, l.type);
                return true;
            }
            if (op == BC_ADD_T && l.type == VtDouble && MultiplyAdd()) return true;
            // Five types for each operator: a LONG multiplication has operator 2 and type index 1,
            // which gives kFusedAdd + 11.
            Emit(static_cast<FusedCode>(kFusedAdd + (op - BC_ADD_T) * 5 + t), 2, l.type);
            return true;
        }
        case BC_DIV_T:
            // Numbers read as DOUBLE, the quotient a DOUBLE.
            if (l.type == VtCurrency || r.type == VtCurrency || TypeIndex(r.type) < 0 || t < 0 ||
                !Convert(depth_ - 2, VtDouble) || !Convert(depth_ - 1, VtDouble))
                return false;
            Emit(kFusedDivide, 2, VtDouble);
            return true;
        case BC_IDIV:
        case BC_MOD: {
            const bool mod = op == BC_MOD;
            if ((l.type != VtInteger && l.type != VtLong) ||
                (r.type != VtInteger && r.type != VtLong))
                return false;
            // Two INTEGERs stay INTEGER. As soon as one side is a LONG both are read as LONG, and
            // Convert does nothing for the side that already is one.
            if (l.type == VtInteger && r.type == VtInteger) {
                Emit(mod ? kFusedModulus : kFusedIntegerDivide, 2, VtInteger);
                return true;
            }
            if (!Convert(depth_ - 2, VtLong) || !Convert(depth_ - 1, VtLong)) return false;
            Emit(mod ? kFusedModulusLong : kFusedIntegerDivideLong, 2, VtLong);
            return true;
        }
        default: {
            // One entry for each comparison opcode, counted from BC_LT_T: BC_LT_T + 3 accepts
            // equal or greater. The type chooses the operation and the mask chooses which outcomes
            // count as true.
            constexpr std::uint8_t kMask[] = {kCmpLess,    kCmpLess | kCmpEqual,
                                              kCmpEqual,   kCmpEqual | kCmpGreater,
                                              kCmpGreater, kCmpUnequal};
            if (l.type != r.type || t < 0) return false;
            Emit(static_cast<FusedCode>(kFusedCompare + t), 2, VtInteger, kMask[op - BC_LT_T]);
            return true;
        }
    }
}

UnitBuilder::Ending UnitBuilder::Statement(std::size_t& at) {
    const auto code = CodeOf(m_);
    constexpr int kMostInstructions = 48;
    // No value is carried from one statement to the next, so the temporaries are free to be used
    // again.
    depth_ = 0;
    for (int n = 0; n < kMostInstructions && at < code.size(); ++n) {
        const std::uint8_t op = code[at];
        const std::size_t len = kFixedInstructionLength[op];
        // An instruction of variable length ends the record. `at` still points to it, so the
        // interpreter goes on there with the computed values already pushed.
        if (len == 0 || at + len > code.size()) return PushValues() ? kLeaves : kNone;
        const auto u16 = [&](std::size_t k) {
            return static_cast<std::uint16_t>(code[at + k] | (code[at + k + 1] << 8));
        };
        const auto target = [&]() {
            // The distance is signed and counts from the end of the instruction: at offset 100,
            // with length 3 and distance -20, the target is 83. A target outside the code refuses
            // the statement.
            const std::int64_t to =
                static_cast<std::int64_t>(at + len) + static_cast<std::int16_t>(u16(1));
            if (to < 0 || to >= static_cast<std::int64_t>(code.size())) return false;
            unit_.target = static_cast<std::uint16_t>(to);
            return true;
        };
        Ending end = kNone;
        ValueSlot v;
        switch (op) {
            case BC_LOAD_MODVAR:
            case BC_LOAD_LOCAL:
                if (!Variable(u16(1), false)) return kNone;
                break;
            case BC_REF_MODVAR:
            case BC_REF_LOCAL:
                // The target of an assignment or a FOR loop's control record.
                if (depth_ != 0 || !Variable(u16(1), true)) return kNone;
                break;
            case BC_LOAD_PARAM:
                if (!Argument(u16(1), false)) return kNone;
                break;
            case BC_REF_PARAM:
                if (depth_ != 0 || !Argument(u16(1), true)) return kNone;
                break;
            case BC_LOAD_ELEM_MODVAR:
            case BC_LOAD_ELEM_LOCAL:
            case BC_REF_ELEM_MODVAR:
            case BC_REF_ELEM_LOCAL:
                if (!Element(u16(1), op == BC_REF_ELEM_MODVAR || op == BC_REF_ELEM_LOCAL))
                    return kNone;
                break;
            case BC_CVT_INTEGER:
            case BC_CVT_INTEGER + 1:
            case BC_CVT_INTEGER + 2:
            case BC_CVT_INTEGER + 3:
                if (depth_ == 0 || stack_[depth_ - 1].kind != FusedEntry::kValue ||
                    !Convert(depth_ - 1, static_cast<std::uint8_t>(op - 120)))
                    return kNone;
                break;
            case BC_ADD_T:
            case BC_ADD_T + 1:
            case BC_ADD_T + 2:
            case BC_DIV_T:
            case BC_IDIV:
            case BC_MOD:
            case BC_LT_T:
            case BC_LT_T + 1:
            case BC_LT_T + 2:
            case BC_LT_T + 3:
            case BC_LT_T + 4:
            case BC_NE_T:
                if (!Arithmetic(op)) return kNone;
                break;
            case BC_ASSIGN: {
                // Exactly the target and one value, of the same type. An assignment that would
                // still have to convert is not fused.
                if (depth_ != 2 || stack_[1].kind != FusedEntry::kValue ||
                    stack_[0].type != stack_[1].type)
                    return kNone;
                const FusedEntry& value = stack_[1];
                if (stack_[0].kind == FusedEntry::kElementTarget) {
                    // The store prepared by Element already has its array and subscript. Only the
                    // value is still open, and it goes into place 0.
                    FusedOp f = stack_[0].element;
                    Operand(f, 0, value);
                    ops_.push_back(f);
                } else if (stack_[0].kind == FusedEntry::kVariableTarget) {
                    if (value.producer >= 0 &&
                        value.producer + 1 == static_cast<int>(ops_.size())) {
                        // The last operation stores straight into the variable.
                        Operand(ops_.back(), 0, stack_[0]);
                    } else {
                        FusedOp f;
                        const std::uint8_t bytes = kTypeBytes[TypeIndex(value.type)];
                        // Both sides have the same type, so copying the raw bytes is enough and
                        // only the width matters.
                        f.code = bytes == 2 ? kFusedMove2 : bytes == 4 ? kFusedMove4 : kFusedMove8;
                        Operand(f, 0, stack_[0]);
                        Operand(f, 1, value);
                        ops_.push_back(f);
                    }
                } else {
                    return kNone;
                }
                end = kOnward;
                break;
            }
            case BC_JUMP_FALSE:
            case BC_JUMP_TRUE: {
                if (depth_ != 1 || stack_[0].kind != FusedEntry::kValue ||
                    stack_[0].type != VtInteger || !target())
                    return kNone;
                const std::uint8_t want = op == BC_JUMP_TRUE;
                const FusedEntry& value = stack_[0];
                if (value.producer >= 0 && value.producer + 1 == static_cast<int>(ops_.size()) &&
                    ops_.back().code >= kFusedCompare && ops_.back().code < kFusedCompare + 5) {
                    // The comparison becomes a compare and branch. Its mask and inputs stay, while
                    // the place of the result it no longer writes takes the jump target.
                    FusedOp& f = ops_.back();
                    f.code = static_cast<FusedCode>(kFusedBranchCompare + (f.code - kFusedCompare));
                    f.size = want;
                    f.at[0] = unit_.target;
                } else {
                    FusedOp f;
                    f.code = kFusedBranch;
                    f.size = want;
                    f.at[0] = unit_.target;
                    Operand(f, 1, value);
                    ops_.push_back(f);
                }
                // A branch not taken goes on to the next instruction, so the statements after it
                // may join the same record.
                end = kOnward;
                break;
            }
            case BC_JUMP: {
                if (depth_ != 0 || !target()) return kNone;
                FusedOp f;
                f.code = kFusedJump;
                f.at[0] = unit_.target;
                ops_.push_back(f);
                end = kLeaves;
                break;
            }
            case BC_FOR_NEXT: {
                if (depth_ != 1 || stack_[0].kind != FusedEntry::kVariableTarget ||
                    stack_[0].area == kAreaArgument || !target())
                    return kNone;
                FusedOp f;
                f.code = kFusedForNext;
                Operand(f, 0, stack_[0]);
                // at[1] is where execution continues after the loop and at[2] where it goes for
                // another round.
                f.at[1] = static_cast<std::uint16_t>(at + len);
                f.at[2] = unit_.target;
                f.size = unit_.target == record_;  // going round starts this record again
                ops_.push_back(f);
                end = kLeaves;
                break;
            }
            default:
                // Instructions that push a constant are recognised here and not by a case of their
                // own. For others, v holds nothing usable.
                if (PushedConstant(m_, s_, at, v)) {
                    if (!Constant(v)) return kNone;
                    break;
                }
                // An instruction of its own takes the values computed so far.
                return PushValues() ? kLeaves : kNone;
        }
        // Reached only when the instruction was taken into the statement, so after an ending `at`
        // is the offset behind its last instruction.
        at += len;
        if (end != kNone) return end;
    }
    // The instruction limit or the end of the code came before the statement was complete.
    return kNone;
}

// The first statement has to fuse, or there is no record. Later ones are optional, and one that
// fails is undone without harm to those before it. Code offsets inside the fused stretch keep
// slots of their own, so a jump into it finds its own record.
bool UnitBuilder::Build(std::size_t record, std::size_t start, DecodedOp& d) {
    const auto code = CodeOf(m_);
    record_ = record;
    constexpr std::size_t kMostOperations = 96;
    std::size_t at = start;
    Ending end = Statement(at);
    if (end == kNone) return false;
    // The statements that follow, each after its line or statement mark, while the one before
    // goes on to them.
    while (end == kOnward && ops_.size() < kMostOperations && at < code.size()) {
        const std::size_t prefix_at = at;
        FusedOp line;
        line.code = kFusedLineStart;
        if (code[at] == BC_LINE && at + 3 <= code.size()) {
            line.mask = kFusedLine;
            line.at[0] = static_cast<std::uint16_t>(code[at + 1] | (code[at + 2] << 8));
            at += 3;
        }
        if (at < code.size() && code[at] == BC_STMT) {
            line.mask |= kFusedStatement;
            ++at;
        }
        // With neither a line nor a statement mark in front, nothing shows that a new statement
        // begins here, and the record ends.
        if (!line.mask) break;
        if (!(line.mask & kFusedLine)) line.code = kFusedStatementStart;
        // Keeps both the offset of the mark and the offset of the statement behind it, so the
        // operation can name either position in the code.
        line.at[1] = static_cast<std::uint16_t>(prefix_at);
        line.at[2] = static_cast<std::uint16_t>(at);
        // A statement that fails halfway may already have added operations and constants and
        // raised the figures in unit_, so all three are remembered for the way back.
        const std::size_t ops = ops_.size(), constants = constants_.size();
        const Unit unit = unit_;
        ops_.push_back(line);
        end = Statement(at);
        if (end == kNone) {
            ops_.resize(ops);
            constants_.resize(constants);
            unit_ = unit;
            // Execution resumes at the line or statement mark itself and not behind it, so the
            // mark is still carried out by its own record.
            at = prefix_at;
            break;
        }
    }
    // The index of the first operation has to fit the low 32 bits of d.bits.
    if (c_.fused.size() + ops_.size() + 1 > 0xFFFFFFFFu) return false;
    FusedOp last;  // kFusedEnd
    // Tells where the code goes on once the operations have run to their end. It is added even
    // after a jump or a NEXT.
    last.at[0] = static_cast<std::uint16_t>(at);
    ops_.push_back(last);
    d.a = unit_.local_need;
    d.type = static_cast<std::uint8_t>(unit_.slots);
    // With 40 operations already stored and 24 bytes of module data needed, the low half holds 40
    // and the high half 24. The index has to be taken before the insertion below makes the vector
    // longer.
    d.bits = c_.fused.size() | (std::uint64_t{unit_.data_need} << 32);
    c_.fused.insert(c_.fused.end(), ops_.begin(), ops_.end());
    c_.constants.insert(c_.constants.end(), constants_.begin(), constants_.end());
    return true;
}

// The record of the statement from `start` fused, with `prefix` bytes of line or statement
// instruction before it (`flags` says which); false when it does not fuse.
bool DecodeFused(DecodedCode& c, const ScriptModule& m, ValueSession& s, std::size_t start,
                 std::uint8_t prefix, std::uint8_t flags, DecodedOp& d) {
    // Works on a copy, so a failed attempt leaves the caller's record as it was and decoding can
    // go on with the single instruction.
    DecodedOp fused = d;
    try {
        // A constant that does not convert (an overflow) leaves the statement unfused.
        if (!UnitBuilder(c, m, s).Build(start - prefix, start, fused)) return false;
    } catch (...) {
        return false;
    }
    d = fused;
    d.handler = kDecodedFused;
    // Counts only the line or statement instruction before the fused code, not the statements.
    // Where to go afterwards is held by the closing operation.
    d.length = prefix;
    d.size = flags;
    return true;
}

void Decode(DecodedCode& c, const ScriptModule& m, ValueSession& s, std::size_t at, DecodedOp& d,
            bool fuse) {
    const auto code = CodeOf(m);
    // Every early return and the default case rely on this: whatever is not recognised below keeps
    // the stepping handler.
    d = DecodedOp{};
    d.handler = kDecodedStep;
    // The table has one slot more than the code has bytes, and that last slot ends here.
    if (at >= code.size()) return;
    const std::uint8_t op = code[at];
    const std::size_t len = kFixedInstructionLength[op];
    if (len == 0 || at + len > code.size()) return;  // variable length, or cut off
    d.length = static_cast<std::uint8_t>(len);
    auto u16 = [&](std::size_t k) {
        return static_cast<std::uint16_t>(code[at + k] | (code[at + k + 1] << 8));
    };
    // A jump relative to the instruction's end; false when it would leave the code.
    auto target = [&](std::size_t k) {
        // As in Statement, but the result goes into the record. When the target is outside the
        // code the handler is left on stepping.
        const std::int64_t to =
            static_cast<std::int64_t>(at + len) + static_cast<std::int16_t>(u16(k));
        if (to < 0 || to >= static_cast<std::int64_t>(code.size())) return false;
        d.a = static_cast<std::uint16_t>(to);
        return true;
    };
    ValueSlot v = MakeEmptySlot();
    switch (op) {
        case BC_LINE: {
            // The statement after the line (and a statement mark), fused with it when it can be.
            const bool mark = at + len < code.size() && code[at + len] == BC_STMT;
            // The statement mark belongs to the prefix, so the fused code starts behind both
            // instructions and the flags tell which of them were there.
            const std::uint8_t prefix = static_cast<std::uint8_t>(len + (mark ? 1 : 0));
            const std::uint8_t flags = mark ? kFusedLine | kFusedStatement : kFusedLine;
            if (!fuse || !DecodeFused(c, m, s, at + prefix, prefix, flags, d))
                d.handler = kDecodedLine;
            // Set after the attempt to fuse, because both the fused and the plain line record need
            // it and DecodeFused copies the record before it is known.
            d.line = u16(1);
            return;
        }
        case BC_STMT:
            if (!fuse ||
                !DecodeFused(c, m, s, at + len, static_cast<std::uint8_t>(len), kFusedStatement, d))
                d.handler = kDecodedStatement;
            return;
        case BC_LOAD_MODVAR:
        case BC_LOAD_LOCAL:
        case BC_REF_MODVAR:
        case BC_REF_LOCAL:
            // A statement may also be entered with no line or mark in front, so the instructions
            // that can begin one try to fuse with an empty prefix and otherwise fall back to the
            // single load or reference.
            if (fuse && DecodeFused(c, m, s, at, 0, 0, d)) return;
            [[fallthrough]];
        case BC_LOAD_MEMBER:
        case BC_REF_MEMBER: {
            const bool reference = op == BC_REF_MODVAR || op == BC_REF_LOCAL || op == BC_REF_MEMBER;
            if (!DecodeVariable(m, u16(1), reference, d)) d.handler = kDecodedStep;
            return;
        }
        case BC_LOAD_ELEM_MODVAR:
        case BC_LOAD_ELEM_LOCAL:
        case BC_REF_ELEM_MODVAR:
        case BC_REF_ELEM_LOCAL: {
            const bool reference = op == BC_REF_ELEM_MODVAR || op == BC_REF_ELEM_LOCAL;
            if (!DecodeElement(m, u16(1), reference, d)) {
                // DecodeElement may have filled in size, type, storage or `line` before it gave
                // up, so the record is cleared completely, including the length set above.
                d = DecodedOp{};
                d.handler = kDecodedStep;
            }
            return;
        }
        case BC_LOAD_PARAM:
        case BC_REF_PARAM: {
            if (fuse && DecodeFused(c, m, s, at, 0, 0, d)) return;
            const auto block = SymbolsOf(m).bytes();
            const std::size_t at_number = std::size_t{u16(1)} + sym::kStorage;
            if (at_number + 2 > block.size()) return;
            // Keeps the argument's number as it stands, whereas the fused form turns it into a
            // byte offset. The declared type is not examined here.
            d.a = static_cast<std::uint16_t>(block[at_number] | (block[at_number + 1] << 8));
            d.handler = op == BC_LOAD_PARAM ? kDecodedLoadParam : kDecodedRefParam;
            return;
        }
        case BC_PUSH_NULL:
        case BC_PUSH_NULL_B:
        case BC_PUSH_EMPTY:
        case BC_PUSH_TRUE:
        case BC_PUSH_FALSE:
        case BC_PUSH_ONE:
        case BC_PUSH_LONG_M1:
        case BC_PUSH_LONG_0:
        case BC_PUSH_LONG_1:
        case BC_PUSH_INT8:
        case BC_PUSH_INT16:
        case BC_PUSH_M1_CVT:
        case BC_PUSH_0_CVT:
        case BC_PUSH_1_CVT:
        case BC_PUSH_INT8_CVT:
        case BC_PUSH_INT16_CVT:
        case BC_PUSH_CONST:
            if (fuse && DecodeFused(c, m, s, at, 0, 0, d)) return;
            // A constant that is not plain, such as a string, leaves the record on stepping.
            if (PushedConstant(m, s, at, v)) SetPushValue(d, v);
            return;
        case BC_CVT_INTEGER:
        case BC_CVT_INTEGER + 1:
        case BC_CVT_INTEGER + 2:
        case BC_CVT_INTEGER + 3:
            d.handler = kDecodedConvert;
            d.type = static_cast<std::uint8_t>(op - 120);
            return;
        case BC_CVT_STRING:
            d.handler = kDecodedTextConvert;
            return;
        case BC_ADD_T:
            d.handler = kDecodedAdd;
            return;
        case BC_ADD_T + 1:
            d.handler = kDecodedSubtract;
            return;
        case BC_ADD_T + 2:
            d.handler = kDecodedMultiply;
            return;
        case BC_DIV_T:
            d.handler = kDecodedDivide;
            return;
        case BC_IDIV:
            d.handler = kDecodedIntegerDivide;
            return;
        case BC_MOD:
            d.handler = kDecodedModulus;
            return;
        case BC_LT_T:
        case BC_LT_T + 1:
        case BC_LT_T + 2:
        case BC_LT_T + 3:
        case BC_LT_T + 4:
        case BC_NE_T: {
            constexpr std::uint8_t kMask[] = {kCmpLess,    kCmpLess | kCmpEqual,
                                              kCmpEqual,   kCmpEqual | kCmpGreater,
                                              kCmpGreater, kCmpUnequal};
            d.handler = kDecodedCompare;
            // `size` has no width to hold for a comparison and carries the mask of accepted
            // outcomes instead.
            d.size = kMask[op - BC_LT_T];
            return;
        }
        case BC_JUMP:
        case BC_JUMP_FALSE:
        case BC_JUMP_TRUE:
            if (target(1))
                d.handler = op == BC_JUMP        ? kDecodedJump
                            : op == BC_JUMP_TRUE ? kDecodedJumpTrue
                                                 : kDecodedJumpFalse;
            return;
        case BC_FOR_NEXT:
            if (target(1)) d.handler = kDecodedForNext;
            return;
        case BC_ASSIGN:
            d.handler = kDecodedAssign;
            return;
        case BC_CONCAT: {
            // Followed by the assignment that takes its result (a text conversion between
            // changes nothing of a text).
            const std::size_t next = at + len;
            d.handler = kDecodedConcat;
            // Ends up as 1 or 0. Both tests check the range first, since the concatenation may be
            // the last instruction of the code.
            d.a = (next < code.size() && code[next] == BC_ASSIGN) ||
                  (next + 1 < code.size() && code[next] == BC_CVT_STRING &&
                   code[next + 1] == BC_ASSIGN);
            return;
        }
        case BC_FRAME:
            d.handler = kDecodedFrame;
            d.a = u16(1);
            return;
        case BC_CALL:
            d.handler = kDecodedCall;
            return;
        case BC_END_PROC:
            d.handler = kDecodedEndProcedure;
            return;
        case BC_POP:
            d.handler = kDecodedPop;
            return;
        case BC_NOP:
            d.handler = kDecodedNop;
            return;
        default:
            return;
    }
}

}  // namespace

void DecodedOps::Reset(std::size_t n) {
    // Comes before anything is allocated, since size_ and mapped_ still describe the old block. If
    // the allocation then throws, the object is left empty.
    Release();
    constexpr std::size_t kMappedBytes = 64 * 1024;
    const std::size_t bytes = n * sizeof(DecodedOp);
    void* p = nullptr;
    // Both ways give zeroed memory, so records start out the same whichever is used. For a large
    // table the mapping supplies pages only as they are touched, and code that is never run costs
    // little.
    if (bytes >= kMappedBytes) {
        p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        mapped_ = true;
    } else {
        // calloc may return null for zero elements, which would look like a failure, so at least
        // one is requested.
        p = std::calloc(n ? n : 1, sizeof(DecodedOp));
        if (!p) throw std::bad_alloc();
    }
    ops_ = static_cast<DecodedOp*>(p);
    size_ = n;
}

void DecodedOps::Release() {
    // munmap needs the length of the mapping, so size_ must not change between Reset and here.
    // Calling this twice is harmless: the pointer is null by then and free ignores it.
    if (ops_ && mapped_)
        ::munmap(ops_, size_ * sizeof(DecodedOp));
    else
        std::free(ops_);
    ops_ = nullptr;
    size_ = 0;
    mapped_ = false;
}

// Keeps the module's cache object if there is one and empties it. References to records of the old
// table are invalid afterwards, because Reset releases the memory.
DecodedCode& RenewDecodedCode(ScriptModule& m) {
    auto* c = static_cast<DecodedCode*>(m.run_cache.get());
    if (!c) {
        m.run_cache = std::make_unique<DecodedCode>();
        c = static_cast<DecodedCode*>(m.run_cache.get());
    }
    c->ops.Reset(std::size_t{m.code.used} + 1);  // and one after the end
    // Versions and sizes say which state of code and symbols the records belong to. A mismatch
    // later means the resolved offsets can no longer be relied on.
    c->code_version = m.code.version;
    c->symbol_version = m.symbols.version;
    c->code_used = m.code.used;
    c->symbols_used = m.symbols.used;
    // Fused records hold indexes into these vectors, so they are emptied in the same step that
    // clears the records.
    c->fused.clear();
    c->constants.clear();
    return *c;
}

void DecodeInstruction(DecodedCode& c, const ScriptModule& m, ValueSession& s, std::size_t at,
                       bool fuse) {
    // The reference stays valid while decoding appends to the fused operations and constants, as
    // those live in other containers. `at` may be the code size but no more.
    DecodedOp& d = c.ops[at];
    try {
        Decode(c, m, s, at, d, fuse);
    } catch (...) {
        // The attempt may have stopped halfway, so the record is rebuilt from nothing. A constant
        // that cannot be converted therefore raises no error while decoding and is left to
        // stepping.
        d = DecodedOp{};
        d.handler = kDecodedStep;
    }
}

void SetReferenceStepping(bool on) {
    g_reference_stepping.store(on, std::memory_order_relaxed);
}

bool ReferenceStepping() {
    return g_reference_stepping.load(std::memory_order_relaxed);
}

}  // namespace merok::script
