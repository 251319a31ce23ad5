// Elements of array and LIST members of script objects, reached through the object (opcodes
// 92, 93, 100, 101) and through Me, in hand-assembled code.
#include <memory>

#include "script/core/symbol_records.h"
#include "script/runtime/tests/script_fixture.h"

namespace merok::script::testing {
namespace {

class ObjectElementsTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        b_ = std::make_unique<ModuleBuilder>(*mod);
    }
    ModuleBuilder& B() { return *b_; }
    static TableRef Members(std::uint16_t cls) {
        return TableRef::InBlock(static_cast<std::uint16_t>(cls + sym::kMemberTable));
    }
    // CLASS name with an empty NEW; `size` bytes of instance data.
    std::uint16_t Class(std::string_view name, std::uint16_t size) {
        const std::uint16_t c =
            B().Record(kSymClass, kSymFlagPublic, name, sym::kClassSize, TableRef::Module(2));
        B().Put16(c + sym::kInstanceSize, size);
        B().Put16(c + sym::kSubNew, Method(c, "NEW"));
        B().Op(BC_END_PROC);
        return c;
    }
    // A SUB of the class; its body starts at the current code offset.
    std::uint16_t Method(std::uint16_t cls, std::string_view name) {
        const std::uint16_t p =
            B().Record(kSymSub, kSymFlagPublic, name, sym::kProcedureSize, Members(cls));
        B().Put16(p + sym::kStackNeed, 8);
        B().Put16(p + sym::kOwnerClass, cls);
        B().Body(p);
        return p;
    }
    // A member array of Integers with bounds 1 to 3 at offset `at`.
    std::uint16_t ArrayMember(std::uint16_t cls, std::uint16_t at) {
        const std::uint16_t d = ReserveSymbolSpace(12, *mod);
        mod->symbols.set_u8(d, kSymArrayDescriptor);
        mod->symbols.set_u8(d + 1u, 1);
        B().Put16(d + sym::kBounds, 1);
        B().Put16(d + sym::kBounds + 2, 3);
        const std::uint16_t s =
            B().Record(kSymVariable, kStoreMember, "A", sym::kArrayVariableSize, Members(cls));
        B().Put16(s + sym::kTypeWord, kDtInteger | kTwArray);
        B().Put16(s + sym::kStorage, at);
        B().Put16(s + sym::kArrayDescriptorRef, d);
        return s;
    }
    std::uint16_t ListMember(std::uint16_t cls, std::uint16_t at) {
        const std::uint16_t s =
            B().Record(kSymVariable, kStoreMember, "L", sym::kTypedVariableSize, Members(cls));
        B().Put16(s + sym::kTypeWord, kDtInteger | kTwList);
        B().Put16(s + sym::kStorage, at);
        return s;
    }
    // x = NEW cls
    void New(std::uint16_t x, std::uint16_t cls) {
        B().Op16(BC_REF_MODVAR, x).Op16(BC_FRAME_NEW, cls).Op(BC_CALL).Op(BC_ASSIGN);
    }

    std::unique_ptr<ModuleBuilder> b_;
};

