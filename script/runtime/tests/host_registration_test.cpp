// Host registration: the ZSI*REGISTER exports, what they refuse, the registry modules and
// their overflow, the default class, and registered names seen by compiled scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "script/core/symbol_records.h"
#include "script/runtime/objects/host_registration.h"
#include "script/runtime/tests/host_fixture.h"

namespace merok::script::testing {
namespace {

using HostRegistrationTest = HostTest;

// The first entry of a type list is the result and the arguments follow, so the argument count
// passed beside it is one less than the number of entries: 1 goes with kIntegerFunction, 0 with
// kStringFunction.
const ZSITYPEENTRY kIntegerFunction[] = {{1, 0}, {2, 0}};
const ZSITYPEENTRY kStringFunction[] = {{6, 0}};

// The two registrations at the top occupy the name Beep2, the name Widget and class id 7. The
// table then runs against that same session, so the duplicate cases depend on them having
// succeeded, hence the ASSERTs.
TEST_F(HostRegistrationTest, RefusalsAndDuplicates) {
    const std::int16_t one = 1;
    const std::string longName(41, 'N');
    ZSICLASSMETHOD ctor{"Create", kIntegerFunction, ZSI_METHOD_CONSTRUCTOR, 0, 1, 0, 0};
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so the session and the
        // long name are handed in as parameters.
        ZSISTATUS (*call)(ZSISESSION, const std::string&);
        ZSISTATUS want;
    };
    ASSERT_EQ(ZSIPROCREGISTER(session, "Beep2", nullptr, 9, ZSI_PROC_HOST, 1, kIntegerFunction), 0);
    ASSERT_EQ(ZSICLASSREGISTER(session, "Widget", 7, 0, 0, 0, 0, nullptr, 1, &ctor, 0, nullptr,
                               nullptr, 0),
              0);
    const Case cases[] = {
        {"constant named like a procedure",
         [](ZSISESSION s, const std::string&) {
             // The name differs from Beep2 in case alone, and the kinds differ too: constants and
             // procedures share one set of names, compared without case.
             std::int16_t v = 2;
             return ZSICONSTREGISTER(s, "beep2", 1, 2, &v);
         },
         ZSI_S_DUPLICATE},
        {"41-character name",
         [](ZSISESSION s, const std::string& n) { return ZSIVARREGISTER(s, n.c_str(), 1, 2); },
         ZSI_S_BADARG},
        {"null session",
         [](ZSISESSION, const std::string&) { return ZSIVARREGISTER(0, "V", 1, 2); }, ZSI_S_BADARG},
        {"null constant value",
         [](ZSISESSION s, const std::string&) { return ZSICONSTREGISTER(s, "K", 1, 2, nullptr); },
         ZSI_S_BADARG},
        {"constant of type 7",
         [](ZSISESSION s, const std::string&) {
             // The value pointer is valid here, so the refusal can come only from the type code.
             double d = 0;
             return ZSICONSTREGISTER(s, "K", 7, 2, &d);
         },
         ZSI_S_BADARG},
        {"variable of type 8",
         [](ZSISESSION s, const std::string&) { return ZSIVARREGISTER(s, "V", 8, 2); },
         ZSI_S_BADARG},
        {"library kind 2 with a String result",
         [](ZSISESSION s, const std::string&) {
             // The library is given and the argument count fits the list, which leaves the
             // combination of kind 2 and a String result as the reason for the refusal.
             return ZSIPROCREGISTER(s, "P", "LIBX", 0, 2, 0, kStringFunction);
         },
         ZSI_S_BADARG},
        {"library kind without a library",
         [](ZSISESSION s, const std::string&) {
             return ZSIPROCREGISTER(s, "P", nullptr, 0, 1, 0, kStringFunction);
         },
         ZSI_S_BADARG},
        {"procedure kind 5",
         [](ZSISESSION s, const std::string&) {
             return ZSIPROCREGISTER(s, "P", "LIBX", 0, 5, 0, kStringFunction);
         },
         ZSI_S_BADARG},
        {"unknown parent class",
         [](ZSISESSION s, const std::string&) {
             // Name and id 8 are both free, so the answer is about parent 99, which no class has
             // been registered under.
             return ZSICLASSREGISTER(s, "Sub1", 8, 99, 0, 0, 0, nullptr, 0, nullptr, 0, nullptr,
                                     nullptr, 0);
         },
         ZSI_S_NOTFOUND},
        {"class id twice",
         [](ZSISESSION s, const std::string&) {
             // Id 7 belongs to Widget while the name is new; the next case turns this round, with
             // a new id and a name that differs from Widget in case alone.
             return ZSICLASSREGISTER(s, "Other", 7, 0, 0, 0, 0, nullptr, 0, nullptr, 0, nullptr,
                                     nullptr, 0);
         },
         ZSI_S_DUPLICATE},
        {"class name twice",
         [](ZSISESSION s, const std::string&) {
             return ZSICLASSREGISTER(s, "WIDGET", 9, 0, 0, 0, 0, nullptr, 0, nullptr, 0, nullptr,
                                     nullptr, 0);
         },
         ZSI_S_DUPLICATE},
    };
    // The cases reuse the names K, V and P. A refused registration must leave nothing behind, or a
    // later case could answer ZSI_S_DUPLICATE instead of the status it wants.
    for (const Case& c : cases) EXPECT_EQ(c.call(session, longName), c.want) << c.what;
    // Still fine: a host procedure needs no library, a String constant may be empty.
    EXPECT_EQ(ZSICONSTREGISTER(session, "EMPTYTEXT", 0x806, 2, ""), 0);
    EXPECT_EQ(ZSICONSTREGISTER(session, "ONE", 1, 2, &one), 0);
    // The constructor row is kept by the class, not as a member named like it.
    ScriptModule& reg = Registry();
    // Registered names are looked up in upper case, whatever spelling the host used. Find answers
    // 0 for a missing name, and the result is an offset that the reads below build on, so 0 has to
    // stop the test.
    const std::uint16_t cls = Find(reg, "WIDGET", TableRef::Module(2));
    ASSERT_NE(cls, 0);
    EXPECT_EQ(Find(reg, "CREATE",
                   TableRef::InBlock(static_cast<std::uint16_t>(cls + hostclass::kMembers))),
              0);
    EXPECT_NE(reg.symbols.u16(cls + hostclass::kConstructor), 0);
}

// ZSI_CLASS_DEFAULT makes the class the default at registration. After that the default can be
// cleared with id 0 and set again by id without registering anew; an id that no class has, such as
// 4, is refused.
TEST_F(HostRegistrationTest, DefaultClass) {
    ASSERT_EQ(ZSICLASSREGISTER(session, "App", 3, 0, 0, ZSI_CLASS_DEFAULT, 0, nullptr, 0, nullptr,
                               0, nullptr, nullptr, 0),
              0);
    EXPECT_EQ(ZSIDEFAULTCLASSGET(session), 3);
    EXPECT_EQ(ZSIDEFAULTCLASSSET(session, 0), 0);
    EXPECT_EQ(ZSIDEFAULTCLASSGET(session), 0);
    EXPECT_EQ(ZSIDEFAULTCLASSSET(session, 4), ZSI_S_NORESOURCE);
    EXPECT_EQ(ZSIDEFAULTCLASSSET(0, 3), ZSI_S_BADARG);
    EXPECT_EQ(ZSIDEFAULTCLASSSET(session, 3), 0);
    EXPECT_EQ(ZSIDEFAULTCLASSGET(session), 3);
    ScriptModule& reg = Registry();
    // The default is kept as a host class id but resolves to a symbol: for the registry module it
    // must be the very record found under the name APP.
    EXPECT_EQ(GetDefaultClassSymbol(*s, reg), Find(reg, "APP", TableRef::Module(2)));
}

TEST_F(HostRegistrationTest, RecordsOfAClass) {
    // 0x8209 in the result entry, with 0 beside it, stands for the class being registered, which
    // has no symbol yet when the host fills in this table.
    const ZSITYPEENTRY self[] = {{0x8209, 0}, {2, 0}};
    const ZSICLASSPROPERTY props[] = {{"Caption", 0, 6, 0, 11}, {"Parent", 0, 0x8209, 0, 12}};
    const ZSICLASSMETHOD methods[] = {{"Clone", self, 0, 0, 1, 1, 21},
                                      {"Move", kIntegerFunction, 0, 0, 1, 0, 0}};
    // Event argument lists have no result entry, unlike those of methods: one argument means one
    // entry, and an event without arguments passes a null list.
    const ZSITYPEENTRY clickArgs[] = {{1, 0}};
    const ZSICLASSEVENT events[] = {{"Click", 1, 1, clickArgs}, {"Close", 2, 0, nullptr}};
    ASSERT_EQ(ZSICLASSREGISTER(session, "Form", 5, 0, 77, ZSI_CLASS_FLAG1, 2, props, 2, methods, 2,
                               events, nullptr, 0),
              0);
    ScriptModule& m = Registry();
    const std::uint16_t cls = Find(m, "FORM", TableRef::Module(2));
    ASSERT_NE(cls, 0);
    // The flags are compared as a whole, so a stray bit fails the test as surely as a missing one.
    // The 0x04 comes from ZSI_CLASS_FLAG1.
    EXPECT_EQ(SymbolFlags(m, cls), kFlPublic | 0x04);
    EXPECT_EQ(m.symbols.u32(cls + hostclass::kClassValue), 77u);
    EXPECT_EQ(m.symbols.u16(cls + hostclass::kClassId), 5);
    // The member table lies inside the class record, so it is addressed by the record's offset
    // plus kMembers, not by a module table number.
    const TableRef members =
        TableRef::InBlock(static_cast<std::uint16_t>(cls + hostclass::kMembers));
    const std::uint16_t clone = Find(m, "CLONE", members), move = Find(m, "MOVE", members);
    const std::uint16_t parent = Find(m, "PARENT", members);
    ASSERT_TRUE(clone && move && parent);
    // A method of the class itself names the class by its symbol; through code 49 it is a host
    // call; the other is bound by name.
    EXPECT_EQ(m.symbols.u16(clone + sym::kTypeList), 0x0209);
    // The host's entry {0x8209, 0} has become the pair 0x0209 and the class symbol: the high bit
    // is gone and the second word now points to the record.
    EXPECT_EQ(m.symbols.u16(clone + sym::kTypeList + 2), cls);
    EXPECT_EQ(SymbolFlags(m, clone) & (kProcHost | kProcViaControl), kProcHost | kProcViaControl);
    // For a method called through the host this field holds the number from the end of its row, 21
    // for Clone.
    EXPECT_EQ(m.symbols.u16(clone + sym::kAliasName), 21);
    EXPECT_EQ(SymbolFlags(m, move) & (kProcViaControl | kProcByNumber), 0);
    // The property keeps the class by its host id, 5, where the method's type list above keeps the
    // symbol.
    EXPECT_EQ(m.symbols.u16(parent + hostprop::kSecond), 5);
    // Events keep the table's order.
    const std::uint16_t first = m.symbols.u16(cls + hostclass::kEvents);
    // Events form a chain: the word at offset 0 of a record leads to the next one, and the word at
    // offset 2 is the name. Click must come first and lead to Close.
    EXPECT_EQ(NameText(m, m.symbols.u16(first + 2u)), "CLICK");
    EXPECT_EQ(m.symbols.u16(first + 6u), 1);
    EXPECT_EQ(NameText(m, m.symbols.u16(m.symbols.u16(first) + 2u)), "CLOSE");
    // The class id table knows it.
    const ClassIdEntry* e = s->class_ids.lookup(5);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->classSymbol, cls);
    // This name is a handle in the session's string pool, while the names in the symbol records
    // belong to the module, so the two are read through different calls.
    EXPECT_EQ(s->strings.View(e->name), "FORM");
}

