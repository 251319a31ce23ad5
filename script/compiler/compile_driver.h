// Compiling one source text: the compile context's setup, the parser run and the
// hand-over of statements to the code generator.
#pragma once

#include <cstdint>

#include "script/compiler/compile_context.h"

namespace merok::script {

// Stores the procedures, opens the node pool and sets the error limit and the start scope.
void InitCompileContext(CompileContext& ctx, CompileErrorProc errorProc, TokenSource& tokens,
                        ScriptModule* module, SessionLink* session);

// Compiles the token stream; returns normally only when no error was reported, else raises
// ApiStatus 18 after the reports. The compile-time storage is freed on both paths.
void CompileModule(CompileContext& ctx);

// Hands a finished statement to the code generator; answers where its code began.
std::uint16_t GenerateStatement(ParseNode* statement, CompileContext& ctx);

}  // namespace merok::script
