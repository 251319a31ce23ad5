// Declarations compiled from source snippets: the symbols they make (kind, flags, type word,
// storage, second word, sizes) and the compile errors they report.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "script/compiler/tests/decl_harness.h"
#include "script/compiler/tests/product_class_fixture.h"

namespace {

using namespace decl_test;

// One symbol as "kind flags type storage [second]" in hex, looked up by name in a table
// (or in a record's table).
std::string Dump(const ScriptModule& m, std::uint16_t rec) {
    char buf[96];
    const ModuleBlock& s = m.symbols;
    const std::uint8_t kind = SymbolKind(m, rec);
    if (kind == kSymVariable) {
        const std::uint16_t tw = s.u16(rec + sym::kTypeWord);
        // The second word is read just for a named type, a fixed-length string or an array. For
        // other variables the dump prints 0 without looking, so "second=0" there says nothing
        // about what the record holds.
        const bool second = (tw & (kTwNamedMask | kTwFixed | kTwArray)) != 0;
        std::snprintf(buf, sizeof buf, "var f=%02x tw=%04x at=%u second=%u", SymbolFlags(m, rec),
                      tw, s.u16(rec + sym::kStorage), second ? s.u16(rec + sym::kSecondWord) : 0u);
    } else if (kind == kSymConstant) {
        // v is the low 16 bits of the value alone. CONST c = -70000 is FFFEEE90 in 32 bits, so the
        // dump shows EE90, which is 61072; the type word and vt are what tell that the constant is
        // wider than an INTEGER.
        std::snprintf(buf, sizeof buf, "const f=%02x tw=%04x vt=%u v=%u", SymbolFlags(m, rec),
                      s.u16(rec + sym::kTypeWord), s.u8(rec + sym::kConstValue + 10),
                      s.u16(rec + sym::kConstValue));
    } else if (kind == kSymFunction || kind == kSymSub) {
        // Properties and external procedures have other kinds and would print as "kind N", so
        // their tests read the record fields directly.
        std::snprintf(buf, sizeof buf, "proc%u f=%02x tw=%04x params=%u frame=%u", kind,
                      SymbolFlags(m, rec), s.u16(rec + sym::kTypeWord),
                      s.u16(rec + sym::kParamCount), s.u16(rec + sym::kLocalSize));
    } else if (kind == kSymType || kind == kSymClass) {
        std::snprintf(buf, sizeof buf, "%s f=%02x size=%u members=%u",
                      kind == kSymType ? "type" : "class", SymbolFlags(m, rec),
                      s.u16(rec + sym::kInstanceSize),
                      SymbolTableView(const_cast<ScriptModule&>(m),
                                      TableRef::InBlock(rec + sym::kMemberTable))
                          .count());
    } else {
        std::snprintf(buf, sizeof buf, "kind %u", kind);
    }
    return buf;
}

std::string DumpName(const ScriptModule& m, const std::string& name,
                     TableRef table = TableRef::Module(0)) {
    // Find answers 0 when the table has no such name. Names are stored in upper case whatever the
    // source uses, so DIM b has to be looked up as "B".
    std::uint16_t rec = Find(m, table, name);
    return rec ? Dump(m, rec) : "missing";
}

struct SymbolCase {
    const char* source;
    const char* name;
    const char* dump;
};

// The DEFtype rows show that a letter range decides for names without a type of their own: under
// DEFINT A-C b becomes INTEGER, x keeps type word 0000 and b& is LONG. The range may also be
// written backwards, as Z-A still covers x.
TEST(Declarations, ModuleLevelSymbols) {
    // Module storage has padding: a LONG behind a 2-byte INTEGER is at 4, and a DOUBLE behind
    // INTEGER plus STRING * 5, seven bytes, is at 8. g(3) has elements 0 to 3, 4 * 2 = 8 bytes, so
    // h is at 8, while dyn() without bounds takes 4. The function's INTEGER and DOUBLE need 10
    // bytes, but its frame is 12.
    const SymbolCase cases[] = {
        {"DIM a AS INTEGER\nDIM b AS LONG\n", "B", "var f=00 tw=0002 at=4 second=0"},
        {"DIM x\n", "X", "var f=00 tw=0000 at=0 second=0"},
        {"DIM s$\n", "S", "var f=00 tw=0006 at=0 second=0"},
        {"DIM a AS INTEGER\nDIM f AS STRING * 5\nDIM d AS DOUBLE\n", "D",
         "var f=00 tw=0004 at=8 second=0"},
        {"DIM f AS STRING * 5\n", "F", "var f=00 tw=1006 at=0 second=5"},
        {"PUBLIC p AS CURRENCY\n", "P", "var f=10 tw=0005 at=0 second=0"},
        {"OPTION PUBLIC\nDIM q\n", "Q", "var f=10 tw=0000 at=0 second=0"},
        {"DIM l LIST AS INTEGER\n", "L", "var f=00 tw=4001 at=0 second=0"},
        {"DIM g(3) AS INTEGER\nDIM h AS INTEGER\n", "H", "var f=00 tw=0001 at=8 second=0"},
        {"DIM dyn() AS LONG\nDIM h AS INTEGER\n", "H", "var f=00 tw=0001 at=4 second=0"},
        {"DIM dyn() AS LONG\n", "DYN", "var f=08 tw=2002 at=0 second=0"},
        {"CONST c = 42\n", "C", "const f=00 tw=0001 vt=2 v=42"},
        {"CONST c = -70000\n", "C", "const f=00 tw=0002 vt=3 v=61072"},
        {"DEFINT A-C\nDIM b\nDIM x\n", "B", "var f=00 tw=0001 at=0 second=0"},
        {"DEFINT A-C\nDIM b\nDIM x\n", "X", "var f=00 tw=0000 at=4 second=0"},
        {"DEFINT A-C\nDIM b&\n", "B", "var f=00 tw=0002 at=0 second=0"},
        {"DEFINT Z-A\nDIM x\n", "X", "var f=00 tw=0001 at=0 second=0"},
        {"DEFSTR S\nDIM s\n", "S", "var f=00 tw=0006 at=0 second=0"},
        {"SUB s(a AS INTEGER, b)\nEND SUB\n", "S", "proc8 f=00 tw=000a params=2 frame=0"},
        {"FUNCTION f(a) AS LONG\nDIM x AS INTEGER\nDIM y AS DOUBLE\nEND FUNCTION\n", "F",
         "proc7 f=00 tw=0002 params=1 frame=12"},
        {"SUB s\nSTATIC k AS INTEGER\nEND SUB\n", "K", "var f=20 tw=0001 at=0 second=0"},
        {"PUBLIC SUB s\nEND SUB\n", "S", "proc8 f=10 tw=000a params=0 frame=0"},
    };
    for (const SymbolCase& c : cases) {
        auto r = Compile(c.source);
        // A symbol can be made although the compile reported an error, as with an overlong name,
        // so a matching dump alone would not prove the source clean.
        EXPECT_TRUE(r->reports.empty()) << c.source << parser_test::ReportsText(r->reports);
        std::string got = DumpName(*r->module, c.name);
        // K of the STATIC row comes this way. The procedure searched is the one called S, so a new
        // row about a local or static must put it in a procedure of that name; otherwise the
        // result stays "missing" and the comparison fails.
        if (got == "missing") {
            // Locals and statics live in the procedure's table.
            std::uint16_t proc = Find(*r->module, TableRef::Module(0), "S");
            if (proc)
                got = DumpName(*r->module, c.name, TableRef::InBlock(proc + sym::kLocalTable));
        }
        EXPECT_EQ(got, c.dump) << c.source;
    }
}

TEST(Declarations, StringConstantTextIsInterned) {
    auto r = Compile("CONST t = \"abc\"\n");
    std::uint16_t rec = Find(*r->module, TableRef::Module(0), "T");
    ASSERT_NE(rec, 0);
    // The 21 characters end just behind "vt". The rest is left out because v is here a reference
    // into the name block, and its number depends on what was interned before.
    EXPECT_EQ(Dump(*r->module, rec).substr(0, 21), "const f=00 tw=0006 vt");
    EXPECT_EQ(NameAt(r->module->names, r->module->symbols.u16(rec + sym::kConstValue)), "abc");
}

TEST(Declarations, UnquoteStringLiteral) {
    // The outer delimiters go, and a doubled closing delimiter inside stands for one: {x}}y} gives
    // x}y and |p||q| gives p|q. Four quotes leave two after the outer pair is gone, which make one
    // quote; two quotes leave the empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"\"a\"\"b\"", "a\"b"}, {"\"\"", ""},       {"{x}}y}", "x}y"},
        {"|p||q|", "p|q"},      {"\"\"\"\"", "\""},
    };
    for (auto [in, out] : cases) EXPECT_EQ(UnquoteStringLiteral(in), out) << in;
}

