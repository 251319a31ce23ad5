// LEN of a host-object property: the property is read through the class's control
// procedure, then measured by the type of its value.
#include <gtest/gtest.h>

#include "platform/kernel/module_loader.h"
#include "script/core/builtin_table.h"
#include "script/core/symbol_records.h"
#include "script/core/values/conversions.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/calls/host_calls.h"
#include "script/runtime/objects/host_registration.h"
#include "script/runtime/tests/host_fixture.h"
#include "testkit/recording_class.h"

namespace merok::script::testing {
namespace {

// Calls the LEN routine directly on a hand-made property reference, with no program compiled.
// SetUp registers the class Gauge with RecordingClass as its control procedure and creates one
// object of it; a test sets cls.member to decide what each property read answers.
class PropertyLengthTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // The tables are static because the registration receives pointers into them, and these
        // must stay valid after SetUp returns.
        static const merok::kernel::ModuleExport exports[] = {
            {1, "Control", reinterpret_cast<void*>(merok::testkit::RecordingClass::proc())}};
        static const merok::kernel::ModuleDefinition def{"LENADT", exports, 1, nullptr, 0};
        merok::kernel::RegisterBuiltinModule(&def);
        static const ZSICLASSPROPERTY props[] = {
            {"Label", 0, 6, 0, 3}, {"Count", 0, 2, 0, 4}, {"Any", 0, 0, 0, 5}};
        ASSERT_EQ(ZSICLASSREGISTER(session, "Gauge", 41, 0, 1, 0, 3, props, 0, nullptr, 0, nullptr,
                                   "lenadt", reinterpret_cast<uintptr_t>("Control")),
                  0);
        gauge_ = Find(Registry(), "GAUGE", TableRef::Module(2));
        NewHostObject(object_, Registry(), gauge_, nullptr, 0, *s->current);
        ASSERT_EQ(object_.type, VtHostObject);
        // The fixture holds a reference of its own, paired with the release in TearDown, which
        // must run before the base class takes the session down.
        s->objects_rt->addRef(object_.v.object);
    }
    void TearDown() override {
        s->objects_rt->release(object_.v.object);
        HostTest::TearDown();
    }
    // LEN of the reference to property `name` of `object`: the result, or the error raised.
    std::string Length(const char* name, std::uint32_t object) {
        // Properties are looked up in the member table inside the class's own symbol record, so
        // gauge_ must have been found first.
        const std::uint16_t property =
            Find(Registry(), name,
                 TableRef::InBlock(static_cast<std::uint16_t>(gauge_ + hostclass::kMembers)));
        // The reference names the object in the value, the property's symbol in aux and the module
        // that symbol belongs to in extra.
        ValueSlot ref = MakeEmptySlot();
        ref.v.object = object;
        ref.aux = property;
        ref.extra = Registry().id();
        ref.setTypeWord(static_cast<std::uint16_t>(kTypeWordIndirect | VtHostProperty));
        std::uint8_t len = 0;
        for (std::uint8_t i = 0; i < kBuiltinEntries; ++i)
            if (BuiltinName(i) == "LEN") len = i;
        try {
            // The routine works in place: the slot that held the reference holds the result
            // afterwards.
            BuiltinRoutine(len)(*s, &ref);
        } catch (const ScriptException& e) {
            return "error " + std::to_string(e.code & 0xFFFF);
        }
        if (ref.type == VtNull) return "NULL";
        // A variant result is marked with a trailing v, so "4v" is the length 4 held in a variant.
        return std::to_string(ref.v.i32) + (ref.isVariant() ? "v" : "");
    }

    merok::testkit::RecordingClass cls;
    std::uint16_t gauge_ = 0;
    ValueSlot object_ = MakeEmptySlot();
};

TEST_F(PropertyLengthTest, MeasuredByTheTypeOfTheValueRead) {
    ValueSlot answer = MakeEmptySlot();
    std::uint16_t refusal = 0;
    // The lambda captures answer and refusal by reference, so the cases below change the host's
    // reply without installing a new callback.
    cls.member = [&](std::uint16_t code, ZSIOBJECTCONTEXT&, std::uintptr_t block) -> std::uint16_t {
        if (code != ZSI_ADT_GETPROPERTY) return 0;
        auto* slot = static_cast<ValueSlot*>(reinterpret_cast<ZSIADTPROPERTYBLOCK*>(block)->slot);
        // For a string the slot only selects this branch; the text goes out as a plain C pointer,
        // flagged as such in extra.
        if (answer.type == VtString) {
            slot->v.ptr = const_cast<char*>("gizmo");
            slot->extra = ZSI_ADT_PLAIN_TEXT;
        } else {
            *slot = answer;
        }
        return refusal;
    };
    struct Case {
        const char* property;
        ValueSlot value;
        const char* length;
    };
    ValueSlot text = MakeEmptySlot(), count = MakeEmptySlot(), date = MakeEmptySlot(),
              null = MakeEmptySlot();
    text.type = VtString;
    count.setLong(123456);
    date.setDate(0.5);
    // The expected length of a date is taken from its converted text, so the test does not depend
    // on how a date is written out.
    ValueSlot dateText = date;
    ToText(*s, &dateText);
    const std::string dateLength = std::to_string(SlotText(*s, dateText).size()) + "v";
    ReleaseSlotString(*s, dateText);
    null.setNull();
    ValueSlot object = MakeEmptySlot();
    object.type = VtScriptObject;
    // A Long measures 4, its size in bytes, not the six digits of 123456. Empty gives 0, Null
    // stays Null, and an object has no length and raises 5.
    const Case cases[] = {
        {"LABEL", text, "5v"},          {"COUNT", count, "4v"}, {"ANY", date, dateLength.c_str()},
        {"ANY", MakeEmptySlot(), "0v"}, {"ANY", null, "NULL"},  {"ANY", object, "error 5"},
    };
    for (const Case& c : cases) {
        answer = c.value;
        EXPECT_EQ(Length(c.property, object_.v.object), c.length)
            << c.property << " " << int(c.value.type);
    }
    // The answer is a good Long here, so error 91 can only come from the nonzero status of the
    // control procedure.
    refusal = 1;
    answer = count;
    EXPECT_EQ(Length("COUNT", object_.v.object), "error 91");
    // Cleared again so that the next error comes from the object number 0 and not from the
    // refusal.
    refusal = 0;
    EXPECT_EQ(Length("COUNT", 0), "error 91");  // a property of Nothing
}

}  // namespace
}  // namespace merok::script::testing
