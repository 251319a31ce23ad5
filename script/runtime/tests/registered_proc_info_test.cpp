// ZSIMODULEPROCINFO of registered, declared and host-class procedures: their entries come
// from the compact type list, in which an entry may take two words.
#include <gtest/gtest.h>

#include <vector>

#include "script/runtime/objects/host_registration.h"
#include "script/runtime/tests/host_fixture.h"

// Entries compare by their two words (found by the vector's comparison through the type's
// namespace).
static bool operator==(const ZSITYPEENTRY& a, const ZSITYPEENTRY& b) {
    return a.type == b.type && a.second == b.second;
}

namespace merok::script::testing {
namespace {

using RegisteredProcInfoTest = HostTest;

// Copies the entries up to and including the one with two zero words that ends the list, so the
// expected lists below end with {0, 0} too.
std::vector<ZSITYPEENTRY> Entries(const ZSIPROCINFO& info) {
    std::vector<ZSITYPEENTRY> out;
    for (const ZSITYPEENTRY& e : info.types) {
        out.push_back(e);
        if (e.type == 0 && e.second == 0) break;
    }
    return out;
}

// Takes the same query through three sources of a procedure: one registered alone, one that is a
// method of a class, and one declared in compiled source.
TEST_F(RegisteredProcInfoTest, EntriesOfTwoWordsAreOneArgument) {
    static const ZSITYPEENTRY area[] = {
        {2, 0}, {0x8209, 0}, {1, 0}};  // a Gadget argument (id 0: this class)
    static const ZSICLASSMETHOD methods[] = {{"Area", area, 0, 0, 2, 1, 5}};
    ASSERT_EQ(ZSICLASSREGISTER(session, "Gadget", 40, 0, 0, 0, 0, nullptr, 1, methods, 0, nullptr,
                               nullptr, 0),
              0);
    // Outside a class there is no own class to refer to, so the argument names Gadget by its
    // registered id, 40.
    const ZSITYPEENTRY place[] = {{2, 0}, {0x8209, 40}, {1, 0}};
    ASSERT_EQ(ZSIPROCREGISTER(session, "Place", nullptr, 7, ZSI_PROC_HOST, 2, place), 0);
    ZSIMODULE decls = 0;
    // The named library need not exist: the declaration is compiled and queried, and the function
    // is not called.
    const std::string text =
        "Type Pt\n  x As Long\nEnd Type\n"
        "Declare Function Near Lib \"nosuchlibrary\" (p As Pt, ByVal n As Integer) As Long\n";
    ASSERT_EQ(Compile(text, "DECLS", decls), 0);
    ScriptModule& d = *ModuleOf(*s, decls);
    const std::uint16_t gadget = Find(Registry(), "GADGET", TableRef::Module(2));
    const std::uint16_t method =
        Find(Registry(), "AREA",
             TableRef::InBlock(static_cast<std::uint16_t>(gadget + hostclass::kMembers)));
    struct Case {
        const char* what;
        ScriptModule* module;
        std::uint16_t symbol;
        std::uint16_t count;
        std::uint8_t kind;  // high byte of the kind word
        std::vector<ZSITYPEENTRY> entries;
    };
    // Each count is 3: the entry with a second word counts once and the closing zero entry is left
    // out. For a host object the second word is the class id, with the method's 0 replaced by 40;
    // for Pt it is the symbol of the TYPE in DECLS.
    const Case cases[] = {
        {"a host procedure with a host object argument",
         &Registry(),
         Find(Registry(), "PLACE"),
         3,
         9,
         {{2, 0}, {0x8209, 40}, {1, 0}, {0, 0}}},
        {"a method whose argument is of its own class",
         &Registry(),
         method,
         3,
         5,
         {{2, 0}, {0x8209, 40}, {1, 0}, {0, 0}}},
        {"a declared function with a record argument",
         &d,
         Find(d, "NEAR"),
         3,
         9,
         {{2, 0}, {0x109, Find(d, "PT", TableRef::Module(2))}, {0x801, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        // Symbol 0 means the name was not found; stopping here keeps a failed lookup from looking
        // like a wrong answer of the query.
        ASSERT_NE(c.symbol, 0) << c.what;
        ZSIPROCINFO info{};
        ASSERT_EQ(ZSIMODULEPROCINFO(session, c.module->id(), c.symbol, &info), 0) << c.what;
        EXPECT_EQ(info.entry_count, c.count) << c.what;
        EXPECT_EQ(info.kind_word >> 8, c.kind) << c.what;
        EXPECT_EQ(Entries(info), c.entries) << c.what;
    }
}

}  // namespace
}  // namespace merok::script::testing
