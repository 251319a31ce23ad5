// Class member lookup: product classes through the class-id table (members copied into the
// using module), CLASSes of used modules through member references, events and the check of
// their handlers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "script/compiler/class_members.h"
#include "script/compiler/tests/decl_harness.h"
#include "script/compiler/tests/product_class_fixture.h"
#include "script/core/linker.h"
#include "script/core/values/run_error.h"

namespace {

using namespace decl_test;

// SymbolTableView takes a mutable module, so the const is cast away here; the helper itself just
// asks the view for its count.
std::uint16_t Count(const ScriptModule& m, TableRef t) {
    return SymbolTableView(const_cast<ScriptModule&>(m), t).count();
}

// A registry module with CONTROL (5) <- BUTTON (7), and OTHER (8).
struct Registry {
    // Declared before r so that it is destroyed after the module, whose session pointer refers to
    // it.
    ScriptSession session;
    std::unique_ptr<Compiled> r = Compile("", {}, "R");
    // Bound to the module that r owns, so r has to stay above this member in the declaration
    // order.
    ScriptModule& m = *r->module;
    std::uint16_t control = 0, button = 0, other = 0, pressed = 0;
    // CONTROL is registered before BUTTON because BUTTON takes both its parent's id, 5, and the
    // parent's symbol offset. Property, method and event ids are chosen to differ within BUTTON,
    // so a test can tell from the number alone which record was found.
    Registry() {
        m.session = &session;
        control = AddProductClass(session, m, "CONTROL", 5);
        AddProperty(m, control, "VISIBLE", kDtInteger, 1);
        button = AddProductClass(session, m, "BUTTON", 7, 5, control);
        AddProperty(m, button, "CAPTION", kDtString, 3);
        // The property's type is an object of BUTTON itself, given as a symbol offset of this
        // module. A copy of it in another module must therefore name that module's own BUTTON.
        AddProperty(m, button, "OWNER", kTwHostClass | kDtNamed, 4, button);
        AddMethod(m, button, "CLICK", 1, {kDtNoResult, kDtInteger});
        pressed = AddEvent(m, button, "PRESSED", 4, 2, {kDtInteger, kDtString});
        AddEvent(m, button, "CLOSED", 9, 0, {});
        other = AddProductClass(session, m, "OTHER", 8);
    }
    // Makes an empty module that shares nothing with the registry module but the session, so
    // product classes are reached through the session alone. The module keeps a pointer to the
    // session, so the Registry must outlive it.
    std::unique_ptr<Compiled> User(const char* name = "A") {
        auto a = Compile("", {}, name);
        a->module->session = &session;
        return a;
    }
};

TEST(ClassMembers, ProductClassCopyHoldsNoOffsetsOfTheDefiningModule) {
    Registry reg;
    auto a = reg.User();
    ScriptModule& am = *a->module;
    // Importing BUTTON brings its parent CONTROL along; the parent check below looks for CONTROL
    // in this module's own table.
    const std::uint16_t copy = ImportSymbol(am, reg.m, reg.button);
    EXPECT_EQ(Find(am, TableRef::Module(2), "BUTTON"), copy);
    EXPECT_EQ(ImportSymbol(am, reg.m, reg.button), copy) << "imported once";
    EXPECT_EQ(SymbolKind(am, copy), kSymHostClass);
    EXPECT_EQ(SymbolFlags(am, copy) & kFlPublic, 0);
    EXPECT_EQ(am.symbols.u16(copy + hostclass::kClassId), 7);
    EXPECT_EQ(am.symbols.u16(copy + hostclass::kParentId), 5);
    EXPECT_EQ(am.symbols.u16(copy + hostclass::kParentSymbol),
              Find(am, TableRef::Module(2), "CONTROL"));
    // The constructor and library entry are expected to be 0 because an offset taken over from the
    // registry module would point at something unrelated here.
    EXPECT_EQ(am.symbols.u16(copy + hostclass::kConstructor), 0);
    EXPECT_EQ(am.symbols.u16(copy + hostclass::kLibraryEntry), 0);
    EXPECT_EQ(Count(am, Members(copy)), 0) << "members come in as they are looked up";

    // The events, in order, with names of this module's pool.
    std::uint16_t rec = 0;
    // FindClassEvent returns the event's id and stores the offset of its record in rec. PRESSED
    // was added first, so its record is also the one the class's event list starts with.
    EXPECT_EQ(FindClassEvent(copy, "PRESSED", rec, am), 4);
    EXPECT_EQ(am.symbols.u16(copy + hostclass::kEvents), rec);
    EXPECT_EQ(NameAt(am.names, am.symbols.u16(rec + sym::kEventName)), "PRESSED");
    EXPECT_EQ(am.symbols.u16(rec + sym::kEventWordCount), 2);
    // The parameter types are stored as 16-bit words, so the second one, STRING, lies 2 bytes
    // after the first.
    EXPECT_EQ(am.symbols.u16(rec + sym::kEventTypes + 2), kDtString);
    EXPECT_EQ(FindClassEvent(copy, "CLOSED", rec, am), 9);
    // A member that is no event, such as the method CLICK, gets the same -1 as a name the class
    // lacks.
    EXPECT_EQ(FindClassEvent(copy, "CLICK", rec, am), -1);
    EXPECT_EQ(FindClassEvent(copy, "NOWHERE", rec, am), -1);
}

// The cases share one using module and build on each other: a look-up with import set leaves a
// copy behind that later look-ups find. Their order is part of the test.
TEST(ClassMembers, ProductMembersAreFoundByClassIdAndParents) {
    Registry reg;
    auto a = reg.User();
    ScriptModule& am = *a->module;
    const std::uint16_t copy = ImportSymbol(am, reg.m, reg.button);
    struct Case {
        const char* name;
        bool import;
        // A look-up without import can still be answered here if an earlier case has already
        // copied the member.
        bool inUser;  // answered in the using module
        std::uint8_t kind;
    };
    // VISIBLE shows the full path: the first look-up is answered by the registry module, the
    // second copies the property, and the third finds that copy although import is false.
    const Case cases[] = {
        {"CAPTION", true, true, kSymHostProperty},
        {"CAPTION", true, true, kSymHostProperty},  // the second look-up finds the copy
        {"CLICK", false, false, kSymHostMethod},
        {"CLICK", true, true, kSymHostMethod},
        {"VISIBLE", false, false, kSymHostProperty},  // a member of the parent class
        {"VISIBLE", true, true, kSymHostProperty},
        {"VISIBLE", false, true, kSymHostProperty},  // now known here
        {"NOWHERE", true, false, 0},
    };
    for (const Case& c : cases) {
        const ClassSymbol hit = FindClassMember(copy, c.name, c.import, am);
        if (c.kind == 0) {
            EXPECT_FALSE(hit) << c.name;
            continue;
        }
        ASSERT_TRUE(hit) << c.name;
        // A symbol offset means something only together with its module, so the module of the hit
        // is checked before the offset is used to read kind and flags.
        EXPECT_EQ(hit.module, c.inUser ? &am : &reg.m) << c.name;
        EXPECT_EQ(SymbolKind(*hit.module, hit.symbol), c.kind) << c.name;
        // Members stay public in the copy, unlike the class symbol itself, which loses the flag on
        // import.
        EXPECT_NE(SymbolFlags(*hit.module, hit.symbol) & kFlPublic, 0) << c.name;
    }
    EXPECT_EQ(Count(am, Members(copy)), 2) << "CAPTION and CLICK, each copied once";
    const std::uint16_t control = Find(am, TableRef::Module(2), "CONTROL");
    EXPECT_EQ(Count(am, Members(control)), 1) << "VISIBLE went to the parent's copy";

    // A property whose type is an object of the class names this module's copy.
    const ClassSymbol owner = FindClassMember(copy, "OWNER", true, am);
    ASSERT_TRUE(owner);
    // In the registry module this word held reg.button; the import has to replace it with the
    // offset of the local class.
    EXPECT_EQ(am.symbols.u16(owner.symbol + hostprop::kSecond), copy);
    EXPECT_EQ(am.symbols.u16(owner.symbol + hostprop::kId), 4);
}

TEST(ClassMembers, FindClassByIdPrefersTheAskingModulesRecord) {
    Registry reg;
    auto a = reg.User();
    ScriptModule& am = *a->module;
    // With no local record of class 7 yet, the answer comes from the module that registered the
    // class.
    const ClassSymbol before = FindClassById(7, am);
    EXPECT_EQ(before.module, &reg.m);
    EXPECT_EQ(before.symbol, reg.button);
    const std::uint16_t copy = ImportSymbol(am, reg.m, reg.button);
    const ClassSymbol after = FindClassById(7, am);
    EXPECT_EQ(after.module, &am);
    EXPECT_EQ(after.symbol, copy);
    // The import into the other module leaves the registry's own answer as it was.
    EXPECT_EQ(FindClassById(7, reg.m).symbol, reg.button);
    // Both an id of 0 and an id nobody registered give an empty result rather than an error.
    EXPECT_FALSE(FindClassById(0, am));
    EXPECT_FALSE(FindClassById(99, am));
}

// X has id 20 and parent 21, Y has id 21 and parent 20. A search for a missing name would go 20,
// 21, 20 and so on, so the look-up must notice the loop; the test passes just by getting an
// answer.
TEST(ClassMembers, ProductParentCycleEnds) {
    Registry reg;
    const std::uint16_t x = AddProductClass(reg.session, reg.m, "X", 20, 21);
    AddProductClass(reg.session, reg.m, "Y", 21, 20);
    EXPECT_FALSE(FindClassMember(x, "NOWHERE", false, reg.m));
}

// Root and Derived give one inherited variable, one inherited sub, one public variable of
// Derived's own and one that is not public. Names are looked up in upper case below, whatever
// their spelling here.
const char* kClasses =
    "PUBLIC CLASS Root\n  PUBLIC x AS INTEGER\n  PUBLIC SUB m(a AS LONG)\n  END SUB\nEND CLASS\n"
    "PUBLIC CLASS Derived AS Root\n  DIM hidden\n  PUBLIC y AS STRING\nEND CLASS\n";

TEST(ClassMembers, MembersOfImportedClassesBecomeMemberReferences) {
    auto b = Compile(kClasses, {}, "B");
    ASSERT_TRUE(b->reports.empty()) << parser_test::ReportsText(b->reports);
    auto a = Compile("CLASS Mine\nEND CLASS\n", {}, "A");
    ScriptModule& am = *a->module;
    ScriptModule& bm = *b->module;
    const std::uint16_t derived = ImportSymbol(am, bm, Find(bm, TableRef::Module(2), "DERIVED"));
    // Importing DERIVED also makes a reference for its parent, and the two are linked inside this
    // module. Such references are found in table 3, while MINE, declared here, is in table 2.
    const std::uint16_t root = am.symbols.u16(derived + sym::kParentClass);
    ASSERT_EQ(root, Find(am, TableRef::Module(3), "ROOT"));
    struct Case {
        const char* name;
        const char* definedIn;  // class of B that declares it
        std::uint16_t owner;
        bool isPublic;
        std::uint8_t kind;
    };
    // Each look-up starts at DERIVED, but the reference must belong to the class that declares the
    // member: X and M go to ROOT. HIDDEN is found as well, with its missing public flag carried
    // over, so refusing access is left to the caller.
    const Case cases[] = {
        {"Y", "DERIVED", derived, true, kSymVariable},
        {"HIDDEN", "DERIVED", derived, false, kSymVariable},
        {"X", "ROOT", root, true, kSymVariable},
        {"M", "ROOT", root, true, kSymSub},
    };
    for (const Case& c : cases) {
        const std::uint16_t ref = FindMemberOfImportedClass(derived, c.name, am);
        ASSERT_NE(ref, 0) << c.name;
        EXPECT_EQ(FindMemberOfImportedClass(derived, c.name, am), ref) << c.name << ": made once";
        EXPECT_EQ(SymbolKind(am, ref), c.kind) << c.name;
        EXPECT_EQ(SymbolFlags(am, ref) & (kSymFlagReference | kFlMemberRef),
                  kSymFlagReference | kFlMemberRef);
        EXPECT_EQ((SymbolFlags(am, ref) & kFlPublic) != 0, c.isPublic) << c.name;
        // The word 4 bytes before a member reference holds the offset of the owning class
        // reference, and the word 2 bytes before it holds the binding, 0 when unbound.
        EXPECT_EQ(am.symbols.u16(ref - 4u), c.owner) << c.name;
        const std::uint16_t cls = Find(bm, TableRef::Module(2), c.definedIn);
        const std::uint16_t def = Find(bm, TableRef::InBlock(cls + sym::kMemberTable), c.name);
        // Dropping the binding makes ResolveExternalName find the definition again by owner and
        // name, which is what the next check compares with B's own table.
        am.symbols.set_u16(ref - 2u, 0);
        ScriptModule* found = nullptr;
        EXPECT_EQ(ResolveExternalName(ref, found, am), def) << c.name;
        EXPECT_EQ(found, &bm);
    }
    EXPECT_EQ(FindMemberOfImportedClass(derived, "NOWHERE", am), 0);

    // A class of this module whose parent is the imported class finds the same references.
    const std::uint16_t mine = Find(am, TableRef::Module(2), "MINE");
    // MINE was compiled before DERIVED was imported, so its parent is set by hand instead of by an
    // AS clause.
    am.symbols.set_u16(mine + sym::kParentClass, derived);
    const ClassSymbol x = FindClassMember(mine, "X", true, am);
    EXPECT_EQ(x.module, &am);
    EXPECT_EQ(x.symbol, FindMemberOfImportedClass(derived, "X", am));
}

// The second version of B gives each reference its own outcome: X changes from INTEGER to LONG and
// no longer matches, Y is gone, and M is unchanged and binds again.
TEST(ClassMembers, MemberReferencesRebindAfterTheClassModuleChanges) {
    auto b = Compile(kClasses, {}, "B");
    auto a = Compile("", {}, "A");
    ScriptModule& am = *a->module;
    const std::uint16_t derived =
        ImportSymbol(am, *b->module, Find(*b->module, TableRef::Module(2), "DERIVED"));
    const std::uint16_t x = FindMemberOfImportedClass(derived, "X", am);
    const std::uint16_t y = FindMemberOfImportedClass(derived, "Y", am);
    const std::uint16_t m = FindMemberOfImportedClass(derived, "M", am);
    DropUsers(*b->module);
    EXPECT_EQ(am.symbols.u16(y - 2u), 0) << "unloading the class's module unbinds its members";

    auto b2 = Compile(
        "PUBLIC CLASS Root\n  PUBLIC x AS LONG\n  PUBLIC SUB m(a AS LONG)\n  END SUB\nEND CLASS\n"
        "PUBLIC CLASS Derived AS Root\nEND CLASS\n",
        {}, "B");
    // The new module has the same name, B, but the using module must be linked to it before its
    // references can be resolved there.
    AddUseLink(*b2->module, am);
    ScriptModule* found = nullptr;
    EXPECT_EQ(RunErrorOf([&] { ResolveExternalName(x, found, am); }), kErrExternalMismatch);
    EXPECT_EQ(RunErrorOf([&] { ResolveExternalName(y, found, am); }), kErrExternalNotFound);
    EXPECT_EQ(RunErrorOf([&] { ResolveExternalName(m, found, am); }), 0);
    EXPECT_EQ(found, b2->module.get());
    // A damaged owner offset is an error, not a read.
    am.symbols.set_u16(m - 4u, 0xFFF0);
    // The successful call above bound M again, so the binding is cleared too; otherwise the bad
    // owner offset might not be looked at.
    am.symbols.set_u16(m - 2u, 0);
    EXPECT_EQ(RunErrorOf([&] { ResolveExternalName(m, found, am); }), kErrInternal);
}

TEST(ClassMembers, EventHandlerSignatures) {
    struct Case {
        const char* handler;
        std::uint16_t expected;
    };
    // PRESSED passes an INTEGER and a STRING, and the source object comes in front of them, so a
    // handler needs three parameters. Two or four give 42; three with a type that does not fit
    // give 167, also when src has no type or names another class. BYVAL on x makes no difference
    // to a SUB.
    const Case cases[] = {
        {"SUB h(src AS Button, x AS INTEGER, s AS STRING)\nEND SUB\n", 0},
        {"SUB h(src AS Button, BYVAL x AS INTEGER, s AS STRING)\nEND SUB\n", 0},
        {"SUB h(src AS Button, x AS INTEGER)\nEND SUB\n", 42},
        {"SUB h(src AS Button, x AS INTEGER, s AS STRING, extra)\nEND SUB\n", 42},
        {"SUB h(src AS Button, x AS LONG, s AS STRING)\nEND SUB\n", 167},
        {"SUB h(src AS Other, x AS INTEGER, s AS STRING)\nEND SUB\n", 167},
        {"SUB h(src, x AS INTEGER, s AS STRING)\nEND SUB\n", 167},
        {"DECLARE SUB h LIB \"u\" (src AS Button, BYVAL x AS INTEGER, s AS STRING)\n", 0},
        {"DECLARE SUB h LIB \"u\" (src AS Button, x AS INTEGER, s AS LONG)\n", 167},
    };
    for (const Case& c : cases) {
        // A new session for each case, because the ids 7 and 8 are registered again every time.
        ScriptSession session;
        std::uint16_t button = 0, event = 0;
        // The classes must exist before the text is compiled, since the handlers name Button and
        // Other as parameter types.
        auto a = Compile(c.handler, {}, "A", [&](ScriptModule& m) {
            m.session = &session;
            button = AddProductClass(session, m, "BUTTON", 7);
            event = AddEvent(m, button, "PRESSED", 4, 2, {kDtInteger, kDtString});
            AddProductClass(session, m, "OTHER", 8);
        });
        ASSERT_TRUE(a->reports.empty()) << c.handler << parser_test::ReportsText(a->reports);
        ScriptModule& am = *a->module;
        const std::uint16_t h = Find(am, TableRef::Module(0), "H");
        ASSERT_NE(h, 0) << c.handler;
        ClassSymbol resolved;
        // The resolved symbol is filled in even when the signature is refused, as the check after
        // this one requires for every case.
        EXPECT_EQ(CheckEventHandler({&am, button}, {&am, h}, event, resolved), c.expected)
            << c.handler;
        EXPECT_EQ(resolved.symbol, h);
    }
}

// Global because the client procedure is a plain function without a pointer to the test's own
// data.
std::vector<std::string> g_uses;

// Turns each member-use event into one line: code in hex, procedure or a dash when there is none,
// object, class id and member id. Other events are answered with 0 and leave no line.
std::uint16_t RecordUse(ZSISESSION, std::uint16_t event, std::uintptr_t a1, std::uintptr_t) {
    if (event != ZSI_EVENT_MEMBER_USE) return 0;
    const auto* u = reinterpret_cast<const ZSIMEMBERUSE*>(a1);
    char buf[128];
    std::snprintf(buf, sizeof buf, "%04x %s %s %u %u", u->code, u->procedure ? u->procedure : "-",
                  u->object, u->class_id, u->member_id);
    g_uses.push_back(buf);
    return 1;  // not looked at
}

TEST(ClassMembers, ProductMemberUseIsReportedToTheHost) {
    ScriptSession session;
    session.client = RecordUse;
    std::uint16_t caption = 0, click = 0;
    auto a = Compile("DIM b AS Button\nDIM n\nSUB s\nEND SUB\n", {}, "A", [&](ScriptModule& m) {
        m.session = &session;
        const std::uint16_t button = AddProductClass(session, m, "BUTTON", 7);
        caption = AddProperty(m, button, "CAPTION", kDtString, 3);
        click = AddMethod(m, button, "CLICK", 0, {kDtNoResult});
        // For a product method the alias-name word carries the method id, which is why CLICK is
        // reported as member 12.
        m.symbols.set_u16(click + sym::kAliasName, 12);  // its method id
    });
    ASSERT_TRUE(a->reports.empty()) << parser_test::ReportsText(a->reports);
    ScriptModule& am = *a->module;
    const std::uint16_t b = Find(am, TableRef::Module(0), "B");
    const std::uint16_t s = Find(am, TableRef::Module(0), "S");
    struct Case {
        std::uint16_t procedure, object;
        const char* bracketed;
        std::uint16_t member;
        bool notValue;
        const char* sent;
    };
    // The code is a sum of parts: 1 for a property, 2 for a method, 0 without a member, 0x10 when
    // the object is given in brackets, 0x1000 when notValue is set. The bracketed Form1 with
    // CAPTION thus gives 0011, and CLICK with notValue gives 1002. A bracketed name and the
    // untyped N have no known class and report class id 0.
    const Case cases[] = {
        {0, b, "", caption, false, "0001 - B 7 3"},
        {s, b, "", caption, true, "1001 S B 7 3"},
        {s, b, "", click, true, "1002 S B 7 12"},
        {0, b, "", 0, false, "0000 - B 7 0"},
        {s, 0, "Form1", caption, false, "0011 S Form1 0 3"},
        {0, Find(am, TableRef::Module(0), "N"), "", 0, false, "0000 - N 0 0"},
    };
    am.state_flags |= kModReportMemberUse;
    for (const Case& c : cases) {
        g_uses.clear();
        ReportProductMemberUse(c.procedure, c.object, c.bracketed, c.member, c.notValue, am);
        EXPECT_EQ(g_uses, std::vector<std::string>{c.sent});
    }
    // Only for a module compiled with that option.
    am.state_flags &= static_cast<std::uint16_t>(~kModReportMemberUse);
    // Emptied first, or the line left by the last case would look like a report made with the
    // option off.
    g_uses.clear();
    ReportProductMemberUse(0, b, "", caption, false, am);
    EXPECT_TRUE(g_uses.empty());
}

}  // namespace
