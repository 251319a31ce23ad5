#include "compiler/statement_actions.h"

#include "compiler/builtin_calls.h"
#include "compiler/compile_context.h"
#include "compiler/compile_errors.h"
#include "compiler/declarations.h"
#include "compiler/parse_tree.h"
#include "compiler/lr_parser.h"
#include "runtime/script_module.h"

namespace merok::script {

namespace {
constexpr std::uint16_t kErrOutsideSubprogram = 59;  // "Statement is illegal outside of a subprogram"
constexpr std::uint16_t kErrLabelOutsideSubprogram = 69;  // "Label is illegal outside of a subprogram"
}  // namespace

// The production's parameter is the node kind of the operator (OP_EQ, OP_GE, ...).
void ActCaseIs(CompileContext& ctx) {
    if (ctx.actionValue != nullptr) ctx.actionValue->value = static_cast<std::uint32_t>(ProductionParameter(ctx));
}

void ActStatementForm(CompileContext& ctx) {
    if (ctx.actionValue != nullptr) ctx.actionValue->flags = static_cast<std::uint16_t>(ProductionParameter(ctx));
}

void ActSubprogramStatement(CompileContext& ctx) {
    if (ctx.scopeFlags == kScopeModule) ReportCompileError(kErrOutsideSubprogram, nullptr, 1, ctx);
}

void ActExecuteStatement(CompileContext& ctx) {
    // A module whose statements run as they compile (executed text) may execute text itself.
    if (ctx.module != nullptr && (ctx.module->state_flags & kModCompileOption16)) return;
    ActSubprogramStatement(ctx);
}

void ActLabelDefinition(CompileContext& ctx) {
    if (ctx.scopeFlags == kScopeModule) ReportCompileError(kErrLabelOutsideSubprogram, nullptr, 1, ctx);
}

void ActSubprogramStatementForm(CompileContext& ctx) {
    ActStatementForm(ctx);
    ActSubprogramStatement(ctx);
}

// The built-in statement's table index, from its keyword (the production's parameter).
void ActBuiltinStatement(CompileContext& ctx) {
    if (ctx.actionValue != nullptr) ctx.actionValue->value = BuiltinStatementOfToken(ProductionParameter(ctx));
}

void ActCoerceCall(CompileContext& ctx) {
    ParseNode* n = ctx.actionValue;
    std::uint8_t type, opcode;
    if (n != nullptr && n->firstChild != nullptr && CoercionOfToken(static_cast<int>(n->firstChild->value), type, opcode))
        n->dataType = type;
}

void ActBuiltinCall(CompileContext& ctx) {
    ParseNode* n = ctx.actionValue;
    if (n != nullptr && n->firstChild != nullptr) n->dataType = BuiltinResultType(static_cast<int>(n->firstChild->value));
}

}  // namespace merok::script
