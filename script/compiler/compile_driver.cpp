#include "compiler/compile_driver.h"

#include <new>
#include <string>

#include "compiler/compile_errors.h"
#include "compiler/lr_parser.h"
#include "compiler/script_error.h"

namespace merok::script {

void InitCompileContext(CompileContext& ctx, CompileErrorProc errorProc, TokenSource& tokens, ScriptModule* module,
                        ScriptSession* session) {
    ctx.errorProc = errorProc;
    ctx.tokens = &tokens;
    ctx.module = module;
    ctx.session = session;
    ctx.errorLimit = kErrorLimit;
    ctx.errorCount = 0;
    ctx.scopeFlags = 1;
    ctx.includeDepth = 0;
    ctx.scanner = ScannerFlags{};
    ctx.scanner.statementStart = true;
    StartDeclarations(ctx);
    OpenNodePool(ctx.pool);
    StartParser(ctx);
}

std::uint16_t GenerateStatement(ParseNode* statement, CompileContext& ctx) {
    if (ctx.statementInError || statement == nullptr || ctx.generator == nullptr) return 0;
    return ctx.generator->Generate(statement, ctx);
}

void CompileModule(CompileContext& ctx) {
    try {
        RunLrParser(ctx);
        if (ctx.errorCount > 0) EndCompilation();
    } catch (const ScriptException& e) {
        const std::uint16_t family = static_cast<std::uint16_t>(e.code >> 16);
        const std::uint16_t number = static_cast<std::uint16_t>(e.code & 0xFFFF);
        FreePoolBlocks(ctx.pool);
        if (family == kApiStatusFamily) throw;  // already reported
        try {
            if (family == kCompileErrorFamily) {
                ReportCompileError(number, nullptr, kSeverityFatal, ctx);
            } else {
                ReportCompileError(static_cast<std::uint16_t>(300 + number), nullptr, kSeverityStatement, ctx);
            }
        } catch (const ScriptException&) {
        }
        EndCompilation();
    } catch (const std::bad_alloc&) {
        FreePoolBlocks(ctx.pool);
        try {
            ReportCompileError(307, nullptr, kSeverityFatal, ctx);
        } catch (const ScriptException&) {
        }
        EndCompilation();
    }
    FreePoolBlocks(ctx.pool);
}

}  // namespace merok::script
