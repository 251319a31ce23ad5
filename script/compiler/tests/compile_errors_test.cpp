/*
 * Checks compile errors from two sides: whole texts are parsed to see which file, line and message
 * an error carries, and ReportCompileError is called directly to test its counting and stopping.
 * In both cases the reports are gathered by the harness's error procedure. The parsing tests
 * supply included files from a map of names to texts. The direct tests share a fixture that points
 * the harness's global report list at its own vector, so only one such list can be in use at a
 * time.
 */
#include <gtest/gtest.h>

#include "script/compiler/tests/parse_harness.h"

namespace parser_test {
namespace {

TEST(Includes, ErrorsNameTheIncludedFileAndLine) {
    std::map<std::string, std::string> files = {
        {"a.mrk", "x = 1\n%INCLUDE \"b.mrk\"\ny = 2"},
        {"b.mrk", "z = 3\nz = )\n"},
    };
    ParseResult r = Parse("a = 1\n%INCLUDE \"a.mrk\"\nb = 2\n", files);
    ASSERT_EQ(r.reports.size(), 1u) << ReportsText(r.reports);
    EXPECT_EQ(r.reports[0].id, 1);
    EXPECT_EQ(r.reports[0].line, 2);
    EXPECT_EQ(r.reports[0].file, "b.mrk");

    // After the include the main text's lines and no file name again.
    files["b.mrk"] = "z = 3";
    r = Parse("a = 1\n%INCLUDE \"a.mrk\"\nb = 2\nc = )\n", files);
    ASSERT_EQ(r.reports.size(), 1u) << ReportsText(r.reports);
    EXPECT_EQ(r.reports[0].line, 4);
    EXPECT_EQ(r.reports[0].file, "");
}

TEST(Includes, IncludedStatementsJoinTheIncludingText) {
    // The included text has no line end after its last BEEP, yet END SUB must still start a new
    // statement.
    ParseResult r = Parse("SUB f\n%INCLUDE \"body.mrk\"\nEND SUB\n", {{"body.mrk", "BEEP\nBEEP"}});
    EXPECT_TRUE(r.ok) << ReportsText(r.reports);
}

TEST(Includes, NestingDepthIsSixteen) {
    // Builds files f1 to fN, each including the next, with a plain BEEP in the last one.
    auto chain = [](int levels) {
        std::map<std::string, std::string> files;
        for (int i = 1; i <= levels; ++i)
            files["f" + std::to_string(i)] =
                i < levels ? "%INCLUDE \"f" + std::to_string(i + 1) + "\"" : "BEEP";
        return files;
    };
    // The main text is not counted as a level. With 17 files it is the directive inside f16 that
    // goes too deep, so the error names f16 and not f17.
    EXPECT_TRUE(Parse("%INCLUDE \"f1\"\n", chain(16)).ok);
    ParseResult r = Parse("%INCLUDE \"f1\"\n", chain(17));
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].id, 168);
    EXPECT_EQ(r.reports[0].file, "f16");
}

TEST(Includes, DirectiveErrors) {
    struct Case {
        std::string source;
        int id;
        std::string text;
    } cases[] = {
        {"%INCLUDE \"missing\"\n", 70, "Cannot open included file: \"missing\""},
        {"%INCLUDE 12\n", 141, "INCLUDE filename must be a string constant"},
        {"%INCLUDE \"f\" x\n", 189, "Illegal character after %INCLUDE directive"},
    };
    for (const Case& c : cases) {
        // The file f exists in every case, so the third one can fail only because of the text
        // after the name.
        ParseResult r = Parse(c.source, {{"f", "BEEP"}});
        ASSERT_EQ(r.reports.size(), 1u) << c.source;
        EXPECT_EQ(r.reports[0].id, c.id) << c.source;
        EXPECT_EQ(r.reports[0].text, c.text) << c.source;
    }
}

TEST(Includes, LongFileNameIsCutInTheMessage) {
    std::string name(300, 'n');
    ParseResult r = Parse("%INCLUDE \"" + name + "\"\n");
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0].id, 70);
    EXPECT_EQ(r.reports[0].text.size(), 127u);
    // The text before the name takes 28 characters, so 99 of the 300 letters remain and the
    // closing quote is lost.
    EXPECT_EQ(r.reports[0].text, ("Cannot open included file: \"" + name).substr(0, 127));
}

