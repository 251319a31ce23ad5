/*
 * Drives one compilation from a prepared context to finished module code, or to a reported failure
 * with cleanup. InitCompileContext must come first; CompileModule then links the USE list, runs
 * the parser and turns exceptions into error reports. GenerateStatement takes one finished
 * statement, appends its code to the module and decides whether module-level code is run, chained
 * or discarded. The steps share the context's error count, its immediate flags and the offset of
 * the last code link.
 */
#include "script/compiler/compile_driver.h"

#include <new>
#include <string>

#include "script/compiler/compile_errors.h"
#include "script/compiler/lr_parser.h"
#include "script/compiler/node_kinds.h"
#include "script/core/module_image.h"
#include "script/core/opcodes.h"
#include "script/core/script_error.h"
#include "script/core/script_module.h"
#include "script/core/session_link.h"

namespace merok::script {

// Does not set generator or useList itself. With a null generator GenerateStatement emits nothing,
// and with a null useList only the code link is emitted.
void InitCompileContext(CompileContext& ctx, CompileErrorProc errorProc, TokenSource& tokens,
                        ScriptModule* module, SessionLink* session) {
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

namespace {

// The module-level statements whose code stays where it was emitted.
bool StaysInPlace(int kind) {
    return kind == Node_FULLSUBPDCL || kind == Node_SUBPBLK || kind == Node_ENDCLASS ||
           kind == Node_LABELDEF;
}

// Links the modules of the caller's USE list, then emits the code link placeholder.
void LinkUseList(CompileContext& ctx) {
    ScriptModule& m = *ctx.module;
    for (const char* const* name = ctx.useList; name != nullptr && *name != nullptr; ++name) {
        if (ctx.session != nullptr) {
            if (std::uint16_t n = ctx.session->UseModule(m, *name))
                ReportCompileError(static_cast<std::uint16_t>(kCompileRunErrorBase + n), *name,
                                   kSeverityFatal, ctx);
        }
        std::uint16_t offset = InternNameUpper(*name, nullptr, m.names);
        EmitOpcode(BC_USE, m);
        EmitWord(offset, m);
    }
    // This link must exist before the first statement, because GenerateStatement patches whatever
    // lastCodeLink points at. It takes three bytes, one for the opcode and two for the zero word.
    ctx.lastCodeLink = EmitOpcode(BC_END_PROC, m);
    EmitWord(0, m);
}

void FreeCompileStorage(CompileContext& ctx) {
    FreePoolBlocks(ctx.pool);
    // The compiled module's names are looked up seldom from now on: its pool keeps no index.
    if (ctx.module != nullptr) DropNameIndex(ctx.module->names);
}

// A failed compilation leaves no module behind in its session, unless it compiled into an
// existing one. (A module compiled outside any session is left to its owner.)
void DropFailedModule(CompileContext& ctx) {
    if (ctx.module == nullptr || ctx.session == nullptr ||
        (ctx.module->state_flags & kModBeingCompiledInto))
        return;
    DetachModule(*ctx.module);
    FreeNamePool(ctx.module->names);
}

}  // namespace

std::uint16_t GenerateStatement(ParseNode* statement, CompileContext& ctx) {
    if (ctx.statementInError || statement == nullptr) return 0;
    ScriptModule* m = ctx.module;
    // Clears bit 2, so that only this statement's own generation or run can ask for its code to be
    // kept.
    ctx.immediateFlags &= 5;
    if (m != nullptr && (m->state_flags & kModImmediate)) ctx.immediateFlags |= 1;
    const std::uint16_t start = m != nullptr ? m->code.used : 0;
    if (ctx.generator != nullptr) ctx.generator->Generate(statement, ctx);
    // The scope test is for exactly 1: with a class, type or procedure bit set as well, the code
    // stays where it is.
    if (m != nullptr && ctx.scopeFlags == 1 && !StaysInPlace(statement->kind) &&
        m->code.used != start) {
        // The count covers the whole compilation, so after one error no later module-level code is
        // run.
        if (ctx.errorCount > 0) {
            m->code.used = start;
        } else if (ctx.immediateFlags & 1) {
            const std::uint16_t link = EmitOpcode(BC_END_PROC, *m);
            EmitWord(0, *m);
            if (ctx.session != nullptr && ctx.session->RunImmediate(*m, start) != 0)
                EndCompilation();
            // Tested after the run, so a request made while the code executes still counts.
            if (ctx.immediateFlags & 2) {
                // The previous link becomes a jump to this statement's code.
                const std::uint16_t from = static_cast<std::uint16_t>(ctx.lastCodeLink + 3);
                PatchCodeByte(ctx.lastCodeLink, BC_JUMP, *m);
                // The distance counts from the byte after the link's operand. With the link at 10
                // and the statement at 40, from is 13 and the word at 11 becomes 27.
                PatchCodeWord(static_cast<std::uint16_t>(ctx.lastCodeLink + 1),
                              static_cast<std::uint16_t>(start - from), *m);
                ctx.lastCodeLink = link;
            } else {
                // Code that has run and is not chained is cut off, so the next statement reuses
                // its space.
                m->code.used = start;
            }
        } else {
            ReportCompileError(kCompileModuleLevelCode, nullptr, kSeverityError, ctx);
            m->code.used = start;
        }
    }
    ctx.immediateFlags = 0;
    return start;
}

void CompileModule(CompileContext& ctx) {
    try {
        if (ctx.module != nullptr) LinkUseList(ctx);
        RunLrParser(ctx);
        // Errors that did not stop the parser still fail the compilation. Inside the try, a
        // ScriptException thrown here gets the same cleanup as one from the parser.
        if (ctx.errorCount > 0) EndCompilation();
    } catch (const ScriptException& e) {
        // The high half of the code is the family, the low half the number: 0x00020005 splits into
        // 2 and 5. An API status gets no report.
        const std::uint16_t family = static_cast<std::uint16_t>(e.code >> 16);
        const std::uint16_t number = static_cast<std::uint16_t>(e.code & 0xFFFF);
        if (family != kApiStatusFamily) {
            try {
                if (family == kCompileErrorFamily) {
                    ReportCompileError(number, nullptr, kSeverityFatal, ctx);
                } else {
                    ReportCompileError(static_cast<std::uint16_t>(kCompileRunErrorBase + number),
                                       nullptr, kSeverityStatement, ctx);
                }
            } catch (const ScriptException&) {
            }
        }
        DropFailedModule(ctx);
        FreeCompileStorage(ctx);
        EndCompilation();
    } catch (const std::bad_alloc&) {
        // Reporting may itself throw; swallowing that lets the cleanup below still run.
        try {
            ReportCompileError(kCompileRunErrorBase + kErrOutOfMemory, nullptr, kSeverityFatal,
                               ctx);
        } catch (const ScriptException&) {
        }
        DropFailedModule(ctx);
        FreeCompileStorage(ctx);
        EndCompilation();
    }
    FreeCompileStorage(ctx);
}

}  // namespace merok::script
