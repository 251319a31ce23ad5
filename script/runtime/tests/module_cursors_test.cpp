// Cursors over a module's variables, procedures and types, and the description of one type.
#include "script/runtime/tests/script_fixture.h"

#include "script/core/symbol_records.h"
#include "script/runtime/tests/zsob_test_stream.h"

namespace merok::script::testing {
namespace {

// The tests lean on the mix of declarations: Show has two parameters, one Dim and one Static, so
// parameters and locals give different lists, and Pair has two fields for the member cursor. Names
// come back in upper case, so the tests ask for SHOW and PAIR.
const char* kProgram =
    "Type Pair\n"
    "  a As Integer\n"
    "  b As String\n"
    "End Type\n"
    "Sub Show(n As Integer, m As Long)\n"
    "  Dim k As Integer\n"
    "  Static kept As Integer\n"
    "  k = n\n"
    "End Sub\n"
    "Function Half(x As Double) As Double\n"
    "  Half = x / 2\n"
    "End Function\n";

// Compiles the program afresh for each test, so one test can unload the module without harm to the
// next; the symbol offsets kept below are valid for that one module.
class CursorTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        id = CompileText(session, "Things", kProgram);
        // CompileText answers 0 on failure; stopping at once keeps ModuleOf from looking up a
        // module that does not exist.
        ASSERT_NE(id, 0u);
        things = ModuleOf(*s, id);
        // Three module variables after the procedures (declared through the module image).
        ModuleBuilder b(*things);
        // The symbol offset is kept for two uses: finding the variable's storage in its record,
        // and standing in for a procedure in a request that must be refused.
        first = b.ModuleVar("FIRST", kDtInteger);
        b.ModuleVar("SECOND", kDtString);
        b.ModuleVar("THIRD", kDtLong);
        ASSERT_EQ(ZSIMODULEPROCFIND(session, id, "SHOW", &show), 0);
    }
    // The names a cursor reports, each followed by a blank, and the last status.
    template <class Info, class Next>
    std::string Names(ZSIENUM e, Next next, std::uint16_t* last = nullptr) {
        std::string out;
        Info info{};
        std::uint16_t st;
        while ((st = next(session, e, &info)) == 0) out += std::string(info.name) + " ";
        // The loop stops at the first status other than 0, whether end or error, so a caller that
        // leaves out last cannot tell a failed cursor from a short list.
        if (last) *last = st;
        return out;
    }

    ZSIMODULE id = 0;
    ScriptModule* things = nullptr;
    std::uint16_t first = 0, show = 0;
};

