// The finite automaton that recognises MerokScript tokens: a byte-indexed table of 39
// character classes and a transition table over them. The scanner runs it from state 0 and
// stops at the first character without a transition; the state reached decides, with no
// backing up to an earlier accepting state.
#pragma once

#include <array>
#include <cstdint>

namespace merok::script {

enum CharClass : std::uint8_t {
    CcLParen,
    CcSemicolon,
    CcDot,
    CcEq,
    CcLt,
    CcGt,
    CcAmp,
    CcMinus,
    CcPlus,
    CcStar,
    CcSlash,
    CcCaret,
    CcComma,
    CcRParen,
    CcHash,
    CcBlank,    // space, tab, form feed
    CcEndChar,  // 0x1A
    CcColon,
    CcNewline,
    CcSuffix,  // ! % @
    CcDollar,
    CcUpperB,
    CcUpperH,
    CcUpperO,
    CcLowerB,
    CcLowerH,
    CcLowerO,
    CcLetterDE,   // D E d e: exponent letters and hex digits
    CcLetterACF,  // A C F a c f: hex digits
    CcLetter,     // every other letter, and the underscore
    CcBackslash,
    CcDigit01,
    CcDigit27,
    CcDigit89,
    CcDQuote,
    CcApostrophe,
    CcLBracket,
    CcRBracket,
    CcOther,  // control characters (carriage return too), ? ` { | } ~, bytes 0x80 to 0xFF
    kCharClassCount
};
static_assert(kCharClassCount == 39);

extern const std::array<CharClass, 256> kCharClassOf;

inline constexpr std::uint8_t kNoTransition = 0xFF;

enum ScanState : std::uint8_t {
    SsStart,
    SsEol,
    SsEos,
    SsEof,
    SsId,
    SsIdSuffix,
    SsInt,
    SsIntSuffix,
    SsFloatDot,
    SsFloat,
    SsExp,
    SsExpSign,
    SsExpDigits,
    SsFloatSuffix,
    SsDot,
    SsDotDot,
    SsAmp,
    SsHex0,
    SsHex,
    SsHexSuffix,
    SsOct0,
    SsOct,
    SsOctSuffix,
    SsBin0,
    SsBin,
    SsBinSuffix,
    SsString,
    SsStringEnd,
    SsBracket,
    SsBracketEnd,
    SsDollar,
    SsProdConst,
    SsEq,
    SsEqLt,
    SsEqGt,
    SsLt,
    SsNe,
    SsLe,
    SsGt,
    SsGe,
    SsGtLt,
    SsLParen,
    SsRParen,
    SsComma,
    SsSemicolon,
    SsMinus,
    SsPlus,
    SsStar,
    SsSlash,
    SsIntDiv,
    SsCaret,
    SsHash,
    kScanStateCount
};

struct ScanAutomaton {
    std::array<std::array<std::uint8_t, kCharClassCount>, kScanStateCount> next;
    std::array<std::int16_t, kScanStateCount> token;  // accepted token, or -1
};

extern const ScanAutomaton kScanAutomaton;

inline bool IsBlank(std::uint8_t byte) {
    return kCharClassOf[byte] == CcBlank;
}

inline std::uint8_t ScanStep(std::uint8_t state, std::uint8_t byte) {
    return kScanAutomaton.next[state][kCharClassOf[byte]];
}

}  // namespace merok::script
