// A whole fixed array is reached with all its elements (ERASE zeroes every one), so its
// reference is refused when the elements run past the variable's area: the data block, the
// frame, the record's TYPE or the object's instance data. The variable behind keeps its value.
#include <memory>

#include "script/core/symbol_records.h"
#include "script/runtime/tests/script_fixture.h"

namespace merok::script::testing {
namespace {

class WholeArrayStorageTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        b_ = std::make_unique<ModuleBuilder>(*mod);
    }
    ModuleBuilder& B() { return *b_; }
    static TableRef In(std::uint16_t owner, std::size_t table) {
        return TableRef::InBlock(static_cast<std::uint16_t>(owner + table));
    }
    // A fixed array of eight Longs (32 bytes) at `where` of its storage class.
    std::uint16_t LongArray(std::uint8_t storage, std::uint16_t where, TableRef table) {
        const std::uint16_t d = ReserveSymbolSpace(12, *mod);
        mod->symbols.set_u8(d, kSymArrayDescriptor);
        mod->symbols.set_u8(d + 1u, 1);
        B().Put16(d + sym::kBounds + 2, 8);
        const std::uint16_t s =
            B().Record(kSymVariable, storage, "A", sym::kArrayVariableSize, table);
        B().Put16(s + sym::kTypeWord, kDtLong | kTwArray);
        B().Put16(s + sym::kStorage, where);
        B().Put16(s + sym::kArrayDescriptorRef, d);
        return s;
    }
    std::uint16_t Type(std::string_view name, std::uint16_t size) {
        const std::uint16_t t = B().Record(kSymType, 0, name, sym::kTypeSize, TableRef::Module(2));
        B().Put16(t + sym::kInstanceSize, size);
        return t;
    }
    // Ends main's body and runs it: every case fails untrappably before its last statement.
    void ExpectRefused(std::uint16_t main) {
        B().Say("after").Op(BC_END_PROC);
        EXPECT_EQ(Run(main), kRunFailed);
        EXPECT_EQ(host.printed(), "");
    }
    // MAIN with an ON ERROR RESUME NEXT that the refusal must not be caught by.
    std::uint16_t Main() {
        const std::uint16_t main = B().Proc(kSymSub, "MAIN");
        slot_ = B().HandlerSlot(main);
        return main;
    }
    void Start(std::uint16_t main) {
        B().Body(main);
        B().Line(1).OnErrorResumeNext(0, slot_);
    }

    std::unique_ptr<ModuleBuilder> b_;
    std::uint16_t slot_ = 0;
};

// Only the 4 bytes of a handle are reserved for the array; a Long lies behind them.
TEST_F(WholeArrayStorageTest, AModuleArrayPastTheDataBlock) {
    const std::uint16_t a =
        LongArray(kStoreModule, ReserveDataSpace(4, true, *mod), TableRef::Module(0));
    const std::uint16_t n = B().ModuleVar("N", kDtLong);
    const std::uint16_t main = Main();
    Start(main);
    B().Line(2).Op16(BC_REF_MODVAR, n).Int(77).Op(BC_ASSIGN);
    B().Line(3).Op16(BC_REF_MODVAR, a).Op(BC_ERASE);
    B().Line(4).Op16(BC_LOAD_MODVAR, n).Print();
    ExpectRefused(main);
}

// The frame holds the handler record, 4 bytes for the array and N (rounded up to 32 bytes).
TEST_F(WholeArrayStorageTest, ALocalArrayPastTheFrame) {
    const std::uint16_t main = Main();
    const std::uint16_t a =
        LongArray(kStoreLocal, B().Get16(main + sym::kLocalSize), ModuleBuilder::Locals(main));
    B().Put16(main + sym::kLocalSize,
              static_cast<std::uint16_t>(B().Get16(main + sym::kLocalSize) + 4));
    const std::uint16_t n = B().Local(main, "N", kDtLong, 4);
    Start(main);
    B().Line(2).Op16(BC_REF_LOCAL, n).Int(77).Op(BC_ASSIGN);
    B().Line(3).Op16(BC_REF_LOCAL, a).Op(BC_ERASE);
    B().Line(4).Op16(BC_LOAD_LOCAL, n).Print();
    ExpectRefused(main);
}

// A field instruction naming another TYPE's array member on a record of an 8-byte TYPE.
TEST_F(WholeArrayStorageTest, ARecordMemberArrayPastTheRecordsType) {
    const std::uint16_t small = Type("T", 8);
    B().Var("L", kStoreMember, kDtLong, 0, 0, In(small, sym::kMemberTable));
    const std::uint16_t large = Type("U", 32);
    const std::uint16_t w = LongArray(kStoreMember, 0, In(large, sym::kMemberTable));
    const std::uint16_t r = B().ModuleVar("R", kTwType | kDtNamed, small);
    const std::uint16_t n = B().ModuleVar("N", kDtLong);
    const std::uint16_t main = Main();
    Start(main);
    B().Line(2).Op16(BC_REF_MODVAR, n).Int(77).Op(BC_ASSIGN);
    B().Line(3).Op16(BC_LOAD_MODVAR, r).Op16(BC_REF_FIELD, w).Op(BC_ERASE);
    B().Line(4).Op16(BC_LOAD_MODVAR, n).Print();
    ExpectRefused(main);
}

// An object of 4 bytes of instance data whose member array needs 32: through Me and through
// the object.
TEST_F(WholeArrayStorageTest, AnObjectMemberArrayPastTheInstanceData) {
    const std::uint16_t c =
        B().Record(kSymClass, kSymFlagPublic, "C", sym::kClassSize, TableRef::Module(2));
    B().Put16(c + sym::kInstanceSize, 4);
    auto method = [&](std::string_view name) {
        const std::uint16_t p = B().Record(kSymSub, kSymFlagPublic, name, sym::kProcedureSize,
                                           In(c, sym::kMemberTable));
        B().Put16(p + sym::kStackNeed, 8);
        B().Put16(p + sym::kOwnerClass, c);
        B().Body(p);
        return p;
    };
    B().Put16(c + sym::kSubNew, method("NEW"));
    B().Op(BC_END_PROC);
    const std::uint16_t a = LongArray(kStoreMember, 0, In(c, sym::kMemberTable));
    const std::uint16_t erase = method("WIPE");
    B().Line(10).Op16(BC_REF_MEMBER, a).Op(BC_ERASE).Op(BC_END_PROC);
    const std::uint16_t x = B().ModuleVar("X", kTwClass, c);
    for (bool me : {true, false}) {
        SCOPED_TRACE(me ? "through Me" : "through the object");
        host.clear();
        const std::uint16_t main = B().Proc(kSymSub, me ? "ME" : "OBJECT");
        slot_ = B().HandlerSlot(main);
        Start(main);
        B().Line(2).Op16(BC_REF_MODVAR, x).Op16(BC_FRAME_NEW, c).Op(BC_CALL).Op(BC_ASSIGN);
        if (me)
            B().Line(3).Op16(BC_LOAD_MODVAR, x).Op16(BC_FRAME_METHOD, erase).Op(BC_CALL);
        else
            B().Line(3).Op16(BC_LOAD_MODVAR, x).Op16(BC_REF_FIELD, a).Op(BC_ERASE);
        ExpectRefused(main);
    }
}

}  // namespace
}  // namespace merok::script::testing
