#include "script/compiler/lr_parser.h"

#include <array>
#include <string>

#include "script/compiler/compile_errors.h"
#include "script/compiler/node_kinds.h"
#include "script/compiler/tokens.h"

namespace merok::script {

namespace {

const LrTables& T = kLrTables;

// The entry of the action table for the state and token, when the token can be shifted
// there; otherwise -1.
std::ptrdiff_t ShiftEntry(int state, int token) {
    const std::int32_t row = T.actionRow[static_cast<std::size_t>(state)];
    const std::size_t entry = static_cast<std::size_t>(row + token);
    return T.actionCheck[entry] == row ? static_cast<std::ptrdiff_t>(entry) : -1;
}

int ReductionOf(int state, int token) {
    int d = T.defaultReduction[state];
    if (d > 0) return d;
    return T.reduction[T.reductionColumn[token] - d];
}

const ProductionInfo& Production(int production) {
    return T.productions[static_cast<std::size_t>(production)];
}

int GotoOf(int state, const ProductionInfo& production) {
    return T.gotoTable[static_cast<std::size_t>(T.gotoRow[static_cast<std::size_t>(state)] +
                                                production.gotoColumn)];
}


// Whether the reductions the state makes whatever comes next lead to a state where a
// statement may start: after a line's end the parser still stands before those reductions
// when the scanner classifies the next word. The reductions are played on a view of the
// state stack: the real stack below a depth, and the states they push on top of it.
bool StatementStartAhead(const CompileContext& ctx) {
    constexpr int kSteps = 32, kChain = 32;
    // At most one push per production played: kSteps chains of at most kChain + 2 each.
    std::array<std::int16_t, kSteps * (kChain + 2)> pushed;
    std::size_t pushedCount = 0;
    std::size_t depth = ctx.stateStack.size();  // entries of the real stack still in view
    int s = ctx.currentState;
    for (int step = 0; step < kSteps; ++step) {
        if (StateIs(s, StateStatementStart)) return true;
        int p = T.defaultReduction[s];
        if (p <= 0) return false;
        for (int chain = 0;; ++chain) {
            const ProductionInfo& info = Production(p);
            const int n = info.rhsMinusOne;
            if (n < 0) {
                if (pushedCount == pushed.size()) return false;
                pushed[pushedCount++] = static_cast<std::int16_t>(s);
            } else if (static_cast<std::size_t>(n) >= depth + pushedCount || chain > kChain) {
                return false;
            } else if (static_cast<std::size_t>(n) <= pushedCount) {
                pushedCount -= static_cast<std::size_t>(n);
            } else {
                depth -= static_cast<std::size_t>(n) - pushedCount;
                pushedCount = 0;
            }
            const int top = pushedCount > 0 ? pushed[pushedCount - 1] : ctx.stateStack[depth - 1];
            const int g = GotoOf(top, info);
            if (g > 0) {
                s = g;
                break;
            }
            p = -g;
        }
    }
    return false;
}

// The scanner's context flags from the current state. Only the classification of a word reads
// them, so they are set just before it.
void SetScannerFlags(CompileContext& ctx) {
    const std::uint32_t c = T.stateClasses[static_cast<std::size_t>(ctx.currentState)];
    const auto is = [c](StateClass cls) { return (c >> cls & 1u) != 0; };
    ctx.scanner.statementStart =
        is(StateStatementStart) ||
        (T.defaultReduction[static_cast<std::size_t>(ctx.currentState)] > 0 &&
         StatementStartAhead(ctx));
    ctx.scanner.afterDot = is(StateAfterDot);
    ctx.scanner.dotStatement = is(StateDotStatement);
    ctx.scanner.memberDecl = is(StateMemberDecl);
    ctx.scanner.compareAllowed = is(StateAfterOption);
    ctx.scanner.remAllowed = is(StateRemAllowed);
}

[[gnu::always_inline]] inline void PushState(CompileContext& ctx) {
    if (static_cast<int>(ctx.stateStack.size()) + 1 >= kStateStackLimit) {
        ReportCompileError(kCompileStackOverflow, TokenShownInError(ctx).c_str(), kSeverityFatal,
                           ctx);
    }
    ctx.stateStack.push_back(static_cast<std::int16_t>(ctx.currentState));
}

// Whether a reduction leaves the value stack as it is: one symbol, no node, no action.
bool ChangesNoValue(const ProductionInfo& production) {
    return production.rhsMinusOne == 0 && production.flags == 0;
}

// Step 4 of the loop: the state-stack part of a reduction; its value-stack part and its
// action wait in the pending list. A reduction that changes no value is counted against the
// list's limit but not kept in it.
[[gnu::always_inline]] inline void Reduce(int production, CompileContext& ctx) {
    for (;;) {
        if (ctx.pendingCount + 1 >= kPendingLimit)
            ReportCompileError(kCompileStatementStack, TokenShownInError(ctx).c_str(),
                               kSeverityFatal, ctx);
        ++ctx.pendingCount;
        const ProductionInfo& info = Production(production);
        const int n = info.rhsMinusOne;
        if (n < 0) {
            ctx.pending.push_back(static_cast<std::int16_t>(production));
            PushState(ctx);
        } else {
            if (!ChangesNoValue(info)) ctx.pending.push_back(static_cast<std::int16_t>(production));
            ctx.stateStack.pop(static_cast<std::size_t>(n));
        }
        int g = GotoOf(ctx.stateStack.back(), info);
        if (g > 0) {
            ctx.currentState = g;
            return;
        }
        production = -g;  // the state reached only reduces: go on with its production
    }
}

// The value-stack work and semantic action of the production ctx.reducing; inline in the loop
// of the pending actions, which makes two or three of them per token.
[[gnu::always_inline]] inline int ReduceOne(CompileContext& ctx) {
    const ProductionInfo& info = Production(ctx.reducing);
    const int n = info.rhsMinusOne;
    auto& vs = ctx.valueStack;
    // The right-hand side's values are the top n + 1 entries; they become one.
    ParseNode* joined;
    if (n < 0) {
        vs.push_back(nullptr);
        joined = nullptr;
    } else {
        const std::size_t first = vs.size() - 1 - static_cast<std::size_t>(n);
        joined = vs[first];
        if (n > 0) {
            for (std::size_t i = first + 1; i < vs.size(); ++i)
                joined = JoinSiblings(joined, vs[i]);
            vs.pop(static_cast<std::size_t>(n));
        }
    }
    const std::uint8_t flags = info.flags;
    if (flags & kProdNode) {
        ParseNode* node = AllocNode(ctx.pool);
        node->kind = info.kind;
        node->firstChild = joined;
        if (joined == nullptr && n >= 0) {
            node->value = static_cast<std::uint32_t>(ctx.lastShifted);
            SetNodeText(*node, ctx.lastShiftedText, ctx.pool);
        }
        joined = node;
    }
    vs.back() = joined;
    if (flags & kProdAction) {
        ctx.actionValue = joined;
        SemanticAction act = kSemanticActions[static_cast<std::size_t>(info.kind)];
        if (act != nullptr) act(ctx);
        if ((flags & kProdFreeTree) && vs.back() != nullptr) FreeNodeTree(vs.back(), ctx);
    }
    return 1;
}

void RunPendingList(CompileContext& ctx) {
    // Actions may free trees and read the pending list's order; take it by index.
    for (std::size_t i = 0; i < ctx.pending.size(); ++i) {
        ctx.reducing = ctx.pending[i];
        ReduceOne(ctx);
    }
    ctx.pending.clear();
}

[[gnu::always_inline]] inline void RunPendingActions(CompileContext& ctx) {
    if (!ctx.pending.empty()) RunPendingList(ctx);
    ctx.pendingCount = 0;
}

int HandleInclude(CompileContext& ctx);

// Step 1: the next token, with includes handled, negative codes mapped and identifiers
// classified. Answers false at the end of an included text.
bool NextToken(CompileContext& ctx) {
    {
        ctx.tokenInjected = false;
        if (ctx.injectedNext > 0) {
            // "NEXT i, j": the comma became an end of statement; now the NEXT.
            --ctx.injectedNext;
            ctx.lookahead = TokNext;
            ctx.tokenInjected = true;
            ctx.tokenText = ", ";
            return true;
        }
        int code = ctx.tokens->ScanToken(ctx);
        if (code == kScanInclude) code = HandleInclude(ctx);
        std::string& text =
            ctx.tokenTexts[ctx.lastShiftedText.data() == ctx.tokenTexts[0].data() ? 1 : 0];
        text.assign(ctx.tokens->TokenText());
        ctx.tokenText = text;
        ctx.lastScanned = code;
        if (code == kScanIncludeEnd) return false;
        if (code == kScanMultilineString) {
            code = TokStrconst;
        } else if (code < 0) {
            ctx.savedScannerCode = code;
            code = TokError;
        } else if (code >= kTokenCount) {
            code = TokError;
        }
        if (code != TokError && T.scannerAction[code] == 0) {
            SetScannerFlags(ctx);
            // A member name of a statement call: the object's action sets the member context
            // the scanner asks.
            if (ctx.scanner.dotStatement) RunPendingActions(ctx);
            code = ctx.tokens->ClassifyIdentifier(ctx);
        }
        if (code < 0 || code >= kTokenCount) code = TokError;
        // After NEXT and its name, a comma closes that loop and starts a NEXT of the
        // next one: inject the tokens instead of rewriting the source.
        if (code == TokComma && ctx.lastShifted == TokId && ctx.shiftedBefore == TokNext) {
            code = TokEos;
            ++ctx.injectedNext;
            ctx.nextCount = ctx.nextCount == 0 ? 2 : ctx.nextCount + 1;
        }
        ctx.lookahead = code;
        return true;
    }
}

void ReportScannerCode(int code, CompileContext& ctx) {
    std::uint16_t id = 0;
    switch (code) {
        case kScanUnterminatedRem:
            id = kCompileUnterminatedRem;
            break;
        case kScanUnterminatedMultiline:
            id = kCompileUnterminatedMultiline;
            break;
        case kScanBadContinuation:
            id = kCompileBadContinuation;
            break;
        case kScanTokenTooLong:
            id = kCompileTokenTooLong;
            break;
        case kScanTooManyLines:
            id = kCompileTooManyLines;
            break;
        case kScanUnterminatedString:
            id = kCompileUnterminatedString;
            break;
        case kScanBadAfterInclude:
            id = kCompileBadAfterInclude;
            break;
        case kScanUnterminatedBracket:
            id = kCompileUnterminatedBracket;
            break;
        default:
            return;
    }
    ReportCompileError(id, nullptr, kSeverityFatal, ctx);
}

// Reads the included file with a nested parser run; answers the token that follows the
// directive, which must end its line.
int HandleInclude(CompileContext& ctx) {
    int code = ctx.tokens->ScanToken(ctx);
    std::string name(ctx.tokens->TokenText());
    if (code < 0 && code != kScanMultilineString) ReportScannerCode(code, ctx);
    if (code != TokStrconst && code != kScanMultilineString)
        ReportCompileError(kCompileIncludeNotString, nullptr, kSeverityFatal, ctx);
    if (ctx.includeDepth >= kMaxIncludeDepth)
        ReportCompileError(kCompileTooManyIncludes, nullptr, kSeverityFatal, ctx);
    std::string file = name.size() >= 2 ? name.substr(1, name.size() - 2) : std::string();
    if (!ctx.tokens->BeginInclude(ctx, file))
        ReportCompileError(kCompileCannotOpenInclude, name.c_str(), kSeverityFatal, ctx);
    ++ctx.includeDepth;
    try {
        RunLrParser(ctx);
    } catch (...) {
        --ctx.includeDepth;
        ctx.tokens->EndInclude(ctx);
        throw;
    }
    --ctx.includeDepth;
    ctx.tokens->EndInclude(ctx);
    int after = ctx.tokens->ScanToken(ctx);
    if (after == kScanBadContinuation)
        ReportCompileError(kCompileBadContinuation, nullptr, kSeverityFatal, ctx);
    if (after != TokEol && after != TokEndOfFile)
        ReportCompileError(kCompileBadAfterInclude, nullptr, kSeverityFatal, ctx);
    return after;
}

// A called SUB's name stays in the tree as a leaf, so that the call keeps it when arguments
// follow.
ParseNode* SubNameLeaf(CompileContext& ctx) {
    ParseNode* leaf = AllocNode(ctx.pool);
    leaf->kind = Node_IDEXPR;
    leaf->value = TokSubName;
    SetNodeText(*leaf, ctx.tokenText, ctx.pool);
    return leaf;
}

}  // namespace

bool CanShift(int state, int token) {
    if (state < 0 || state >= T.stateCount || token < 0 || token >= T.terminalCount) return false;
    return ShiftEntry(state, token) >= 0;
}

std::int16_t ProductionParameter(const CompileContext& ctx) {
    return Production(ctx.reducing).param;
}

void StartParser(CompileContext& ctx) {
    ctx.pending.clear();
    ctx.pendingCount = 0;
    ctx.visited.clear();
    ctx.stateStack.clear();
    ctx.valueStack.assign(nullptr);
    ctx.currentState = 0;
    ctx.lastShifted = -1;
    ctx.shiftedBefore = -1;
}

void RunLrParser(CompileContext& ctx) {
    for (;;) {
        if (!NextToken(ctx)) return;  // end of an included text
        const int token = ctx.lookahead;
        for (;;) {
            // The parser's states come from the tables and NextToken checks its tokens.
            const std::ptrdiff_t entry = ShiftEntry(ctx.currentState, token);
            if (entry >= 0) {
                RunPendingActions(ctx);
                ctx.visited.clear();
                PushState(ctx);
                ctx.valueStack.push_back(token == TokSubName ? SubNameLeaf(ctx) : nullptr);
                ctx.shiftedBefore = ctx.lastShifted;
                ctx.lastShifted = token;
                ctx.lastShiftedText = ctx.tokenText;
                ctx.lastShiftedLine = ctx.tokens->CurrentLine();
                const int a = T.action[static_cast<std::size_t>(entry)];
                if (a > 0) {
                    ctx.currentState = a;
                    if (a == T.acceptState) {
                        // The start production: its action runs at once.
                        ctx.pending.push_back(0);
                        RunPendingActions(ctx);
                        return;
                    }
                } else {
                    Reduce(-a, ctx);
                }
                break;
            }
            if (ctx.visited.size() < kPendingLimit)
                ctx.visited.push_back(static_cast<std::int16_t>(ctx.currentState));
            int p = ReductionOf(ctx.currentState, token);
            if (p <= 0) SyntaxError(kCompileUnexpected, ctx);
            Reduce(p, ctx);
        }
    }
}

int ReduceProduction(CompileContext& ctx) {
    return ReduceOne(ctx);
}

void FreeNodeTree(ParseNode* node, CompileContext& ctx) {
    FreeNodeList(node, ctx.pool);
    if (!ctx.valueStack.empty()) ctx.valueStack.back() = nullptr;
}

}  // namespace merok::script
