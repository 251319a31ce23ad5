// The bytecode instruction set: opcode numbers, operand lengths, the built-in code stubs
// and the code walker. One table, read by the code generator, the interpreter loop,
// the debugger and the error run time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace merok::script {

inline constexpr int kOpcodeCount = 180;
inline constexpr int kFileSubOpCount = 35;
inline constexpr int kBuiltinCount = 82;

enum Opcode : std::uint8_t {
    BC_END = 0,
    BC_INVALID_1 = 1,
    BC_HALT = 2,
    BC_FILE = 3,
    BC_BUILTIN = 4,
    BC_INVALID_5 = 5,
    BC_RESUME_AT = 6,
    BC_HANDLER_ENTRY = 7,
    BC_ONERROR_OFF = 8,
    BC_ONERROR_GOTO = 9,
    BC_ONERROR_RESUME_NEXT = 10,
    BC_RESUME_NEXT = 11,
    BC_RESUME = 12,
    BC_RESUME_LABEL = 13,
    BC_INVALID_14 = 14,
    BC_ERROR_TEXT = 15,
    BC_ERROR = 16,
    BC_SET_ERR = 17,
    BC_ERR = 18,
    BC_ERL = 19,
    BC_ERROR_STR = 20,
    BC_ERROR_STR_N = 21,
    BC_STOP = 22,
    BC_LINE_BP = 23,
    BC_LINE = 24,
    BC_STMT = 25,
    BC_EXIT_PROC = 26,
    BC_END_PROC = 27,
    BC_RET_RELEASE = 28,
    BC_RET_ARGS = 29,
    BC_RET_FRAME = 30,
    BC_CALL = 31,
    BC_CALL_NEW_PRODUCT = 32,
    BC_FRAME = 33,
    BC_FRAME_NEW = 34,
    BC_FRAME_NEW_PRODUCT = 35,
    BC_FRAME_METHOD = 36,
    BC_FRAME_ME_VIRTUAL = 37,
    BC_FRAME_ME_STATIC = 38,
    BC_POP = 39,
    BC_DUP = 40,
    BC_OVER = 41,
    BC_FOR_INIT = 42,
    BC_FORALL_INIT = 43,
    BC_FOR_NEXT = 44,
    BC_FORALL_NEXT = 45,
    BC_JUMP_FALSE = 46,
    BC_JUMP_TRUE = 47,
    BC_JUMP = 48,
    BC_ON_GOTO = 49,
    BC_GOSUB = 50,
    BC_ON_GOSUB = 51,
    BC_RETURN = 52,
    BC_PRINT = 53,
    BC_PRINT_NOLF = 54,
    BC_PRINT_TAB = 55,
    BC_PRINT_SPC = 56,
    BC_PRINT_COMMA = 57,
    BC_NOP = 58,
    BC_PUSH_STR = 59,
    BC_PUSH_CONST = 60,
    BC_LOAD_MODVAR = 61,
    BC_LOAD_MODVAR_EXT = 62,
    BC_LOAD_MEMBER = 63,
    BC_LOAD_MEMBER_EXT = 64,
    BC_LOAD_PARAM = 65,
    BC_LOAD_LOCAL = 66,
    BC_LOAD_FIELD = 67,
    BC_LOAD_FIELD_EXT = 68,
    BC_LOAD_FIELD_B = 69,
    BC_LOAD_FIELD_EXT_B = 70,
    BC_LOAD_PRODUCT_PROP = 71,
    BC_PUSH_ME = 72,
    BC_LOAD_ALIAS = 73,
    BC_REF_MODVAR = 74,
    BC_REF_MODVAR_EXT = 75,
    BC_REF_MEMBER = 76,
    BC_REF_MEMBER_EXT = 77,
    BC_REF_PARAM = 78,
    BC_REF_LOCAL = 79,
    BC_REF_FIELD = 80,
    BC_REF_FIELD_EXT = 81,
    BC_REF_FIELD_B = 82,
    BC_REF_FIELD_EXT_B = 83,
    BC_REF_PRODUCT_PROP = 84,
    BC_REF_ALIAS = 85,
    BC_LOAD_ELEM_MODVAR = 86,
    BC_LOAD_ELEM_MODVAR_EXT = 87,
    BC_LOAD_ELEM_MEMBER = 88,
    BC_LOAD_ELEM_MEMBER_EXT = 89,
    BC_LOAD_ELEM_PARAM = 90,
    BC_LOAD_ELEM_LOCAL = 91,
    BC_LOAD_ELEM_FIELD = 92,
    BC_LOAD_ELEM_FIELD_EXT = 93,
    BC_REF_ELEM_MODVAR = 94,
    BC_REF_ELEM_MODVAR_EXT = 95,
    BC_REF_ELEM_MEMBER = 96,
    BC_REF_ELEM_MEMBER_EXT = 97,
    BC_REF_ELEM_PARAM = 98,
    BC_REF_ELEM_LOCAL = 99,
    BC_REF_ELEM_FIELD = 100,
    BC_REF_ELEM_FIELD_EXT = 101,
    BC_MARK_BYVAL = 102,
    BC_PUSH_NULL = 103,
    BC_PUSH_EMPTY = 104,
    BC_PUSH_NULL_B = 105,
    BC_PUSH_TRUE = 106,
    BC_PUSH_FALSE = 107,
    BC_PUSH_ONE = 108,
    BC_PUSH_LONG_M1 = 109,
    BC_PUSH_LONG_0 = 110,
    BC_PUSH_LONG_1 = 111,
    BC_PUSH_M1_CVT = 112,
    BC_PUSH_0_CVT = 113,
    BC_PUSH_1_CVT = 114,
    BC_PUSH_EMPTY_STR = 115,
    BC_PUSH_INT8 = 116,
    BC_PUSH_INT8_CVT = 117,
    BC_PUSH_INT16 = 118,
    BC_PUSH_INT16_CVT = 119,
    BC_MARK_VARIANT = 120,
    BC_CVT_NULL = 121,
    BC_CVT_INTEGER = 122,
    BC_CVT_STRING = 128,
    BC_NEG = 129,
    BC_NOT = 130,
    BC_ASSIGN = 131,
    BC_CONCAT = 132,
    BC_ADD_T = 133,
    BC_DIV_T = 136,
    BC_ADD = 137,
    BC_DIV = 140,
    BC_IDIV = 141,
    BC_MOD = 142,
    BC_POW = 143,
    BC_LT_T = 144,
    BC_NE_T = 149,
    BC_LT = 150,
    BC_NE = 155,
    BC_IMP = 156,
    BC_AND = 160,
    BC_LIKE = 161,
    BC_BIND = 162,
    BC_DELETE = 163,
    BC_ERASE = 164,
    BC_ISELEMENT = 165,
    BC_LISTTAG = 166,
    BC_USE = 167,
    BC_ABS = 168,
    BC_INT = 169,
    BC_FIX = 170,
    BC_FRACTION = 171,
    BC_EXECUTE = 172,
    BC_REDIM = 173,
    BC_REDIM_PRESERVE = 174,
    BC_ON_EVENT = 175,
    BC_OFF_EVENT = 176,
    BC_INVALID_177 = 177,
    BC_INVALID_178 = 178,
    BC_INFO = 179,
};

