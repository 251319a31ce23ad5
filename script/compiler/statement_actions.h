// Semantic actions for statements, by action number (the table is in semantic_actions.cpp).
#pragma once

namespace merok::script {

struct CompileContext;

void ActCaseIs(CompileContext& ctx);  // 2: the relational operator of CASE IS
// 23 GOTO/GOSUB, 42 ON ERROR, 44 ON ... GOTO/GOSUB, 53 RESUME: the statement's form (the
// production's parameter) goes into the node's flags.
void ActStatementForm(CompileContext& ctx);

}  // namespace merok::script