TEST(Declarations, ParametersAndLocals) {
    auto r = Compile(
        "FUNCTION f(a AS INTEGER, BYVAL b AS LONG, c() AS STRING) AS DOUBLE\nDIM x AS INTEGER\nEND "
        "FUNCTION\n");
    EXPECT_TRUE(r->reports.empty()) << parser_test::ReportsText(r->reports);
    const ScriptModule& m = *r->module;
    std::uint16_t f = Find(m, TableRef::Module(0), "F");
    ASSERT_NE(f, 0);
    TableRef local = TableRef::InBlock(f + sym::kLocalTable);
    std::vector<std::string> got;
    // The order of the walk is part of the check: the vectors differ if the symbols do not come as
    // result, parameters, locals.
    ForEachSymbol(m, local, [&](std::uint16_t rec) {
        got.push_back(std::string(NameAt(m.names, SymbolName(m, rec))) + " " + Dump(m, rec));
    });
    // Storage means two things here. For parameters (f=01) it is the position counted from the
    // result at 0, so A, B and C are 1, 2 and 3; for the local X (f=02) it is an offset in the
    // frame and starts again at 0. B's 0802 is LONG 0002 plus the by-value bit 0800, C's 2006 is
    // STRING 0006 plus the array bit 2000.
    const std::vector<std::string> want = {
        "F var f=01 tw=0004 at=0 second=0",  // the result, parameter 0
        "A var f=01 tw=0001 at=1 second=0", "B var f=01 tw=0802 at=2 second=0",
        "C var f=01 tw=2006 at=3 second=0", "X var f=02 tw=0001 at=0 second=0",
    };
    EXPECT_EQ(got, want);
}