// The containers of an object's instance data: written and read through the object (its
// value or a reference to its variable) and through Me; a subscript outside is 9, Nothing and
// a deleted object 91, a holder that is no record nor object 51.
TEST_F(ObjectElementsTest, ArrayAndListMembersThroughTheObject) {
    const std::uint16_t c = Class("C", 10);
    const std::uint16_t a = ArrayMember(c, 0), l = ListMember(c, 6);
    const std::uint16_t show = Method(c, "SHOW");
    B().Int(2).Op16(BC_LOAD_ELEM_MEMBER, a).Str("k").Op16(BC_LOAD_ELEM_MEMBER, l).Print(2);
    B().Int(1).Op16(BC_REF_ELEM_MEMBER, a).Int(-1).Op(BC_ASSIGN).Op(BC_END_PROC);
    const std::uint16_t x = B().ModuleVar("X", kTwClass, c), y = B().ModuleVar("Y", kTwClass, c);
    const std::uint16_t main = B().Proc(kSymSub, "MAIN");
    const std::uint16_t slot = B().HandlerSlot(main);
    B().Body(main);
    B().Line(1).OnErrorResumeNext(0, slot);
    B().Line(2);
    New(x, c);
    B().Line(3).Op16(BC_LOAD_MODVAR, x).Int(2).Op16(BC_REF_ELEM_FIELD, a).Int(7).Op(BC_ASSIGN);
    B().Line(4).Op16(BC_LOAD_MODVAR, x).Str("k").Op16(BC_REF_ELEM_FIELD, l).Int(9).Op(BC_ASSIGN);
    B().Line(5).Op16(BC_LOAD_MODVAR, x).Int(2).Op16(BC_LOAD_ELEM_FIELD, a);
    B().Op16(BC_REF_MODVAR, x).Str("k").Op16(BC_LOAD_ELEM_FIELD, l).Print(2);     // 7 9
    B().Line(6).Op16(BC_LOAD_MODVAR, x).Op16(BC_FRAME_METHOD, show).Op(BC_CALL);  // 7 9 through Me
    B().Line(7).Op16(BC_LOAD_MODVAR, x).Int(1).Op16(BC_LOAD_ELEM_FIELD, a).Print();  // -1 written
                                                                                     // by Me
    B().Line(8).Op16(BC_LOAD_MODVAR, x).Int(4).Op16(BC_LOAD_ELEM_FIELD, a).Print();
    B().Line(9).Op(BC_ERR).Print();  // 9
    B().Line(10).Op16(BC_LOAD_MODVAR, y).Int(1).Op16(BC_LOAD_ELEM_FIELD, a).Print();
    B().Line(11).Op(BC_ERR).Print();  // 91: Nothing
    B().Line(12).Int(5).Int(1).Op16(BC_LOAD_ELEM_FIELD, a).Print();
    B().Line(13).Op(BC_ERR).Print();  // 51: an Integer
    B().Line(14).Op16(BC_REF_MODVAR, y).Op16(BC_LOAD_MODVAR, x).Op(BC_ASSIGN);
    B().Line(15).Op16(BC_REF_MODVAR, x).Op(BC_DELETE);
    B().Line(16).Op16(BC_LOAD_MODVAR, y).Int(2).Op16(BC_REF_ELEM_FIELD, a).Int(1).Op(BC_ASSIGN);
    B().Line(17).Op(BC_ERR).Print();  // 91: deleted
    B().Op(BC_END_PROC);
    EXPECT_EQ(Run(main), 0) << (ErrorReports().empty() ? "" : ErrorReports()[0]);
    EXPECT_EQ(host.printed(), " 7  9 \n 7  9 \n-1 \n 9 \n 91 \n 51 \n 91 \n");
}

// A member array that runs past its object's instance data is refused before any element is
// touched, through the object and through Me.
TEST_F(ObjectElementsTest, AMemberPastTheInstanceDataIsRefused) {
    const std::uint16_t c = Class("C", 4);  // the array needs 6 bytes
    const std::uint16_t a = ArrayMember(c, 0);
    const std::uint16_t fill = Method(c, "FILL");
    B().Line(20).Int(3).Op16(BC_REF_ELEM_MEMBER, a).Int(7).Op(BC_ASSIGN).Op(BC_END_PROC);
    const std::uint16_t x = B().ModuleVar("X", kTwClass, c);
    for (bool me : {false, true}) {
        SCOPED_TRACE(me ? "through Me" : "through the object");
        const std::uint16_t main = B().Proc(kSymSub, me ? "ME" : "OBJECT");
        const std::uint16_t slot = B().HandlerSlot(main);
        B().Body(main);
        B().Line(1).OnErrorResumeNext(0, slot);
        B().Line(2);
        New(x, c);
        if (me)
            B().Line(3).Op16(BC_LOAD_MODVAR, x).Op16(BC_FRAME_METHOD, fill).Op(BC_CALL);
        else
            B().Line(3)
                .Op16(BC_LOAD_MODVAR, x)
                .Int(3)
                .Op16(BC_REF_ELEM_FIELD, a)
                .Int(7)
                .Op(BC_ASSIGN);
        B().Line(4).Say("trapped").Op(BC_END_PROC);
        host.clear();
        EXPECT_EQ(Run(main), kRunFailed);
        EXPECT_EQ(host.printed(), "");
    }
}

}  // namespace
}  // namespace merok::script::testing
