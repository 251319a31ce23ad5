// The container instructions from hand-assembled code: what compiled scripts cannot reach
// yet or never produce.
#include "script/runtime/tests/script_fixture.h"

#include "script/core/builtin_table.h"
#include "script/core/symbol_records.h"
#include "script/runtime/containers/array_ops.h"

#include <cstring>
#include <functional>
#include <memory>

namespace merok::script::testing {
namespace {

// Builds symbol records and instructions straight into the fixture's module. Records must exist
// before the code that names them, because instructions carry the records' offsets.
class ArrayOpsTest : public ScriptTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, as the builder works on its module.
        ScriptTest::SetUp();
        builder_ = std::make_unique<ModuleBuilder>(*mod);
    }
    ModuleBuilder& B() { return *builder_; }
    std::unique_ptr<ModuleBuilder> builder_;

    // The answer is the byte that follows BC_BUILTIN. An unknown name fails the test but still
    // answers 0, so the run goes on.
    std::uint8_t BuiltinIndexOf(std::string_view name) {
        for (std::uint8_t i = 0; i < kBuiltinEntries; ++i)
            if (BuiltinName(i) == name) return i;
        ADD_FAILURE() << name;
        return 0;
    }
    // An array descriptor of the given {lower, count} pairs; answers its offset.
    std::uint16_t Descriptor(std::initializer_list<std::pair<std::int16_t, std::uint16_t>> bounds) {
        // Eight header bytes and four for each dimension: two dimensions take 16 bytes, with their
        // pairs at offsets 8 and 12.
        const std::uint16_t d =
            ReserveSymbolSpace(static_cast<std::uint16_t>(8 + 4 * bounds.size()), *mod);
        mod->symbols.set_u8(d, kSymArrayDescriptor);
        mod->symbols.set_u8(d + 1u, static_cast<std::uint8_t>(bounds.size()));
        std::uint32_t at = d + 8u;
        // The second number is a count, not an upper bound: {1, 3} means 1 To 3.
        for (auto [lower, count] : bounds) {
            B().Put16(at, static_cast<std::uint16_t>(lower));
            B().Put16(at + 2, count);
            at += 4;
        }
        return d;
    }
    // An array variable record (16 bytes) of the data type word at a storage offset.
    std::uint16_t ArrayVar(std::string_view name, std::uint8_t flags, std::uint16_t tw,
                           std::uint16_t where, std::uint16_t descriptor, TableRef table) {
        // The array flag is added here, so callers pass the type word of the element alone.
        const std::uint16_t s =
            B().Record(kSymVariable, flags, name, sym::kArrayVariableSize, table);
        B().Put16(s + sym::kTypeWord, static_cast<std::uint16_t>(tw | kTwArray));
        B().Put16(s + sym::kStorage, where);
        B().Put16(s + sym::kArrayDescriptorRef, descriptor);
        return s;
    }
    std::uint16_t Alias(std::uint8_t storage, std::uint16_t where) {
        const std::uint16_t s =
            B().Record(kSymAlias, storage, "X", sym::kAliasSize, TableRef::Module(0));
        B().Put16(s + sym::kTypeWord, kDtInteger);
        B().Put16(s + sym::kStorage, where);
        return s;
    }
};

