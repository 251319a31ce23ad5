// OPTION COMPARE in running code and in folded constants: every comparison form, Like and
// Select Case follow the module's text compare mode.
#include "script/compiler/tests/program_runner.h"

namespace merok::script::testing {
namespace {

const char kComparisons[] =
    "Sub Main\n"
    "  a = \"abc\": b = \"ABC\"\n"
    "  Dim c As String, d As String\n"
    "  c = \"a\": d = \"B\"\n"
    "  Print a = b; a <> b; a < b; a > b; a <= b; a >= b; a Like \"A?C\"; c < d\n"
    "  Print \"abc\" = \"ABC\"; \"abc\" <> \"ABC\"; \"a\" < \"B\"; \"b\" > \"A\"; "
    "\"a\" >= \"A\"; \"xyz\" Like \"X*\"\n"
    "  Select Case a\n"
    "    Case \"ABC\": Print \"same\"\n"
    "    Case Else: Print \"other\"\n"
    "  End Select\n"
    "  Select Case c\n"
    "    Case \"B\" To \"Z\": Print \"range\"\n"
    "    Case Is < \"B\": Print \"below\"\n"
    "    Case Else: Print \"else\"\n"
    "  End Select\n"
    "End Sub\n";

TEST_F(ProgramTest, TextComparesFollowTheModulesCompareMode) {
    EXPECT_EQ(RunProgram(std::string("Option Compare NoCase\n") + kComparisons),
              "-1  0  0  0 -1 -1 -1 -1 \n"
              "-1  0 -1 -1 -1 -1 \n"
              "same\n"
              "below\n");
    EXPECT_EQ(RunProgram(std::string("Option Compare Binary\n") + kComparisons, "BINARY"),
              " 0 -1  0 -1  0 -1  0  0 \n"
              " 0 -1  0 -1 -1  0 \n"
              "other\n"
              "else\n");
}

TEST_F(ProgramTest, EachModuleComparesWithItsOwnMode) {
    // A case-blind module's function called from an exact one, and the caller again after it.
    ASSERT_NE(UsedModule("Option Compare NoCase\n"
                         "Public Function Same(x, y)\n"
                         "  Same = x = y\n"
                         "End Function\n"
                         "Sub Main\nEnd Sub\n",
                         "BLIND", "Blind"),
              nullptr);
    EXPECT_EQ(RunProgram("Use \"Blind\"\n"
                         "Sub Main\n"
                         "  a = \"abc\"\n"
                         "  Print Same(a, \"ABC\"); a = \"ABC\"\n"
                         "End Sub\n"),
              "-1  0 \n");
}

}  // namespace
}  // namespace merok::script::testing
