// Numeric literals in compiled programs: radix constants, type suffixes, the smallest fitting
// type, named constants built from them, and the errors of literals that are no number.
#include "script/compiler/tests/program_runner.h"

namespace merok::script::testing {
namespace {

std::string Main(const std::string& body) {
    return "Sub Main\n" + body + "End Sub\n";
}

// Each literal printed with its DATATYPE.
TEST_F(ProgramTest, NumericLiteralsHaveTheirValueAndType) {
    const struct {
        const char* literal;
        const char* printed;
    } kCases[] = {
        {"&H10", " 16  2 \n"},
        {"&O17", " 15  2 \n"},
        {"&B101", " 5  2 \n"},
        {"&H7FFF", " 32767  2 \n"},
        {"&H8000", "-32768  2 \n"},
        {"&HFFFF", "-1  2 \n"},
        {"&H10000", " 65536  3 \n"},
        {"&HFFFF&", " 65535  3 \n"},
        {"&HFFFFFFFF", "-1  3 \n"},
        {"&hbeef", "-16657  2 \n"},
        {"&o177777", "-1  2 \n"},
        {"&B1111111111111111", "-1  2 \n"},
        {"&B10000000000000000", " 65536  3 \n"},
        {"&H0000000000FF", " 255  2 \n"},
        {"&HFF#", " 255  5 \n"},
        {"&H1E5", " 485  2 \n"},
        {"70000", " 70000  3 \n"},
        {"5&", " 5  3 \n"},
        {"5#", " 5  5 \n"},
        {"1.5!", " 1.5  4 \n"},
        {"1.5@", " 1.5  6 \n"},
        {"1D3", " 1000  5 \n"},
        {"2.5E-1", " .25  5 \n"},
        {"3000000000", " 3000000000  5 \n"},
        {"PI", " 3.14159265358979  5 \n"},
        {"TRUE", "-1  2 \n"},
    };
    for (const auto& c : kCases) {
        const std::string lit = c.literal;
        EXPECT_EQ(RunProgram(Main("  Print " + lit + "; DataType(" + lit + ")\n")), c.printed)
            << lit;
    }
}

TEST_F(ProgramTest, RadixConstantsWorkInExpressionsAndDeclarations) {
    EXPECT_EQ(RunProgram(Main("  Print &H10; &O17; &B101; &HFFFF\n")), " 16  15  5 -1 \n");
    EXPECT_EQ(
        RunProgram("Const MASK = &HF0, NEG = -&H8000, HALF = -1.5!\n" +
                   Main("  Dim x As Long\n"
                        "  x = &HFFFF& And MASK\n"
                        "  Print x; NEG; DataType(NEG); HALF; DataType(HALF); &HFF Xor &H0F\n")),
        " 240  32768  3 -1.5  4  240 \n");
}

// A literal out of its type's range is 16, one that is no number of its type 15; the
// compilation goes on and reports each.
TEST_F(ProgramTest, LiteralsOutOfRangeOrOfNoNumberTypeAreCompileErrors) {
    const struct {
        const char* literal;
        const char* error;
    } kCases[] = {
        {"&H100000000", "16@2 Numeric overflow"},
        {"&O40000000000", "16@2 Numeric overflow"},
        {"&B111111111111111111111111111111111", "16@2 Numeric overflow"},
        {"&H10000%", "16@2 Numeric overflow"},
        {"70000%", "16@2 Numeric overflow"},
        {"1E400", "16@2 Numeric overflow"},
        {"1E39!", "16@2 Numeric overflow"},
        {"5$", "15@2 Illegal numeric constant"},
        {"&HFF$", "15@2 Illegal numeric constant"},
    };
    for (const auto& c : kCases) {
        const std::string lit = c.literal;
        EXPECT_EQ(RunProgram(Main("  Print " + lit + "\n")), std::string("compile 18: ") + c.error)
            << lit;
    }
}

}  // namespace
}  // namespace merok::script::testing