// LBOUND and UBOUND read the bounds of a dynamic array's block; a dimension outside the
// array or an array without bounds raises 9.
TEST_F(ArrayOpsTest, BoundsOfADynamicArray) {
    // Only four bytes are reserved in the module's data; the 24 LONG elements of the later REDIM
    // need 96 and live elsewhere.
    const std::uint16_t data = ReserveDataSpace(4, true, *mod);
    const std::uint16_t arr = ArrayVar("D", kStoreModule | kFlDeclared, kDtLong, data,
                                       Descriptor({{0, 0}, {0, 0}}), TableRef::Module(0));
    mod->symbols.set_u8(B().Get16(arr + sym::kArrayDescriptorRef) + 1u, 2);
    const std::uint8_t lbound = BuiltinIndexOf("LBOUND"), ubound = BuiltinIndexOf("UBOUND");
    const std::uint16_t main = B().Proc(kSymSub, "MAIN");
    const std::uint16_t slot = B().HandlerSlot(main);
    Label fail;
    B().Body(main);
    B().OnErrorGoto(0, slot, fail);
    // The array reference goes first, then the dimension; an empty dimension stands for the first
    // one.
    B().Op16(BC_REF_MODVAR, arr).Op(BC_PUSH_EMPTY).Op(BC_BUILTIN).U8(lbound).Print();  // no bounds
                                                                                       // yet: 9
    B().Bind(fail);
    B().Op(BC_ERR).Print();
    // Bounds are pushed as lower and upper pairs with the reference on top: -2 To 5, 1 To 3.
    B().Int(-2).Int(5).Int(1).Int(3).Op16(BC_REF_MODVAR, arr).Op16(BC_REDIM, arr);
    B().Op16(BC_REF_MODVAR, arr).Op(BC_PUSH_EMPTY).Op(BC_BUILTIN).U8(lbound);
    B().Op16(BC_REF_MODVAR, arr).Op(BC_PUSH_ONE).Op(BC_BUILTIN).U8(ubound);
    B().Op16(BC_REF_MODVAR, arr).Int(2).Op(BC_BUILTIN).U8(lbound);
    B().Op16(BC_REF_MODVAR, arr).Int(2).Op(BC_BUILTIN).U8(ubound).Print(4);
    // The run is still inside the handler entered by the first error, so this second error is not
    // trapped: the run ends with ZSI_S_ABORT and this Print shows nothing.
    B().Op16(BC_REF_MODVAR, arr).Int(3).Op(BC_BUILTIN).U8(ubound).Print();
    B().Op(BC_END_PROC);
    // The pointer is used again after the run, so it relies on the module's data block staying
    // where it is.
    std::uint8_t* storage = DataOf(*mod).data() + data;
    ArrayView view;
    EXPECT_FALSE(ViewArray(*s, *mod, arr, storage, view));
    EXPECT_EQ(Run(main), ZSI_S_ABORT);
    EXPECT_EQ(host.printed(), " 9 \n-2  5  1  3 \n");
    ASSERT_TRUE(ViewArray(*s, *mod, arr, storage, view));
    EXPECT_EQ(view.bounds.dimensions, 2);
    EXPECT_EQ(view.bounds.bounds[1].lower, 1);
    // The view holds counts: 1 To 3 is lower 1, count 3.
    EXPECT_EQ(view.bounds.bounds[1].count, 3);
    EXPECT_EQ(view.elementSize, 4);
    EXPECT_NE(view.data, nullptr);
}

// A fixed array member of a record: the record lies below the subscripts.
TEST_F(ArrayOpsTest, ElementOfAnArrayMemberOfARecord) {
    const std::uint16_t type =
        B().Record(kSymType, kStoreModule, "T", sym::kTypeSize, TableRef::Module(2));
    const TableRef members =
        TableRef::InBlock(static_cast<std::uint16_t>(type + sym::kMemberTable));
    // The member starts at byte 2 of the record, and its three INTEGER elements fill bytes 2 to 7,
    // which gives the instance size of 8 set below.
    const std::uint16_t member =
        ArrayVar("A", kStoreMember, kDtInteger, 2, Descriptor({{1, 3}}), members);
    B().Put16(type + sym::kInstanceSize, 8);
    const std::uint16_t rec = B().ModuleVar("R", kTwType | kDtNamed, type);
    const std::uint16_t main = B().Proc(kSymSub, "MAIN");
    B().Body(main);
    // The stack holds the record, then the subscript; the assignment takes the element reference
    // and then the value 7.
    B().Op16(BC_LOAD_MODVAR, rec).Int(3).Op16(BC_REF_ELEM_FIELD, member).Int(7).Op(BC_ASSIGN);
    B().Op16(BC_LOAD_MODVAR, rec).Int(3).Op16(BC_LOAD_ELEM_FIELD, member).Print();
    // Subscript 4 is beyond 1 To 3. This procedure has no handler, so the run aborts with an error
    // report and only the 7 is printed.
    B().Op16(BC_LOAD_MODVAR, rec).Int(4).Op16(BC_LOAD_ELEM_FIELD, member).Print();
    B().Op(BC_END_PROC);
    EXPECT_EQ(Run(main), ZSI_S_ABORT);
    EXPECT_EQ(host.printed(), " 7 \n");
    std::int16_t stored = 0;
    // Reads the element from the raw data: the record's offset, 2 for the member, and 2 x 2
    // because subscript 3 is element number 2.
    std::memcpy(&stored, DataOf(*mod).data() + B().Get16(rec + sym::kStorage) + 2 + 2 * 2, 2);
    EXPECT_EQ(stored, 7);
    ASSERT_FALSE(ErrorReports().empty());
}

