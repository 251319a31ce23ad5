// TYPE layouts read from hand-made symbols: members by kind, offset and size, and symbols that
// do not describe a sound TYPE refused with 51.
#include <memory>

#include "script/core/symbol_records.h"
#include "script/runtime/containers/record_layout.h"
#include "script/runtime/tests/script_fixture.h"

namespace merok::script::testing {
namespace {

// Writes TYPE symbols straight into the module's symbol table, so a test can describe layouts with
// sizes and offsets that contradict each other. Layout turns the result of RecordLayoutOf into one
// line of text to compare.
class RecordLayoutTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        b_ = std::make_unique<ModuleBuilder>(*mod);
    }
    // The size is stored as given and not summed from the members, which is what lets a test
    // declare a TYPE too small for them.
    std::uint16_t Type(std::string_view name, std::uint16_t size) {
        const std::uint16_t t = b_->Record(kSymType, 0, name, sym::kTypeSize, TableRef::Module(2));
        b_->Put16(t + sym::kInstanceSize, size);
        return t;
    }
    // The meaning of second depends on the type word: the length for a fixed string, the symbol of
    // the inner TYPE for a named type. Answers the member's symbol.
    std::uint16_t Member(std::uint16_t type, std::string_view name, std::uint16_t tw,
                         std::uint16_t at, std::uint16_t second = 0) {
        const TableRef members =
            TableRef::InBlock(static_cast<std::uint16_t>(type + sym::kMemberTable));
        return b_->Var(name, kStoreMember, tw, at, second, members);
    }
    // An array member: its record carries the descriptor of one dimension of `count` elements.
    void ArrayMember(std::uint16_t type, std::uint16_t tw, std::uint16_t at, std::uint16_t count,
                     std::uint16_t second = 0) {
        // The descriptor is reserved before the variable's record, which then refers to it by
        // offset. Its bounds run from 1 to count.
        const std::uint16_t d = ReserveSymbolSpace(12, *mod);
        mod->symbols.set_u8(d, kSymArrayDescriptor);
        mod->symbols.set_u8(d + 1u, 1);
        b_->Put16(d + sym::kBounds, 1);
        b_->Put16(d + sym::kBounds + 2, count);
        const TableRef members =
            TableRef::InBlock(static_cast<std::uint16_t>(type + sym::kMemberTable));
        const std::uint16_t s =
            b_->Record(kSymVariable, kStoreMember, "ARR", sym::kArrayVariableSize, members);
        b_->Put16(s + sym::kTypeWord, static_cast<std::uint16_t>(tw | kTwArray));
        b_->Put16(s + sym::kStorage, at);
        b_->Put16(s + sym::kSecondWord, second);
        b_->Put16(s + sym::kArrayDescriptorRef, d);
    }
    // The layout, or the error number raised.
    std::string Layout(std::uint16_t type) {
        try {
            const RecordType& t = RecordLayoutOf(*s, mod->id(), type);
            std::string out = "size " + std::to_string(t.size);
            for (const RecordMember& m : t.members) {
                out += " | kind " + std::to_string(m.kind) + " at " + std::to_string(m.offset) +
                       " size " + std::to_string(m.size);
                // An array reports its elements separately, because its own size field stays 0.
                if (m.kind == RecordMember::FixedArray)
                    out += " of " + std::to_string(m.elementCount) + " x kind " +
                           std::to_string(m.elementKind) + "/" + std::to_string(m.elementSize);
                // The number in brackets is the size of the nested TYPE, for a record member or
                // for the elements of an array.
                if (m.type) out += " (" + std::to_string(m.type->size) + ")";
            }
            return out;
        } catch (const ScriptException& e) {
            return "error " + std::to_string(e.code & 0xFFFF);
        }
    }
    std::unique_ptr<ModuleBuilder> b_;
};

