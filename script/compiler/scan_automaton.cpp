/*
 * Builds the two tables that drive the scanner: one maps each byte to a character class, the other
 * maps a state and a class to the next state and gives the token a state stands for. A token is
 * spelled by a path from SsStart; it can end only in a state whose token is not -1. Build writes
 * the paths group by group, using the class lists so that one call covers a whole set of
 * characters. Build is not constexpr, so static initialisers elsewhere must not count on
 * kScanAutomaton being filled already.
 */
#include "script/compiler/scan_automaton.h"

#include "script/compiler/tokens.h"

#include <initializer_list>

namespace merok::script {

namespace {

// Later assignments override earlier ones, so the order counts: all letters first become CcLetter,
// then those with a part in numbers or prefixes get classes of their own. `E`, for example, ends
// as CcLetterDE because it can open an exponent. Bytes not named here stay CcOther.
constexpr std::array<CharClass, 256> BuildClasses() {
    std::array<CharClass, 256> c{};
    for (auto& x : c) x = CcOther;
    for (int ch = 'A'; ch <= 'Z'; ++ch) c[ch] = c[ch + 32] = CcLetter;
    c['_'] = CcLetter;
    for (char ch : {'A', 'C', 'F', 'a', 'c', 'f'}) c[static_cast<unsigned char>(ch)] = CcLetterACF;
    for (char ch : {'D', 'E', 'd', 'e'}) c[static_cast<unsigned char>(ch)] = CcLetterDE;
    c['B'] = CcUpperB;
    c['H'] = CcUpperH;
    c['O'] = CcUpperO;
    c['b'] = CcLowerB;
    c['h'] = CcLowerH;
    c['o'] = CcLowerO;
    // Digits are split in three because binary takes only 0 and 1, and octal stops at 7.
    c['0'] = c['1'] = CcDigit01;
    for (int ch = '2'; ch <= '7'; ++ch) c[ch] = CcDigit27;
    c['8'] = c['9'] = CcDigit89;
    c['('] = CcLParen;
    c[';'] = CcSemicolon;
    c['.'] = CcDot;
    c['='] = CcEq;
    c['<'] = CcLt;
    c['>'] = CcGt;
    c['&'] = CcAmp;
    c['-'] = CcMinus;
    c['+'] = CcPlus;
    c['*'] = CcStar;
    c['/'] = CcSlash;
    c['^'] = CcCaret;
    c[','] = CcComma;
    c[')'] = CcRParen;
    c['#'] = CcHash;
    c[' '] = c['\t'] = c['\f'] = CcBlank;
    c[0x1A] = CcEndChar;
    c[':'] = CcColon;
    c['\n'] = CcNewline;
    // These three only ever act as suffixes; `#`, `&` and `$` can also start a token and so have
    // their own classes.
    c['!'] = c['%'] = c['@'] = CcSuffix;
    c['$'] = CcDollar;
    c['\\'] = CcBackslash;
    c['"'] = CcDQuote;
    c['\''] = CcApostrophe;
    c['['] = CcLBracket;
    c[']'] = CcRBracket;
    return c;
}

using Classes = std::initializer_list<CharClass>;
constexpr Classes kDigits = {CcDigit01, CcDigit27, CcDigit89};
// Must name every letter class; one left out would cut identifiers short at its letters.
constexpr Classes kLetters = {CcUpperB, CcUpperH,   CcUpperO,    CcLowerB, CcLowerH,
                              CcLowerO, CcLetterDE, CcLetterACF, CcLetter};
constexpr Classes kHexLetters = {CcUpperB, CcLowerB, CcLetterDE, CcLetterACF};
constexpr Classes kSuffixes = {CcSuffix, CcHash, CcAmp, CcDollar};  // % & ! # @ $

ScanAutomaton Build() {
    ScanAutomaton a{};
    // Each pair not set below must read as a dead end, and each state not accepted below as having
    // no token.
    for (auto& row : a.next) row.fill(kNoTransition);
    a.token.fill(-1);
    auto on = [&](ScanState from, Classes cs, ScanState to) {
        for (CharClass c : cs) a.next[from][c] = to;
    };
    auto accept = [&](ScanState s, Token t) { a.token[s] = t; };

    on(SsStart, {CcNewline}, SsEol);
    accept(SsEol, TokEol);
    on(SsStart, {CcColon}, SsEos);
    accept(SsEos, TokEos);
    on(SsStart, {CcEndChar}, SsEof);
    accept(SsEof, TokEndOfFile);

    // Identifiers: a letter, then letters, digits and underscores, then one type suffix.
    on(SsStart, kLetters, SsId);
    on(SsId, kLetters, SsId);
    on(SsId, kDigits, SsId);
    // SsIdSuffix has no way out, so a second suffix can never join the name.
    on(SsId, kSuffixes, SsIdSuffix);
    accept(SsId, TokId);
    accept(SsIdSuffix, TokId);

    // Decimal numbers.
    on(SsStart, kDigits, SsInt);
    on(SsInt, kDigits, SsInt);
    on(SsInt, {CcDot}, SsFloatDot);
    // SsExp and SsExpSign accept nothing, so an exponent needs a digit: `1E+5` runs SsInt, SsExp,
    // SsExpSign, SsExpDigits, while `1E+` stops without a token.
    on(SsInt, {CcLetterDE}, SsExp);
    // `$` is let through here as well; NumericLiteralValue is what turns `5$` down.
    on(SsInt, kSuffixes, SsIntSuffix);
    // A leading dot has three outcomes: alone it is TokDot, doubled TokDotDot, and before a digit
    // it starts a number such as `.5`.
    on(SsStart, {CcDot}, SsDot);
    on(SsDot, {CcDot}, SsDotDot);
    on(SsDot, kDigits, SsFloat);
    on(SsFloatDot, kDigits, SsFloat);
    on(SsFloatDot, {CcLetterDE}, SsExp);
    on(SsFloatDot, kSuffixes, SsFloatSuffix);
    on(SsFloat, kDigits, SsFloat);
    on(SsFloat, {CcLetterDE}, SsExp);
    on(SsFloat, kSuffixes, SsFloatSuffix);
    on(SsExp, {CcPlus, CcMinus}, SsExpSign);
    on(SsExp, kDigits, SsExpDigits);
    on(SsExpSign, kDigits, SsExpDigits);
    on(SsExpDigits, kDigits, SsExpDigits);
    on(SsExpDigits, kSuffixes, SsFloatSuffix);
    accept(SsInt, TokIntegerconst);
    accept(SsIntSuffix, TokIntegerconst);
    accept(SsFloatDot, TokFloatconst);
    accept(SsFloat, TokFloatconst);
    accept(SsExpDigits, TokFloatconst);
    accept(SsFloatSuffix, TokFloatconst);
    accept(SsDot, TokDot);
    accept(SsDotDot, TokDotDot);

    // &H hex, &O octal, &B binary; & alone concatenates.
    on(SsStart, {CcAmp}, SsAmp);
    on(SsAmp, {CcUpperH, CcLowerH}, SsHex0);
    on(SsAmp, {CcUpperO, CcLowerO}, SsOct0);
    on(SsAmp, {CcUpperB, CcLowerB}, SsBin0);
    // The state after the prefix accepts nothing, so `&H` without a digit is no hex constant; the
    // octal and binary prefixes work alike.
    on(SsHex0, kDigits, SsHex);
    on(SsHex0, kHexLetters, SsHex);
    on(SsHex, kDigits, SsHex);
    on(SsHex, kHexLetters, SsHex);
    on(SsHex, kSuffixes, SsHexSuffix);
    // There is no step for 8 or 9, so in `&O18` the constant ends after the 1.
    on(SsOct0, {CcDigit01, CcDigit27}, SsOct);
    on(SsOct, {CcDigit01, CcDigit27}, SsOct);
    on(SsOct, kSuffixes, SsOctSuffix);
    on(SsBin0, {CcDigit01}, SsBin);
    on(SsBin, {CcDigit01}, SsBin);
    on(SsBin, kSuffixes, SsBinSuffix);
    accept(SsAmp, TokAmp);
    accept(SsHex, TokHexconst);
    accept(SsHexSuffix, TokHexconst);
    accept(SsOct, TokOctalconst);
    accept(SsOctSuffix, TokOctalconst);
    accept(SsBin, TokBinaryconst);
    accept(SsBinSuffix, TokBinaryconst);

    // "text" with "" for a quote; [bracketed reference]; both end at the line's end.
    for (int c = 0; c < kCharClassCount; ++c) {
        // CcOther is covered too, so bytes with no meaning elsewhere may stand in a string or
        // bracket. Neither state accepts a token, so text left open at the line's end yields none.
        if (c != CcDQuote && c != CcNewline && c != CcEndChar) a.next[SsString][c] = SsString;
        if (c != CcRBracket && c != CcNewline && c != CcEndChar) a.next[SsBracket][c] = SsBracket;
    }
    on(SsStart, {CcDQuote}, SsString);
    on(SsString, {CcDQuote}, SsStringEnd);
    // In `"a""b"` the second quote reaches SsStringEnd and the third leads back into the string;
    // only the last one ends it. Brackets have no such step: the first `]` closes them.
    on(SsStringEnd, {CcDQuote}, SsString);
    accept(SsStringEnd, TokStrconst);
    on(SsStart, {CcLBracket}, SsBracket);
    on(SsBracket, {CcRBracket}, SsBracketEnd);
    accept(SsBracketEnd, TokProductstr);

    // $name: a product constant.
    on(SsStart, {CcDollar}, SsDollar);
    on(SsDollar, kLetters, SsProdConst);
    on(SsProdConst, kLetters, SsProdConst);
    on(SsProdConst, kDigits, SsProdConst);
    accept(SsProdConst, TokProdconst);

    // Relational operators.
    on(SsStart, {CcEq}, SsEq);
    // `=<` and `><` keep tokens of their own, apart from those of `<=` and `<>`.
    on(SsEq, {CcLt}, SsEqLt);
    on(SsEq, {CcGt}, SsEqGt);
    on(SsStart, {CcLt}, SsLt);
    on(SsLt, {CcGt}, SsNe);
    on(SsLt, {CcEq}, SsLe);
    on(SsStart, {CcGt}, SsGt);
    on(SsGt, {CcEq}, SsGe);
    on(SsGt, {CcLt}, SsGtLt);
    accept(SsEq, TokEq);
    accept(SsEqLt, TokEqLt);
    accept(SsEqGt, TokEqGt);
    accept(SsLt, TokLt);
    accept(SsNe, TokNe);
    accept(SsLe, TokLe);
    accept(SsGt, TokGt);
    accept(SsGe, TokGe);
    accept(SsGtLt, TokGtLt);

    // Single-character punctuation.
    struct {
        CharClass c;
        ScanState s;
        Token t;
    } singles[] = {
        {CcLParen, SsLParen, TokLParen},    {CcRParen, SsRParen, TokRParen},
        {CcComma, SsComma, TokComma},       {CcSemicolon, SsSemicolon, TokSemicolon},
        {CcMinus, SsMinus, TokMinus},       {CcPlus, SsPlus, TokPlus},
        {CcStar, SsStar, TokStar},          {CcSlash, SsSlash, TokSlash},
        {CcBackslash, SsIntDiv, TokIntdiv}, {CcCaret, SsCaret, TokCaret},
        {CcHash, SsHash, TokHash},
    };
    // Each of these is complete after one character, as its state gets no way out. Blanks,
    // apostrophes, `]`, `!`, `%`, `@` and CcOther bytes get no step from SsStart at all, so this
    // table starts no token with them.
    for (auto& s : singles) {
        on(SsStart, {s.c}, s.s);
        accept(s.s, s.t);
    }
    return a;
}

}  // namespace

const std::array<CharClass, 256> kCharClassOf = BuildClasses();
const ScanAutomaton kScanAutomaton = Build();

}  // namespace merok::script