TEST(Declarations, ArrayDescriptors) {
    struct Case {
        const char* source;
        std::vector<std::pair<int, int>> pairs;  // lower bound, element count
    };
    // A lone bound is the upper one, and the lower comes from OPTION BASE: 5 is 0 to 5, six
    // elements, by default and 1 to 5, five elements, under base 1. The count is upper - lower +
    // 1, so -3 TO -1 gives -1 + 3 + 1 = 3. a() still has a descriptor, with no dimensions.
    const Case cases[] = {
        {"DIM a(1 TO 10, 5)\n", {{1, 10}, {0, 6}}},
        {"OPTION BASE 1\nDIM a(5)\n", {{1, 5}}},
        {"DIM a(-3 TO -1)\n", {{-3, 3}}},
        {"DIM a()\n", {}},
    };
    for (const Case& c : cases) {
        auto r = Compile(c.source);
        EXPECT_TRUE(r->reports.empty()) << c.source << parser_test::ReportsText(r->reports);
        const ScriptModule& m = *r->module;
        std::uint16_t a = Find(m, TableRef::Module(0), "A");
        ASSERT_NE(a, 0) << c.source;
        std::uint16_t desc = m.symbols.u16(a + sym::kArrayDescriptorRef);
        ASSERT_EQ(m.symbols.u8(desc), kSymArrayDescriptor);
        std::vector<std::pair<int, int>> got;
        // Dimension i has its lower bound at desc + 8 + 4 * i and its count two bytes on, so the
        // second dimension is at 12 and 14. The lower bound is signed: -3 is stored as 65533 and
        // needs the cast, while the count is read unsigned.
        for (int i = 0; i < m.symbols.u8(desc + sym::kDimensions); ++i)
            got.emplace_back(static_cast<std::int16_t>(m.symbols.u16(desc + 8 + 4 * i)),
                             m.symbols.u16(desc + 10 + 4 * i));
        EXPECT_EQ(got, c.pairs) << c.source;
    }
}

