// Programs that use host objects and registered procedures: host-class properties and methods
// through an object variable, a bracketed object and the default class, and registered host
// procedures, run through the recording host and the recording class.
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/module_loader.h"
#include "runtime/value_strings.h"
#include "script/runtime/tests/host_fixture.h"
#include "testkit/recording_class.h"

namespace merok::script::testing {
namespace {

class HostObjectProgramTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        RegisterRecordingClassLibrary();
        // Gadget: Label As String (property 3), Area(Integer) As Long (method 5), Reset (method 6).
        static const ZSITYPEENTRY area[] = {{2, 0}, {1, 0}};
        static const ZSITYPEENTRY reset[] = {{10, 0}};
        static const ZSICLASSMETHOD table[] = {{"Area", area, 0, 0, 1, 1, 5}, {"Reset", reset, 0, 0, 0, 1, 6}};
        static const ZSICLASSPROPERTY props[] = {{"Label", 0, 6, 0, 3}};
        ASSERT_EQ(ZSICLASSREGISTER(session, "Gadget", 40, 0, 1234, 0, 1, props, 2, table, 0, nullptr, "testadt",
                                   reinterpret_cast<uintptr_t>("Control")),
                  0);
        static const ZSITYPEENTRY addTen[] = {{2, 0}, {2, 0}};
        ASSERT_EQ(ZSIPROCREGISTER(session, "AddTen", nullptr, 7, ZSI_PROC_HOST, 1, addTen), 0);
        host.answer = [](ZSISESSION, const testkit::RecordingHost::Event& e) -> std::uint16_t {
            if (e.code != 30) return 0;
            auto* block = reinterpret_cast<ZSIHOSTCALLBLOCK*>(e.second);
            auto* slots = reinterpret_cast<ValueSlot*>(block->slots);
            slots[0] = MakeEmptySlot();
            slots[0].setLong(slots[1].v.i32 + 10);
            return 0;
        };
        cls.member = [this](std::uint16_t code, ZSIOBJECTCONTEXT& ctx, std::uintptr_t block) -> std::uint16_t {
            if (code == ZSI_ADT_CALLMETHOD) {
                auto* b = reinterpret_cast<ZSIADTMETHODBLOCK*>(block);
                auto* slots = static_cast<ValueSlot*>(b->arguments);
                if (b->method_id == 5) slots[0].v.i32 = slots[1].v.i16 * 3 + static_cast<std::int32_t>(ctx.key);
                called.push_back(b->method_id);
            } else if (code == ZSI_ADT_GETPROPERTY) {
                auto* slot = static_cast<ValueSlot*>(reinterpret_cast<ZSIADTPROPERTYBLOCK*>(block)->slot);
                label = "key" + std::to_string(ctx.key) + ":" + label;
                slot->v.ptr = const_cast<char*>(label.c_str());
                slot->extra = ZSI_ADT_PLAIN_TEXT;
            } else if (code == ZSI_ADT_SETPROPERTY) {
                auto* slot = static_cast<ValueSlot*>(reinterpret_cast<ZSIADTPROPERTYBLOCK*>(block)->slot);
                label = std::string(s->strings.View(slot->v.str));
            }
            return 0;
        };
        cls.named = [](const std::string& name) -> std::uint32_t { return name == "knob" ? 7 : name.empty() ? 9 : 0; };
        cls.nameText = [this](std::uintptr_t name) { return std::string(StringText(*s, static_cast<RunString>(name))); };
    }
    testkit::RecordingClass cls;
    std::string label;
    std::vector<std::uint16_t> called;
};

TEST_F(HostObjectProgramTest, PropertiesAndMethodsThroughAnObjectVariable) {
    EXPECT_EQ(RunProgram("Sub Main\n"
                         "  Dim g As New Gadget\n"
                         "  g.Label = \"knob\"\n"
                         "  Print g.Label\n"
                         "  Print g.Area(7)\n"
                         "  g.Reset\n"
                         "  Call g.Reset()\n"
                         "  Print AddTen(5) + 1\n"
                         "End Sub\n"),
              "key100:knob\n 121 \n 16 \n");
    EXPECT_EQ(called, (std::vector<std::uint16_t>{5, 6, 6}));
}

TEST_F(HostObjectProgramTest, BracketedObjectsAndTheDefaultClass) {
    ASSERT_EQ(ZSIDEFAULTCLASSSET(session, 40), 0);
    EXPECT_EQ(RunProgram("Sub Main\n"
                         "  [knob].Label = \"x\"\n"
                         "  Print [knob].Area(1)\n"
                         "  .Reset\n"
                         "  Print .Area(2)\n"
                         "  Print .Label\n"
                         "End Sub\n"),
              " 10 \n 6 \nkey9:x\n");
    EXPECT_EQ(called, (std::vector<std::uint16_t>{5, 6, 5}));
}

}  // namespace
}  // namespace merok::script::testing
