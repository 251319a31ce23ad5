/*
 * Turns the text of numeric literals into typed values and keeps them with their parse nodes.
 * ActNumericConstant picks a value by the node's token; number tokens go through
 * NumericLiteralValue, which tries a quick path for short plain integers before the run time's
 * general reading. The result goes into a holder node from the same pool, from which
 * NumericConstantValue later rebuilds the slot without reading the text again.
 */
#include "script/compiler/numeric_constants.h"

#include <cstring>
#include <numbers>
#include <string_view>

#include "script/compiler/compile_context.h"
#include "script/compiler/compile_errors.h"
#include "script/compiler/node_kinds.h"
#include "script/compiler/parse_tree.h"
#include "script/compiler/tokens.h"
#include "script/core/values/numeric_text.h"

namespace merok::script {
namespace {

bool IsNumberToken(std::uint32_t token) {
    return token == TokIntegerconst || token == TokFloatconst || token == TokHexconst ||
           token == TokOctalconst || token == TokBinaryconst;
}

// The value type a number's suffix asks for; 0 for `$`, which no number takes.
std::uint8_t WantedBySuffix(char c) {
    // Zero is a third outcome beside a type and kWantSmallest: the text `5$` ends as
    // kParseNotNumber before the general reading is tried.
    switch (c) {
        case '%':
            return VtInteger;
        case '&':
            return VtLong;
        case '!':
            return VtSingle;
        case '#':
            return VtDouble;
        case '@':
            return VtCurrency;
        case '$':
            return 0;
        default:
            return kWantSmallest;
    }
}

// A node that already has a holder gets it overwritten, so no second pool place is taken.
void Hold(ParseNode& node, const ValueSlot& v, CompileContext& ctx) {
    ParseNode* holder = node.holder != nullptr ? node.holder : AllocNode(ctx.pool);
    holder->flags = v.type;
    std::memcpy(holder->payload.data(), &v.v.bits, sizeof v.v.bits);
    node.holder = holder;
}

// A literal of at most nine digits and no suffix, the common case, is read at once; it sets
// the slot as the general reading does (the value as a DOUBLE, then the smallest integer type).
bool SmallDecimalLiteral(std::string_view text, ValueSlot& out) {
    // Nine digits reach at most 999,999,999, so n cannot overflow 32 bits.
    if (text.empty() || text.size() > 9) return false;
    std::int32_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    out.setDouble(n);
    // 32767 is still an Integer; 32768 becomes a Long.
    if (n <= 32767)
        out.setInteger(static_cast<std::int16_t>(n));
    else
        out.setLong(n);
    return true;
}

}  // namespace

int NumericLiteralValue(std::string_view text, ValueSlot& out) {
    if (SmallDecimalLiteral(text, out)) return kParseOk;
    std::uint8_t wanted = kWantSmallest;
    if (!text.empty()) {
        wanted = WantedBySuffix(text.back());
        // Only a real suffix is cut off: the last F of `&HFF` falls to the default case and must
        // stay.
        if (wanted != kWantSmallest) text.remove_suffix(1);
    }
    return wanted == 0 ? kParseNotNumber
                       : ParseNumericText(nullptr, text, out, kParseCompiler, wanted);
}

void ActNumericConstant(CompileContext& ctx) {
    ParseNode* node = ctx.actionValue;
    // The kind test matters for ownership too: the pool gives holders back for NCONST nodes only.
    if (node == nullptr || node->kind != Node_NCONST || node->firstChild != nullptr) return;
    ValueSlot v = MakeEmptySlot();
    switch (node->value) {
        case TokTrue:
            v.setInteger(-1);
            break;
        case TokFalse:
            v.setInteger(0);
            break;
        case TokPi:
            v.setDouble(std::numbers::pi);
            break;
        default: {
            if (!IsNumberToken(node->value)) return;
            const int status = NumericLiteralValue(NodeText(*node, ctx.pool), v);
            if (status != kParseOk) {
                ReportCompileError(
                    status == kParseOutOfRange ? kCompileNumericOverflow : kCompileIllegalNumeric,
                    nullptr, kSeverityError, ctx);
                // The node still gets a holder after a failed reading, so later readers find a
                // value.
                v.setInteger(0);
            }
            break;
        }
    }
    Hold(*node, v, ctx);
}

bool NumericConstantValue(const ParseNode& node, ValueSlot& out) {
    // On false, out is left as it was.
    if (node.holder == nullptr) return false;
    out = MakeEmptySlot();
    std::uint64_t bits;
    std::memcpy(&bits, node.holder->payload.data(), sizeof bits);
    out.v.bits = bits;
    out.setTypeWord(node.holder->flags);
    return true;
}

}  // namespace merok::script
