/*
 * Tests module images directly, without compiling source: how the code, data and symbol blocks
 * grow, how code is emitted and patched, how symbol records are chained, and how modules find each
 * other's names. NewModule builds an empty image, and Declare then interns a name, reserves a
 * record, links it into a table and names it. The use-graph tests join such modules with
 * AddUseLink, used module first and user second, then search from one of them or destroy one and
 * look at what the others still hold. Records are addressed by 16-bit offsets into their block,
 * because a block can move when it grows.
 */
#include "script/core/module_image.h"
#include "script/compiler/tests/raised.h"
#include "script/core/symbol_table.h"
#include "script/core/use_graph.h"

#include <merok/bytes.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace merok::script;

namespace {

// Modules that are to see each other through USE or the visible list are made with the same lists.
// Callers declare the lists before the modules, so the lists are destroyed after them.
std::unique_ptr<ScriptModule> NewModule(const char* name, ModuleLists* lists = nullptr) {
    auto m = std::make_unique<ScriptModule>();
    InitModuleImage(nullptr, lists, kDefaultBlockSize, kDefaultBlockSize, kDefaultBlockSize, 0, *m);
    SetModuleName(*m, name);
    return m;
}

// Declares a bare symbol record of the given kind in a module table.
std::uint16_t Declare(ScriptModule& m, const char* name, std::uint8_t flags, int table = 0,
                      std::uint8_t kind = 8) {
    // The hash is that of the upper-cased name and picks the record's chain, so later lookups must
    // hash the upper-case spelling.
    std::uint16_t hash = 0;
    std::uint16_t name_off = InternNameUpper(name, &hash, m.names);
    std::uint16_t rec = ReserveSymbolSpace(12, m);
    AddSymbolRecord(m, rec, hash, kind, flags, TableRef::Module(table));
    SetSymbolName(m, rec, name_off);
    return rec;
}

}  // namespace

TEST(ModuleImage, FreshModule) {
    auto m = NewModule("a_very_long_module_name_that_goes_past_forty_chars");
    // The name is put in upper case and cut to 40 characters.
    EXPECT_EQ(m->Name(), "A_VERY_LONG_MODULE_NAME_THAT_GOES_PAST_F");
    // The first two bytes are taken from the start, so no record has offset 0 and 0 can stand for
    // "none".
    EXPECT_EQ(m->symbols.used, 2);
    EXPECT_EQ(m->code.capacity(), 1024);
    EXPECT_EQ(ReserveSymbolSpace(10, *m), 2);
    EXPECT_EQ(ReserveSymbolSpace(4, *m), 12);
    // The count goes up with each reservation: two were made above and no record was added to a
    // table.
    EXPECT_EQ(m->symbol_count, 2);
    EXPECT_EQ(ModuleById(m->id()), m.get());
}

TEST(ModuleImage, BlocksGrowByKilobyteUpToTheCap) {
    struct {
        const char* block;
        std::uint16_t error;
    } cases[] = {{"code", 184}, {"data", 185}, {"symbols", 186}};
    for (auto& c : cases) {
        auto m = NewModule("M");
        std::string b = c.block;
        auto reserve = [&](std::uint16_t n) {
            // Code is added one opcode byte at a time, so n bytes take n calls.
            if (b == "code") {
                for (std::uint16_t i = 0; i < n; ++i) EmitOpcode(0x5A, *m);
            } else if (b == "data") {
                // No alignment, so exactly n bytes are taken and the sums below hold.
                ReserveDataSpace(n, false, *m);
            } else {
                ReserveSymbolSpace(n, *m);
            }
        };
        ModuleBlock& blk = b == "code" ? m->code : b == "data" ? m->data : m->symbols;
        // Brings the block to 1025 bytes, one more than its first 1024, so it grows once. The
        // symbol block already has 2 bytes in use and gets 1023 more.
        reserve(static_cast<std::uint16_t>(1025 - blk.used));
        EXPECT_EQ(blk.capacity(), 2048) << b;
        EXPECT_EQ(blk.u8(2047), 0) << b << ": grown bytes read as 0";
        // The last growth step is a short one: from 64,512 bytes a full kilobyte would give
        // 65,536, so the capacity stops at 65,280.
        reserve(static_cast<std::uint16_t>(0xFF00 - blk.used));  // exactly up to 65,280
        EXPECT_EQ(blk.used, 0xFF00) << b;
        EXPECT_EQ(blk.capacity(), 0xFF00) << b;
        EXPECT_EQ(RaisedCode([&] { reserve(1); }), CompileError(c.error)) << b;
        // A refused reservation must leave the used size as it was.
        EXPECT_EQ(blk.used, 0xFF00) << b;
    }
}