struct OpcodeInfo {
    std::string_view name;
    std::uint8_t operand_size;  // inline operand bytes (3 and 4: besides their selector byte)
};

// The one instruction-set table, indexed by opcode.
const OpcodeInfo& opcode_info(std::uint8_t op);
// Operand bytes that follow the sub-operation byte of BC_FILE / the index byte of BC_BUILTIN.
std::uint8_t file_suboperation_size(std::uint8_t subop);
std::uint8_t builtin_operand_size(std::uint8_t index);

// What the first operand word of an instruction names, for the walkers that check or print
// code: a jump relative to the instruction's end, an ON GOTO/GOSUB table (a count byte, then
// that many jumps each relative to its own end), a symbol record, a name-pool offset, or a
// constant record (a link word, then a 16-byte value).
enum class OperandKind : std::uint8_t { kPlain, kJump, kJumpTable, kSymbol, kName, kConstant };
OperandKind operand_kind(std::uint8_t op);

// Whole length of the instruction at `at` (opcode byte included), or nothing when the
// instruction is not a valid opcode or does not fit inside `code`.
std::optional<std::size_t> instruction_length(std::span<const std::uint8_t> code, std::size_t at);

// The interpreter loop's fetch: the whole length of each opcode whose length its operand table
// fixes, derived from the instruction-set table; 0 for the opcodes whose length depends on their
// next byte (BC_FILE, BC_BUILTIN, ON GOTO/GOSUB) and for invalid ones, which take
// instruction_length.
extern const std::array<std::uint8_t, 256> kFixedInstructionLength;

// Statement boundaries for the code walker: BC_LINE_BP to BC_END_PROC.
constexpr bool is_statement_boundary(std::uint8_t op) {
    return op >= BC_LINE_BP && op <= BC_END_PROC;
}

// The code walker: from `at`, steps over whole instructions and answers the offset of the
// first statement-boundary instruction; nothing when the code ends first or is malformed.
std::optional<std::size_t> NextStatementAddress(std::span<const std::uint8_t> code, std::size_t at);

// The three built-in code sequences the run time points the instruction pointer at;
// they live side by side in one constant block.
inline constexpr std::uint8_t kCodeStubs[] = {BC_HALT,          BC_END,         BC_RESUME_AT,
                                              BC_HANDLER_ENTRY, BC_RET_RELEASE, BC_RET_ARGS,
                                              BC_RET_FRAME,     BC_END};
inline constexpr std::uint16_t kHaltStub = 0;
inline constexpr std::uint16_t kResumeNextStub = 2;
inline constexpr std::uint16_t kReturnStub = 4;

// Marker types of the value stack beside the value types.
enum StackMarker : std::uint8_t {
    kHostObjectKey = 32,
    kTabArg = 38,
    kSpcArg = 39,
    kPrintComma = 40,
    kCallFrameMark = 41,
    kGosubReturn = 42,
};

// Type-word flags of a value slot that the instructions use.
inline constexpr std::uint16_t kTwVariant = 0x8000;
inline constexpr std::uint16_t kTwIndirect = 0x4000;
inline constexpr std::uint16_t kTwSlotArray = 0x2000;
inline constexpr std::uint16_t kTwFixedString = 0x1000;
inline constexpr std::uint16_t kTwSlotList = 0x0800;
inline constexpr std::uint16_t kTwByVal = 0x0400;

}  // namespace merok::script
