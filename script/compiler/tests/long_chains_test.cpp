// Left-associative chains of any length ("x = 1 + 1 + ... + 1", "a.b.b....b") compile on a
// bounded stack: a chain of 100,000 terms is compiled, or refused with a compile error, never a
// crash. Their compile time is measured in bench/expression_chains.cpp.
#include "script/compiler/compile_context.h"
#include "script/compiler/compile_errors.h"
#include "script/compiler/tests/program_runner.h"
#include "script/core/module_image.h"

namespace merok::script::testing {
namespace {

std::string Chain(const std::string& term, const std::string& op, int terms) {
    std::string s = term;
    for (int i = 1; i < terms; ++i) s += op + term;
    return s;
}

std::string Main(const std::string& body) {
    return "Sub Main\n  Dim a As Long, b As Integer, x As Long\n  a = 3\n  b = -1\n" + body +
           "End Sub\n";
}

class LongChainTest : public ProgramTest {};

TEST_F(LongChainTest, OperatorChainsCompileOrAreRefusedAsTooMuchCode) {
    const std::string too_large = std::to_string(kCompileCodeTooLarge) + "@";
    struct Case {
        const char* what;
        std::string source;
        std::string printed;  // or the start of the one compile error
    };
    const Case cases[] = {
        {"100,000 constants folded as they are compiled",
         Main("  x = 40000 + " + Chain("1", " + ", 100000) + "\n  Print x\n"), " 140000 \n"},
        {"100,000 variables: more code than a module holds",
         Main("  x = " + Chain("a", " + ", 100000) + "\n"), "compile 18: " + too_large},
        {"10,000 variables", Main("  x = " + Chain("a", " + ", 10000) + "\n  Print x\n"),
         " 30000 \n"},
        {"10,000 Ands, typed Integer from the innermost up",
         Main("  Print " + Chain("b", " And ", 10000) + "\n"), "-1 \n"},
        {"100,000 comparisons and concatenations in one PRINT",
         Main("  Print " + Chain("a = a", " & ", 100000) + "\n"), "compile 18: " + too_large},
        {"a chain as an argument and as a condition",
         Main("  If " + Chain("(a > 1)", " And ", 5000) + " Then Print Abs(" +
              Chain("a", " - ", 5000) + ")\n"),
         " 14994 \n"},
    };
    for (const auto& c : cases) {
        const std::string out = RunProgram(c.source);
        EXPECT_EQ(out.substr(0, c.printed.size()), c.printed) << c.what;
        if (out.rfind("compile", 0) == 0) {
            ASSERT_FALSE(g_errors.empty()) << c.what;
            EXPECT_EQ(g_errors.size(), 1u) << c.what << ": " << out;
        }
    }
}

TEST_F(LongChainTest, AConstantChainIsAConstantOfADeclaration) {
    EXPECT_EQ(RunProgram("Const C = 40000 + " + Chain("1", " + ", 100000) +
                         "\nSub Main\n  Print C\nEnd Sub\n"),
              " 140000 \n");
    // An Integer chain overflows where the run time would: one error, at its statement.
    const std::string out = RunProgram(Main("  b = " + Chain("1", " + ", 40000) + "\n"));
    ASSERT_EQ(out.rfind("compile 18:", 0), 0u) << out;
    EXPECT_EQ(g_errors.front().substr(0, 4), "108@");
}

// An evaluation that fails leaves the statement without a value there: it is reported once,
// and nothing built on it is run.
TEST_F(LongChainTest, AFailedEvaluationIsReportedOnce) {
    for (const char* line :
         {"  b = 1 / 0\n", "  x = (1 / 0) + 1\n", "  x = 40000 * 40000 * 2 + 1\n"}) {
        const std::string out = RunProgram(Main(line));
        ASSERT_EQ(out.rfind("compile 18:", 0), 0u) << line << out;
        ASSERT_EQ(g_errors.size(), 1u) << line << out;
        EXPECT_EQ(g_errors[0].substr(0, 4), "108@") << line;
    }
}

// Members are resolved, typed and compiled each on the one before: a chain deeper than the
// parser's own stack is refused as that stack's overflow is.
TEST_F(LongChainTest, MemberChainsUpToTheParsersDepth) {
    auto program = [](int depth) {
        return "Class Node\n  Public nxt As Node\n  Public v As Integer\nEnd Class\n"
               "Sub Main\n  Dim head As New Node, p As Node, i As Integer\n  Set p = head\n"
               "  For i = 1 To " +
               std::to_string(kStateStackLimit) +
               "\n    Set p.nxt = New Node\n    Set p = p.nxt\n    p.v = i\n  Next\n"
               "  Print head" +
               Chain(".nxt", "", depth) + ".v\nEnd Sub\n";
    };
    EXPECT_EQ(RunProgram(program(kStateStackLimit - 1)),
              " " + std::to_string(kStateStackLimit - 1) + " \n");
    for (int depth : {kStateStackLimit, 100000}) {
        const std::string out = RunProgram(program(depth));
        ASSERT_EQ(out.rfind("compile 18:", 0), 0u) << depth;
        ASSERT_EQ(g_errors.size(), 1u) << depth;
        EXPECT_EQ(g_errors[0].substr(0, g_errors[0].find('@')), std::to_string(kCompileStackOverflow))
            << g_errors[0];
    }
}

}  // namespace
}  // namespace merok::script::testing
