// The packed LR tables of the script parser. They are generated at build time from
// grammar.y (bison computes the LALR automaton, tools/lrtables packs it into this form).
#pragma once

#include <cstdint>
#include <span>

namespace merok::script {

// Production flag bits.
inline constexpr std::uint8_t kProdAction = 1;    // call the semantic action
inline constexpr std::uint8_t kProdNode = 2;      // build a ParseNode
inline constexpr std::uint8_t kProdFreeTree = 4;  // free the node tree after the action

// Classes of parser states that the driver and the scanner treat specially. The grammar
// names the states of each class by their items (its "@states" block); the table holds
// one bit set per state.
enum StateClass : int {
    StateStatementStart,  // a statement may start here
    StateAfterDot,        // a member name follows a "."
    StateDotStatement,    // ... and a statement call may follow it
    StateMemberDecl,      // a member declaration of a TYPE or CLASS starts here
    StateRemAllowed,      // a REM statement may stand here
    StateAfterOption,     // the word after OPTION
    StateRangeDecl,       // inside the letter ranges of a DEFtype statement
    StateAssignValue,     // the value of an assignment
    StateClassLib,        // a DECLARE inside a CLASS, where LIB would follow
    StateAsWithoutDim,    // a name at a statement start, where AS needs DIM
    StateOptionBase,      // the value of OPTION BASE
    StateNextName,        // the name after NEXT
    StateLabelOrZero,     // ON ERROR GOTO: a label or 0
    StateZeroOrLabel,     // RESUME: 0 or a label
    StateOnTarget,        // after ON: ERROR or an expression
    StateInputForm,       // the INPUT function's form
    StateLenForm,         // the LEN function's form
    StateEndOfLine,       // only the end of the line may follow
    StateBlockIf,         // inside the body of a block, by block keyword
    StateBlockWhile,
    StateBlockDo,
    StateBlockFor,
    StateBlockForall,
    StateBlockSelect,
    StateBlockAfterEnd,  // the keyword after END of a block
    StateSelectEnd,      // the end of a SELECT, where only END SELECT may follow
    kStateClassCount
};

// The class names as the grammar's "@states" block writes them, indexed by StateClass.
inline constexpr const char* kStateClassNames[kStateClassCount] = {
    "statement_start", "after_dot",  "dot_statement", "member_decl",   "rem_allowed",
    "after_option",    "range_decl", "assign_value",  "class_lib",     "as_without_dim",
    "option_base",     "next_name",  "label_or_zero", "zero_or_label", "on_target",
    "input_form",      "len_form",   "end_of_line",   "block_if",      "block_while",
    "block_do",        "block_for",  "block_forall",  "block_select",  "block_after_end",
    "select_end",
};

// What a reduction reads of its production, in one place.
struct ProductionInfo {
    std::int8_t rhsMinusOne;  // -1 for an empty production
    std::uint8_t flags;       // kProd* bits
    std::int16_t kind;        // node kind and semantic action number
    std::int16_t gotoColumn;  // the left-hand side's column of the goto table
    std::int16_t param;       // the parameter word
};

struct LrTables {
    int productionCount;
    int terminalCount;
    int stateCount;
    int acceptState;

    // Shift test and action: the entry i = actionRow[state] + token is the state's when
    // actionCheck[i] == actionRow[state] (states that shift alike share a row, and no two rows
    // start at the same entry), and then the token can be shifted; action[i] > 0 is the next
    // state, <= 0 shift and reduce by -value. Every row can be read over all tokens.
    std::span<const std::int32_t> actionRow;
    std::span<const std::int16_t> actionCheck;
    std::span<const std::int16_t> action;

    // Default reduction: > 0 the production; <= 0 selects the secondary row -value, whose
    // entry at reductionColumn[token] - value is the production (<= 0 a syntax error).
    std::span<const std::int16_t> defaultReduction;
    std::span<const std::int16_t> reductionColumn;
    std::span<const std::int16_t> reduction;

    // Goto after a reduction: entry (gotoRow[state] + the production's gotoColumn); > 0 the
    // next state, < 0 reduce again by -value.
    std::span<const std::int32_t> gotoRow;
    std::span<const std::int16_t> gotoTable;

    std::span<const ProductionInfo> productions;

    // Per token: the scanner action (0 = ClassifyIdentifier), -1 for none.
    std::span<const std::int8_t> scannerAction;

    // Per state: the StateClass bits.
    std::span<const std::uint32_t> stateClasses;
};

extern const LrTables kLrTables;

}  // namespace merok::script
