/*
 * Describes the bytecode's instructions: how many bytes one takes, what its inline operand refers
 * to and where the next statement starts. The lengths come from a table indexed by opcode, plus a
 * second byte for file operations and computed jumps, whose size depends on it. instruction_length
 * checks an instruction against the end of the code, and NextStatementAddress steps with it from
 * one instruction to the next. The order of the table must match the opcode numbers, since lookups
 * index it directly. A wrong size there puts a walk out of step for the rest of the code.
 */
#include "script/core/opcodes.h"

#include <array>

namespace merok::script {
namespace {

// Opcode names and inline operand sizes, in opcode order.
constexpr std::array<OpcodeInfo, kOpcodeCount> kOpcodes = {{
    {"BC_END", 0},
    {"BC_INVALID", 0},
    {"BC_HALT", 0},
    {"BC_FILE", 0},
    {"BC_BUILTIN", 0},
    {"BC_INVALID", 0},
    {"BC_RESUME_AT", 0},
    {"BC_HANDLER_ENTRY", 0},
    {"BC_ONERROR_OFF", 2},
    {"BC_ONERROR_GOTO", 4},
    {"BC_ONERROR_RESUME_NEXT", 4},
    {"BC_RESUME_NEXT", 0},
    {"BC_RESUME", 0},
    {"BC_RESUME_LABEL", 2},
    {"BC_INVALID", 0},
    {"BC_ERROR_TEXT", 0},
    {"BC_ERROR", 0},
    {"BC_SET_ERR", 0},
    {"BC_ERR", 0},
    {"BC_ERL", 0},
    {"BC_ERROR_STR", 0},
    {"BC_ERROR_STR_N", 0},
    {"BC_STOP", 0},
    {"BC_LINE_BP", 2},
    {"BC_LINE", 2},
    {"BC_STMT", 0},
    {"BC_EXIT_PROC", 0},
    {"BC_END_PROC", 0},
    {"BC_RET_RELEASE", 0},
    {"BC_RET_ARGS", 0},
    {"BC_RET_FRAME", 0},
    {"BC_CALL", 0},
    {"BC_CALL_NEW_PRODUCT", 0},
    {"BC_FRAME", 2},
    {"BC_FRAME_NEW", 2},
    {"BC_FRAME_NEW_PRODUCT", 2},
    {"BC_FRAME_METHOD", 2},
    {"BC_FRAME_ME_VIRTUAL", 2},
    {"BC_FRAME_ME_STATIC", 2},
    {"BC_POP", 0},
    {"BC_DUP", 0},
    {"BC_OVER", 0},
    {"BC_FOR_INIT", 2},
    {"BC_FORALL_INIT", 4},
    {"BC_FOR_NEXT", 2},
    {"BC_FORALL_NEXT", 4},
    {"BC_JUMP_FALSE", 2},
    {"BC_JUMP_TRUE", 2},
    {"BC_JUMP", 2},
    {"BC_ON_GOTO", 1},
    {"BC_GOSUB", 2},
    {"BC_ON_GOSUB", 1},
    {"BC_RETURN", 0},
    {"BC_PRINT", 1},
    {"BC_PRINT_NOLF", 1},
    {"BC_PRINT_TAB", 0},
    {"BC_PRINT_SPC", 0},
    {"BC_PRINT_COMMA", 0},
    {"BC_NOP", 0},
    {"BC_PUSH_STR", 2},
    {"BC_PUSH_CONST", 2},
    {"BC_LOAD_MODVAR", 2},
    {"BC_LOAD_MODVAR_EXT", 2},
    {"BC_LOAD_MEMBER", 2},
    {"BC_LOAD_MEMBER_EXT", 2},
    {"BC_LOAD_PARAM", 2},
    {"BC_LOAD_LOCAL", 2},
    {"BC_LOAD_FIELD", 2},
    {"BC_LOAD_FIELD_EXT", 2},
    {"BC_LOAD_FIELD_B", 2},
    {"BC_LOAD_FIELD_EXT_B", 2},
    {"BC_LOAD_PRODUCT_PROP", 2},
    {"BC_PUSH_ME", 0},
    {"BC_LOAD_ALIAS", 2},
    {"BC_REF_MODVAR", 2},
    {"BC_REF_MODVAR_EXT", 2},
    {"BC_REF_MEMBER", 2},
    {"BC_REF_MEMBER_EXT", 2},
    {"BC_REF_PARAM", 2},
    {"BC_REF_LOCAL", 2},
    {"BC_REF_FIELD", 2},
    {"BC_REF_FIELD_EXT", 2},
    {"BC_REF_FIELD_B", 2},
    {"BC_REF_FIELD_EXT_B", 2},
    {"BC_REF_PRODUCT_PROP", 2},
    {"BC_REF_ALIAS", 2},
    {"BC_LOAD_ELEM_MODVAR", 2},
    {"BC_LOAD_ELEM_MODVAR_EXT", 2},
    {"BC_LOAD_ELEM_MEMBER", 2},
    {"BC_LOAD_ELEM_MEMBER_EXT", 2},
    {"BC_LOAD_ELEM_PARAM", 2},
    {"BC_LOAD_ELEM_LOCAL", 2},
    {"BC_LOAD_ELEM_FIELD", 2},
    {"BC_LOAD_ELEM_FIELD_EXT", 2},
    {"BC_REF_ELEM_MODVAR", 2},
    {"BC_REF_ELEM_MODVAR_EXT", 2},
    {"BC_REF_ELEM_MEMBER", 2},
    {"BC_REF_ELEM_MEMBER_EXT", 2},
    {"BC_REF_ELEM_PARAM", 2},
    {"BC_REF_ELEM_LOCAL", 2},
    {"BC_REF_ELEM_FIELD", 2},
    {"BC_REF_ELEM_FIELD_EXT", 2},
    {"BC_MARK_BYVAL", 0},
    {"BC_PUSH_NULL", 0},
    {"BC_PUSH_EMPTY", 0},
    {"BC_PUSH_NULL_B", 0},
    {"BC_PUSH_TRUE", 0},
    {"BC_PUSH_FALSE", 0},
    {"BC_PUSH_ONE", 0},
    {"BC_PUSH_LONG_M1", 0},
    {"BC_PUSH_LONG_0", 0},
    {"BC_PUSH_LONG_1", 0},
    {"BC_PUSH_M1_CVT", 1},
    {"BC_PUSH_0_CVT", 1},
    {"BC_PUSH_1_CVT", 1},
    {"BC_PUSH_EMPTY_STR", 0},
    {"BC_PUSH_INT8", 1},
    {"BC_PUSH_INT8_CVT", 2},
    {"BC_PUSH_INT16", 2},
    {"BC_PUSH_INT16_CVT", 3},
    {"BC_MARK_VARIANT", 0},
    {"BC_CVT_NULL", 0},
    {"BC_CVT_INTEGER", 0},
    {"BC_CVT_LONG", 0},
    {"BC_CVT_SINGLE", 0},
    {"BC_CVT_DOUBLE", 0},
    {"BC_CVT_CURRENCY", 0},
    {"BC_CVT_DATE", 0},
    {"BC_CVT_STRING", 0},
    {"BC_NEG", 0},
    {"BC_NOT", 0},
    {"BC_ASSIGN", 0},
    {"BC_CONCAT", 0},
    {"BC_ADD_T", 0},
    {"BC_SUB_T", 0},
    {"BC_MUL_T", 0},
    {"BC_DIV_T", 0},
    {"BC_ADD", 0},
    {"BC_SUB", 0},
    {"BC_MUL", 0},
    {"BC_DIV", 0},
    {"BC_IDIV", 0},
    {"BC_MOD", 0},
    {"BC_POW", 0},
    {"BC_LT_T", 0},
    {"BC_LE_T", 0},
    {"BC_EQ_T", 0},
    {"BC_GE_T", 0},
    {"BC_GT_T", 0},
    {"BC_NE_T", 0},
    {"BC_LT", 0},
    {"BC_LE", 0},
    {"BC_EQ", 0},
    {"BC_GE", 0},
    {"BC_GT", 0},
    {"BC_NE", 0},
    {"BC_IMP", 0},
    {"BC_EQV", 0},
    {"BC_XOR", 0},
    {"BC_OR", 0},
    {"BC_AND", 0},
    {"BC_LIKE", 0},
    {"BC_BIND", 2},
    {"BC_DELETE", 0},
    {"BC_ERASE", 0},
    {"BC_ISELEMENT", 0},
    {"BC_LISTTAG", 2},
    {"BC_USE", 2},
    {"BC_ABS", 0},
    {"BC_INT", 0},
    {"BC_FIX", 0},
    {"BC_FRACTION", 0},
    {"BC_EXECUTE", 0},
    {"BC_REDIM", 2},
    {"BC_REDIM_PRESERVE", 2},
    {"BC_ON_EVENT", 4},
    {"BC_OFF_EVENT", 4},
    {"BC_INVALID", 6},
    {"BC_INVALID", 6},
    {"BC_INFO", 0},
}};

// File sub-operations 3, 4, 5 and 19 carry an item-count byte; the walker must step over it
// so that RESUME NEXT and breakpoints never land inside an instruction.
constexpr std::array<std::uint8_t, kFileSubOpCount> kFileSubOpSizes = {
    0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// Stands for byte values from kOpcodeCount up. Its size of 0 is no length to step by:
// instruction_length refuses such a byte.
constexpr OpcodeInfo kUnknown = {"BC_INVALID", 0};

}  // namespace

// The size given is only the fixed part. For BC_ON_GOTO and BC_ON_GOSUB it covers the count byte
// but not the table behind it, and for BC_FILE and BC_BUILTIN it is 0 although a selector byte
// follows. Code that steps over instructions needs instruction_length instead.
const OpcodeInfo& opcode_info(std::uint8_t op) {
    return op < kOpcodeCount ? kOpcodes[op] : kUnknown;
}

// Counts the bytes after the sub-operation byte: sub-operation 4 has one, so the instruction takes
// 3 bytes, while sub-operation 6 makes it 2. A number past the table gives 0 and is not reported
// as an error.
std::uint8_t file_suboperation_size(std::uint8_t subop) {
    return subop < kFileSubOpCount ? kFileSubOpSizes[subop] : 0;
}

// No built-in carries inline operands in this instruction set.
std::uint8_t builtin_operand_size(std::uint8_t) {
    return 0;
}

// Tells only what the operand refers to, not its width: BC_FRAME with 2 bytes and BC_FORALL_INIT
// with 4 are both kSymbol. The width comes from opcode_info or instruction_length.
OperandKind operand_kind(std::uint8_t op) {
    switch (op) {
        case BC_RESUME_LABEL:
        case BC_FOR_INIT:
        case BC_FOR_NEXT:
        case BC_JUMP_FALSE:
        case BC_JUMP_TRUE:
        case BC_JUMP:
        case BC_GOSUB:
            return OperandKind::kJump;
        case BC_ON_GOTO:
        case BC_ON_GOSUB:
            return OperandKind::kJumpTable;
        case BC_PUSH_STR:
        case BC_USE:
            return OperandKind::kName;
        case BC_PUSH_CONST:
            return OperandKind::kConstant;
        case BC_FRAME:
        case BC_BIND:
        case BC_LISTTAG:
        case BC_REDIM:
        case BC_REDIM_PRESERVE:
        case BC_FORALL_INIT:
        case BC_FORALL_NEXT:
        case BC_ON_EVENT:
        case BC_OFF_EVENT:
            return OperandKind::kSymbol;
        default:
            // These two ranges rely on the opcodes staying in sequence; an opcode inserted inside
            // one becomes a symbol reference unless it is excluded or has a case above.
            if (op >= BC_FRAME_NEW && op <= BC_FRAME_ME_STATIC) return OperandKind::kSymbol;
            // BC_PUSH_ME lies in the middle of the load opcodes but has no operand. It falls to
            // kPlain, as do unknown byte values and other opcodes without operands.
            if (op >= BC_LOAD_MODVAR && op <= BC_REF_ELEM_FIELD_EXT && op != BC_PUSH_ME)
                return OperandKind::kSymbol;
            return OperandKind::kPlain;
    }
}

// The position must be the start of an instruction, since an operand byte would be decoded as an
// opcode. No length is given for a position outside the code, an unknown opcode or an instruction
// cut off by the end, so a returned length never leads past the end.
std::optional<std::size_t> instruction_length(std::span<const std::uint8_t> code, std::size_t at) {
    if (at >= code.size()) return std::nullopt;
    std::uint8_t op = code[at];
    if (op >= kOpcodeCount) return std::nullopt;
    std::size_t len;
    switch (op) {
        case BC_FILE:
        case BC_BUILTIN:
            // The length depends on the second byte, so that byte must exist before it is read.
            if (at + 1 >= code.size()) return std::nullopt;
            len = 2 + (op == BC_FILE ? file_suboperation_size(code[at + 1])
                                     : builtin_operand_size(code[at + 1]));
            break;
        case BC_ON_GOTO:
        case BC_ON_GOSUB:
            if (at + 1 >= code.size()) return std::nullopt;
            // Opcode, count byte and one 16-bit entry for each count: a count of 3 gives 2 + 2 * 3
            // = 8 bytes, and a count of 0 leaves just the first 2.
            len = 2 + 2 * std::size_t{code[at + 1]};
            break;
        default:
            len = 1 + kOpcodes[op].operand_size;
    }
    if (at + len > code.size()) return std::nullopt;
    return len;
}

// Holds the lengths that follow from the opcode alone, such as 3 for BC_JUMP and 5 for
// BC_FORALL_INIT. A 0 means there is no such length: either the second byte decides it or the
// opcode is unknown. Real lengths are at least 1, so 0 cannot be mistaken for one. The end of the
// code is not considered here, so a reader must check that itself.
const std::array<std::uint8_t, 256> kFixedInstructionLength = [] {
    std::array<std::uint8_t, 256> lengths{};
    for (std::size_t op = 0; op < kOpcodeCount; ++op)
        if (op != BC_FILE && op != BC_BUILTIN && op != BC_ON_GOTO && op != BC_ON_GOSUB)
            lengths[op] = static_cast<std::uint8_t>(1 + kOpcodes[op].operand_size);
    return lengths;
}();

// Start at an instruction: a boundary at that very position is the answer, so to find the
// statement after the current one, pass the address behind its boundary instruction. The walk goes
// by whole instructions because an operand byte may have the same value as a boundary opcode.
std::optional<std::size_t> NextStatementAddress(std::span<const std::uint8_t> code,
                                                std::size_t at) {
    while (at < code.size()) {
        if (is_statement_boundary(code[at])) return at;
        auto len = instruction_length(code, at);
        // An instruction that cannot be measured ends the search, since the start of the next one
        // is unknown. Otherwise the step is at least 1 byte, so the loop comes to an end.
        if (!len) return std::nullopt;
        at += *len;
    }
    return std::nullopt;
}

}  // namespace merok::script