TEST(Declarations, TypeAndClassLayouts) {
    auto r = Compile(
        "TYPE Inner\n  a AS INTEGER\n  s AS STRING * 3\nEND TYPE\n"
        "TYPE Outer\n  i AS Inner\n  d(1 TO 4) AS DOUBLE\n  z AS LONG\nEND TYPE\n"
        "PUBLIC CLASS Shape\n  DIM w AS INTEGER\n  PUBLIC h AS LONG\n  SUB NEW\n  END SUB\nEND "
        "CLASS\n"
        "DIM o AS Outer\n");
    EXPECT_TRUE(r->reports.empty()) << parser_test::ReportsText(r->reports);
    const ScriptModule& m = *r->module;
    // TYPE and CLASS names are found in module table 2, apart from the variables and procedures in
    // table 0.
    const TableRef types = TableRef::Module(2);
    std::uint16_t inner = Find(m, types, "INNER"), outer = Find(m, types, "OUTER"),
                  shape = Find(m, types, "SHAPE");
    ASSERT_TRUE(inner && outer && shape);
    EXPECT_EQ(Dump(m, inner), "type f=00 size=5 members=2");
    // Members are packed, unlike module variables: 5 bytes for the Inner, 4 * 8 = 32 for the
    // DOUBLEs and 4 for the LONG make 41. Z is therefore at 5 + 32 = 37, an odd offset.
    EXPECT_EQ(Dump(m, outer), "type f=00 size=41 members=3");
    EXPECT_EQ(DumpName(m, "S", TableRef::InBlock(inner + sym::kMemberTable)),
              "var f=13 tw=1006 at=2 second=3");
    // For a member of a record type the second word is the offset of that type's record, so the
    // expected text is built from inner instead of being written out.
    EXPECT_EQ(DumpName(m, "I", TableRef::InBlock(outer + sym::kMemberTable)),
              "var f=13 tw=0109 at=0 second=" + std::to_string(inner));
    EXPECT_EQ(DumpName(m, "Z", TableRef::InBlock(outer + sym::kMemberTable)),
              "var f=13 tw=0002 at=37 second=0");
    // The size counts the data alone, 2 bytes for w and 4 for h; procedures add to the members but
    // not to the size.
    EXPECT_EQ(Dump(m, shape), "class f=10 size=6 members=4");  // w, h, NEW and the made DELETE
    EXPECT_EQ(DumpName(m, "W", TableRef::InBlock(shape + sym::kMemberTable)),
              "var f=03 tw=0001 at=0 second=0");
    EXPECT_EQ(DumpName(m, "H", TableRef::InBlock(shape + sym::kMemberTable)),
              "var f=13 tw=0002 at=2 second=0");
    EXPECT_NE(m.symbols.u16(shape + sym::kSubNew), 0);
    EXPECT_NE(m.symbols.u16(shape + sym::kSubDelete), 0);
    EXPECT_EQ(DumpName(m, "O"), "var f=00 tw=0109 at=0 second=" + std::to_string(outer));
    EXPECT_EQ(m.data.used, 41);
}

TEST(Declarations, ForwardDeclarations) {
    auto ok = Compile("DECLARE SUB s(a AS INTEGER)\nSUB s(b AS INTEGER)\nEND SUB\n");
    EXPECT_TRUE(ok->reports.empty()) << parser_test::ReportsText(ok->reports);
    const ScriptModule& m = *ok->module;
    std::uint16_t s = Find(m, TableRef::Module(0), "S");
    ASSERT_NE(s, 0);
    // The body must clear the forward bit of the declared record. In the second compile below no
    // body follows and the bit stays set, which is how the two states are told apart.
    EXPECT_EQ(SymbolFlags(m, s) & kFlForward, 0);
    // The parameter takes the body's name.
    EXPECT_NE(Find(m, TableRef::InBlock(s + sym::kLocalTable), "B"), 0);
    EXPECT_EQ(Find(m, TableRef::InBlock(s + sym::kLocalTable), "A"), 0);

    auto unmatched = Compile("DECLARE SUB s(a AS INTEGER)\n");
    std::uint16_t u = Find(*unmatched->module, TableRef::Module(0), "S");
    ASSERT_NE(u, 0);
    EXPECT_NE(SymbolFlags(*unmatched->module, u) & kFlForward, 0);
}

struct ErrorCase {
    const char* source;
    std::vector<int> ids;
};