TEST(ModuleImage, AWordAcrossTheCodeBlocksEndGrowsItOrIsRefusedWhole) {
    auto m = NewModule("M");
    while (m->code.used + 1u < m->code.capacity()) EmitOpcode(1, *m);
    // One byte is free here: used is 1023 of 1024. The word starts in that byte and ends in the
    // first byte of the grown part.
    const std::uint16_t cap = m->code.capacity();
    EXPECT_EQ(EmitWord(0xBEEF, *m), cap - 1);
    EXPECT_EQ(m->code.capacity(), cap + 1024);
    EXPECT_EQ(m->code.u16(cap - 1), 0xBEEF);
    while (m->code.used < 0xFF00 - 1) EmitOpcode(1, *m);
    EXPECT_EQ(RaisedCode([&] { EmitWord(2, *m); }), CompileError(184));
    // One byte was left below the cap and a word needs two. Neither half is written, so the single
    // opcode after it still fits.
    EXPECT_EQ(m->code.used, 0xFF00 - 1);
    EXPECT_EQ(EmitOpcode(3, *m), 0xFF00 - 1);
}

// Items of one or two bytes go to an even offset: 5 becomes 6, and 6 stays. From 5, items of three
// or four bytes skip to 8. Without align the item starts right at 5.
TEST(ModuleImage, DataAlignment) {
    struct {
        std::uint16_t used;
        std::uint16_t n;
        bool align;
        std::uint16_t at;
    } cases[] = {
        {5, 1, true, 6}, {5, 2, true, 6},  {6, 2, true, 6},  {5, 3, true, 8},
        {5, 4, true, 8}, {8, 16, true, 8}, {5, 3, false, 5}, {0, 4, true, 0},
    };
    for (auto& c : cases) {
        auto m = NewModule("M");
        m->data.used = c.used;
        EXPECT_EQ(ReserveDataSpace(c.n, c.align, *m), c.at) << c.used << "+" << c.n;
        // The skipped bytes count as used: 3 aligned bytes from 5 start at 8 and leave used at 11.
        EXPECT_EQ(m->data.used, c.at + c.n);
    }
}

TEST(ModuleImage, EmitAndPatch) {
    auto m = NewModule("M");
    EXPECT_EQ(EmitOpcode(7, *m), 0);
    EXPECT_EQ(EmitWord(0xBEEF, *m), 1);
    // Words are stored low byte first, and a patch returns the value it replaces.
    EXPECT_EQ(m->code.u8(1), 0xEF);
    EXPECT_EQ(m->code.u8(2), 0xBE);
    EXPECT_EQ(PatchCodeWord(1, 0x1234, *m), 0xBEEF);
    EXPECT_EQ(PatchCodeByte(0, 9, *m), 7);
    EXPECT_EQ(m->code.u16(1), 0x1234);
    // Only 3 bytes are emitted, so a word at 2 would reach byte 3, beyond the used part. Patches
    // are held to the used size, while reads may go up to the capacity: the next line fails
    // because byte 1024 is outside the block.
    EXPECT_THROW(PatchCodeWord(2, 0, *m), merok::ByteRangeError);
    EXPECT_THROW(m->code.u16(1023), merok::ByteRangeError);
}

