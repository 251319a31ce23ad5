// The table-driven LR parser of the script compiler. Semantic actions of reductions are
// deferred until the next token is known to be shiftable, so that no action ever runs for
// a reduction made on a wrong look-ahead.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "script/compiler/compile_context.h"
#include "script/compiler/lr_tables.h"

namespace merok::script {

// Puts the parser at its start state with empty stacks.
void StartParser(CompileContext& ctx);

// Parses until the start production is reduced, the end of an included text, or a fatal
// error (which raises ApiStatus 18).
void RunLrParser(CompileContext& ctx);

// Value-stack work and semantic action of the production ctx.reducing.
int ReduceProduction(CompileContext& ctx);

// Reports a syntax error at the look-ahead (id 1 builds the "Unexpected" text); fatal.
[[noreturn]] void SyntaxError(std::uint16_t id, CompileContext& ctx);

// How the look-ahead token is shown in error texts ("End-of-line", "[7]", its text, ...).
std::string TokenShownInError(const CompileContext& ctx);

// Returns a statement's tree to the pool and clears the value stack top.
void FreeNodeTree(ParseNode* node, CompileContext& ctx);

// The parameter word of the production being reduced.
std::int16_t ProductionParameter(const CompileContext& ctx);

// Whether a state belongs to a class of special states.
inline bool StateIs(int state, StateClass cls) {
    return state >= 0 && state < kLrTables.stateCount &&
           (kLrTables.stateClasses[state] >> cls & 1u) != 0;
}

// Whether token can be shifted in state.
bool CanShift(int state, int token);

// The semantic actions, by action number.
using SemanticAction = void (*)(CompileContext& ctx);
inline constexpr int kSemanticActionCount = 89;
extern const std::array<SemanticAction, kSemanticActionCount> kSemanticActions;

}  // namespace merok::script
