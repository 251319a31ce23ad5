#include "script/compiler/lr_parser.h"

#include <array>
#include <string>

#include "script/compiler/compile_errors.h"
#include "script/compiler/node_kinds.h"
#include "script/compiler/tokens.h"

namespace merok::script {

namespace {

const LrTables& T = kLrTables;

int ActionOf(int state, int token) {
    return T.action[T.actionColumn[token] + T.actionRow[state]];
}

int ReductionOf(int state, int token) {
    int d = T.defaultReduction[state];
    if (d > 0) return d;
    return T.reduction[T.reductionColumn[token] - d];
}

int GotoOf(int state, int production) {
    return T.gotoTable[T.gotoRow[state] + T.gotoColumn[production]];
}

[[gnu::always_inline]] inline bool ShiftAllowed(int state, int token) {
    if (state < 0 || state >= T.stateCount || token < 0 || token >= T.terminalCount) return false;
    std::int32_t bit = T.shiftColumn[token] + T.shiftRow[state];
    return (T.shiftBits[static_cast<std::size_t>(bit) / 16] & (0x8000u >> (bit % 16))) != 0;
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
            const int n = T.rhsMinusOne[p];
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
            const int g = GotoOf(top, p);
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
    ctx.scanner.statementStart = is(StateStatementStart) || StatementStartAhead(ctx);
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

// Step 4 of the loop: the state-stack part of a reduction; its value-stack part and its
// action wait in the pending list.
[[gnu::always_inline]] inline void Reduce(int production, CompileContext& ctx) {
    for (;;) {
        if (static_cast<int>(ctx.pending.size()) + 1 >= kPendingLimit)
            ReportCompileError(kCompileStatementStack, TokenShownInError(ctx).c_str(),
                               kSeverityFatal, ctx);
        ctx.pending.push_back(static_cast<std::int16_t>(production));
        int n = T.rhsMinusOne[production];
        if (n < 0) {
            PushState(ctx);
        } else {
            ctx.stateStack.pop(static_cast<std::size_t>(n));
        }
        int g = GotoOf(ctx.stateStack.back(), production);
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
    const int p = ctx.reducing;
    const int n = T.rhsMinusOne[p];
    auto& vs = ctx.valueStack;
    // The right-hand side's values are the top n + 1 entries; they become one.
    ParseNode* joined = nullptr;
    std::size_t top;
    if (n < 0) {
        vs.push_back(nullptr);
        top = vs.size() - 1;
    } else {
        top = vs.size() - 1 - static_cast<std::size_t>(n);
        for (std::size_t i = top; i < vs.size(); ++i) joined = JoinSiblings(joined, vs[i]);
        vs.pop(static_cast<std::size_t>(n));
    }
    ParseNode* value = joined;
    const std::uint8_t flags = T.flags[p];
    if (flags & kProdNode) {
        ParseNode* node = AllocNode(ctx.pool);
        node->kind = T.kind[p];
        node->firstChild = joined;
        if (joined == nullptr && n >= 0) {
            node->value = static_cast<std::uint32_t>(ctx.lastShifted);
            SetNodeText(*node, ctx.lastShiftedText, ctx.pool);
        }
        value = node;
    }
    vs[top] = value;
    if (flags & kProdAction) {
        ctx.actionValue = value;
        SemanticAction act = kSemanticActions[static_cast<std::size_t>(T.kind[p])];
        if (act != nullptr) act(ctx);
        if ((flags & kProdFreeTree) && vs[top] != nullptr) FreeNodeTree(vs[top], ctx);
    }
    return 1;
}

void RunPendingActions(CompileContext& ctx) {
    // Actions may free trees and read the pending list's order; take it by index.
    for (std::size_t i = 0; i < ctx.pending.size(); ++i) {
        ctx.reducing = ctx.pending[i];
        ReduceOne(ctx);
    }
    ctx.pending.clear();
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
    return ShiftAllowed(state, token);
}

std::int16_t ProductionParameter(const CompileContext& ctx) {
    return T.params[T.paramIndex[ctx.reducing]];
}

void StartParser(CompileContext& ctx) {
    ctx.pending.clear();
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
            if (ShiftAllowed(ctx.currentState, token)) {
                RunPendingActions(ctx);
                ctx.visited.clear();
                PushState(ctx);
                ctx.valueStack.push_back(token == TokSubName ? SubNameLeaf(ctx) : nullptr);
                ctx.shiftedBefore = ctx.lastShifted;
                ctx.lastShifted = token;
                ctx.lastShiftedText = ctx.tokenText;
                ctx.lastShiftedLine = ctx.tokens->CurrentLine();
                int a = ActionOf(ctx.currentState, token);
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
