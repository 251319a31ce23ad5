// Golden listings of object references and calls: fields through objects and of Me, method
// frames (36 through an object, 37 of Me by name, 38 for a parent's member), ME, IS.
#include "script/compiler/tests/program_runner.h"

#include "script/core/symbol_records.h"

namespace merok::script::testing {
namespace {

// Compiles small script sources and compares the disassembly of one procedure with the expected
// text, so opcodes, operands and byte offsets are all pinned. ListingOf does the whole path: it
// compiles from memory, finds the procedure's symbol in the module's or a class's table,
// disassembles from its entry and cuts after the end marker. The scripts are compiled but not run.
// Failures come back as text in place of a listing, so the comparison in the test shows them.
// Offsets count from the start of the module's code, so a longer body moves the ones behind it.
class ObjectListingTest : public ScriptTest {
protected:
    // The listing of one procedure of a module (a method: "CLASS.NAME").
    std::string ListingOf(const std::string& source, const std::string& procedure) {
        // The list is shared between compilations; without this the failure text below would
        // repeat messages of an earlier source.
        g_errors.clear();
        // The stream points into the caller's string, which has to stay alive until ZSICOMPILE
        // returns.
        ZSISOURCESTREAM stream{source.c_str(), nullptr, 0};
        ZSIMODULE m = 0;
        // Every listing is compiled under the same module name, hence the replace flag.
        if (ZSICOMPILE(session, "LISTING", reinterpret_cast<uintptr_t>(&stream), nullptr,
                       ZSI_READ_STREAM, RecordError, ZSI_COMPILE_REPLACE, &m) != 0) {
            // The helper returns a string and so cannot ASSERT; the messages land in the
            // comparison instead.
            std::string out = "compile failed:";
            for (auto& e : g_errors) out += " " + e;
            return out;
        }
        ScriptModule* mod = ModuleOf(*s, m);
        TableRef table = TableRef::Module(0);
        std::string name = procedure;
        // "ROOT.TWICE" splits into class ROOT and member TWICE; "MAIN" has no dot and is looked up
        // in the module's table 0.
        if (const auto dot = procedure.find('.'); dot != std::string::npos) {
            const std::string cls = procedure.substr(0, dot);
            const std::uint16_t c =
                FindSymbol(*mod, HashName(cls), FindName(cls, mod->names), TableRef::Module(2));
            // A class's member table lies inside its own symbol record, so its place is the
            // record's offset plus kMemberTable.
            table = TableRef::InBlock(static_cast<std::uint16_t>(c + sym::kMemberTable));
            name = procedure.substr(dot + 1);
        }
        // Callers give names in upper case although the sources write Main or Twice.
        const std::uint16_t p = FindSymbol(*mod, HashName(name), FindName(name, mod->names), table);
        // Offset 0 stands for a symbol that was not found.
        if (p == 0) return "no " + procedure;
        std::string listing = DisassembleCode(*mod, mod->symbols.u16(p + sym::kEntry));
        const auto end = listing.find("BC_END_PROC\n");
        // The disassembly can run on into the next procedure. The marker and its line end are 12
        // characters, so the end marker stays in the result.
        return end == std::string::npos ? listing : listing.substr(0, end + 12);
    }
};

const char kClasses[] =
    "Class Root\n"
    "  Public n As Integer\n"
    "  Public Sub Bump(by As Integer)\n"
    "    n = n + by\n"
    "  End Sub\n"
    "  Public Function Twice() As Integer\n"
    "    Twice = Me.n * 2\n"
    "    Bump 1\n"
    "    Me.Bump n\n"
    "  End Function\n"
    "End Class\n"
    "Class Leaf As Root\n"
    "  Public Sub Bump(by As Integer)\n"
    "    Root..Bump by + 1\n"
    "  End Sub\n"
    "End Class\n"
    "Sub Main\n"
    "  Dim c As New Root, d As Root\n"
    "  c.n = c.Twice() + 1\n"
    "  c.Bump 3\n"
    "  Print d Is Nothing; c Is d\n"
    "End Sub\n";

// One procedure of kClasses, named as ListingOf takes it, with its whole expected listing;
// construct is shown on a mismatch.
struct Case {
    const char* construct;
    const char* procedure;
    const char* listing;
};

// In c.n = c.Twice() + 1 the reference to N is pushed first (0067) and waits under the right side
// until BC_ASSIGN at 0073.
const Case kCases[] = {
    {"fields through an object (80, 67), a FUNCTION method (36, depth of its result), a SUB method "
     "with an "
     "argument, IS against NOTHING and between objects (146)",
     "MAIN",
     "0056 BC_LINE 18 0\n"
     "0059 BC_REF_LOCAL C\n005c BC_FRAME_NEW ROOT\n005f BC_CALL\n0060 BC_ASSIGN\n"
     "0061 BC_LINE 19 0\n"
     "0064 BC_LOAD_LOCAL C\n0067 BC_REF_FIELD N\n006a BC_LOAD_LOCAL C\n006d BC_FRAME_METHOD "
     "TWICE\n0070 BC_CALL\n"
     "0071 BC_PUSH_ONE\n0072 BC_ADD_T\n0073 BC_ASSIGN\n"
     "0074 BC_LINE 20 0\n"
     "0077 BC_LOAD_LOCAL C\n007a BC_FRAME_METHOD BUMP\n007d BC_PUSH_INT8 3\n007f BC_CALL\n"
     "0080 BC_LINE 21 0\n"
     "0083 BC_LOAD_LOCAL D\n0086 BC_PUSH_EMPTY\n0087 BC_EQ_T\n0088 BC_LOAD_LOCAL C\n008b "
     "BC_LOAD_LOCAL D\n"
     "008e BC_EQ_T\n008f BC_PRINT 2\n"
     "0091 BC_LINE 22 0\n0094 BC_END_PROC\n"},
    {"members of Me: by name (63, 76; frame 37) and through ME (72, then 67 and frame 36); a "
     "member variable of the parameter's type goes by reference",
     "ROOT.TWICE",
     "0015 BC_LINE 7 0\n"
     "0018 BC_REF_PARAM TWICE\n001b BC_PUSH_ME\n001c BC_LOAD_FIELD N\n001f BC_PUSH_INT8 2\n0021 "
     "BC_MUL_T\n"
     "0022 BC_ASSIGN\n"
     "0023 BC_LINE 8 0\n"
     "0026 BC_FRAME_ME_VIRTUAL BUMP\n0029 BC_PUSH_ONE\n002a BC_CALL\n"
     "002b BC_LINE 9 0\n"
     "002e BC_PUSH_ME\n002f BC_FRAME_METHOD BUMP\n0032 BC_REF_MEMBER N\n0035 BC_CALL\n"
     "0036 BC_LINE 10 0\n0039 BC_END_PROC\n"},
    {"a parent's method written with .. (38)", "LEAF.BUMP",
     "003c BC_LINE 14 0\n"
     "003f BC_FRAME_ME_STATIC BUMP\n0042 BC_LOAD_PARAM BY\n0045 BC_PUSH_ONE\n0046 BC_ADD_T\n0047 "
     "BC_CALL\n"
     "0048 BC_LINE 15 0\n004b BC_END_PROC\n"},
};

// Both halves of the property list as SIZE. In b.Size = b.Size + 1 the SET frame opens at 0045,
// the GET frame inside it at 004b; the call at 004e ends the read and the one at 0051 the write,
// without a BC_ASSIGN.
const char kFieldsAndProperties[] =
    "Class Box\n"
    "  Public items(3) As Integer\n"
    "  Private raw As Integer\n"
    "  Public Property Get Size As Integer\n"
    "    Size = raw\n"
    "  End Property\n"
    "  Public Property Set Size As Integer\n"
    "    raw = Size\n"
    "  End Property\n"
    "End Class\n"
    "Sub Main\n"
    "  Dim b As New Box\n"
    "  b.items(2) = b.items(1)\n"
    "  b.Size = b.Size + 1\n"
    "End Sub\n";

// The library is only named, since MAIN is not run. The declarations put no code before MAIN,
// which starts at 0003.
const char kDeclared[] =
    "Declare Sub Poke Lib \"none.dll\" Alias \"Poke\" (v As Any)\n"
    "Declare Sub Stamp Lib \"none.dll\" Alias \"Stamp\" (ByVal s As String)\n"
    "Declare Sub Bump Lib \"none.dll\" Alias \"Bump\" (i As Integer)\n"
    "Sub Main\n"
    "  Dim k As Integer, t As String, l As Long\n"
    "  Poke k\n"
    "  Poke ByVal 5\n"
    "  Stamp t\n"
    "  Bump l\n"
    "  Bump (k)\n"
    "End Sub\n";

TEST_F(ObjectListingTest, DeclaredProceduresTakeTheirArgumentsByTheirParameters) {
    // ANY takes a variable by reference and BYVAL marks its value (102); a String variable goes
    // by reference even to a BYVAL String; another type is converted, (k) is a value.
    EXPECT_EQ(ListingOf(kDeclared, "MAIN"),
              "0003 BC_LINE 5 0\n"
              "0006 BC_LINE 6 0\n0009 BC_FRAME POKE\n000c BC_REF_LOCAL K\n000f BC_CALL\n"
              "0010 BC_LINE 7 0\n0013 BC_FRAME POKE\n0016 BC_PUSH_INT8 5\n0018 BC_MARK_BYVAL\n0019 "
              "BC_CALL\n"
              "001a BC_LINE 8 0\n001d BC_FRAME STAMP\n0020 BC_REF_LOCAL T\n0023 BC_CALL\n"
              "0024 BC_LINE 9 0\n0027 BC_FRAME BUMP\n002a BC_LOAD_LOCAL L\n002d "
              "BC_CVT_INTEGER\n002e BC_CALL\n"
              "002f BC_LINE 10 0\n0032 BC_FRAME BUMP\n0035 BC_LOAD_LOCAL K\n0038 BC_CALL\n"
              "0039 BC_LINE 11 0\n003c BC_END_PROC\n");
}

TEST_F(ObjectListingTest, ConstructsCompileToTheirSequences) {
    // The source is compiled afresh for each case; a mismatch does not stop the others.
    for (const Case& c : kCases)
        EXPECT_EQ(ListingOf(kClasses, c.procedure), c.listing) << c.construct;
    // Elements of a field: the object, the subscripts, 100 or 92. A PROPERTY through an object:
    // its SET half's frame (36), the value, the call; a read is the GET half's frame and call.
    EXPECT_EQ(ListingOf(kFieldsAndProperties, "MAIN"),
              "0021 BC_LINE 12 0\n0024 BC_REF_LOCAL B\n0027 BC_FRAME_NEW BOX\n002a BC_CALL\n002b "
              "BC_ASSIGN\n"
              "002c BC_LINE 13 0\n"
              "002f BC_LOAD_LOCAL B\n0032 BC_PUSH_INT8 2\n0034 BC_REF_ELEM_FIELD ITEMS\n0037 "
              "BC_LOAD_LOCAL B\n"
              "003a BC_PUSH_ONE\n003b BC_LOAD_ELEM_FIELD ITEMS\n003e BC_ASSIGN\n"
              "003f BC_LINE 14 0\n"
              "0042 BC_LOAD_LOCAL B\n0045 BC_FRAME_METHOD SIZE\n0048 BC_LOAD_LOCAL B\n004b "
              "BC_FRAME_METHOD SIZE\n"
              "004e BC_CALL\n004f BC_PUSH_ONE\n0050 BC_ADD_T\n0051 BC_CALL\n"
              "0052 BC_LINE 15 0\n0055 BC_END_PROC\n");
}

}  // namespace
}  // namespace merok::script::testing
