// Host objects and registered procedures reached by the script's references: host-class
// properties and methods through an object variable, a bracketed object and the default class,
// registered host procedures, product constants (event 20) and the use reports of event 31.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "platform/kernel/module_loader.h"
#include "script/core/symbol_records.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/tests/host_fixture.h"
#include "testkit/recording_class.h"

namespace merok::script::testing {
namespace {

class HostObjectReferenceTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        RegisterRecordingClassLibrary();
        // Gadget: Label As String (property 3), Area(Integer) As Long (method 5), Reset (method 6).
        static const ZSITYPEENTRY area[] = {{2, 0}, {1, 0}};
        static const ZSITYPEENTRY reset[] = {{10, 0}};
        static const ZSICLASSMETHOD table[] = {{"Area", area, 0, 0, 1, 1, 5},
                                               {"Reset", reset, 0, 0, 0, 1, 6}};
        static const ZSICLASSPROPERTY props[] = {{"Label", 0, 6, 0, 3}};
        ASSERT_EQ(ZSICLASSREGISTER(session, "Gadget", 40, 0, 1234, 0, 1, props, 2, table, 0,
                                   nullptr, "testadt", reinterpret_cast<uintptr_t>("Control")),
                  0);
        static const ZSITYPEENTRY addTen[] = {{2, 0}, {2, 0}};
        ASSERT_EQ(ZSIPROCREGISTER(session, "AddTen", nullptr, 7, ZSI_PROC_HOST, 1, addTen), 0);
        host.answer = [](ZSISESSION,
                         const merok::testkit::RecordingHost::Event& e) -> std::uint16_t {
            if (e.code != ZSI_EVENT_HOST_PROCEDURE) return 0;
            auto* block = reinterpret_cast<ZSIHOSTCALLBLOCK*>(e.second);
            auto* slots = reinterpret_cast<ValueSlot*>(block->slots);
            slots[0] = MakeEmptySlot();
            slots[0].setLong(slots[1].v.i32 + 10);
            return 0;
        };
        cls.member = [this](std::uint16_t code, ZSIOBJECTCONTEXT& ctx,
                            std::uintptr_t block) -> std::uint16_t {
            if (code == ZSI_ADT_CALLMETHOD) {
                auto* b = reinterpret_cast<ZSIADTMETHODBLOCK*>(block);
                auto* slots = static_cast<ValueSlot*>(b->arguments);
                if (b->method_id == 5)
                    slots[0].v.i32 = slots[1].v.i16 * 3 + static_cast<std::int32_t>(ctx.key);
                called.push_back(b->method_id);
            } else if (code == ZSI_ADT_GETPROPERTY) {
                auto* slot =
                    static_cast<ValueSlot*>(reinterpret_cast<ZSIADTPROPERTYBLOCK*>(block)->slot);
                label = "key" + std::to_string(ctx.key) + ":" + label;
                slot->v.ptr = const_cast<char*>(label.c_str());
                slot->extra = ZSI_ADT_PLAIN_TEXT;
            } else if (code == ZSI_ADT_SETPROPERTY) {
                auto* slot =
                    static_cast<ValueSlot*>(reinterpret_cast<ZSIADTPROPERTYBLOCK*>(block)->slot);
                label = std::string(s->strings.View(slot->v.str));
            }
            return 0;
        };
        cls.named = [](const std::string& name) -> std::uint32_t {
            return name == "knob" ? 7 : name.empty() ? 9 : 0;
        };
        cls.nameText = [this](std::uintptr_t name) {
            return std::string(StringText(*s, static_cast<RunString>(name)));
        };
    }
    // Compiles without running; null after compile errors (in g_errors).
    ScriptModule* CompileOnly(const char* name, const std::string& source, std::uint16_t flags) {
        ZSIMODULE m = 0;
        return Compile(source, name, m, flags) == 0 ? ModuleOf(*s, m) : nullptr;
    }
    merok::testkit::RecordingClass cls;
    std::string label;
    std::vector<std::uint16_t> called;
};