TEST_F(HostRegistrationTest, CompiledScriptsSeeRegisteredConstants) {
    // The type code tells how the value pointer is read, so each variable must match its code: 1 a
    // 16-bit integer, 4 a double, 6 a text with a length, 0x806 a zero-terminated text.
    const std::int16_t answer = 42;
    const double half = 0.5;
    const ZSICONSTTEXT greeting{"hello there", 5};
    ASSERT_EQ(ZSICONSTREGISTER(session, "Answer", 1, ZSI_REG_PUBLIC, &answer), 0);
    ASSERT_EQ(ZSICONSTREGISTER(session, "Half", 4, ZSI_REG_PUBLIC, &half), 0);
    ASSERT_EQ(ZSICONSTREGISTER(session, "Greeting", 6, ZSI_REG_PUBLIC, &greeting), 0);
    ASSERT_EQ(ZSICONSTREGISTER(session, "Nothing2", 0x806, ZSI_REG_PUBLIC, ""), 0);
    // Print puts a space before a positive number in place of its sign and another after it, and
    // the semicolon adds nothing: 42 + 1 gives " 43 ", 0.5 gives " .5 ".
    EXPECT_EQ(RunProgram("Sub Main\n  Print Answer + 1; Half\nEnd Sub\n"), " 43  .5 \n");
    // String constants keep their text (only the given length) in the registry's name pool.
    ScriptModule& reg = Registry();
    for (auto [name, text] : {std::pair{"GREETING", "hello"}, std::pair{"NOTHING2", ""}}) {
        const std::uint16_t k = Find(reg, name);
        ASSERT_NE(k, 0) << name;
        // The byte 10 past the start of the value is its type tag. Both ways of passing a text, 6
        // and 0x806, end up as VtString with a name handle in the first word.
        EXPECT_EQ(reg.symbols.u8(k + sym::kConstValue + 10), VtString);
        EXPECT_EQ(NameText(reg, reg.symbols.u16(k + sym::kConstValue)), text);
    }
}