// The rows with an empty list must compile clean: REDIM is accepted for an array or parameter
// declared with empty brackets, also when the same type is repeated. A scalar or an array with
// fixed bounds gives 89 instead, and another element type 44.
TEST(Declarations, Errors) {
    // The size rows are about overflow: 300, 300 is 301 * 301 = 90601 elements, -32768 TO 32767 is
    // 65536, one more than 16 bits can count, and four bounds of 255 give 256 ^ 4 = 2 ^ 32, which
    // a 32-bit product would turn into 0. a(20000) AS DOUBLE has few enough elements but 20001 * 8
    // = 160008 bytes. Three strings of 30000 make a frame of 90000, and 20000 + 13000 = 33000
    // bytes are too many for a TYPE.
    const ErrorCase cases[] = {
        {"DIM x\nDIM x\n", {6}},
        {"DIM x AS INTEGER\nCONST x = 1\n", {6}},
        {"SUB s\nEND SUB\nSUB s\nEND SUB\n", {6}},
        {"DIM x% AS LONG\n", {8}},
        {"DIM a(10 TO 5)\n", {22}},
        {"DIM a(1,2,3,4,5,6,7,8,9)\n", {29}},
        {"DIM a(300, 300)\n", {96}},
        {"DIM a(-32768 TO 32767)\n", {96}},
        {"DIM a(255, 255, 255, 255)\n", {96}},
        {"DIM a(20000) AS DOUBLE\n", {96}},
        {"DIM f AS STRING * 0\n", {20}},
        {"DIM f AS STRING * 40000\n", {20}},
        {"DIM v AS ANY\n", {86}},
        {"STATIC k\n", {24}},
        {"SUB s(BYVAL a() AS INTEGER)\nEND SUB\n", {46}},
        {"SUB s(f AS STRING * 4)\nEND SUB\n", {85}},
        {"SUB s(a(5))\nEND SUB\n", {14}},
        {"SUB s\nPUBLIC y\nEND SUB\n", {39}},
        {"TYPE t\nEND TYPE\n", {107}},
        {"TYPE t\n  x AS t\nEND TYPE\n", {119}},
        {"TYPE t\n  l LIST\nEND TYPE\n", {78}},
        {"TYPE object\n  a AS INTEGER\nEND TYPE\n", {173}},
        {"DIM v AS nothere\n", {10}},
        {"SUB s$\nEND SUB\n", {7}},
        {"OPTION BASE 1\nOPTION BASE 0\n", {23}},
        {"OPTION BASE 2\n", {25}},
        {"DIM a(3)\nOPTION BASE 1\n", {109}},
        {"CLASS c\nEND CLASS\nOPTION PUBLIC\n", {156}},
        {"DEFINT A-Z\nDEFSTR S\n", {13}},
        {"DEFINT A-C\nDEFLNG B\n", {13}},
        {"DIM x\nDEFINT A-C\n", {137}},
        {"DEFINT AB\n", {12}},
        {"DECLARE SUB s\nDECLARE SUB s\n", {178}},
        {"DECLARE SUB s(a AS INTEGER)\nSUB s(a AS LONG)\nEND SUB\n", {75}},
        {"DECLARE SUB s(a)\nSUB s(a, b)\nEND SUB\n", {76}},
        {"DECLARE FUNCTION f AS INTEGER\nFUNCTION f AS LONG\nEND FUNCTION\n", {74}},
        {"DECLARE SUB s\nFUNCTION s\nEND FUNCTION\n", {112}},
        {"DECLARE SUB s\nPUBLIC SUB s\nEND SUB\n", {73}},
        {"FUNCTION f AS STRING * 4\nEND FUNCTION\n", {84}},
        {"SUB INITIALIZE(a)\nEND SUB\n", {38}},
        {"PUBLIC SUB INITIALIZE\nEND SUB\n", {104}},
        {"CLASS c\n  SUB DELETE(a)\n  END SUB\nEND CLASS\n", {38}},
        {"CLASS p\n  DIM a\nEND CLASS\nCLASS c AS p\n  DIM a\nEND CLASS\n", {98}},
        {"CLASS p\n  SUB m(a AS INTEGER)\n  END SUB\nEND CLASS\nCLASS c AS p\n  SUB m(a AS LONG)\n "
         " END SUB\nEND CLASS\n",
         {99}},
        {"CLASS p\n  DIM m\nEND CLASS\nCLASS c AS p\n  SUB m\n  END SUB\nEND CLASS\n", {100}},
        {"CLASS p\nEND CLASS\nPUBLIC CLASS c AS p\nEND CLASS\n", {37}},
        {"TYPE t\n  a AS INTEGER\nEND TYPE\nPUBLIC v AS t\n", {158}},
        {"SUB s\nDIM x AS STRING * 30000\nDIM y AS STRING * 30000\nDIM z AS STRING * 30000\nEND "
         "SUB\n",
         {80}},
        {"TYPE t\n  a AS STRING * 20000\n  b AS STRING * 13000\nEND TYPE\n", {191}},
        {"PROPERTY GET p AS INTEGER\nEND PROPERTY\nPUBLIC PROPERTY SET p AS INTEGER\nEND "
         "PROPERTY\n",
         {170}},
        {"PROPERTY GET p AS INTEGER\nEND PROPERTY\nPROPERTY SET p AS LONG\nEND PROPERTY\n", {19}},
        {"PROPERTY GET p AS INTEGER\nEND PROPERTY\nPROPERTY GET p AS INTEGER\nEND PROPERTY\n", {6}},
        {"PROPERTY GET p AS STRING * 2\nEND PROPERTY\n", {93}},
        {"DECLARE FUNCTION f LIB \"x\" () AS VARIANT\n", {84}},
        {"DECLARE SUB s LIB \"x\" (BYVAL a() AS INTEGER)\n", {46}},
        {"DECLARE SUB s LIB \"x\" (f AS STRING * 3)\n", {82}},
        {"DECLARE SUB s LIB \"x\" (a(3) AS INTEGER)\n", {14}},
        {"DIM s\nDECLARE SUB s LIB \"x\"\n", {6}},
        {"DIM a() AS INTEGER\nREDIM a(5)\n", {}},
        {"DIM a() AS INTEGER\nREDIM a(5) AS INTEGER\n", {}},
        {"SUB s(p() AS LONG)\nREDIM p(2)\nEND SUB\n", {}},
        {"DIM x\nREDIM x(3)\n", {89}},
        {"DIM a(4)\nREDIM a(3)\n", {89}},
        {"DIM a() AS INTEGER\nREDIM a(3) AS LONG\n", {44}},
    };
    for (const ErrorCase& c : cases) {
        auto r = Compile(c.source);
        // Whole lists are compared, so a mistake must give its one report and no follow-up ones.
        EXPECT_EQ(r->ids(), c.ids) << c.source << parser_test::ReportsText(r->reports);
    }
}

