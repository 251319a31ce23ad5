// Semantic actions for declarations, by action number (the table is in semantic_actions.cpp).
// Each does nothing when the compilation has no module (parser-only runs).
#pragma once

namespace merok::script {

// Declares the actions the parser runs as it recognises parts of declarations. Each takes only the
// compile context: its input is there, mainly the parse node in actionValue, and its results go
// back into the declaration state, the module's symbols or the node. Some work in sequence: the
// DEFtype keyword and letters are noted before ActDeftype enters them, and a procedure header
// opens a scope that ActForward or ActProcedureEnd closes.
struct CompileContext;

void ActClassHeader(CompileContext& ctx);        // 3
void ActConstant(CompileContext& ctx);           // 5
void ActExternalProcedure(CompileContext& ctx);  // 8
void ActTypeName(CompileContext& ctx);           // 7
void ActDeftype(CompileContext& ctx);            // 9
void ActEndClass(CompileContext& ctx);           // 13
void ActEventId(CompileContext& ctx);            // 16
void ActHeaderEnd(CompileContext& ctx);          // 21
void ActForward(CompileContext& ctx);            // 22
void ActDeclaredId(CompileContext& ctx);         // 24
void ActRangeLetter(CompileContext& ctx);        // 39
void ActPropertyHeader(CompileContext& ctx);     // 48
void ActRedimItem(CompileContext& ctx);          // 50
void ActProcedureEnd(CompileContext& ctx);       // 60
void ActProcedureHeader(CompileContext& ctx);    // 61
void ActTypeHeader(CompileContext& ctx);         // 62
void ActUse(CompileContext& ctx);                // 63
void ActEndSection(CompileContext& ctx);         // 68
void ActEndDeclaration(CompileContext& ctx);     // 69
void ActEndType(CompileContext& ctx);            // 73
void ActOption(CompileContext& ctx);             // 79
void ActModuleLevel(CompileContext& ctx);        // 85
void ActDeclKeyword(CompileContext& ctx);        // 86
void ActDeftypeKeyword(CompileContext& ctx);     // 87

}  // namespace merok::script
