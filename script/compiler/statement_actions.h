// Semantic actions for statements, by action number (the table is in semantic_actions.cpp).
#pragma once

namespace merok::script {

struct CompileContext;

void ActCaseIs(CompileContext& ctx);  // 2: the relational operator of CASE IS

}  // namespace merok::script