TEST(SymbolTable, ChainsKeepHeadAndTail) {
    auto m = NewModule("M");
    TableRef t0 = TableRef::Module(0);
    SymbolTableView t(*m, t0);
    // "A" (0x41) and "N" (0x4E) share chain 0x41 % 13 == 0x4E % 13 == 0.
    std::uint16_t a = Declare(*m, "A", 0);
    std::uint16_t n = Declare(*m, "N", 0);
    std::uint16_t b = Declare(*m, "B", 0);
    EXPECT_EQ(t.count(), 3);
    // first and last follow the order of declaration over the whole table; head and tail belong to
    // one of its 13 chains.
    EXPECT_EQ(t.first(), a);
    EXPECT_EQ(t.last(), b);
    EXPECT_EQ(t.head(0), a);
    EXPECT_EQ(t.tail(0), n);
    EXPECT_EQ(FindSymbol(*m, HashName("N"), FindName("N", m->names), t0), n);
    // Removing the last record sets the tails to its predecessors.
    RemoveSymbolRecord(*m, n, HashName("N"), t0);
    EXPECT_EQ(t.tail(0), a);
    // The table's own order is mended as well as the hash chain: A now leads straight to B.
    EXPECT_EQ(SymbolNext(*m, a), b);
    // The name stays in the pool, so FindName still gives its offset; only the record is gone.
    EXPECT_EQ(FindSymbol(*m, HashName("N"), FindName("N", m->names), t0), 0);
    // Removing the only record of a chain leaves it empty.
    const int chain_b = HashName("B") % 13;
    RemoveSymbolRecord(*m, b, HashName("B"), t0);
    EXPECT_EQ(t.head(chain_b), 0);
    EXPECT_EQ(t.tail(chain_b), 0);
    EXPECT_EQ(t.last(), a);
    EXPECT_EQ(t.count(), 1);
    // Offset 0 is no record, so removing it changes nothing.
    RemoveSymbolRecord(*m, 0, 0, t0);
    EXPECT_EQ(t.count(), 1);
}

TEST(SymbolTable, TableInsideARecordFollowsTheMovingBlock) {
    auto m = NewModule("M");
    std::uint16_t proc = ReserveSymbolSpace(138, *m);  // a procedure with its local table at +12
    // The table is named by its offset in the symbol block, so the reference stays good when the
    // block moves; a pointer would not.
    TableRef locals = TableRef::InBlock(static_cast<std::uint16_t>(proc + 12));
    std::uint16_t first = ReserveSymbolSpace(12, *m);
    AddSymbolRecord(*m, first, 5, 3, 0, locals);
    ReserveSymbolSpace(3000, *m);  // the block moves
    std::uint16_t second = ReserveSymbolSpace(12, *m);
    // Hash 18 falls in the same chain as 5, since 18 % 13 is 5, so adding it has to find the
    // earlier record in the moved block.
    AddSymbolRecord(*m, second, 18, 3, 0, locals);
    SymbolTableView v(*m, locals);
    EXPECT_EQ(v.count(), 2);
    EXPECT_EQ(v.first(), first);
    EXPECT_EQ(v.last(), second);
    EXPECT_EQ(v.head(5), first);
    EXPECT_EQ(SymbolHashNext(*m, first), second);
}

// The lists are declared before the modules and so outlive them. Tests may reset a module early to
// see what its destruction does to the others.
class UseGraph : public ::testing::Test {
protected:
    ModuleLists lists;
    std::unique_ptr<ScriptModule> a = NewModule("A", &lists), b = NewModule("B", &lists),
                                  c = NewModule("C", &lists), d = NewModule("D", &lists);
};