struct ReportFixture : ::testing::Test {
    ReportFixture() {
        g_reports = &reports;
        g_stopAfter = 0;
        ctx.errorProc = RecordError;
        ctx.tokens = scanner.tokens.get();
    }
    // The global must not keep pointing at the vector, which dies with the fixture.
    ~ReportFixture() override { g_reports = nullptr; }
    // Returns true when compilation may go on and false when the report ended it by an exception,
    // whose code is checked on the way.
    bool Send(std::uint16_t id, const char* arg, int severity) {
        try {
            ReportCompileError(id, arg, severity, ctx);
            return true;
        } catch (const ScriptException& e) {
            EXPECT_EQ(e.code, MakeExceptionCode(kApiStatusFamily, kApiCompileFailed));
            return false;
        }
    }
    std::vector<parser_test::Report> reports;
    // Declared before ctx, which keeps a plain pointer to its tokens.
    TextScanner scanner{"x", {}};
    CompileContext ctx;
};

TEST_F(ReportFixture, TwentiethErrorEndsWithMaximumReached) {
    // Nineteen errors pass and the twentieth throws. It is still reported itself, at index 19,
    // followed by the message about the maximum, which makes 21 reports.
    for (int i = 1; i < 20; ++i) ASSERT_TRUE(Send(26, "X", kSeverityError));
    EXPECT_FALSE(Send(26, "X", kSeverityError));
    ASSERT_EQ(reports.size(), 21u);
    EXPECT_EQ(reports[19].text, "Variable not declared: X");
    EXPECT_EQ(reports[20].id, 134);
    EXPECT_EQ(reports[20].text, "Maximum number of errors reached");
    EXPECT_TRUE(ctx.statementInError);
}

TEST_F(ReportFixture, NonzeroAnswerOfTheErrorProcedureStops) {
    // The error procedure asks to stop at the first report; that report is kept, and no further
    // message is added.
    g_stopAfter = 1;
    EXPECT_FALSE(Send(26, "X", kSeverityError));
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(ReportFixture, SuppressedReportsAreCountedOnly) {
    ctx.reportFlags = kReportSuppressNonFatal;
    EXPECT_TRUE(Send(15, nullptr, kSeverityError));
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(ctx.errorCount, 1);
    // The flag records that something was reported even though the host saw nothing.
    EXPECT_EQ(ctx.reportFlags & kReportAny, kReportAny);
    EXPECT_FALSE(Send(16, nullptr, kSeverityFatal));  // fatal ones always reach the host
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(ReportFixture, StatementErrorsUseTheStatementsPosition) {
    // The position comes from the context's statement fields and not from the scanner. Unlike an
    // ordinary error, this severity leaves statementInError unset.
    ctx.statementLine = 42;
    ctx.statementFile = "inc.mrk";
    EXPECT_TRUE(Send(49, "L1", kSeverityStatement));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].line, 42);
    EXPECT_EQ(reports[0].file, "inc.mrk");
    EXPECT_EQ(reports[0].text, "Duplicate label: L1");
    EXPECT_FALSE(ctx.statementInError);
}

TEST(CompileErrorTexts, FragmentsUnusedIdsAndLibraryStrings) {
    EXPECT_EQ(CompileErrorText(kCompileUnexpected), "Unexpected: %s");
    EXPECT_EQ(CompileErrorText(kCompileUnterminatedRem), "Unterminated %REM block");
    EXPECT_EQ(CompileErrorText(kCompileExpected), "Expected: ");
    EXPECT_EQ(CompileErrorText(kCompileCaseElseLast),
              "CASE ELSE must be the last CASE in a SELECT statement");
    // Ids without a message give an empty text, not a failure.
    for (std::uint16_t unused : {18, 55, 63, 64, 72, 97, 116, 140, 147})
        EXPECT_EQ(CompileErrorText(unused), "");
    EXPECT_EQ(CompileErrorText(kCompileRunErrorBase + kErrOutOfMemory), "Out of memory");
    // The argument replaces the placeholder as text, even for %d. The percent sign in %REM is no
    // placeholder and must survive.
    EXPECT_EQ(FormatErrorText("[%d]", "7"), "[7]");
    EXPECT_EQ(FormatErrorText("Unterminated %REM block", "x"), "Unterminated %REM block");
}

}  // namespace
}  // namespace parser_test
