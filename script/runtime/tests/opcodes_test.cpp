// The instruction-set table as the code walker reads it.
#include <gtest/gtest.h>

#include <optional>

#include "script/core/opcodes.h"
#include "testkit/testkit.h"

namespace merok::script {
namespace {

TEST(CodeWalker, StepsOverWholeInstructionsToTheNextStatementStart) {
    // Operand bytes that look like statement starts (23 to 27) must never be taken for one.
    struct Case {
        const char* code;
        std::optional<std::size_t> next;
    } cases[] = {
        {"76 18 00 | 19", 3},           // PUSH_INT16 24 (operand 0x18 = 24), then STMT
        {"03 03 17 | 18 05 00", 3},     // FILE sub-operation 3 carries a count byte
        {"03 13 1A | 1B", 3},           // FILE sub-operation 19 as well
        {"03 06 | 17 01 00", 2},        // sub-operation 6 has none
        {"04 16 | 1A", 2},              // BUILTIN index 22
        {"31 02 18 00 19 00 | 19", 6},  // ON GOTO with two entries that look like 24, 25
        {"09 00 00 18 00 07 30 00 00 | 17 0A 00", 9},  // ON ERROR GOTO with its handler stub
        {"B1 17 17 17 17 17 17 | 1B", 7},              // the six-byte invalid opcodes
        {"17 09 00", 0},          // a boundary right at the start (breakpoint line)
        {"3A 3A", std::nullopt},  // the code ends first
        {"76 18", std::nullopt},  // a cut instruction
        {"B4 19", std::nullopt},  // an opcode above 179
    };
    for (const Case& c : cases) {
        std::string text = c.code;
        std::erase(text, '|');
        auto code = merok::testkit::hex(text);
        EXPECT_EQ(NextStatementAddress(code, 0), c.next) << c.code;
    }
}

TEST(CodeWalker, InstructionLengthsOfTheVariableForms) {
    struct Case {
        const char* code;
        std::optional<std::size_t> len;
    } cases[] = {
        {"31 03 00 00 00 00 00 00", 8},
        {"33 00", 2},
        {"31 03 00 00", std::nullopt},
        {"03 04 02", 3},
        {"03 04", std::nullopt},
        {"04 51", 2},
        {"75 05 03", 3},
        {"77 05 00 03", 4},
        {"74 FF", 2},
        {"77 05 03", std::nullopt},
    };
    for (const Case& c : cases) {
        auto code = merok::testkit::hex(c.code);
        EXPECT_EQ(instruction_length(code, 0), c.len) << c.code;
    }
}

TEST(CodeStubs, HoldTheBuiltInSequences) {
    EXPECT_EQ(merok::testkit::hex("02 00 06 07 1C 1D 1E 00"),
              std::vector<std::uint8_t>(std::begin(kCodeStubs), std::end(kCodeStubs)));
    EXPECT_EQ(opcode_info(BC_INFO).name, "BC_INFO");
    EXPECT_EQ(opcode_info(200).name, "BC_INVALID");
}

}  // namespace
}  // namespace merok::script
