#include <gtest/gtest.h>

#include "script/compiler/tests/parse_harness.h"

namespace parser_test {
namespace {

struct ErrorCase {
    const char* source;
    int id;
    int line;
    const char* text;  // the whole report text
};

// Errors the parser reports, with the texts the composing rules determine.
const ErrorCase kErrorCases[] = {
    {"x = ", 1, 1, "Unexpected: End-of-line; Expected: Expression"},
    {"WHILE x\ny = 1", 1, 3, "Unexpected: End-of-file; Expected: Statement"},
    {"x = 1 +\n", 1, 1, "Unexpected: End-of-line; Expected: Expression"},
    {"a = 1\nb = 2\n)\n", 1, 3, "Unexpected: ); Expected: Statement"},
    {"x = 1 \x01\n", 1, 1, "Unexpected: [1]; Expected: End-of-statement; Operator"},
    {"OPTION BASE x\n", 1, 1, "Unexpected: x; Expected: 0; 1"},
    {"ON ERROR GOTO \"x\"\n", 1, 1, "Unexpected: \"x\"; Expected: Label; 0"},
    {"IF x THEN\ny = 1\nEND SUB\n", 1, 3, "Unexpected: SUB; Expected: IF"},
    {"FOR i = 1 TO 2\nNEXT i, j\n", 1, 2, "Unexpected: , ; Expected: End-of-statement"},
    {"WHILE x\nLOOP\n", 120, 2, "Unterminated WHILE block"},
    {"FOR i = 1 TO 2\nEND IF\n", 120, 2, "Unterminated FOR block"},
    {"DO\nx = 1\nWEND\n", 120, 3, "Unterminated DO block"},
    {"FORALL a IN b\nNEXT\n", 120, 2, "Unterminated FORALL block"},
    {"IF x THEN\nSUB f\n", 120, 2, "Unterminated IF block"},
    {"SELECT CASE x\nCASE 1\nWEND\n", 120, 3, "Unterminated SELECT block"},
    {"SELECT CASE x\nCASE ELSE\nCASE 1\nEND SELECT\n", 194, 3,
     "CASE ELSE must be the last CASE in a SELECT statement"},
    {"x = NEW Foo\n", 118, 1, "SET required on class instance assignment"},
    {"DEFINT A-\n", 12, 1, "Illegal range specifier"},
    {"SUB f\nx AS INTEGER\nEND SUB\n", 174, 2, "DIM required on declarations in this scope"},
    {"CLASS c\nDECLARE SUB f LIB \"x\"\nEND CLASS\n", 183, 2,
     "Declaration of external subprogram is not legal inside a class"},
    {"x = \"abc\n", 188, 1, "Unterminated string constant"},
    {"x = [abc\n", 192, 1, "Unterminated square bracket reference"},
};

TEST(SyntaxErrors, ReportIdLineAndText) {
    for (const ErrorCase& c : kErrorCases) {
        ParseResult r = Parse(c.source);
        EXPECT_FALSE(r.ok) << c.source;
        ASSERT_EQ(r.reports.size(), 1u) << c.source << "\n" << ReportsText(r.reports);
        EXPECT_EQ(r.reports[0].id, c.id) << c.source;
        EXPECT_EQ(r.reports[0].line, c.line) << c.source;
        EXPECT_EQ(r.reports[0].text, c.text) << c.source;
        EXPECT_EQ(r.reports[0].file, "") << c.source;
    }
}

TEST(SyntaxErrors, UnexpectedPartOfLongTokensAndTextStaysBelowTheLimit) {
    std::string longName(70, 'q');
    ParseResult r = Parse("x = 1 " + longName + "\n");
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].text.rfind("Unexpected: Constant; Expected: ", 0), 0u)
        << r.reports[0].text;

    // A state that expects many keywords: the list stops before the text reaches 128.
    r = Parse("OPEN \"f\" FOR INPUT ,\n");
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_LT(r.reports[0].text.size(), 128u);
    EXPECT_EQ(r.reports[0].text.rfind("Unexpected: ,; Expected: ", 0), 0u) << r.reports[0].text;
}

TEST(SyntaxErrors, ScannerCodesBecomeTheirErrors) {
    const std::pair<int, int> codes[] = {
        {kScanUnterminatedRem, 47},  {kScanUnterminatedMultiline, 48},
        {kScanBadContinuation, 135}, {kScanTokenTooLong, 175},
        {kScanTooManyLines, 182},    {kScanUnterminatedString, 188},
        {kScanBadAfterInclude, 189}, {kScanUnterminatedBracket, 192}};
    for (auto [code, id] : codes) {
        ParseResult r = ParseList({{TokId, "x"}, {TokEq, "="}, {code, "?"}});
        ASSERT_EQ(r.reports.size(), 1u) << code;
        EXPECT_EQ(r.reports[0].id, id) << code;
        EXPECT_EQ(r.reports[0].text, std::string(CompileErrorText(static_cast<std::uint16_t>(id))))
            << code;
    }
    // A multi-line string is taken as a string constant; an unknown character is a syntax error.
    EXPECT_TRUE(
        ParseList({{TokId, "x"}, {TokEq, "="}, {kScanMultilineString, "|a|"}, {TokEol, "\n"}}).ok);
    ParseResult r = ParseList({{TokId, "x"}, {TokEq, "="}, {kScanNoToken, "?"}});
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].text, "Unexpected: ?; Expected: Expression");
}

// The longest run of unary minus that fits the pending list.
constexpr int kLastNegated = 193;

TEST(SyntaxErrors, StackLimitsEndTheCompilation) {
    auto nested = [](int depth) {
        return "x = " + std::string(depth, '(') + "1" + std::string(depth, ')') + "\n";
    };
    EXPECT_TRUE(Parse(nested(150)).ok);
    ParseResult r = Parse(nested(400));
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].id, 4);
    EXPECT_EQ(r.reports[0].text, "Compiler stack overflow at: (");

    // Reductions without a shift in between: a long run of unary minus closes at once.
    auto negated = [](int depth) { return "x = " + std::string(depth, '-') + "1\n"; };
    EXPECT_TRUE(Parse(negated(150)).ok);
    r = Parse(negated(250));
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].id, 148);
    EXPECT_EQ(r.reports[0].text, "Compiler statement stack overflow at: End-of-line");
    // The limit counts every reduction since the last shift, also those that leave the
    // values as they are (the parser does not keep those in its list): the edge stays where
    // it was when it kept them all.
    EXPECT_TRUE(Parse(negated(kLastNegated)).ok);
    r = Parse(negated(kLastNegated + 1));
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].id, 148);
}

}  // namespace
}  // namespace parser_test