TEST_F(CursorTest, VariablesByScope) {
    // Scope 1 with symbol 0 asks for module variables, 4 for a procedure's parameters and 8 for
    // its locals, STATIC ones included; 0x1008 must give the same list as 8.
    struct Case {
        std::uint16_t symbol, scope;
        const char* names;
    } cases[] = {
        {0, 1, "FIRST SECOND THIRD "},
        {show, 4, "N M "},
        {show, 8, "K KEPT "},
        {show, 0x1008, "K KEPT "},
    };
    for (const Case& c : cases) {
        ZSIENUM e = 0;
        ASSERT_EQ(ZSIMODULEVARENUMBEGIN(session, id, c.symbol, 0, nullptr, c.scope, &e), 0)
            << c.names;
        std::uint16_t last = 0;
        EXPECT_EQ(Names<ZSIVARINFO>(e, ZSIMODULEVARENUMNEXT, &last), c.names);
        EXPECT_EQ(last, ZSI_S_ENUMEND);
        EXPECT_EQ(ZSIMODULEVARENUMEND(session, e), 0);
    }
    // Module level: values in the data block; a procedure without a frame: no values.
    ZSIENUM e = 0;
    ZSIVARINFO v{};
    ASSERT_EQ(ZSIMODULEVARENUMBEGIN(session, id, 0, 0, nullptr, 1, &e), 0);
    ASSERT_EQ(ZSIMODULEVARENUMNEXT(session, e, &v), 0);
    // FIRST's record holds a 16-bit offset at kStorage; added to the start of the module's data
    // block it gives the address the cursor must report.
    EXPECT_EQ(v.value, DataOf(*things).data() + SymbolsOf(*things).u16(first + sym::kStorage));
    EXPECT_EQ(v.type, kDtInteger);
    EXPECT_EQ(v.module, id);
    ZSIMODULEVARENUMEND(session, e);
    ASSERT_EQ(ZSIMODULEVARENUMBEGIN(session, id, show, 0, nullptr, 8, &e), 0);
    ASSERT_EQ(ZSIMODULEVARENUMNEXT(session, e, &v), 0);
    EXPECT_EQ(v.value, nullptr);
    EXPECT_EQ(v.storage, 0x04);
    ASSERT_EQ(ZSIMODULEVARENUMNEXT(session, e, &v), 0);
    EXPECT_EQ(v.storage, 0x10);  // STATIC
    // Another session's cursor is refused.
    ZSISESSION other = 0;
    // The cursor e is still open in the first session, so the refusals below come from the wrong
    // owner and not from a cursor that has ended.
    ASSERT_EQ(ZSIOPEN("Other", "", merok::testkit::RecordingHost::proc(), &other), 0);
    EXPECT_EQ(ZSIMODULEVARENUMNEXT(other, e, &v), ZSI_S_BADARG);
    EXPECT_EQ(ZSIMODULEVARENUMEND(other, e), ZSI_S_BADARG);
    EXPECT_EQ(ZSIMODULEVARENUMBEGIN(other, id, 0, 0, nullptr, 1, &e),
              ZSI_S_BADARG);  // not its module
    ZSICLOSE(other);
    ZSIMODULEVARENUMEND(session, e);

    // Procedure scopes without a procedure answer ACCESS; scope 2 for a procedure, or a variable's
    // symbol given as the procedure, answers BADARG.
    struct Refused {
        std::uint16_t symbol, scope, status;
    } refused[] = {{0, 4, ZSI_S_ACCESS},
                   {0, 8, ZSI_S_ACCESS},
                   {show, 2, ZSI_S_BADARG},
                   {first, 8, ZSI_S_BADARG}};
    for (const Refused& r : refused) {
        ZSIENUM none = 0;
        EXPECT_EQ(ZSIMODULEVARENUMBEGIN(session, id, r.symbol, 0, nullptr, r.scope, &none),
                  r.status)
            << r.scope;
    }
}

