#include "compiler/statement_actions.h"

#include "compiler/compile_context.h"
#include "compiler/lr_parser.h"

namespace merok::script {

// The production's parameter is the node kind of the operator (OP_EQ, OP_GE, ...).
void ActCaseIs(CompileContext& ctx) {
    if (ctx.actionValue != nullptr) ctx.actionValue->value = static_cast<std::uint32_t>(ProductionParameter(ctx));
}

void ActStatementForm(CompileContext& ctx) {
    if (ctx.actionValue != nullptr) ctx.actionValue->flags = static_cast<std::uint16_t>(ProductionParameter(ctx));
}

}  // namespace merok::script