TEST_F(UseGraph, PublicNamesThroughUseLists) {
    // A uses C and B (B is first in the list: new entries go to the front); both use D.
    AddUseLink(*c, *a);
    AddUseLink(*b, *a);
    AddUseLink(*d, *b);
    AddUseLink(*d, *c);
    std::uint16_t bx = Declare(*b, "X", kSymbolPublic);
    Declare(*c, "X", kSymbolPublic);
    Declare(*a, "Y", 0);  // private: passed over
    Declare(*c, "Y", kSymbolPublic);
    std::uint16_t dz = Declare(*d, "Z", kSymbolPublic);
    Declare(*d, "T", kSymbolPublic, 2, 10);

    struct {
        const char* name;
        std::uint16_t flags;
        ScriptModule* in;
    } cases[] = {
        {"X", kSearchSelf | kSearchUses, b.get()},  // first path in list order
        {"Y", kSearchSelf | kSearchUses, c.get()},
        {"Y", kSearchSelf, nullptr},
        {"Z", kSearchSelf | kSearchUses, d.get()},
        {"Z", kSearchSelf, nullptr},
        {"T", kSearchSelf | kSearchUses, nullptr},  // types are in table 2
        {"T", kSearchSelf | kSearchUses | kSearchTypes, d.get()},
        {"NOWHERE", kSearchSelf | kSearchUses, nullptr},
    };
    for (auto& cs : cases) {
        // Starts as null, so that a miss cannot show the module found by the case before.
        ScriptModule* in = nullptr;
        std::uint16_t off = FindNameInUseGraph(cs.name, cs.flags, *a, {}, &in);
        EXPECT_EQ(in, cs.in) << cs.name << " " << cs.flags;
        EXPECT_EQ(off != 0, cs.in != nullptr) << cs.name;
    }
    EXPECT_EQ(FindNameInUseGraph("X", kSearchSelf | kSearchUses, *a), bx);
    EXPECT_EQ(FindNameInUseGraph("Z", kSearchUses, *c), dz);
    // A module without USE entries searches only itself.
    EXPECT_EQ(FindNameInUseGraph("X", kSearchSelf | kSearchUses, *d), 0);
    // The linker's hook makes a hit known in the asking module.
    std::uint16_t made = FindNameInUseGraph(
        "Z", kSearchSelf | kSearchUses | kSearchMakeKnown, *a,
        [&](ScriptModule& asking, ScriptModule& defining, std::uint16_t sym, const NameQuery&) {
            // The hook gets the asking module, the defining one and the symbol's offset in the
            // latter. What it returns becomes the result of the search, so 77 comes back in place
            // of dz.
            EXPECT_EQ(&asking, a.get());
            EXPECT_EQ(&defining, d.get());
            EXPECT_EQ(sym, dz);
            return std::uint16_t(77);
        });
    EXPECT_EQ(made, 77);
}

TEST_F(UseGraph, VisibleModulesAreTheLastResort) {
    AddToVisibleList(lists, *c);
    AddToVisibleList(lists, *d);
    Declare(*c, "V", kSymbolPublic);
    Declare(*a, "V", kSymbolPublic);
    ScriptModule* in = nullptr;
    EXPECT_NE(FindNameInUseGraph("V", kSearchSelf | kSearchVisible, *b, {}, &in), 0);
    EXPECT_EQ(in, c.get());
    // B has no USE entries, so without the visible list V is not found.
    EXPECT_EQ(FindNameInUseGraph("V", kSearchSelf, *b), 0);
    // The asking module's own PUBLIC name comes first.
    FindNameInUseGraph("V", kSearchSelf | kSearchVisible, *a, {}, &in);
    EXPECT_EQ(in, a.get());
}

