/*
 * Checks and completes the parse tree as statement productions are reduced. An action takes its
 * input from the compile context and answers there too: in the node at actionValue, in a flag, or
 * through a reported error. The production's parameter carries the form, operator or keyword, so
 * one function serves several productions. Placement checks compare scopeFlags with kScopeModule.
 * ActSingleIfLine must run before ActIf, which compares the current line with the remembered one.
 */
#include "script/compiler/statement_actions.h"

#include "script/compiler/builtin_calls.h"
#include "script/compiler/compile_context.h"
#include "script/compiler/compile_errors.h"
#include "script/compiler/declarations.h"
#include "script/compiler/lr_parser.h"
#include "script/compiler/node_kinds.h"
#include "script/compiler/parse_tree.h"
#include "script/compiler/tokens.h"
#include "script/core/script_module.h"

namespace merok::script {

namespace {

// Whether an Integer literal's text is 0 (an Integer suffix allowed).
bool IsIntegerZero(std::string_view text) {
    // The suffix goes first: "0%" and "000" count as zero, while a lone "%" is left empty and
    // fails like an empty text.
    if (!text.empty() && text.back() == '%') text.remove_suffix(1);
    if (text.empty()) return false;
    for (char c : text)
        if (c != '0') return false;
    return true;
}

// Looks at direct children only, so an IF ... GOTO nested deeper is not found; a null node answers
// false.
bool HasIfGoto(const ParseNode* n) {
    for (const ParseNode* c = n ? n->firstChild : nullptr; c; c = c->next)
        if (c->kind == Node_IfGoto) return true;
    return false;
}
}  // namespace

// The production's parameter is the node kind of the operator (OP_EQ, OP_GE, ...).
void ActCaseIs(CompileContext& ctx) {
    if (ctx.actionValue != nullptr)
        ctx.actionValue->value = static_cast<std::uint32_t>(ProductionParameter(ctx));
}

void ActStatementForm(CompileContext& ctx) {
    if (ctx.actionValue != nullptr)
        ctx.actionValue->flags = static_cast<std::uint16_t>(ProductionParameter(ctx));
}

void ActSubprogramStatement(CompileContext& ctx) {
    if (ctx.scopeFlags == kScopeModule)
        ReportCompileError(kCompileOutsideSubprogram, nullptr, kSeverityError, ctx);
}

void ActExecuteStatement(CompileContext& ctx) {
    // A module whose statements run as they compile (executed text) may execute text itself.
    if (ctx.module != nullptr && (ctx.module->state_flags & kModImmediate)) return;
    ActSubprogramStatement(ctx);
}

void ActLabelDefinition(CompileContext& ctx) {
    if (ctx.scopeFlags == kScopeModule)
        ReportCompileError(kCompileLabelOutsideSubprogram, nullptr, kSeverityError, ctx);
}

void ActSubprogramStatementForm(CompileContext& ctx) {
    // The form is stored before the check, so the node carries it even when the error is reported.
    ActStatementForm(ctx);
    ActSubprogramStatement(ctx);
}

// The built-in statement's table index, from its keyword (the production's parameter).
void ActBuiltinStatement(CompileContext& ctx) {
    if (ctx.actionValue != nullptr)
        ctx.actionValue->value = BuiltinStatementOfToken(ProductionParameter(ctx));
}

void ActCoerceCall(CompileContext& ctx) {
    ParseNode* n = ctx.actionValue;
    std::uint8_t type, opcode;
    // Only the data type is wanted here, and it is read only after CoercionOfToken answers true;
    // otherwise the node keeps the type it had.
    if (n != nullptr && n->firstChild != nullptr &&
        CoercionOfToken(static_cast<int>(n->firstChild->value), type, opcode))
        n->dataType = type;
}

void ActBuiltinCall(CompileContext& ctx) {
    ParseNode* n = ctx.actionValue;
    if (n != nullptr && n->firstChild != nullptr)
        n->dataType = BuiltinResultType(static_cast<int>(n->firstChild->value));
}

void ActOnError(CompileContext& ctx) {
    ActStatementForm(ctx);
    if (ctx.scopeFlags == kScopeModule) {
        ReportCompileError(kCompileOutsideSubprogram, nullptr, kSeverityError, ctx);
        // Leaves the number after GOTO unchecked, so a misplaced statement gets one error, not
        // two.
        return;
    }
    // ON ERROR [n] GOTO <number>: the number was the last token read.
    if (ctx.actionValue != nullptr && ctx.actionValue->flags == 3 &&
        !IsIntegerZero(ctx.lastShiftedText))
        ReportCompileError(kCompileIllegalOnError, nullptr, kSeverityError, ctx);
}

void ActSingleIfLine(CompileContext& ctx) {
    if (ctx.tokens != nullptr) ctx.singleIfLine = ctx.tokens->CurrentLine();
}

void ActIf(CompileContext& ctx) {
    // Runs for both IF forms, ahead of the early return; the test keeps the count from going below
    // 0.
    if (ctx.blockNesting > 0) --ctx.blockNesting;
    if (ProductionParameter(ctx) != TokIf) return;
    if (ctx.tokens != nullptr && ctx.tokens->CurrentLine() != ctx.singleIfLine)
        ReportCompileError(kCompileIllegalSingleLineIf, nullptr, kSeverityFatal, ctx);
    if (ctx.module != nullptr && HasIfGoto(ctx.actionValue) && ctx.scopeFlags == kScopeModule)
        ReportCompileError(kCompileOutsideSubprogram, nullptr, kSeverityError, ctx);
}

void ActConstructorArguments(CompileContext& ctx) {
    ctx.constructorArgs = true;
}
void ActEndConstructorArguments(CompileContext& ctx) {
    ctx.constructorArgs = false;
}

}  // namespace merok::script
