// Numeric constants of the source: each literal's value is read once, when its node is built,
// and kept in the node's constant holder for everyone who folds or emits it.
#pragma once

#include <string_view>

#include "script/core/values/value_slot.h"

namespace merok::script {

struct CompileContext;
struct ParseNode;

// Action 41: a number's text goes through the run time's text-to-number reading in the
// compiler's form, its type suffix choosing the type (none: the smallest that fits); out of
// range is error 16, any other failure 15, and the value is then the Integer 0. TRUE, FALSE
// and PI get their values; NOTHING and NULL keep no holder.
void ActNumericConstant(CompileContext& ctx);

// The value of a number's text with its type suffix, as action 41 reads it; answers the
// reading's status (0 on success).
int NumericLiteralValue(std::string_view text, ValueSlot& out);

// The value held for a numeric constant node; false when the node has none.
bool NumericConstantValue(const ParseNode& node, ValueSlot& out);

}  // namespace merok::script
