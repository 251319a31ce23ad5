// The decoded form of a module's code that the loop runs: one record per instruction start,
// indexed by the instruction's code offset, with its operands read once (variable records
// turned into storage offsets and sizes, jumps into targets, constants into values) and the
// handler that runs it. The code stays what every other part of the system reads: the loop
// keeps code offsets as its instruction pointer, and an instruction without a decoded handler
// of its own runs through the loop's step of the code itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "script/core/script_module.h"
#include "script/core/values/value_session.h"

namespace merok::script {

enum DecodedHandler : std::uint8_t {
    kDecodeFirst = 0,  // not decoded yet
    kDecodedStep,      // runs through the step of the code
    kDecodedLine,
    kDecodedStatement,
    kDecodedLoadLocal,
    kDecodedLoadModule,
    kDecodedRefLocal,
    kDecodedRefModule,
    kDecodedLoadParam,
    kDecodedRefParam,
    kDecodedPushValue,
    kDecodedConvert,
    kDecodedAdd,
    kDecodedSubtract,
    kDecodedMultiply,
    kDecodedIntegerDivide,
    kDecodedModulus,
    kDecodedCompare,
    kDecodedJump,
    kDecodedJumpFalse,
    kDecodedJumpTrue,
    kDecodedAssign,
    kDecodedForNext,
    kDecodedPop,
    kDecodedNop,
    kDecodedElement,
    kDecodedFrame,
    kDecodedCall,
    kDecodedEndProcedure,
    kDecodedDivide,
    kDecodedConcat,
    kDecodedTextConvert,
    kDecodedFused,
    kDecodedHandlers
};

struct DecodedOp {
    DecodedHandler handler;
    std::uint8_t length;  // bytes of the instruction
    std::uint8_t type;    // value type: of a variable or element, a pushed value, a conversion
    std::uint8_t size;    // bytes of a variable or an element; a comparison's mask bits
    std::uint16_t a;      // storage offset, parameter number, constant offset, jump target;
                          // a concatenation's 1 when its result is assigned straight away
    std::uint16_t line;   // a statement's line number; bytes of an array variable's storage
    std::uint64_t bits;   // a pushed value's payload; an array's kind (kElement...) and bounds
};

// An array element instruction's bits: the kind below, and for a fixed array its one
// dimension's lower bound (bits 16-31) and count (bits 32-47).
inline constexpr std::uint64_t kElementReference = 1, kElementLocal = 2, kElementDynamic = 4;
static_assert(sizeof(DecodedOp) == 16);

static_assert(std::is_trivially_copyable_v<DecodedOp>);

// A fused statement: a straight run of instructions that starts and ends with nothing of its
// own on the value stack (loads and references of plain numeric variables and arguments,
// constants, conversions, typed arithmetic and comparisons, one-dimensional numeric array
// elements) and ends in an assignment, a branch, a jump or a FOR loop's NEXT (or leaves its
// values on the stack for an instruction it does not take, such as a call), decoded as one
// record whose operations read and write the frame's locals and arguments, the module's data
// and constants in place, through temporaries for the values the stack would hold. Its
// operations only compute and check until the last one, which stores, branches or steps the
// loop; any case outside the common one (an overflow, a zero divisor, a subscript out of
// range, an argument slot not holding a plain value of its type, too little stack) leaves the
// statement to the ordinary records from its first instruction, which then do exactly what
// the code does, errors included. A record may hold several statements in a row, each after
// the first with its line start; the statements before the one that leaves have done all
// they do.
// Its record: handler kDecodedFused; `size` says whether it carries the line instruction
// before the statement (the number in `line`) or a statement mark, `length` the bytes of that
// prefix; `a` the bytes of locals it touches, `type` the value slots its instructions would
// push at most and one more; `bits` its first operation (bits 0-31), the bytes of module data
// it touches (bits 32-47) and how often it left a statement to the ordinary records (bits
// 48-63): a record that does so kFusedStrikes times is decoded again without fusing.
inline constexpr std::uint64_t kFusedStrikes = 16;
inline constexpr std::uint8_t kFusedLine = 1, kFusedStatement = 2;
inline constexpr std::size_t kFusedDepth = 16;  // value slots a fused statement may use

// Where an operand lies: the frame's locals, the module's data, the decoded constants, the
// temporaries (8 bytes for each stack position) or the frame's argument slots (16 bytes each,
// the value first).
enum FusedArea : std::uint8_t {
    kAreaLocal,
    kAreaModule,
    kAreaConstant,
    kAreaTemporary,
    kAreaArgument
};

// The operations. Those with five entries take the type's index in INTEGER, LONG, SINGLE,
// DOUBLE, CURRENCY order.
enum FusedCode : std::uint8_t {
    kFusedEnd,
    kFusedMove2,
    kFusedMove4,
    kFusedMove8,
    kFusedAdd,
    kFusedSubtract = kFusedAdd + 5,
    kFusedMultiply = kFusedSubtract + 5,
    kFusedCompare = kFusedMultiply + 5,       // an INTEGER -1 or 0
    kFusedBranchCompare = kFusedCompare + 5,  // the comparison and the branch on it
    kFusedDivide = kFusedBranchCompare + 5,   // DOUBLE operands
    kFusedIntegerDivide,
    kFusedIntegerDivideLong,
    kFusedModulus,
    kFusedModulusLong,
    kFusedIntegerToLong,
    kFusedIntegerToSingle,
    kFusedIntegerToDouble,
    kFusedLongToInteger,
    kFusedLongToSingle,
    kFusedLongToDouble,
    kFusedSingleToDouble,
    // An element of 2, 4 or 8 bytes (+ 0, 1, 2) read into the result or written from it.
    kFusedLoadElement,
    kFusedStoreElement = kFusedLoadElement + 3,
    kFusedBranchOn = kFusedStoreElement + 3,
    kFusedBranch = kFusedBranchOn,  // on an INTEGER operand
    kFusedJump,
    kFusedForNext,    // the control record in operand 0
    kFusedLineStart,       // a statement after the first: its line instruction (and mark)
    kFusedStatementStart,  // or its statement mark alone
    kFusedArgument,   // operand 1 is an argument slot holding a plain value of type `size`
    kFusedPush,       // operand 1 pushed as a value slot of type `mask`, `size` bytes
    // A +, - or * of a LONG and an INTEGER, a DOUBLE and an INTEGER or a DOUBLE and a LONG
    // (+ 0, 6, 12), which widens the narrower operand as its conversion does: + 0, 2, 4 for
    // the operation, + 1 when the first operand is the narrower one.
    kFusedWidening,
    // A DOUBLE + whose operand the * just before computed, as the two operations (the product
    // checked, then the sum): the product of operands 1 and 2 (DOUBLE and DOUBLE, DOUBLE and
    // INTEGER, INTEGER and DOUBLE, DOUBLE and LONG, LONG and DOUBLE: + 0 to 4) added to the
    // operand in area `mask` at `count`.
    kFusedMultiplyAdd = kFusedWidening + 18,
    kFusedCodes = kFusedMultiplyAdd + 5
};

// An element of a dynamic array; an element whose subscript is a LONG the code converts to
// INTEGER first.
inline constexpr std::uint8_t kFusedDynamic = 1, kFusedLongSubscript = 2;

struct FusedOp {
    FusedCode code = kFusedEnd;
    std::uint8_t mask = 0;     // a comparison's mask bits
    // An element's bytes; a branch's 1: jump when true, 0: when false; a NEXT's 1 when its
    // loop's start is the start of its own record.
    std::uint8_t size = 0;
    std::uint8_t dynamic = 0;  // an element's kFusedDynamic and kFusedLongSubscript bits
    // The result (an element's stored value), the first and the second operand (an element's
    // subscript and its array's storage). The end's next instruction, a jump's and a branch's
    // target are at[0]; a NEXT's control record is operand 0, its next instruction at[1] and
    // its loop's start at[2]. A line start has the kFusedLine and kFusedStatement bits in
    // `mask`, the line number at[0], the line instruction at[1] and the statement at[2].
    std::uint8_t area[3] = {};
    std::uint16_t at[3] = {};
    std::int16_t lower = 0;  // a fixed array's lower bound and count
    std::uint16_t count = 0;
};

// The records, all zero bytes (DecodedOp{}) when made: a table of 64 KB or more is mapped
// from the system's zero pages, so only the pages of the instructions that run take memory
// (a module whose entry code alone runs costs a page, not 16 bytes per byte of its code).
class DecodedOps {
public:
    DecodedOps() = default;
    DecodedOps(const DecodedOps&) = delete;
    DecodedOps& operator=(const DecodedOps&) = delete;
    ~DecodedOps() { Release(); }
    // n records anew; throws std::bad_alloc when there is no room (the old ones are gone).
    void Reset(std::size_t n);
    DecodedOp* data() { return ops_; }
    std::size_t size() const { return size_; }
    DecodedOp& operator[](std::size_t i) { return ops_[i]; }

private:
    void Release();
    DecodedOp* ops_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
};

// What a call of a procedure needs of its symbol record, read once per procedure and kept
// while the module's symbols stay as they are.
struct ProcedureLayout {
    std::uint16_t symbol = 0;  // 0: the entry is empty
    std::uint16_t symbols_used = 0;
    std::uint32_t symbol_version = 0;
    std::uint16_t entry = 0;
    std::uint16_t arg_slots = 0;   // the parameters, and a function's result slot
    std::uint16_t local_size = 0;  // bytes, whole slots
    std::uint16_t stack_need = 0;  // value slots
    std::uint16_t type_word = 0;
    bool function = false;
    bool plain = false;  // a SUB, FUNCTION or PROPERTY of its own, defined: no symbol to read
    // Its locals give back nothing on release but their texts: numbers, fixed-length texts and
    // at most kPlainStrings strings, whose offsets in the local area follow.
    static constexpr std::size_t kPlainStrings = 4;
    bool plain_locals = false;
    std::uint8_t string_locals = 0;
    std::array<std::uint16_t, kPlainStrings> string_offsets{};
    // What a plain entry reads, made with the layout: the new frame's run flags (beside the
    // caller's host events), a function result's starting type (kNoScalarStart for one of a
    // class), and the bytes from the frame's record to the end of its stack need.
    static constexpr std::uint8_t kNoScalarStart = 0xFF;
    std::uint16_t entry_flags = 0;
    std::uint8_t start_type = kNoScalarStart;
    std::uint32_t frame_need = 0;
    // For a reference to a procedure of a used module (not plain): the module and the
    // procedure it resolved to. A used module that goes away or is linked anew writes the
    // referring module's use entries and references, so the answer is kept no longer than the
    // referring module's symbols stay as they are.
    ScriptModule* target = nullptr;
    std::uint16_t target_symbol = 0;
};

class DecodedCode final : public ModuleRunCache {
public:
    // By code offset (only instruction starts are filled), and one past the code's end.
    DecodedOps ops;
    // Layouts of the procedures called last, by their symbol offset.
    std::array<ProcedureLayout, 64> layouts{};
    // The operations of fused statements and the constants they read.
    std::vector<FusedOp> fused;
    std::vector<std::uint64_t> constants;
    std::uint32_t code_version = 0, symbol_version = 0;
    std::uint16_t code_used = 0, symbols_used = 0;
};

// The module's decoded code made anew (nothing decoded yet).
DecodedCode& RenewDecodedCode(ScriptModule& m);

// The module's decoded code, started anew when its code or symbols changed since it was made.
inline DecodedCode& DecodedCodeOf(ScriptModule& m) {
    auto* c = static_cast<DecodedCode*>(m.run_cache.get());
    if (c && c->code_version == m.code.version && c->symbol_version == m.symbols.version &&
        c->code_used == m.code.used && c->symbols_used == m.symbols.used)
        return *c;
    return RenewDecodedCode(m);
}

// Decodes the instruction at `at` (inside the module's code) into its record; fused with the
// statements from there when it can be, unless `fuse` is false.
void DecodeInstruction(DecodedCode& c, const ScriptModule& m, ValueSession& s, std::size_t at,
                       bool fuse = true);

// Runs every instruction through the step of the code (the reference the decoded form is
// compared against in tests); off by default.
void SetReferenceStepping(bool on);
bool ReferenceStepping();

}  // namespace merok::script
