// The slots that variables of each declared type put on the value stack.
#include "script/runtime/tests/script_fixture.h"

#include <cstring>

#include "script/core/symbol_records.h"
#include "script/core/values/value_strings.h"

namespace merok::script::testing {
namespace {

using VariableAccessTest = ScriptTest;

TEST_F(VariableAccessTest, LoadsGiveTheDeclaredTypesSlots) {
    ModuleBuilder b(*mod);
    std::uint16_t variant = b.ModuleVar("V", 0);
    std::uint16_t fixed = b.ModuleVar("F", 0x1006, 5);
    std::uint16_t integer = b.ModuleVar("I", 1);
    std::uint16_t text = b.ModuleVar("S", 6);
    std::uint8_t* data = mod->data.bytes().data();
    ValueSlot held = MakeEmptySlot();
    held.setLong(70000);
    // A Variant's storage is a whole slot. The one copied in is a plain Long, so the 0x8000
    // expected below must be added by the load.
    std::memcpy(data + b.Get16(variant + sym::kStorage), &held, sizeof held);
    // Five characters fill the storage, with no terminating zero copied; the trailing spaces have
    // to survive the load.
    std::memcpy(data + b.Get16(fixed + sym::kStorage), "ab   ", 5);
    std::int16_t seven = 7;
    std::memcpy(data + b.Get16(integer + sym::kStorage), &seven, 2);

    struct Case {
        std::uint16_t symbol;
        std::uint8_t op;
        std::uint16_t type_word;
    } cases[] = {
        {variant, BC_LOAD_MODVAR, 0x8000 | VtLong},  // a LONG in a Variant, marked Variant
        {fixed, BC_LOAD_MODVAR, VtString},           // a new string of all five bytes
        {integer, BC_LOAD_MODVAR, VtInteger},
        {variant, BC_REF_MODVAR, 0x4000},
        {fixed, BC_REF_MODVAR, 0x5008},
        {integer, BC_REF_MODVAR, 0x4000 | VtInteger},
        {text, BC_REF_MODVAR, 0x4000 | VtString},
    };
    for (const Case& c : cases) {
        ScriptThread& t = *s->current;
        t.cs.module = mod;
        // Each case starts from an empty stack, so the slot read by top() is the one just pushed.
        t.cs.top = t.cs.floor = 0;
        std::uint8_t* storage = VariableStorage(t, *mod, c.symbol);
        if (c.op == BC_LOAD_MODVAR)
            PushVariable(t, storage, *mod, c.symbol);
        else
            PushVariableRef(t, storage, *mod, c.symbol);
        const ValueSlot& v = t.top();
        EXPECT_EQ(v.typeWord(), c.type_word) << c.symbol << " " << int(c.op);
        if (c.symbol == variant && c.op == BC_LOAD_MODVAR) {
            EXPECT_EQ(v.v.i32, 70000);
        }
        if (c.symbol == fixed && c.op == BC_LOAD_MODVAR) {
            EXPECT_EQ(StringText(*s, v.v.str), "ab   ");
        }
        if (c.symbol == fixed && c.op == BC_REF_MODVAR) {
            EXPECT_EQ(v.fixedLength(), 5);
        }
        // A reference points at the variable's own storage, not at a copy, or an assignment
        // through it would be lost.
        if (c.op == BC_REF_MODVAR) {
            EXPECT_EQ(v.v.ptr, storage);
        }
        PopRelease(t);
    }
    // Clears the module and stack positions set by hand, so the thread is not left as if a call
    // were under way.
    s->current->cs = CallState{};
}

TEST_F(VariableAccessTest, RecordMembersAreReachedThroughTheRecord) {
    ModuleBuilder b(*mod);
    // TYPE T: a AS INTEGER, b AS LONG; DIM R AS T
    std::uint16_t type = b.Record(kSymType, 0, "T", sym::kTypeSize, TableRef::Module(2));
    // Eight bytes hold A at offset 0 and B, a Long, from offset 4 up to the end.
    b.Put16(type + sym::kInstanceSize, 8);
    b.Var("A", kStoreMember, 1, 0, 0, TableRef::InBlock(type + sym::kMemberTable));
    std::uint16_t member_b =
        b.Var("B", kStoreMember, 2, 4, 0, TableRef::InBlock(type + sym::kMemberTable));
    std::uint16_t record = b.ModuleVar("R", 0x0109, type);
    mod->data.used = static_cast<std::uint16_t>(mod->data.used + 8);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    b.Body(main);
    b.Line(1).Op16(BC_LOAD_MODVAR, record).Op16(BC_REF_FIELD, member_b).Int(1234).Op(BC_ASSIGN);
    b.Line(2).Op16(BC_LOAD_MODVAR, record).Op16(BC_LOAD_FIELD, member_b).Print();
    b.Line(3).Op(BC_PUSH_EMPTY).Op16(BC_LOAD_FIELD, member_b).Op(BC_END_PROC);
    EXPECT_EQ(Run(main), kRunFailed);
    EXPECT_EQ(host.printed(), " 1234 \n");
    EXPECT_EQ(ErrorReports(), std::vector<std::string>{"MAIN+3: Object variable not set"});
    std::int32_t stored;
    // Reads B at offset 4 straight from the data block, which shows where the store went without
    // relying on the field load.
    std::memcpy(&stored, mod->data.bytes().data() + b.Get16(record + sym::kStorage) + 4, 4);
    EXPECT_EQ(stored, 1234);
}

// A field instruction naming a member of another, larger TYPE would reach past the record
// into the variable behind it: refused before anything is written, and not trappable.
TEST_F(VariableAccessTest, AMemberPastTheRecordsTypeIsRefused) {
    ModuleBuilder b(*mod);
    std::uint16_t small = b.Record(kSymType, 0, "T", sym::kTypeSize, TableRef::Module(2));
    b.Put16(small + sym::kInstanceSize, 8);
    b.Var("A", kStoreMember, 2, 0, 0, TableRef::InBlock(small + sym::kMemberTable));
    std::uint16_t large = b.Record(kSymType, 0, "U", sym::kTypeSize, TableRef::Module(2));
    b.Put16(large + sym::kInstanceSize, 16);
    std::uint16_t far_member =
        b.Var("W", kStoreMember, 2, 12, 0, TableRef::InBlock(large + sym::kMemberTable));
    std::uint16_t record = b.ModuleVar("R", 0x0109, small);
    std::uint16_t behind = b.ModuleVar("N", 2);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    std::uint16_t slot = b.HandlerSlot(main);
    b.Body(main);
    b.Line(1).OnErrorResumeNext(0, slot);
    b.Line(2).Op16(BC_LOAD_MODVAR, record).Op16(BC_REF_FIELD, far_member).Int(1234).Op(BC_ASSIGN);
    b.Line(3).Say("trapped").Op(BC_END_PROC);
    // W lies at offset 12 of U, past T's 8 bytes. With N at record + 8, a write through W would
    // land at N + 4, the place read back below.
    ASSERT_EQ(b.Get16(behind + sym::kStorage), b.Get16(record + sym::kStorage) + 8);
    EXPECT_EQ(Run(main), kRunFailed);
    EXPECT_EQ(host.printed(), "");
    std::int32_t stored;
    std::memcpy(&stored, mod->data.bytes().data() + b.Get16(behind + sym::kStorage) + 4, 4);
    EXPECT_EQ(stored, 0);
}

TEST_F(VariableAccessTest, SingleStepsReportEveryStatementStart) {
    ModuleBuilder b(*mod);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    b.Body(main);
    b.Line(1).Line(2).Op(BC_STMT).Line(3).Op(BC_END_PROC);
    s->debug_mode = 1;
    // The tick count stays at 0 for the whole run, so the exact event list below does not depend
    // on the machine's speed.
    SetTickSource([] { return 0u; });
    ASSERT_EQ(Run(main), 0);
    EXPECT_EQ(host.codes(),
              (std::vector<std::uint16_t>{ZSI_EVENT_STEP, ZSI_EVENT_STEP, ZSI_EVENT_STEP}));
}

}  // namespace
}  // namespace merok::script::testing
