// Golden listings of the code generated for one snippet per construct.
#include "script/compiler/tests/program_runner.h"

namespace merok::script::testing {
namespace {

using CodeListingTest = ListingTest;

const Snippet kSnippets[] = {
    {"constants fold and take their shortest push",
     "  Dim x As Integer, y As Long\n  x = 2 + 3\n  y = 5\n  y = 70000\n",
     "0003 BC_LINE 2 0\n0006 BC_LINE 3 0\n0009 BC_REF_LOCAL X\n000c BC_PUSH_INT8 5\n000e "
     "BC_ASSIGN\n"
     "000f BC_LINE 4 0\n0012 BC_REF_LOCAL Y\n0015 BC_PUSH_INT8_CVT 5 3\n0018 BC_ASSIGN\n0019 "
     "BC_LINE 5 0\n"
     "001c BC_REF_LOCAL Y\n001f BC_PUSH_CONST 164 0\n0022 BC_ASSIGN\n0023 BC_LINE 6 0\n0026 "
     "BC_END_PROC\n"},
    {"typed and generic operators",
     "  Dim i As Integer, l As Long, d As Double, v\n  v = i < l\n  v = d = d\n  v = v + i\n",
     "0003 BC_LINE 2 0\n0006 BC_LINE 3 0\n0009 BC_REF_LOCAL V\n000c BC_LOAD_LOCAL I\n000f "
     "BC_CVT_LONG\n"
     "0010 BC_LOAD_LOCAL L\n0013 BC_LT_T\n0014 BC_MARK_VARIANT\n0015 BC_ASSIGN\n0016 BC_LINE 4 0\n"
     "0019 BC_REF_LOCAL V\n001c BC_LOAD_LOCAL D\n001f BC_LOAD_LOCAL D\n0022 BC_EQ\n0023 "
     "BC_MARK_VARIANT\n"
     "0024 BC_ASSIGN\n0025 BC_LINE 5 0\n0028 BC_REF_LOCAL V\n002b BC_LOAD_LOCAL V\n002e "
     "BC_LOAD_LOCAL I\n"
     "0031 BC_ADD\n0032 BC_ASSIGN\n0033 BC_LINE 6 0\n0036 BC_END_PROC\n"},
    {"FOR pushes reference, start, end, step and control record",
     "  Dim i As Integer\n  For i = 1 To 10\n  Next\n",
     "0003 BC_LINE 2 0\n0006 BC_LINE 3 0\n0009 BC_REF_LOCAL I\n000c BC_PUSH_ONE\n000d BC_PUSH_INT8 "
     "10\n"
     "000f BC_PUSH_1_CVT 2\n0011 BC_REF_LOCAL 152\n0014 BC_FOR_INIT ->32\n0017 BC_LINE 4 0\n001a "
     "BC_REF_LOCAL 152\n"
     "001d BC_FOR_NEXT ->23\n0020 BC_LINE 5 0\n0023 BC_END_PROC\n"},
    {"SELECT tests with DUP, OVER and the typed comparisons",
     "  Dim n As Integer\n  Select Case n\n  Case 1, 3 To 5\n  End Select\n",
     "0003 BC_LINE 2 0\n0006 BC_LINE 3 0\n0009 BC_LOAD_LOCAL N\n000c BC_LINE 4 0\n000f BC_DUP\n"
     "0010 BC_PUSH_ONE\n0011 BC_EQ_T\n0012 BC_JUMP_TRUE ->33\n0015 BC_DUP\n0016 BC_PUSH_INT8 3\n"
     "0018 BC_GE_T\n0019 BC_OVER\n001a BC_PUSH_INT8 5\n001c BC_LE_T\n001d BC_AND\n"
     "001e BC_JUMP_FALSE ->38\n0021 BC_POP\n0022 BC_STMT\n0023 BC_JUMP ->42\n0026 BC_POP\n"
     "0027 BC_LINE 5 0\n002a BC_LINE 6 0\n002d BC_END_PROC\n"},
    {"PRINT ends the line or keeps it open, with the item count",
     "  Print 1; 2\n  Print 1; 2;\n  Print 1,\n",
     "0003 BC_LINE 2 0\n0006 BC_PUSH_ONE\n0007 BC_PUSH_INT8 2\n0009 BC_PRINT 2\n000b BC_LINE 3 0\n"
     "000e BC_PUSH_ONE\n000f BC_PUSH_INT8 2\n0011 BC_PRINT_NOLF 2\n0013 BC_LINE 4 0\n0016 "
     "BC_PUSH_ONE\n"
     "0017 BC_PRINT_COMMA\n0018 BC_PRINT_NOLF 2\n001a BC_LINE 5 0\n001d BC_END_PROC\n"},
    {"ON ERROR GOTO is followed by its handler stub", "  On Error GoTo Fail\nFail:\n",
     "0003 BC_LINE 2 0\n0006 BC_ONERROR_GOTO 0 0 0 0\n000b BC_HANDLER_ENTRY\n000c BC_JUMP "
     "->15\n000f BC_LINE 4 0\n"
     "0012 BC_END_PROC\n"},
    {"file statements: one close per number, LOCK ranges, the OPEN mode word",
     "  Close #1, #2\n  Close\n  Lock #1, 5\n  Lock #1\n  Open \"f\" For Output As #3\n",
     "0003 BC_LINE 2 0\n0006 BC_PUSH_ONE\n0007 BC_FILE 1\n0009 BC_PUSH_INT8 2\n000b BC_FILE 1\n"
     "000d BC_LINE 3 0\n0010 BC_PUSH_EMPTY\n0011 BC_FILE 1\n0013 BC_LINE 4 0\n0016 BC_PUSH_ONE\n"
     "0017 BC_PUSH_INT8_CVT 5 3\n001a BC_PUSH_INT8_CVT 5 3\n001d BC_FILE 15\n001f BC_LINE 5 "
     "0\n0022 BC_PUSH_ONE\n"
     "0023 BC_PUSH_LONG_0\n0024 BC_PUSH_LONG_0\n0025 BC_FILE 15\n0027 BC_LINE 6 0\n002a "
     "BC_PUSH_STR \"f\"\n"
     "002d BC_PUSH_INT16 4 0\n0030 BC_PUSH_INT8 3\n0032 BC_PUSH_EMPTY\n0033 BC_FILE 0\n0035 "
     "BC_LINE 7 0\n"
     "0038 BC_END_PROC\n"},
    {"RANDOMIZE without a seed takes TIMER; SENDKEYS without wait pushes FALSE",
     "  Randomize\n  Randomize 3\n  SendKeys \"a\"\n",
     "0003 BC_LINE 2 0\n0006 BC_BUILTIN 49\n0008 BC_BUILTIN 8\n000a BC_LINE 3 0\n000d "
     "BC_PUSH_CONST 140 0\n"
     "0010 BC_BUILTIN 8\n0012 BC_LINE 4 0\n0015 BC_PUSH_STR \"a\"\n0018 BC_PUSH_FALSE\n0019 "
     "BC_BUILTIN 11\n"
     "001b BC_LINE 5 0\n001e BC_END_PROC\n"},
};

// The comparison is of the whole text, so a change in instruction choice, operand or layout shows
// up even when the program would still run the same. The first snippet shows why that matters: 5
// for a LONG is a three-byte push with conversion, while 70000 does not fit the short forms and
// comes from the constants.
TEST_F(CodeListingTest, SnippetsCompileToTheirSequences) {
    // EXPECT_EQ lets the remaining snippets run after a mismatch, and the construct's description
    // tells which one failed. A listing should be replaced only after the new sequence has been
    // checked by hand for stack balance and jump targets.
    for (const Snippet& c : kSnippets) EXPECT_EQ(ListingOf(c.body), c.listing) << c.construct;
}

}  // namespace
}  // namespace merok::script::testing
