// Semantic actions for statements, by action number (the table is in semantic_actions.cpp).
#pragma once

namespace merok::script {

struct CompileContext;

void ActCaseIs(CompileContext& ctx);  // 2: the relational operator of CASE IS
// 18 file mode flag, 20 file statement code, 23 GOTO/GOSUB, 27 INPUT form, 38 LOCK/UNLOCK,
// 42 ON ERROR, 44 ON ... GOTO/GOSUB, 49 PUT/GET, 51 REDIM [PRESERVE], 53 RESUME: the statement's
// form (the production's parameter) goes into the node's flags.
void ActStatementForm(CompileContext& ctx);
// 11 YIELD, 14 END, 54 RETURN, 57 SENDKEYS, 58 STOP: error 59 at module level.
void ActSubprogramStatement(CompileContext& ctx);
// 17 EXECUTE: error 59 at module level, unless the module runs its statements as they compile.
void ActExecuteStatement(CompileContext& ctx);
// 23 GOTO/GOSUB, 42 ON ERROR, 44 ON ... GOTO/GOSUB, 53 RESUME: the form, and error 59 at
// module level.
void ActSubprogramStatementForm(CompileContext& ctx);
void ActLabelDefinition(CompileContext& ctx);   // 34: error 69 at module level
void ActBuiltinStatement(CompileContext& ctx);  // 1: the built-in statement's table index
void ActCoerceCall(CompileContext& ctx);        // 4: data type of CCUR .. CDAT
void ActBuiltinCall(CompileContext& ctx);       // 28: data type of a built-in function's result
// 42 ON ERROR: the form, 59 at module level, and a number after GOTO only the Integer 0 (60).
void ActOnError(CompileContext& ctx);
void ActSingleIfLine(CompileContext& ctx);  // 88: remembers the line of a single-line IF
// 26 end of an IF: a single-line IF must end on its line (57), IF ... GOTO stands only in a
// procedure (59).
void ActIf(CompileContext& ctx);
// The constructor-arguments flag: set by 67 (the argument list of NEW, BIND or a parent
// constructor opens), cleared by 0 (BIND), 6 (an AS NEW declaration) and 21 (a procedure
// header, after its own action).
void ActConstructorArguments(CompileContext& ctx);
void ActEndConstructorArguments(CompileContext& ctx);

}  // namespace merok::script
