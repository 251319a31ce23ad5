// Golden listings of the code of element access, REDIM, ERASE and FORALL.
#include "script/compiler/tests/program_runner.h"

namespace merok::script::testing {
namespace {

using ArrayListingTest = ListingTest;

// A listing line holds the address in hexadecimal, the opcode and its operands, but jump targets
// are decimal: in the FORALL snippet ->42 is address 002a, just behind the loop, and ->17 is 0011,
// the top of the body. In the first snippet the target is referenced before the right side is
// evaluated: 2 and 1 are pushed for BC_REF_ELEM_LOCAL, then 1 and 0 for BC_LOAD_ELEM_LOCAL, and
// BC_ASSIGN comes last.
const Snippet kSnippets[] = {
    {"array elements: subscripts as Integer, then the element opcode of the storage class",
     "  Dim a(1 To 3, 2) As Integer\n  a(2, 1) = a(1, 0) + 1\n",
     "0003 BC_LINE 2 0\n0006 BC_LINE 3 0\n0009 BC_PUSH_INT8 2\n000b BC_PUSH_ONE\n000c "
     "BC_REF_ELEM_LOCAL A\n"
     "000f BC_PUSH_ONE\n0010 BC_PUSH_FALSE\n0011 BC_LOAD_ELEM_LOCAL A\n0014 BC_PUSH_ONE\n0015 "
     "BC_ADD_T\n"
     "0016 BC_ASSIGN\n0017 BC_LINE 4 0\n001a BC_END_PROC\n"},
    {"list elements: the tag as String; ISELEMENT and ERASE follow the element reference",
     "  Dim l List As String\n  l(\"k\") = l(1)\n  Print IsElement(l(\"k\"))\n  Erase l(\"k\"), "
     "l\n",
     "0003 BC_LINE 2 0\n0006 BC_LINE 3 0\n0009 BC_PUSH_STR \"k\"\n000c BC_REF_ELEM_LOCAL L\n000f "
     "BC_PUSH_ONE\n"
     "0010 BC_CVT_STRING\n0011 BC_LOAD_ELEM_LOCAL L\n0014 BC_ASSIGN\n0015 BC_LINE 4 0\n0018 "
     "BC_PUSH_STR \"k\"\n"
     "001b BC_REF_ELEM_LOCAL L\n001e BC_ISELEMENT\n001f BC_PRINT 1\n0021 BC_LINE 5 0\n0024 "
     "BC_PUSH_STR \"k\"\n"
     "0027 BC_REF_ELEM_LOCAL L\n002a BC_ERASE\n002b BC_REF_LOCAL L\n002e BC_ERASE\n002f BC_LINE 6 "
     "0\n"
     "0032 BC_END_PROC\n"},
    {"REDIM pushes lower and upper bound per dimension (OPTION BASE for a lone bound), then the "
     "reference",
     "  Dim d() As Double\n  ReDim d(5, 1 To 2)\n  ReDim Preserve d(5, 3)\n",
     "0003 BC_LINE 2 0\n0006 BC_LINE 3 0\n0009 BC_PUSH_FALSE\n000a BC_PUSH_INT8 5\n000c "
     "BC_PUSH_ONE\n"
     "000d BC_PUSH_INT8 2\n000f BC_REF_LOCAL D\n0012 BC_REDIM D\n0015 BC_LINE 4 0\n0018 "
     "BC_PUSH_FALSE\n"
     "0019 BC_PUSH_INT8 5\n001b BC_PUSH_FALSE\n001c BC_PUSH_INT8 3\n001e BC_REF_LOCAL D\n"
     "0021 BC_REDIM_PRESERVE D\n0024 BC_LINE 5 0\n0027 BC_END_PROC\n"},
    {"FORALL: the container reference, 43 over the body, 45 back to its top; alias, LISTTAG, ERASE "
     "of the alias",
     "  Dim l List As String\n  ForAll x In l\n    x = ListTag(x)\n    Erase x\n  End ForAll\n",
     "0003 BC_LINE 2 0\n0006 BC_LINE 3 0\n0009 BC_REF_LOCAL L\n000c BC_FORALL_INIT X ->42\n0011 "
     "BC_LINE 4 0\n"
     "0014 BC_REF_ALIAS X\n0017 BC_LISTTAG X\n001a BC_ASSIGN\n001b BC_LINE 5 0\n001e BC_REF_ALIAS "
     "X\n"
     "0021 BC_ERASE\n0022 BC_LINE 6 0\n0025 BC_FORALL_NEXT X ->17\n002a BC_LINE 7 0\n002d "
     "BC_END_PROC\n"},
};

// Listings are compared as whole texts, addresses included. An instruction that changes its length
// therefore shifts the addresses behind it and fails the snippet even if the opcodes stay the
// same. EXPECT_EQ lets the remaining snippets run, and the construct text tells which one differs.
TEST_F(ArrayListingTest, SnippetsCompileToTheirSequences) {
    for (const Snippet& c : kSnippets) EXPECT_EQ(ListingOf(c.body), c.listing) << c.construct;
}

}  // namespace
}  // namespace merok::script::testing