TEST_F(HostRegistrationTest, AFullRegistryOverflowsIntoTheNextOne) {
    ScriptModule* first = s->registration_target;
    std::int32_t n = 0;
    char name[16];
    // The loop ends when registration moves on to another module. The limit of 10000 keeps it from
    // running on if that never happens, and the ASSERT after it tells the two endings apart.
    while (s->registration_target == first && n < 10000) {
        std::snprintf(name, sizeof name, "K%d", n);
        // Each constant has its own number as its value, so K0 is 0 and K1 is 1, which the script
        // at the end prints.
        ASSERT_EQ(ZSICONSTREGISTER(session, name, 2, ZSI_REG_PUBLIC, &n), 0) << n;
        ++n;
    }
    ASSERT_NE(s->registration_target, first);
    EXPECT_EQ(s->registration_target->Name(), "REGISTRY_1");
    // The constant that did not fit is in the new module, later ones follow it there.
    std::snprintf(name, sizeof name, "K%d", n - 1);
    // n was already increased after the last registration, so K(n-1) is the constant that caused
    // the move. It must be in the new module and must not have left a record in the old one.
    EXPECT_NE(Find(*s->registration_target, name), 0);
    EXPECT_EQ(Find(*first, name), 0);
    const std::int32_t last = n;
    ASSERT_EQ(ZSICONSTREGISTER(session, "LATEST", 2, ZSI_REG_PUBLIC, &last), 0);
    EXPECT_NE(Find(*s->registration_target, "LATEST"), 0);
    // Both registries are seen by scripts, and a name of the first one is still taken.
    EXPECT_EQ(ZSICONSTREGISTER(session, "K0", 2, ZSI_REG_PUBLIC, &n), ZSI_S_DUPLICATE);
    // K0 and K1 come from the first registry and Latest from the second, so one script reaches
    // both.
    EXPECT_EQ(RunProgram("Sub Main\n  Print K0; K1; Latest\nEnd Sub\n"),
              " 0  1  " + std::to_string(last) + " \n");
}

}  // namespace
}  // namespace merok::script::testing