TEST_F(CursorTest, ProceduresTypesAndMembers) {
    ZSIENUM e = 0;
    ASSERT_EQ(ZSIMODULEPROCENUMBEGIN(session, id, 0, &e), 0);
    EXPECT_EQ(Names<ZSIPROCINFO>(e, ZSIMODULEPROCENUMNEXT), "SHOW HALF ");
    EXPECT_EQ(ZSIMODULEPROCENUMEND(session, e), 0);
    EXPECT_EQ(ZSIMODULEPROCENUMEND(session, 0), ZSI_S_BADARG);

    ASSERT_EQ(ZSIMODULETYPEENUMBEGIN(session, id, &e), 0);
    ZSITYPEINFO t{};
    ASSERT_EQ(ZSIMODULETYPEENUMNEXT(session, e, &t), 0);
    EXPECT_STREQ(t.name, "PAIR");
    EXPECT_EQ(t.kind >> 8, 1);  // a TYPE
    // t goes into the call that reports the end and is read again below, so the look-up by
    // t.symbol also needs that call to leave PAIR's entry in place.
    EXPECT_EQ(ZSIMODULETYPEENUMNEXT(session, e, &t), ZSI_S_ENUMEND);
    ZSIMODULETYPEENUMEND(session, e);

    ZSITYPEINFO again{};
    ASSERT_EQ(ZSIMODULETYPEINFOGET(session, id, t.symbol, &again), 0);
    EXPECT_EQ(again.symbol, t.symbol);
    EXPECT_EQ(ZSIMODULETYPEINFOGET(session, id, show, &again), ZSI_S_BADARG);  // a SUB is no type
    EXPECT_EQ(ZSIMODULEPROCENUMBEGIN(session, id, t.symbol, &e),
              ZSI_S_BADARG);  // a TYPE has no methods

    // The members of the TYPE, at the address of one instance.
    std::uint8_t instance[64] = {};
    // The instance address serves as the base for the values: A lies at offset 0 and so reports
    // instance itself, B somewhere above it.
    ASSERT_EQ(ZSIMODULEVARENUMBEGIN(session, id, t.symbol, 0, instance, 8, &e), 0);
    ZSIVARINFO v{};
    ASSERT_EQ(ZSIMODULEVARENUMNEXT(session, e, &v), 0);
    EXPECT_STREQ(v.name, "A");
    EXPECT_EQ(v.value, instance);
    ASSERT_EQ(ZSIMODULEVARENUMNEXT(session, e, &v), 0);
    EXPECT_STREQ(v.name, "B");
    EXPECT_GT(static_cast<std::uint8_t*>(v.value), instance);
    EXPECT_EQ(ZSIMODULEVARENUMNEXT(session, e, &v), ZSI_S_ENUMEND);
    ZSIMODULEVARENUMEND(session, e);

    // A module unloaded under a cursor ends it.
    ASSERT_EQ(ZSIMODULEPROCENUMBEGIN(session, id, 0, &e), 0);
    ASSERT_EQ(ZSIMODULEUNLOAD(session, id), 0);
    ZSIPROCINFO p{};
    // The cursor handle outlives the module: stepping it reports the ordinary end, not BADARG, and
    // it is still ended afterwards.
    EXPECT_EQ(ZSIMODULEPROCENUMNEXT(session, e, &p), ZSI_S_ENUMEND);
    ZSIMODULEPROCENUMEND(session, e);
}

// The module's last procedure, described right after the compile: a plain parameter's record
// closes the symbol block there, with nothing after it.
using LastProcedureTest = ScriptTest;

TEST_F(LastProcedureTest, IsDescribedRightAfterTheCompile) {
    // entries counts the result entry as well as the parameters, so Last(s, v) gives 3. types[0]
    // is the result, 10 for a Sub and the type with 0x0800 set for a Function; types[1] is the
    // first parameter.
    struct Case {
        const char* source;
        std::uint16_t entries, result, argument;
    } cases[] = {
        {"Sub First()\nEnd Sub\nSub Last(n As Integer)\n  n = 1\nEnd Sub\n", 2, 10, kDtInteger},
        {"Function Last(x As Double) As Double\n  Last = x\nEnd Function\n", 2, 0x0800 | kDtDouble,
         kDtDouble},
        {"Sub Last(s As String, v As Variant)\nEnd Sub\n", 3, 10, kDtString},
    };
    for (const Case& c : cases) {
        const ZSIMODULE id = CompileText(session, "Closing", c.source);
        std::uint16_t last = 0;
        ASSERT_EQ(ZSIMODULEPROCFIND(session, id, "LAST", &last), 0) << c.source;
        ZSIPROCINFO info{};
        ASSERT_EQ(ZSIMODULEPROCINFO(session, id, last, &info), 0) << c.source;
        EXPECT_STREQ(info.name, "LAST");
        EXPECT_EQ(info.entry_count, c.entries) << c.source;
        EXPECT_EQ(info.types[0].type, c.result) << c.source;
        EXPECT_EQ(info.types[1].type, c.argument) << c.source;
        // The cursor over the procedures reaches it too.
        ZSIENUM e = 0;
        ASSERT_EQ(ZSIMODULEPROCENUMBEGIN(session, id, 0, &e), 0);
        std::string names;
        while (ZSIMODULEPROCENUMNEXT(session, e, &info) == 0) names += std::string(info.name) + " ";
        EXPECT_NE(names.find("LAST "), std::string::npos) << c.source;
        ZSIMODULEPROCENUMEND(session, e);
    }
}

}  // namespace
}  // namespace merok::script::testing