TEST_F(HostObjectReferenceTest, PropertiesAndMethodsThroughAnObjectVariable) {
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

TEST_F(HostObjectReferenceTest, BracketedObjectsAndTheDefaultClass) {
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

// The sequences: a product property 84 (target) and 71 (value) after the object; a product
// method's frame 36 takes the object (EMPTY for a leading-dot method), one more slot for its
// result; a bracketed object is its name and 162 with the default class; a registered
// procedure opens 33.
TEST_F(HostObjectReferenceTest, ProductReferencesCompileToTheirSequences) {
    ASSERT_EQ(ZSIDEFAULTCLASSSET(session, 40), 0);
    const std::string source =
        "Sub Main\n"
        "  Dim g As Gadget\n"
        "  g.Label = \"a\"\n"
        "  Print g.Label; [knob].Area(1)\n"
        "  .Reset\n"
        "  Print AddTen(1)\n"
        "End Sub\n";
    ScriptModule* mod = CompileOnly("LISTING", source, 4);
    ASSERT_NE(mod, nullptr);
    const std::uint16_t main = Find(*mod, "MAIN");
    EXPECT_EQ(DisassembleCode(*mod, mod->symbols.u16(main + sym::kEntry)),
              "0003 BC_LINE 2 0\n0006 BC_LINE 3 0\n"
              "0009 BC_LOAD_LOCAL G\n000c BC_REF_PRODUCT_PROP LABEL\n000f BC_PUSH_STR \"a\"\n0012 "
              "BC_ASSIGN\n"
              "0013 BC_LINE 4 0\n"
              "0016 BC_LOAD_LOCAL G\n0019 BC_LOAD_PRODUCT_PROP LABEL\n001c BC_PUSH_STR \"knob\"\n"
              "001f BC_BIND GADGET\n0022 BC_FRAME_METHOD AREA\n0025 BC_PUSH_ONE\n0026 "
              "BC_CALL\n0027 BC_PRINT 2\n"
              "0029 BC_LINE 5 0\n"
              "002c BC_PUSH_EMPTY\n002d BC_FRAME_METHOD RESET\n0030 BC_CALL\n"
              "0031 BC_LINE 6 0\n"
              "0034 BC_FRAME ADDTEN\n0037 BC_PUSH_LONG_1\n0038 BC_CALL\n0039 BC_PRINT 1\n"
              "003b BC_LINE 7 0\n003e BC_END_PROC\n");
}

// Product constants: numbers become constants of the module, a String's text goes into the
// name pool (the host's string is released right after the compile asked), an object or an
// unknown name is 92.
TEST_F(HostObjectReferenceTest, ProductConstantsFromTheHost) {
    std::uint32_t objectKey = 0;
    host.answer = [&](ZSISESSION, const merok::testkit::RecordingHost::Event& e) -> std::uint16_t {
        if (e.code != ZSI_EVENT_PRODUCT_CONSTANT) return 0;
        std::string name(StringText(*s, static_cast<RunString>(e.first)));
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        auto* record = reinterpret_cast<ZSIPRODUCTCONSTANT*>(e.second);
        ValueSlot& v = *reinterpret_cast<ValueSlot*>(record->slot);
        if (name == "WIDTH")
            v.setLong(70000);
        else if (name == "TITLE")
            v.setString(NewString(*s, "Main window"));
        else if (name == "PANEL")
            v.type = VtHostObject, v.v.object = objectKey;
        else
            return 0;
        record->found = 1;
        return 0;
    };
    EXPECT_EQ(RunProgram("Sub Main\n"
                         "  Print $Width + 1; $Title; Len($Title)\n"
                         "End Sub\n"),
              " 70001 Main window 11 \n");
    // The module's constant records hold the Long, and no String.
    int records = 0;
    const ScriptModule& prog = Registry("PROG");
    for (std::uint16_t c = prog.constant_chain; c != 0 && records < 16;
         c = prog.symbols.u16(c), ++records)
        EXPECT_NE(prog.symbols.u8(c + 2u + 10u), VtString);
    EXPECT_GE(records, 1);
    EXPECT_EQ(
        RunProgram("Sub Main\n"
                   "  Print $Panel\n"
                   "  Print $Nowhere\n"
                   "End Sub\n"),
        "compile 18: 92@2 Illegal product constant: PANEL 92@3 Illegal product constant: NOWHERE");
}

// A module compiled with flag 8 reports each use of a product object or member (event 31):
// code 0 the object, 1 a property, 2 a method, 0x10 a bracketed object, 0x1000 not a value.
TEST_F(HostObjectReferenceTest, CompilingWithFlag8ReportsProductUses) {
    struct Use {
        std::uint16_t code;
        std::string object;
        std::uint16_t member;
        bool operator==(const Use&) const = default;
    };
    std::vector<Use> uses;
    ASSERT_EQ(ZSIDEFAULTCLASSSET(session, 40), 0);
    host.answer = [&](ZSISESSION, const merok::testkit::RecordingHost::Event& e) -> std::uint16_t {
        if (e.code == ZSI_EVENT_MEMBER_USE) {
            const auto* u = reinterpret_cast<const ZSIMEMBERUSE*>(e.first);
            uses.push_back({u->code, u->object ? u->object : "", u->member_id});
        }
        return 0;
    };
    const std::string source =
        "Sub Main\n"
        "  Dim g As Gadget, h As Gadget\n"
        "  Print g.Label\n"
        "  g.Label = \"x\"\n"
        "  g.Reset\n"
        "  Set h = g\n"
        "  Print [knob].Area(2)\n"
        "End Sub\n";
    ASSERT_NE(CompileOnly("USES", source, 4 | 8), nullptr) << (g_errors.empty() ? "" : g_errors[0]);
    const std::vector<Use> want = {{1, "G", 3},      {0x1001, "G", 3}, {0x1002, "G", 6},
                                   {0x1000, "H", 0}, {0, "G", 0},      {0x1012, "knob", 5}};
    EXPECT_EQ(uses, want);
}

}  // namespace
}  // namespace merok::script::testing
