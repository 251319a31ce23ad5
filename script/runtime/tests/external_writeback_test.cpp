// What library calls write back: a host property passed by reference is read before the call
// (code 47) and set from the procedure's text after it (code 48); a host object variable passed
// by reference takes the key the procedure left (a new object, Nothing, or error 161 for
// another key in place of an existing object).
#include <gtest/gtest.h>

#include <string>

#include "script/core/values/value_strings.h"
#include "script/runtime/calls/host_calls.h"
#include "script/runtime/objects/host_registration.h"
#include "script/runtime/tests/host_fixture.h"

namespace merok::script::testing {
namespace {

const std::string kNative = MEROK_TEST_NATIVE;

class ExternalWritebackTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ForwardClassCodes();
        static const ZSICLASSPROPERTY props[] = {{"Label", 0, 6, 0, 3}};
        ASSERT_EQ(ZSICLASSREGISTER(session, "Gadget", 40, 0, 0, 0, 1, props, 0, nullptr, 0, nullptr,
                                   nullptr, 0),
                  0);
        const std::string lib = " Lib \"" + kNative + "\" Alias ";
        const std::string text = "Declare Sub Shout" + lib +
                                 "\"Shout\" (s As String)\n"
                                 "Declare Sub Stamp" +
                                 lib +
                                 "\"Stamp\" (ByVal s As String)\n"
                                 "Declare Sub SetKey" +
                                 lib +
                                 "\"SetKey\" (g As Gadget)\n"
                                 "Declare Sub ClearKey" +
                                 lib + "\"ClearKey\" (g As Gadget)\n";
        ZSIMODULE h = 0;
        ASSERT_EQ(Compile(text, "DECLS", h), 0);
        decls = ModuleOf(*s, h);
        gadget = Find(Registry(), "GADGET", TableRef::Module(2));
        NewHostObject(object, Registry(), gadget, nullptr, 0, *s->current);
        ASSERT_EQ(object.type, VtHostObject);
        s->objects_rt->addRef(object.v.object);
        cls.member = [this](std::uint16_t code, ZSIOBJECTCONTEXT&,
                            std::uintptr_t block) -> std::uint16_t {
            auto* slot =
                static_cast<ValueSlot*>(reinterpret_cast<ZSIADTPROPERTYBLOCK*>(block)->slot);
            if (code == ZSI_ADT_GETPROPERTY) {
                slot->v.ptr = const_cast<char*>("gizmo");
                slot->extra = ZSI_ADT_PLAIN_TEXT;
            } else if (code == ZSI_ADT_SETPROPERTY) {
                written = std::string(s->strings.View(slot->v.str));
            }
            return 0;
        };
        cls.clear();
    }
    void TearDown() override {
        if (object.v.object) s->objects_rt->release(object.v.object);
        HostTest::TearDown();
    }
    ValueSlot Property() {
        ValueSlot p = MakeEmptySlot();
        p.v.object = object.v.object;
        p.type = VtHostProperty;
        p.flags = kSlotIndirect;
        p.extra = Registry().id();
        p.aux = Find(Registry(), "LABEL",
                     TableRef::InBlock(static_cast<std::uint16_t>(gadget + hostclass::kMembers)));
        return p;
    }
    ValueSlot Variable(std::uint32_t& storage) {
        ValueSlot v = MakeEmptySlot();
        v.v.ptr = &storage;
        v.type = VtHostObject;
        v.flags = kSlotIndirect;
        return v;
    }
    std::uint16_t Call(const char* name, ValueSlot arg) {
        try {
            CallExternalProcedure(*s->current, *decls, Find(*decls, name), nullptr, &arg, 1);
        } catch (const ScriptException& e) {
            return static_cast<std::uint16_t>(e.code & 0xFFFF);
        }
        return 0;
    }
    merok::testkit::RecordingClass cls;
    ScriptModule* decls = nullptr;
    std::uint16_t gadget = 0;
    ValueSlot object = MakeEmptySlot();
    std::string written;
};

TEST_F(ExternalWritebackTest, APropertyByReferenceIsSetFromTheProceduresText) {
    ASSERT_EQ(Call("SHOUT", Property()), 0);
    EXPECT_EQ(cls.codes(), (std::vector<std::uint16_t>{47, 48}));
    EXPECT_EQ(written, "GIZMO");
    // Passed BYVAL the property is only read.
    cls.clear();
    written.clear();
    ASSERT_EQ(Call("STAMP", Property()), 0);
    EXPECT_EQ(cls.codes(), std::vector<std::uint16_t>{47});
    EXPECT_EQ(written, "");
    // The property of a deleted object is not read at all.
    s->objects_rt->deleteObject(object.v.object);
    cls.clear();
    EXPECT_EQ(Call("SHOUT", Property()), 91);
    EXPECT_EQ(cls.codes(), std::vector<std::uint16_t>{});
}

TEST_F(ExternalWritebackTest, AnObjectVariableTakesTheKeyTheProcedureLeft) {
    std::uint32_t nothing = 0;
    ASSERT_EQ(Call("SETKEY", Variable(nothing)), 0);
    ASSERT_NE(nothing, 0u);  // the object of key 4242, held by the variable
    EXPECT_EQ(cls.codes(), std::vector<std::uint16_t>{45});
    EXPECT_EQ(s->objects_rt->find(nothing)->refs, 1u);
    ASSERT_EQ(Call("CLEARKEY", Variable(nothing)), 0);
    EXPECT_EQ(nothing, 0u);  // Nothing: its last reference went, and with it the cell
    EXPECT_EQ(cls.codes(), (std::vector<std::uint16_t>{45, 46}));
    // Another key in place of an existing object: the object stays, error 161.
    std::uint32_t held = object.v.object;
    s->objects_rt->addRef(held);
    EXPECT_EQ(Call("SETKEY", Variable(held)), 161);
    EXPECT_EQ(held, object.v.object);
    s->objects_rt->release(held);
}

}  // namespace
}  // namespace merok::script::testing
