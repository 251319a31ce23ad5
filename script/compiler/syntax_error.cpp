// Syntax errors: the refinements by parser state, and the "Unexpected: ...; Expected: ..."
// text built from the tokens the visited states could have shifted.
#include <string>
#include <vector>

#include "script/compiler/compile_errors.h"
#include "script/compiler/lr_parser.h"
#include "script/compiler/tokens.h"

namespace merok::script {

namespace {

// ExpectedList::Add refuses an item that would bring the text to this length.
constexpr std::size_t kTextLimit = kErrorTextSize - 1;

// Words that close a block or open its next branch. Met where they do not fit, they show that an
// inner block was left open.
bool IsBlockEndToken(int t) {
    return t == TokEnd || t == TokLoop || t == TokWend || t == TokElse || t == TokElseif ||
           t == TokCase || t == TokNext;
}

// Words that open a construct of their own. Behind END the same words name what is being closed,
// which is why SyntaxError asks for afterEnd before using this test.
bool IsBlockStartToken(int t) {
    return t == TokSub || t == TokFunction || t == TokProperty || t == TokClass || t == TokType ||
           t == TokSelect || t == TokForall || t == TokIf;
}

// The block keyword of a block-body state, or -1.
int BlockKeywordOf(int state) {
    if (StateIs(state, StateBlockIf)) return TokIf;
    if (StateIs(state, StateBlockWhile)) return TokWhile;
    if (StateIs(state, StateBlockDo)) return TokDo;
    if (StateIs(state, StateBlockFor)) return TokFor;
    if (StateIs(state, StateBlockForall)) return TokForall;
    if (StateIs(state, StateBlockSelect)) return TokSelect;
    return -1;
}

// Special states are looked for among the states visited since the last shift, since
// default reductions may have left the state where the construct stands.
bool Visited(const CompileContext& ctx, StateClass cls) {
    for (std::int16_t s : ctx.visited)
        if (StateIs(s, cls)) return true;
    return false;
}

// The first visited state that is a block body decides. afterEnd is written only when a keyword is
// found, so the caller sets it beforehand.
int BlockKeyword(const CompileContext& ctx, bool& afterEnd) {
    for (std::int16_t s : ctx.visited)
        if (int k = BlockKeywordOf(s); k >= 0) {
            afterEnd = StateIs(s, StateBlockAfterEnd);
            return k;
        }
    return -1;
}

}  // namespace

// The cases run from the special to the plain: an injected token, the two ends, a token without
// text, then the text itself. A text of 64 bytes is shown whole, one of 65 is replaced by the
// constant item. A text that starts with a control character shows that character's code, so byte
// 7 appears as "7" inside the kCompileCharCode text.
std::string TokenShownInError(const CompileContext& ctx) {
    if (ctx.tokenInjected) return ", ";
    const std::string_view text = ctx.tokenText;
    if (ctx.lookahead == TokEndOfFile || (!text.empty() && text[0] == '\x1A'))
        return std::string(CompileErrorText(kCompileEndOfFile));
    if (ctx.lookahead == TokEol || (!text.empty() && text[0] == '\n'))
        return std::string(CompileErrorText(kCompileEndOfLine));
    if (text.empty()) return std::string(kTokenNames[static_cast<std::size_t>(ctx.lookahead)]);
    // Bytes from 0x80 up would be negative in a signed char and fall among the control characters;
    // as unsigned they are shown as text.
    const unsigned char first = static_cast<unsigned char>(text[0]);
    if (first >= 0x20 && first != 0x7F) {
        if (text.size() > 64) return std::string(CompileErrorText(kCompileItemConstant));
        return std::string(text);
    }
    return FormatErrorText(CompileErrorText(kCompileCharCode), std::to_string(first));
}

namespace {

class ExpectedList {
public:
    explicit ExpectedList(std::string head) : text_(std::move(head)) {}
    // An item that does not fit is dropped whole, and a shorter one after it may still get in. The
    // first item adds only its own length, since the head must end with its own spacing; a second
    // item "IF" adds 4 characters, two of them for the separator.
    void Add(std::string_view item) {
        std::size_t extra = (items_ == 0 ? 0 : 2) + item.size();
        if (text_.size() + extra >= kTextLimit) return;
        if (items_ > 0) text_ += "; ";
        text_.append(item);
        ++items_;
    }
    void Add(std::uint16_t stringId) { Add(CompileErrorText(stringId)); }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
    int items_ = 0;
};

}  // namespace

// Goes from the most particular cause to the most general: a scanner failure, an error id chosen
// by the caller, a refinement by visited state, and last the list of expected tokens. A new
// refinement belongs before the list is built.
void SyntaxError(std::uint16_t id, CompileContext& ctx) {
    const int token = ctx.lookahead;

    // A scanner failure explains the error better than the grammar can, since the parser only sees
    // that no usable token came.
    switch (ctx.savedScannerCode) {
        case kScanUnterminatedRem:
            ReportCompileError(kCompileUnterminatedRem, nullptr, kSeverityFatal, ctx);
            break;
        case kScanUnterminatedMultiline:
            ReportCompileError(kCompileUnterminatedMultiline, nullptr, kSeverityFatal, ctx);
            break;
        case kScanBadContinuation:
            ReportCompileError(kCompileBadContinuation, nullptr, kSeverityFatal, ctx);
            break;
        case kScanTokenTooLong:
            ReportCompileError(kCompileTokenTooLong, nullptr, kSeverityFatal, ctx);
            break;
        case kScanTooManyLines:
            ReportCompileError(kCompileTooManyLines, nullptr, kSeverityFatal, ctx);
            break;
        case kScanUnterminatedString:
            ReportCompileError(kCompileUnterminatedString, nullptr, kSeverityFatal, ctx);
            break;
        case kScanBadAfterInclude:
            ReportCompileError(kCompileBadAfterInclude, nullptr, kSeverityFatal, ctx);
            break;
        case kScanUnterminatedBracket:
            ReportCompileError(kCompileUnterminatedBracket, nullptr, kSeverityFatal, ctx);
            break;
        default:
            break;
    }
    // The string copy gives the token text a terminating NUL and lives until the call has
    // returned.
    if (id != kCompileUnexpected)
        ReportCompileError(id, std::string(ctx.tokenText).c_str(), kSeverityFatal, ctx);

    if (Visited(ctx, StateAssignValue) && token == TokNew)
        ReportCompileError(kCompileSetRequired, nullptr, kSeverityFatal, ctx);
    if (Visited(ctx, StateSelectEnd) && token == TokCase)
        ReportCompileError(kCompileCaseElseLast, nullptr, kSeverityFatal, ctx);
    bool afterEnd = false;
    if (int keyword = BlockKeyword(ctx, afterEnd); keyword >= 0) {
        // NEXT read inside an open block IF names IF as the unterminated block, and so does SUB.
        // In END SUB, however, SUB comes after END and opens nothing, so that case goes on to the
        // later messages.
        if (IsBlockEndToken(token) || (!afterEnd && IsBlockStartToken(token)))
            ReportCompileError(kCompileUnterminatedBlock,
                               kTokenNames[static_cast<std::size_t>(keyword)], kSeverityFatal, ctx);
    }

    std::string unexpected = TokenShownInError(ctx);

    if (Visited(ctx, StateClassLib) && token == TokLib)
        ReportCompileError(kCompileLibInClass, nullptr, kSeverityFatal, ctx);
    // Unlike its neighbours this test asks for no particular token: the state alone decides.
    if (Visited(ctx, StateRangeDecl))
        ReportCompileError(kCompileIllegalRange, nullptr, kSeverityFatal, ctx);
    if (Visited(ctx, StateAsWithoutDim) && token == TokAs)
        ReportCompileError(kCompileDimRequired, nullptr, kSeverityFatal, ctx);

    // A token is expected when any state visited since the last shift could shift it.
    ctx.expected.fill(0);
    for (std::int16_t s : ctx.visited)
        for (int t = 0; t < kTokenCount; ++t)
            if (CanShift(s, t)) ctx.expected[static_cast<std::size_t>(t)] = 1;
    auto expected = [&](int t) { return ctx.expected[static_cast<std::size_t>(t)] != 0; };
    bool statementStart = false, memberDecl = false, afterOption = false, nextName = false;
    bool inputForm = false, lenForm = false;
    bool particular[kStateClassCount] = {};
    // The flags are joined over the visited states, so two that are set may come from different
    // states.
    for (std::int16_t s : ctx.visited) {
        statementStart = statementStart || StateIs(s, StateStatementStart);
        memberDecl = memberDecl || StateIs(s, StateMemberDecl);
        afterOption = afterOption || StateIs(s, StateAfterOption);
        nextName = nextName || StateIs(s, StateNextName);
        inputForm = inputForm || StateIs(s, StateInputForm);
        lenForm = lenForm || StateIs(s, StateLenForm);
        for (int c = 0; c < kStateClassCount; ++c)
            particular[c] = particular[c] || StateIs(s, static_cast<StateClass>(c));
    }

    // A keyword taken as a member name where a member declaration needed AS or LIST.
    if (ctx.rememberedKeyword >= 0 && expected(TokAs) && expected(TokList)) {
        const char* keyword = kTokenNames[static_cast<std::size_t>(ctx.rememberedKeyword)];
        // State 0 is asked here, not the visited states. A keyword that can be shifted there is
        // reported as illegal in a type or a class, bit 4 of scopeFlags choosing between the two.
        bool startsStatement = CanShift(0, ctx.rememberedKeyword);
        if (startsStatement)
            ReportCompileError(
                (ctx.scopeFlags & 4) ? kCompileIllegalInType : kCompileIllegalInClass, keyword,
                kSeverityFatal, ctx);
        // The head names the remembered keyword, not the lookahead: the keyword has already been
        // consumed as a name, and the lookahead is what followed it.
        ExpectedList list(std::string(keyword) + "; " +
                          std::string(CompileErrorText(kCompileExpected)));
        list.Add(kCompileItemStatement);
        ReportCompileError(kCompileUnexpected, list.Text().c_str(), kSeverityFatal, ctx);
    }

    ExpectedList list(unexpected + "; " + std::string(CompileErrorText(kCompileExpected)));
    if (ctx.tokenInjected) {
        list.Add(kCompileItemEndOfStatement);
    } else if (statementStart && !expected(TokPlus) && !expected(TokEq)) {
        // One item replaces the long row of keywords that can begin a statement. Where + or =
        // could follow as well, something already begun may go on, and the detailed list is built
        // instead.
        list.Add(kCompileItemStatement);
    } else {
        for (int t : {TokElse, TokIf, TokSelect})
            if (expected(t)) list.Add(kTokenNames[static_cast<std::size_t>(t)]);
        if (memberDecl && expected(TokEnd)) list.Add(kTokenNames[TokEnd]);
        if (afterOption && expected(TokDeclare)) list.Add(kTokenNames[TokDeclare]);
        // Single tokens stand for whole groups: where a floating-point constant can be shifted, an
        // operand can stand, and the list says "expression" once. The chain below takes the first
        // match, so "(" is listed alone only if neither an operand nor one of the three operators
        // fits. Label states skip the identifier because they add their own items further down.
        const bool operand = expected(TokFloatconst);
        const bool anyOperator = expected(TokStar) || expected(TokPlus) || expected(TokAnd);
        if (operand) {
            list.Add(kCompileItemExpression);
        } else if (expected(TokLParen) && !anyOperator) {
            list.Add("(");
        } else if (inputForm) {
            list.Add(kTokenNames[TokInput]);
        } else if (lenForm) {
            list.Add(kTokenNames[TokLen]);
        } else if (expected(TokId) && !particular[StateLabelOrZero] &&
                   !particular[StateZeroOrLabel]) {
            list.Add(kCompileItemIdentifier);
        }
        // MOD stands for the full set of binary operators, listed below as one item. Without it
        // the widest match wins: if < is expected, the relational item covers = too. A minus
        // counts only where no operand fits, since otherwise it is a sign and part of the
        // expression.
        if (!expected(TokMod)) {
            if (expected(TokLt))
                list.Add(kCompileItemRelational);
            else if (expected(TokEq))
                list.Add("=");
            else if (expected(TokStar))
                list.Add("*");
            else if (expected(TokIs))
                list.Add(kTokenNames[TokIs]);
            else if (expected(TokMinus) && !operand)
                list.Add("-");
        }
        const bool endOfStatement = expected(TokEol) || expected(TokEos);
        if (endOfStatement) list.Add(kCompileItemEndOfStatement);
        if (expected(TokInteger)) list.Add(kCompileItemDataType);
        if (!operand && expected(TokStrconst)) list.Add(kCompileItemStringConstant);
        if (nextName) {
            list.Add(kCompileItemIdentifier);
            list.Add(kCompileItemEndOfStatement);
        }
        if (particular[StateOnTarget]) list.Add(kTokenNames[TokErrorKw]);
        // This state and the next offer the same two items in opposite order.
        if (particular[StateLabelOrZero]) {
            list.Add(kCompileItemLabel);
            list.Add(kCompileItemZero);
        }
        if (particular[StateZeroOrLabel]) {
            list.Add(kCompileItemZero);
            list.Add(kCompileItemLabel);
        }
        if (particular[StateOptionBase]) {
            list.Add(kCompileItemZero);
            list.Add(kCompileItemOne);
        }
        if (particular[StateEndOfLine]) list.Add(kCompileEndOfLine);
        if (expected(TokMod)) list.Add(kCompileItemOperator);
        // Numbers already covered by the expression, zero, one or label items are not listed
        // again.
        if (!operand && expected(TokIntegerconst) && !particular[StateOptionBase] &&
            !particular[StateLabelOrZero] && !particular[StateZeroOrLabel])
            list.Add(kCompileItemNumericConstant);
        // TO is left out where a comma and either a closing parenthesis or the end of the
        // statement would also do; BYVAL is left out where no operand fits.
        const bool dropTo = expected(TokComma) && (expected(TokRParen) || endOfStatement);
        const bool dropByval = !operand;
        // Both loops walk ranges of token numbers, so the order of the token enumeration decides
        // what is listed and in which order. A token inserted between the end points joins the
        // list.
        for (int t = TokFunction; t <= TokForall; ++t)
            if (expected(t)) list.Add(kTokenNames[static_cast<std::size_t>(t)]);
        for (int t = TokAs; t <= TokHash; ++t) {
            if (!expected(t) || (t == TokTo && dropTo) || (t == TokByval && dropByval)) continue;
            list.Add(kTokenNames[static_cast<std::size_t>(t)]);
        }
    }
    ReportCompileError(kCompileUnexpected, list.Text().c_str(), kSeverityFatal, ctx);
    EndCompilation();
}

}  // namespace merok::script