TEST(Declarations, PropertyHalves) {
    auto r =
        Compile("PROPERTY GET p AS LONG\nEND PROPERTY\nPROPERTY SET p AS LONG\nEND PROPERTY\n");
    EXPECT_TRUE(r->reports.empty()) << parser_test::ReportsText(r->reports);
    const ScriptModule& m = *r->module;
    const std::uint16_t p = Find(m, TableRef::Module(0), "P");
    ASSERT_NE(p, 0);
    // The SET record starts kProcedureSize bytes behind the GET record. The table has one entry
    // for both, as the count at the end checks, so Find reaches the GET half and the other is
    // computed from it.
    const std::uint16_t set = static_cast<std::uint16_t>(p + sym::kProcedureSize);
    EXPECT_EQ(SymbolKind(m, p), kSymProperty);
    EXPECT_EQ(SymbolKind(m, set), kSymProperty);
    EXPECT_EQ(SymbolFlags(m, p), kFlDeclared);
    EXPECT_EQ(SymbolFlags(m, set), kFlDeclared);
    EXPECT_EQ(m.symbols.u16(p + sym::kTypeWord), kDtLong);
    // The SET half has the property's type with the by-value bit added and counts the assigned
    // value as one parameter, though the source lists none.
    EXPECT_EQ(m.symbols.u16(set + sym::kTypeWord), kDtLong | kTwByValue);
    EXPECT_EQ(m.symbols.u16(set + sym::kParamCount), 1);
    EXPECT_EQ(SymbolTableView(const_cast<ScriptModule&>(m), TableRef::Module(0)).count(), 1);
}

TEST(Declarations, ExternalProcedureRecord) {
    auto r = Compile(
        "DECLARE FUNCTION GetTicks LIB \"user\" ALIAS \"GetTickCount\" (BYVAL n AS INTEGER, s AS "
        "STRING) AS STRING\n"
        "DECLARE SUB Chime LIB \"USER\"\n");
    EXPECT_TRUE(r->reports.empty()) << parser_test::ReportsText(r->reports);
    const ScriptModule& m = *r->module;
    const std::uint16_t f = Find(m, TableRef::Module(0), "GETTICKS");
    const std::uint16_t b = Find(m, TableRef::Module(0), "CHIME");
    ASSERT_TRUE(f && b);
    EXPECT_EQ(SymbolKind(m, f), kSymExternal);
    EXPECT_EQ(m.symbols.u16(f + sym::kTypeWord), kDtString | kTwByValue);
    EXPECT_EQ(m.symbols.u16(f + sym::kExternalParams), 2);
    // The type list has one entry more than there are parameters because the result comes first: n
    // is 2 bytes behind it and s 4. The count is asserted before the entries are read.
    ASSERT_EQ(m.symbols.u16(f + sym::kTypeListCount), 3);
    EXPECT_EQ(m.symbols.u16(f + sym::kTypeList), kDtString | kTwByValue);
    EXPECT_EQ(m.symbols.u16(f + sym::kTypeList + 2), kDtInteger | kTwByValue);
    EXPECT_EQ(m.symbols.u16(f + sym::kTypeList + 4), kDtString);
    EXPECT_EQ(NameAt(m.names, m.symbols.u16(f + sym::kAliasName)), "GetTickCount");
    EXPECT_EQ(m.symbols.u16(b + sym::kTypeWord), kDtNoResult);
    // One library entry serves both spellings of the name.
    EXPECT_EQ(m.symbols.u16(f + sym::kLibraryEntry), m.symbols.u16(b + sym::kLibraryEntry));
    EXPECT_EQ(NameAt(m.names, m.symbols.u16(m.library_list + 2u)), "user");  // as first written
}

