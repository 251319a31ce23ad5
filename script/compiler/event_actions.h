// Semantic actions of ON EVENT statements (the table is in semantic_actions.cpp).
#pragma once

namespace merok::script {

struct CompileContext;

// 43: ON EVENT e FROM source CALL handler / REMOVE [handler]: the source must be a product
// object, e one of its class's events (its id goes into the event node's flags), the handler
// a script SUB whose parameters fit the event (its symbol goes into the handler node).
void ActOnEvent(CompileContext& ctx);

}  // namespace merok::script