// Errors of the instructions themselves: ERASE of a scalar is untrappable (13), an unbound
// alias raises 92 and an alias in parameter storage 157, a REDIM without a reference 170.
TEST_F(ArrayOpsTest, InstructionErrors) {
    // trapped tells whether the procedure's error handler gets to see the error or the run ends at
    // once.
    struct Case {
        const char* what;
        std::function<void(ModuleBuilder&)> code;
        std::uint16_t error;
        bool trapped;
    };
    const std::uint16_t data = ReserveDataSpace(48, true, *mod);
    // Nothing in the test binds a target to this storage, so the alias stays unbound.
    const std::uint16_t alias = Alias(kStoreModule, data);
    const std::uint16_t paramAlias = Alias(kStoreParameter, 0);
    const std::uint16_t dyn =
        ArrayVar("D", kStoreModule | kFlDeclared, kDtInteger, ReserveDataSpace(4, true, *mod),
                 Descriptor({}), TableRef::Module(0));
    // In the REDIM case 0 and 1 are the bounds, and the plain number 2 sits where the reference
    // belongs.
    const Case cases[] = {
        {"ERASE of a scalar", [](ModuleBuilder& m) { m.Int(5).Op(BC_ERASE); }, 13, false},
        {"unbound alias", [&](ModuleBuilder& m) { m.Op16(BC_LOAD_ALIAS, alias).Print(); }, 92,
         true},
        {"LISTTAG of an unbound alias",
         [&](ModuleBuilder& m) { m.Op16(BC_LISTTAG, alias).Print(); }, 92, true},
        {"alias in parameter storage", [&](ModuleBuilder& m) { m.Op16(BC_REF_ALIAS, paramAlias); },
         157, true},
        {"REDIM of a value", [&](ModuleBuilder& m) { m.Int(0).Int(1).Int(2).Op16(BC_REDIM, dyn); },
         170, true},
    };
    // Every case compiles its own MAIN into the same module and shares the records above; the
    // host's output is cleared so that each case sees only its own.
    for (const Case& c : cases) {
        host.clear();
        const std::uint16_t main = B().Proc(kSymSub, "MAIN");
        const std::uint16_t slot = B().HandlerSlot(main);
        Label fail;
        B().Body(main);
        B().OnErrorGoto(0, slot, fail);
        c.code(B());
        // Reached only if the instruction raised nothing; the text then breaks the comparison of
        // the output.
        B().Say("no error");
        // Keeps the path without an error from falling into the handler.
        B().Op(BC_EXIT_PROC);
        B().Bind(fail);
        B().Op(BC_ERR).Print();
        B().Op(BC_EXIT_PROC);
        const std::uint16_t rc = Run(main);
        if (c.trapped) {
            EXPECT_EQ(rc, 0) << c.what;
            // Print puts a space on both sides of a positive number, so error 92 reads " 92 " and
            // a line feed.
            EXPECT_EQ(host.printed(), " " + std::to_string(c.error) + " \n") << c.what;
        } else {
            // The handler is in place here too, so the empty output proves that it was passed
            // over.
            EXPECT_EQ(rc, ZSI_S_ABORT) << c.what;
            EXPECT_EQ(host.printed(), "") << c.what;
        }
    }
}

}  // namespace
}  // namespace merok::script::testing