TEST(Declarations, DeclaredSubsStandAsStatementCalls) {
    // A bare name followed by arguments is a call when the name is a declared SUB, whether
    // compiled or external.
    auto r = Compile(
        "SUB Show(a, b)\nEND SUB\nDECLARE SUB Chime LIB \"user\" (n AS INTEGER)\nShow 1, 2\nChime "
        "3\n");
    EXPECT_TRUE(r->reports.empty()) << parser_test::ReportsText(r->reports);
    EXPECT_FALSE(Compile("DIM Show\nShow 1, 2\n")->reports.empty()) << "a variable is no SUB";
}

// The statement-call test keeps what it found for a name; a declaration of that name, another
// procedure or a name declared later must still be seen.
TEST(Declarations, StatementCallsFollowTheDeclarations) {
    struct Case {
        const char* source;
        bool clean;  // no reports
    };
    // In the first row Show is a call twice and then, behind the DIM, a local variable that can be
    // assigned. The second has no DIM, so the assignment to a SUB is reported. In the third the
    // variable of A must not reach B, where Show is a call again. In the fourth Later is an
    // undeclared variable in A but a SUB by the time B uses it.
    const Case cases[] = {
        {"SUB Show\nEND SUB\nSUB A\n  Show\n  Show\n  DIM Show\n  Show = 1\nEND SUB\n", true},
        {"SUB Show\nEND SUB\nSUB A\n  Show\n  x = 1\n  Show = 1\nEND SUB\n", false},
        {"SUB Show\nEND SUB\nSUB A\n  DIM Show\n  Show = 1\nEND SUB\nSUB B\n  Show\nEND SUB\n",
         true},
        {"SUB A\n  Later = 1\n  Later = 2\nEND SUB\nSUB Later\nEND SUB\nSUB B\n  Later\n  "
         "Later\nEND SUB\n",
         true},
        {"SUB Show\nEND SUB\nShow\nShow\nSUB A\n  Show\nEND SUB\nShow\n", true},
    };
    for (const Case& c : cases) {
        auto r = Compile(c.source);
        EXPECT_EQ(r->reports.empty(), c.clean)
            << c.source << parser_test::ReportsText(r->reports);
    }
}

TEST(Declarations, ThirtyOneParametersAreTheLimit) {
    auto params = [](int n) {
        std::string s = "FUNCTION f(";
        // A comma goes before each name but the first: params(2) gives FUNCTION f(p0, p1).
        for (int i = 0; i < n; ++i) s += (i ? ", p" : "p") + std::to_string(i);
        return s + ")\nEND FUNCTION\n";
    };
    // The result, itself listed as parameter 0, does not use up one of the 31.
    EXPECT_TRUE(Compile(params(31))->reports.empty());
    EXPECT_EQ(Compile(params(32))->ids(), std::vector<int>{87});
}

TEST(Declarations, LongNameIsCutAndReported) {
    const std::string name(45, 'N');
    auto r = Compile("DIM " + name + "\n");
    EXPECT_EQ(r->ids(), std::vector<int>{11});
    // The error does not drop the declaration: the 45 characters are cut to 40 and the variable is
    // entered under those.
    EXPECT_NE(Find(*r->module, TableRef::Module(0), name.substr(0, 40)), 0);
}

