// References to other modules' symbols: making them known, binding them lazily with the kind
// and type checks, structural type comparison, USE chains and cycles, damaged offsets.
#include <gtest/gtest.h>

#include "script/compiler/tests/decl_harness.h"
#include "script/core/linker.h"
#include "script/core/values/run_error.h"

namespace {

using namespace decl_test;

// Names are stored in upper case, so a symbol declared as x is asked for as "X". Table 0 holds
// procedures, variables and constants, table 2 types. No flag is checked here, so HIDDEN can be
// asked for too.
std::uint16_t Public(const ScriptModule& m, const char* name, int table = 0) {
    return Find(m, TableRef::Module(table), name);
}

// The word two bytes before a reference record holds the symbol's resolved offset in the other
// module; 0 means not resolved yet.
void Unresolve(ScriptModule& m, std::uint16_t ref) {
    m.symbols.set_u16(ref - 2u, 0);
}

TEST(Linker, ReferenceBindsToThePublicSymbol) {
    auto b = Compile(
        "PUBLIC SUB x(a AS INTEGER)\nEND SUB\nPUBLIC v AS LONG\nPUBLIC FUNCTION f(s AS STRING) AS "
        "DOUBLE\nEND FUNCTION\n",
        {}, "B");
    auto a = Compile("", {}, "A");
    ASSERT_TRUE(b->reports.empty()) << parser_test::ReportsText(b->reports);
    for (const char* name : {"X", "V", "F"}) {
        const std::uint16_t def = Public(*b->module, name);
        ASSERT_NE(def, 0) << name;
        const std::uint16_t ref = MakeReferenceSymbol(*a->module, *b->module, def);
        // The mask covers both flags, so the reference flag must be set and the public flag clear:
        // a name A refers to does not become a public name of A.
        EXPECT_EQ(SymbolFlags(*a->module, ref) & (kSymFlagReference | kFlPublic), kSymFlagReference)
            << name;
        // References are kept in table 1, apart from the module's own names in table 0.
        EXPECT_EQ(Find(*a->module, TableRef::Module(1), name), ref) << name;
        // Clearing the stored offset forces the lookup by name, which is the path under test.
        Unresolve(*a->module, ref);
        ScriptModule* found = nullptr;
        EXPECT_EQ(ResolveExternalName(ref, found, *a->module), def) << name;
        EXPECT_EQ(found, b->module.get()) << name;
    }
}

TEST(Linker, KindAndTypeMismatchesAndMissingNames) {
    auto b = Compile("PUBLIC SUB x(a AS INTEGER)\nEND SUB\nSUB hidden\nEND SUB\nPUBLIC v AS LONG\n",
                     {}, "B");
    auto a = Compile("", {}, "A");
    ScriptModule& am = *a->module;
    const std::uint16_t x = MakeReferenceSymbol(am, *b->module, Public(*b->module, "X"));
    const std::uint16_t hidden = MakeReferenceSymbol(am, *b->module, Public(*b->module, "HIDDEN"));
    const std::uint16_t v = MakeReferenceSymbol(am, *b->module, Public(*b->module, "V"));

    // B is compiled again with another parameter type, another kind for V and no HIDDEN.
    DropUsers(*b->module);
    auto b2 = Compile("PUBLIC SUB x(a AS LONG)\nEND SUB\nPUBLIC SUB v\nEND SUB\n", {}, "B");
    // The first argument is the used module, the second its user. The new module is also called B,
    // so A's references made through the old one now look here.
    AddUseLink(*b2->module, am);
    ScriptModule* found = nullptr;
    EXPECT_EQ(RunErrorOf([&] { ResolveExternalName(x, found, am); }), kErrExternalMismatch);
    EXPECT_EQ(am.symbols.u16(x - 2u), 0) << "a failed check leaves the reference unresolved";
    // V was a variable when the reference was made and is a SUB now, so the kinds differ.
    EXPECT_EQ(RunErrorOf([&] { ResolveExternalName(v, found, am); }), kErrExternalMismatch);
    EXPECT_EQ(RunErrorOf([&] { ResolveExternalName(hidden, found, am); }), kErrExternalNotFound);
    // With no module of that name to link to: 150.
    DropUsers(*b2->module);
    EXPECT_EQ(RunErrorOf([&] { ResolveExternalName(x, found, am); }), kErrModuleNotFound);
}

TEST(Linker, DamagedResolvedOffsetIsAnErrorNotARead) {
    auto b = Compile("PUBLIC v AS LONG\n", {}, "B");
    auto a = Compile("", {}, "A");
    const std::uint16_t ref = MakeReferenceSymbol(*a->module, *b->module, Public(*b->module, "V"));
    // A nonzero word counts as resolved, so this one skips the lookup by name. 0xFFF0 is 65,520,
    // above the 65,280 bytes a symbol block can reach, so it cannot lie inside B.
    a->module->symbols.set_u16(ref - 2u, 0xFFF0);
    ScriptModule* found = nullptr;
    EXPECT_EQ(RunErrorOf([&] { ResolveExternalName(ref, found, *a->module); }), kErrInternal);
}

TEST(Linker, ConstantsAreCopiedWithTheirText) {
    auto b = Compile("PUBLIC CONST k = 12\nPUBLIC CONST t = \"hello\"\n", {}, "B");
    auto a = Compile("", {}, "A");
    for (const char* name : {"K", "T"}) {
        const std::uint16_t r =
            MakeReferenceSymbol(*a->module, *b->module, Public(*b->module, name));
        // A constant gets a full record in A's own table 0 instead of a reference in table 1, so
        // there is nothing to bind later.
        EXPECT_EQ(SymbolKind(*a->module, r), kSymConstant);
        EXPECT_EQ(Public(*a->module, name), r);
    }
    const std::uint16_t t = Public(*a->module, "T");
    // The value word of a text constant is an offset into the name pool of the module holding the
    // record. B's offset would mean nothing in A, so the text has to be in A's pool.
    EXPECT_EQ(NameAt(a->module->names, a->module->symbols.u16(t + sym::kConstValue)), "hello");
}

TEST(Linker, TypesCompareByMembers) {
    const char* same = "PUBLIC TYPE T\n  a AS INTEGER\n  s AS STRING * 4\nEND TYPE\n";
    auto x = Compile(same, {}, "X");
    auto y = Compile(same, {}, "Y");
    auto swapped = Compile("PUBLIC TYPE T\n  s AS STRING * 4\n  a AS INTEGER\nEND TYPE\n", {}, "Z");
    auto longer = Compile("PUBLIC TYPE T\n  a AS INTEGER\n  s AS STRING * 5\nEND TYPE\n", {}, "W");
    const std::uint16_t tx = Public(*x->module, "T", 2);
    EXPECT_TRUE(SameNamedType(*x->module, tx, *y->module, Public(*y->module, "T", 2)));
    EXPECT_FALSE(SameNamedType(*x->module, tx, *swapped->module, Public(*swapped->module, "T", 2)));
    EXPECT_FALSE(SameNamedType(*x->module, tx, *longer->module, Public(*longer->module, "T", 2)));
    // Through an imported reference too.
    const std::uint16_t imported = ImportSymbol(*y->module, *x->module, tx);
    // Y's own T has the same members but is not reused: the import makes a separate record in
    // table 3.
    EXPECT_NE(imported, Public(*y->module, "T", 2));
    EXPECT_EQ(Find(*y->module, TableRef::Module(3), "T"), imported);
    EXPECT_EQ(ImportSymbol(*y->module, *x->module, tx), imported) << "imported once";
    EXPECT_TRUE(SameNamedType(*y->module, imported, *x->module, tx));
}

TEST(Linker, NamesResolveThroughUseChainsAndCycles) {
    auto a = Compile("", {}, "A");
    auto b = Compile("PUBLIC bv AS INTEGER\n", {}, "B");
    auto c = Compile("PUBLIC cv AS LONG\nDIM private_c\n", {}, "C");
    AddUseLink(*b->module, *a->module);
    AddUseLink(*c->module, *b->module);
    AddUseLink(*a->module, *c->module);  // C uses A: a cycle
    // Without kSearchSelf the search starts at the modules the asking one uses. With
    // kSearchMakeKnown the result is a reference in the asking module, not the offset in the
    // defining one.
    const std::uint16_t flags = kSearchUses | kSearchMakeKnown;
    ScriptModule* where = nullptr;
    const std::uint16_t ref =
        FindNameInUseGraph("CV", flags, *a->module, MakeKnownByLinker, &where);
    EXPECT_EQ(where, c->module.get());
    ASSERT_NE(ref, 0);
    EXPECT_EQ(Find(*a->module, TableRef::Module(1), "CV"), ref);
    ScriptModule* found = nullptr;
    EXPECT_EQ(ResolveExternalName(ref, found, *a->module), Public(*c->module, "CV"));
    EXPECT_EQ(found, c->module.get());
    // A private name is passed over even when the walk reaches its module. Both misses go round
    // the whole cycle, so they also show that the walk ends.
    EXPECT_EQ(FindNameInUseGraph("PRIVATE_C", flags, *a->module, MakeKnownByLinker), 0);
    EXPECT_EQ(FindNameInUseGraph("NOWHERE", flags, *b->module, MakeKnownByLinker), 0);
}

TEST(Linker, ResetModuleLinksUnresolvesReferences) {
    auto b = Compile("PUBLIC v AS LONG\n", {}, "B");
    auto a = Compile("", {}, "A");
    const std::uint16_t ref = MakeReferenceSymbol(*a->module, *b->module, Public(*b->module, "V"));
    ResetModuleLinks(*a->module);
    EXPECT_EQ(a->module->symbols.u16(ref - 2u), 0);
    EXPECT_EQ(a->module->symbols.u32(a->module->use_list + kUseEntryModule), 0u);
    // The next use links by name again (no session here: 150).
    ScriptModule* found = nullptr;
    EXPECT_EQ(RunErrorOf([&] { ResolveExternalName(ref, found, *a->module); }), kErrModuleNotFound);
    // Takes A out of B's chain of users while both exist; A is declared last and so is destroyed
    // first.
    RemoveUser(*a->module, *b->module);
}

}  // namespace
