/*
 * Turns name tokens into built-in table indexes, static types and conversion opcodes. Functions
 * and conversions are found by arithmetic on the token's position, statements by a switch. The
 * result type lookup starts from the index lookup, and the others stand alone. No state is kept.
 */
#include "script/compiler/builtin_calls.h"

#include "script/compiler/tokens.h"
#include "script/core/builtin_table.h"
#include "script/core/opcodes.h"
#include "script/core/values/value_slot.h"

namespace merok::script {

namespace {

// CCUR, CDBL, CINT, CLNG, CSNG, CSTR, CVAR, CDAT (consecutive tokens): the static type and
// the ValueType converted to (opcode 120 + ValueType; 120 itself marks a Variant).
struct Coercion {
    std::uint8_t type, valueType;
};
constexpr Coercion kCoercions[] = {
    {5, VtCurrency}, {4, VtDouble}, {1, VtInteger}, {2, VtLong},
    {3, VtSingle},   {6, VtString}, {0, VtEmpty},   {0, VtDate},
};
// Rows are picked by token distance from CCUR, so a token without a row stops the build here.
static_assert(sizeof kCoercions / sizeof kCoercions[0] == TokCdat - TokCcur + 1);

// The "$" names stand 24 tokens after their plain names; a name's index is its token + 11.
constexpr int kDollarDistance = 24, kIndexDistance = 11;

}  // namespace

bool BuiltinOfToken(int token, std::uint8_t& index, bool& dollar) {
    if (token < TokAcos || token > TokUcase_s) return false;
    dollar = token >= TokBin_s;
    // A plain token t gives t + 11; its "$" form t + 24 gives t + 24 - 24 + 11, the same index.
    index = static_cast<std::uint8_t>((dollar ? token - kDollarDistance : token) + kIndexDistance);
    return index < kBuiltinEntries;
}

std::uint8_t BuiltinResultType(int token) {
    std::uint8_t index;
    bool dollar;
    if (!BuiltinOfToken(token, index, dollar)) return 0;
    if (dollar) return 6;
    const BuiltinDescriptor& d = BuiltinDescriptors()[index];
    const std::uint16_t word = BuiltinArgPatterns()[d.pattern];
    if (word & kArgVariantOrString) return 0;
    const std::uint8_t t = word & 0x0F;
    // The low four bits can hold 0 to 15; values above 6 name no static type and fall back to
    // Variant.
    return t <= 6 ? t : 0;
}

bool CoercionOfToken(int token, std::uint8_t& type, std::uint8_t& opcode) {
    if (token < TokCcur || token > TokCdat) return false;
    type = kCoercions[token - TokCcur].type;
    opcode = static_cast<std::uint8_t>(BC_MARK_VARIANT + kCoercions[token - TokCcur].valueType);
    return true;
}

std::uint8_t BuiltinStatementOfToken(int token) {
    switch (token) {
        case TokActivateapp:
            return 0;
        case TokDate:
            return 2;
        case TokTime:
            return 12;
        case TokLset:
            return 4;
        case TokMessagebox:
            return 7;
        case TokRset:
            return 9;
        case TokRun:
            return 10;
        case TokShell:
            return 44;
        default:
            // 0 is a real index here, so "none" needs another value.
            return 0xFF;
    }
}

}  // namespace merok::script