// What the actions hand to the code generator: the statement's form and its immediate flags.
TEST(Declarations, ActionsPrepareStatementsForTheGenerator) {
    struct Case {
        const char* source;
        const char* tree;  // a line the statement's tree holds ("" for none)
        int immediate;     // flags of the last statement generated
        std::vector<int> errors;
    };
    // Auto gets the forward bit below, so a plain DIM already constructs it, with flags 5 at
    // module level and 0 inside a SUB; an array of it is a VARDCL. Plain is constructed when NEW
    // is written. NEW on an array or a list is error 77, on a TYPE 91.
    const Case cases[] = {
        {"USE \"other\"\n", "USESTMT", 1, {}},
        {"DIM x\nUSE \"other\"\n", "USESTMT", 1, {}},
        // A product class registered to be constructed with its declaration.
        {"DIM b AS Auto\n", "CONSTRUCTOR", 5, {}},
        {"SUB s\n  DIM b AS Auto\nEND SUB\n", "CONSTRUCTOR", 0, {}},
        {"DIM b(2) AS Auto\n", "VARDCL", 0, {}},
        {"DIM b AS Plain\n", "VARDCL", 0, {}},
        {"DIM b AS NEW Plain\n", "CONSTRUCTOR", 0, {}},
        {"DIM b(2) AS NEW Plain\n", "", 0, {77}},
        {"DIM b LIST AS NEW Plain\n", "", 0, {77}},
        {"TYPE t\n  a AS INTEGER\nEND TYPE\nDIM v AS NEW t\n", "", 0, {91}},
        {"SUB h(x AS Plain)\nEND SUB\nSUB s\n  DIM b AS Plain\n  ON EVENT Pressed FROM b CALL "
         "h\nEND SUB\n",
         "EVENTID",
         0,
         {}},
        {"SUB h(x AS Plain)\nEND SUB\nSUB s\n  DIM b AS Plain\n  ON EVENT Pressed% FROM b CALL "
         "h\nEND SUB\n",
         "",
         0,
         {7}},
    };
    for (const Case& c : cases) {
        // Declared before r and so destroyed after it: the module in r keeps a pointer to this
        // session.
        ScriptSession session;
        auto r = Compile(c.source, {}, "M", [&](ScriptModule& m) {
            m.session = &session;
            const std::uint16_t autoClass = AddProductClass(session, m, "AUTO", 3);
            // The flags are byte 1 of the record. The old ones are read back so that adding
            // kFlForward loses none; PLAIN goes without this bit, which is what sets the two
            // classes apart.
            m.symbols.set_u8(autoClass + 1u,
                             static_cast<std::uint8_t>(SymbolFlags(m, autoClass) | kFlForward));
            AddEvent(m, AddProductClass(session, m, "PLAIN", 4), "PRESSED", 1, 0, {});
        });
        EXPECT_EQ(r->ids(), c.errors) << c.source << parser_test::ReportsText(r->reports);
        if (*c.tree) {
            EXPECT_NE(r->trees.find(std::string(" ") + c.tree), std::string::npos)
                << c.source << r->trees;
        }
        // Sources with errors are left out here, and back() needs a list that is not empty, hence
        // the assertion in front.
        if (c.errors.empty()) {
            ASSERT_FALSE(r->immediate.empty()) << c.source;
            EXPECT_EQ(r->immediate.back(), c.immediate) << c.source;
        }
        if (std::string(c.tree).find("CONSTRUCTOR") != std::string::npos) {
            // The node names the declared variable.
            const std::uint16_t b = Find(*r->module, TableRef::Module(0), "B");
            // The SUB row passes by its text, since its b is a local and not in the module table.
            EXPECT_TRUE(b != 0 || std::string(c.source).find("SUB") != std::string::npos)
                << c.source;
        }
        if (std::string(c.source).find("Pressed") != std::string::npos) {
            EXPECT_NE(FindName("PRESSED", r->module->names), kNoName)
                << "the event name is interned";
        }
    }
}

TEST(Declarations, InjectedEvaluatorFoldsBounds) {
    // Bounds fold through the evaluator the code generator installs.
    int calls = 0;
    // The evaluator answers 7 whatever the expression, so n needs no declaration. The array then
    // runs from 0 to 7, which makes 8 elements, and the default lower bound costs no second call.
    auto r = Compile("DIM a(n)\n", [&](ParseNode*, ValueSlot& out, std::uint8_t, CompileContext&) {
        ++calls;
        out.setInteger(7);
        return 0;
    });
    EXPECT_TRUE(r->reports.empty()) << parser_test::ReportsText(r->reports);
    std::uint16_t a = Find(*r->module, TableRef::Module(0), "A");
    ASSERT_NE(a, 0);
    std::uint16_t desc = r->module->symbols.u16(a + sym::kArrayDescriptorRef);
    EXPECT_EQ(r->module->symbols.u16(desc + 10), 8);
    EXPECT_EQ(calls, 1);
}

}  // namespace