// INNER is an Integer of 2 bytes and a fixed string of 3, so 5. OUTER adds up without gaps: 16 + 4
// + 8 + 5 + 2 * 5 = 43.
TEST_F(RecordLayoutTest, MembersByKind) {
    const std::uint16_t inner = Type("INNER", 5);
    Member(inner, "A", kDtInteger, 0);
    Member(inner, "F", kDtString | kTwFixed, 2, 3);
    const std::uint16_t outer = Type("OUTER", 43);
    Member(outer, "V", kDtVariant, 0);
    Member(outer, "S", kDtString, 16);
    Member(outer, "D", kDtDouble, 20);
    Member(outer, "N", kDtNamed | kTwType, 28, inner);
    ArrayMember(outer, kDtNamed | kTwType, 33, 2, inner);
    EXPECT_EQ(Layout(outer),
              "size 43 | kind 0 at 0 size 16 | kind 1 at 16 size 4 | kind 6 at 20 size 8 | kind 3 "
              "at 28 size 5 (5)"
              " | kind 4 at 33 size 0 of 2 x kind 3/5 (5)");
    // Comparing addresses shows that the second call answers the same layout object and does not
    // build another.
    const RecordType* first = &RecordLayoutOf(*s, mod->id(), outer);
    EXPECT_EQ(&RecordLayoutOf(*s, mod->id(), outer), first) << "kept for the session";
}

TEST_F(RecordLayoutTest, UnsoundSymbolsAreRefused) {
    const std::uint16_t past = Type("PAST", 4);
    Member(past, "L", kDtLong, 2);  // bytes 2 to 5 of 4
    const std::uint16_t arrays = Type("ARRAYS", 6);
    ArrayMember(arrays, kDtInteger, 2, 3);  // bytes 2 to 7 of 6
    // A holds B and B holds A, so neither could have a finite size; following the members without
    // a check would not end.
    const std::uint16_t a = Type("A", 8), b = Type("B", 8);
    Member(a, "B", kDtNamed | kTwType, 0, b);
    Member(b, "A", kDtNamed | kTwType, 0, a);
    const std::uint16_t notType =
        Member(Type("HOLDER", 2), "X", kDtInteger, 0);  // a variable, no TYPE
    EXPECT_EQ(Layout(past), "error 51");
    EXPECT_EQ(Layout(arrays), "error 51");
    EXPECT_EQ(Layout(a), "error 51");
    EXPECT_EQ(Layout(notType), "error 51");
}

// A record variable whose TYPE needs more bytes than its storage has, and an array member
// that runs past its record's TYPE, are refused before the record is reached.
TEST_F(RecordLayoutTest, RecordsAndMembersPastTheirStorageAreRefused) {
    // The TYPE itself is sound, as L ends exactly at byte 100; only the variable R below is too
    // small for it.
    const std::uint16_t big = Type("BIG", 100);
    Member(big, "L", kDtLong, 96);
    const std::uint16_t small = Type("SMALL", 4);
    ArrayMember(small, kDtInteger, 0, 3);  // 6 bytes
    // ArrayMember answers nothing, so the symbol of ARR is read back from the member table of
    // SMALL.
    const std::uint16_t array = b_->Get16(small + sym::kMemberTable + 2);
    const std::uint16_t r = b_->ModuleVar("R", kTwType | kDtNamed, big);  // 8 bytes of data
    const std::uint16_t q = b_->ModuleVar("Q", kTwType | kDtNamed, small);
    for (bool member : {false, true}) {
        SCOPED_TRACE(member ? "array member" : "whole record");
        const std::uint16_t main = b_->Proc(kSymSub, member ? "MEMBER" : "WHOLE");
        const std::uint16_t slot = b_->HandlerSlot(main);
        b_->Body(main);
        b_->Line(1).OnErrorResumeNext(0, slot);
        // Stores 7 in element 3 of the array in Q. Elements take 2 bytes, so it would lie at bytes
        // 4 and 5 of a TYPE of 4.
        if (member)
            b_->Line(2)
                .Op16(BC_LOAD_MODVAR, q)
                .Int(3)
                .Op16(BC_REF_ELEM_FIELD, array)
                .Int(7)
                .Op(BC_ASSIGN);
        else
            b_->Line(2).Op16(BC_REF_MODVAR, r).Op16(BC_LOAD_MODVAR, r).Op(BC_ASSIGN);
        b_->Line(3).Say("trapped").Op(BC_END_PROC);
        // Both passes share one host, so the output of the earlier run is dropped first.
        host.clear();
        EXPECT_EQ(Run(main), kRunFailed);
        EXPECT_EQ(host.printed(), "");
    }
}

}  // namespace
}  // namespace merok::script::testing