TEST_F(UseGraph, FreeingAUsedModuleUnlinksItsUsers) {
    // AddUseLink returns the offset of the USE entry in the user's symbol block.
    std::uint16_t ab = AddUseLink(*b, *a);
    std::uint16_t cb = AddUseLink(*b, *c);
    // A reference record of A through its entry for B, resolved to offset 40.
    std::uint16_t ref = ReserveSymbolSpace(12, *a);
    // A reference has two words before its record: the USE entry it goes through, then the
    // resolved offset. The record itself therefore starts at ref + 4.
    a->symbols.set_u16(ref, ab);
    a->symbols.set_u16(ref + 2u, 40);
    AddSymbolRecord(*a, static_cast<std::uint16_t>(ref + 4), 0, 8, kSymbolReference,
                    TableRef::Module(1));
    EXPECT_EQ(b->first_user, c.get());
    // Destroying B must clear the entries in every user, not just in the first of the chain.
    b.reset();
    for (auto [m, e] : {std::pair{a.get(), ab}, std::pair{c.get(), cb}}) {
        EXPECT_EQ(m->symbols.u32(e + kUseEntryModule), 0u);
        EXPECT_EQ(m->symbols.u32(e + kUseEntryNextUser), 0u);
    }
    EXPECT_EQ(a->symbols.u16(ref + 2u), 0) << "reference made unresolved";
    EXPECT_EQ(FindUseEntry(FindName("B", a->names), *a), ab) << "the entry stays, to link afresh";
}

TEST_F(UseGraph, FreeingAUserLeavesTheUsersChain) {
    AddUseLink(*d, *a);
    AddUseLink(*d, *b);
    std::uint16_t cd = AddUseLink(*d, *c);
    b.reset();  // in the middle of D's users chain: C, B, A
    EXPECT_EQ(d->first_user, c.get());
    // The chain runs through the users' own USE entries and holds module ids, so the next user is
    // looked up by id. With B gone, C's entry has to lead to A.
    EXPECT_EQ(ModuleById(c->symbols.u32(cd + kUseEntryNextUser)), a.get());
    c.reset();
    EXPECT_EQ(d->first_user, a.get());
    a.reset();
    EXPECT_EQ(d->first_user, nullptr);
}

TEST_F(UseGraph, PublicNameClash) {
    struct Case {
        const char* what;
        void (*setup)(ScriptModule& a, ScriptModule& b, ScriptModule& c, ScriptModule& d);
        bool clash;
    } cases[] = {
        {"disjoint",
         [](ScriptModule& a, ScriptModule& b, ScriptModule&, ScriptModule&) {
             Declare(a, "P", kSymbolPublic);
             Declare(b, "Q", kSymbolPublic);
         },
         false},
        {"same public name",
         [](ScriptModule& a, ScriptModule& b, ScriptModule&, ScriptModule&) {
             Declare(a, "P", kSymbolPublic);
             Declare(b, "P", kSymbolPublic);
         },
         true},
        {"private on one side",
         [](ScriptModule& a, ScriptModule& b, ScriptModule&, ScriptModule&) {
             Declare(a, "P", 0);
             Declare(b, "P", kSymbolPublic);
         },
         false},
        {"in a module B uses",
         [](ScriptModule& a, ScriptModule& b, ScriptModule&, ScriptModule& d) {
             AddUseLink(d, b);
             Declare(a, "P", kSymbolPublic);
             Declare(d, "P", kSymbolPublic);
         },
         true},
        {"in a module A already uses",
         [](ScriptModule& a, ScriptModule& b, ScriptModule& c, ScriptModule&) {
             AddUseLink(c, a);
             Declare(c, "P", kSymbolPublic);
             Declare(b, "P", kSymbolPublic);
         },
         true},
        {"both use the same module",
         [](ScriptModule& a, ScriptModule& b, ScriptModule&, ScriptModule& d) {
             AddUseLink(d, a);
             AddUseLink(d, b);
             // P is reached through both modules but is one and the same symbol, so it does not
             // clash with itself.
             Declare(d, "P", kSymbolPublic);
         },
         false},
    };
    for (auto& cs : cases) {
        ModuleLists l;
        auto ma = NewModule("A", &l), mb = NewModule("B", &l), mc = NewModule("C", &l),
             md = NewModule("D", &l);
        cs.setup(*ma, *mb, *mc, *md);
        // The two modules are not linked to each other here: the question is whether A could take
        // B into use without one public name meaning two things.
        EXPECT_EQ(HasPublicNameClash(*ma, *mb), cs.clash) << cs.what;
    }
}
