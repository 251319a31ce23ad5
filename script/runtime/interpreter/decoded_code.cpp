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

std::atomic<bool> g_reference_stepping{false};

// The pushed slot of a value decoded once: the payload and the type, nothing else set.
bool PlainValue(const ValueSlot& v) {
    return v.aux == 0 && v.flags == 0 && v.extra == 0 && v.type != VtString;
}

void SetPushValue(DecodedOp& d, const ValueSlot& v) {
    d.handler = kDecodedPushValue;
    d.type = v.type;
    d.bits = v.v.bits;
}

// The storage of a plain scalar variable (module or local), as LoadVariable finds it.
bool DecodeVariable(const ScriptModule& m, std::uint16_t symbol, bool reference, DecodedOp& d) {
    const auto block = SymbolsOf(m).bytes();
    if (std::size_t{symbol} + sym::kVariableSize > block.size()) return false;
    const std::uint8_t* p = block.data() + symbol;
    const std::uint16_t tw =
        static_cast<std::uint16_t>(p[sym::kTypeWord] | (p[sym::kTypeWord + 1] << 8));
    const std::uint8_t dt = tw & 0xFF;
    // A Variant's value keeps the general path (its flags, what it holds); a reference to it
    // is plain.
    if ((tw & 0xFF00) || dt > 6 || !IsVariableKind(p[sym::kKind])) return false;
    if (dt == 0 && !reference) return false;
    constexpr std::uint8_t kSize[] = {16, 2, 4, 4, 8, 8, 4};
    d.a = static_cast<std::uint16_t>(p[sym::kStorage] | (p[sym::kStorage + 1] << 8));
    d.size = kSize[dt];
    d.type = kScalarType[dt];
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
    if (std::size_t{symbol} + sym::kArrayDescriptorRef + 2 > block.size()) return false;
    auto u16 = [&](std::size_t at) {
        return static_cast<std::uint16_t>(block[at] | (block[at + 1] << 8));
    };
    const std::uint8_t* p = block.data() + symbol;
    if (p[sym::kKind] != kSymVariable) return false;
    const std::uint16_t tw = u16(symbol + sym::kTypeWord);
    const std::uint16_t element = static_cast<std::uint16_t>(tw & ~(kTwArray | kTwByValue));
    const std::uint8_t dt = element & 0xFF;
    if (!(tw & kTwArray) || (element & 0xFF00) || dt < 1 || dt > 5) return false;
    const std::uint16_t at = u16(symbol + sym::kArrayDescriptorRef);
    if (at == 0 || std::size_t{at} + sym::kBounds + 4 > block.size()) return false;
    if (block[at + sym::kDimensions] != 1) return false;
    constexpr std::uint8_t kSize[] = {16, 2, 4, 4, 8, 8, 4};
    d.size = kSize[dt];
    d.type = kScalarType[dt];
    d.a = u16(symbol + sym::kStorage);
    std::uint64_t bits = reference ? kElementReference : 0;
    if (p[sym::kFlags] & kFlDeclared) {
        bits |= kElementDynamic;
        d.line = 4;  // the block's handle
    } else {
        const std::uint16_t lower = u16(at + sym::kBounds);
        const std::uint16_t count = u16(at + sym::kBounds + 2);
        const std::uint32_t bytes = std::uint32_t{count} * d.size;
        if (bytes > 0xFFFF) return false;
        d.line = static_cast<std::uint16_t>(bytes);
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
bool ConvertedConstant(ValueSession& s, std::int16_t n, std::uint8_t type, DecodedOp& d) {
    if (type < VtInteger || type > VtCurrency) return false;
    ValueSlot v = MakeEmptySlot();
    v.setInteger(n);
    OperatorTable[kConvertEntry + type](s, &v);
    if (!PlainValue(v)) return false;
    SetPushValue(d, v);
    return true;
}

void Decode(const ScriptModule& m, ValueSession& s, std::size_t at, DecodedOp& d) {
    const auto code = CodeOf(m);
    d = DecodedOp{};
    d.handler = kDecodedStep;
    if (at >= code.size()) return;
    const std::uint8_t op = code[at];
    const std::size_t len = kFixedInstructionLength[op];
    if (len == 0 || at + len > code.size()) return;  // variable length, or cut off
    d.length = static_cast<std::uint8_t>(len);
    auto u8 = [&](std::size_t k) { return code[at + k]; };
    auto u16 = [&](std::size_t k) {
        return static_cast<std::uint16_t>(code[at + k] | (code[at + k + 1] << 8));
    };
    // A jump relative to the instruction's end; false when it would leave the code.
    auto target = [&](std::size_t k) {
        const std::int64_t to =
            static_cast<std::int64_t>(at + len) + static_cast<std::int16_t>(u16(k));
        if (to < 0 || to >= static_cast<std::int64_t>(code.size())) return false;
        d.a = static_cast<std::uint16_t>(to);
        return true;
    };
    ValueSlot v = MakeEmptySlot();
    switch (op) {
        case BC_LINE:
            d.handler = kDecodedLine;
            d.line = u16(1);
            return;
        case BC_STMT:
            d.handler = kDecodedStatement;
            return;
        case BC_LOAD_MODVAR:
        case BC_LOAD_LOCAL:
        case BC_LOAD_MEMBER:
        case BC_REF_MODVAR:
        case BC_REF_LOCAL:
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
                d = DecodedOp{};
                d.handler = kDecodedStep;
            }
            return;
        }
        case BC_LOAD_PARAM:
        case BC_REF_PARAM: {
            const auto block = SymbolsOf(m).bytes();
            const std::size_t at_number = std::size_t{u16(1)} + sym::kStorage;
            if (at_number + 2 > block.size()) return;
            d.a = static_cast<std::uint16_t>(block[at_number] | (block[at_number + 1] << 8));
            d.handler = op == BC_LOAD_PARAM ? kDecodedLoadParam : kDecodedRefParam;
            return;
        }
        case BC_PUSH_NULL:
        case BC_PUSH_NULL_B:
            v.setNull();
            return SetPushValue(d, v);
        case BC_PUSH_EMPTY:
            return SetPushValue(d, v);
        case BC_PUSH_TRUE:
            v.setInteger(-1);
            return SetPushValue(d, v);
        case BC_PUSH_FALSE:
            v.setInteger(0);
            return SetPushValue(d, v);
        case BC_PUSH_ONE:
            v.setInteger(1);
            return SetPushValue(d, v);
        case BC_PUSH_LONG_M1:
        case BC_PUSH_LONG_0:
        case BC_PUSH_LONG_1:
            v.setLong(op - BC_PUSH_LONG_0);
            return SetPushValue(d, v);
        case BC_PUSH_INT8:
            v.setInteger(static_cast<std::int8_t>(u8(1)));
            return SetPushValue(d, v);
        case BC_PUSH_INT16:
            v.setInteger(static_cast<std::int16_t>(u16(1)));
            return SetPushValue(d, v);
        case BC_PUSH_M1_CVT:
        case BC_PUSH_0_CVT:
        case BC_PUSH_1_CVT:
            if (!ConvertedConstant(s, static_cast<std::int16_t>(op - BC_PUSH_0_CVT), u8(1), d))
                d.handler = kDecodedStep;
            return;
        case BC_PUSH_INT8_CVT:
            if (!ConvertedConstant(s, static_cast<std::int8_t>(u8(1)), u8(2), d))
                d.handler = kDecodedStep;
            return;
        case BC_PUSH_INT16_CVT:
            if (!ConvertedConstant(s, static_cast<std::int16_t>(u16(1)), u8(3), d))
                d.handler = kDecodedStep;
            return;
        case BC_PUSH_CONST: {
            const auto block = SymbolsOf(m).bytes();
            const std::size_t c = std::size_t{u16(1)} + 2u;
            if (c + sizeof(ValueSlot) > block.size()) return;
            std::memcpy(&v, block.data() + c, sizeof v);
            if (PlainValue(v)) SetPushValue(d, v);
            return;
        }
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
    Release();
    constexpr std::size_t kMappedBytes = 64 * 1024;
    const std::size_t bytes = n * sizeof(DecodedOp);
    void* p = nullptr;
    if (bytes >= kMappedBytes) {
        p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        mapped_ = true;
    } else {
        p = std::calloc(n ? n : 1, sizeof(DecodedOp));
        if (!p) throw std::bad_alloc();
    }
    ops_ = static_cast<DecodedOp*>(p);
    size_ = n;
}

void DecodedOps::Release() {
    if (ops_ && mapped_)
        ::munmap(ops_, size_ * sizeof(DecodedOp));
    else
        std::free(ops_);
    ops_ = nullptr;
    size_ = 0;
    mapped_ = false;
}

DecodedCode& RenewDecodedCode(ScriptModule& m) {
    auto* c = static_cast<DecodedCode*>(m.run_cache.get());
    if (!c) {
        m.run_cache = std::make_unique<DecodedCode>();
        c = static_cast<DecodedCode*>(m.run_cache.get());
    }
    c->ops.Reset(std::size_t{m.code.used} + 1);  // and one after the end
    c->code_version = m.code.version;
    c->symbol_version = m.symbols.version;
    c->code_used = m.code.used;
    c->symbols_used = m.symbols.used;
    return *c;
}

void DecodeInstruction(DecodedCode& c, const ScriptModule& m, ValueSession& s, std::size_t at) {
    DecodedOp& d = c.ops[at];
    try {
        Decode(m, s, at, d);
    } catch (...) {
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
