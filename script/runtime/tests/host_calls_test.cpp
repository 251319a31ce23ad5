// Calls into the host: registered host procedures (event 30), host-class methods and
// properties through a class's control procedure bound from a library, NEW of a host class.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel/module_loader.h"
#include "script/core/symbol_records.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/calls/host_calls.h"
#include "script/runtime/objects/host_registration.h"
#include "script/runtime/tests/host_fixture.h"
#include "testkit/recording_class.h"

namespace merok::script::testing {
namespace {

ValueSlot Long(std::int32_t n) {
    ValueSlot v = MakeEmptySlot();
    v.setLong(n);
    return v;
}

// Views the host interface's slot array as the runtime's own slots, which relies on both types
// having the same layout.
ValueSlot& SlotAt(ZSIVALUESLOT* slots, int i) {
    return reinterpret_cast<ValueSlot*>(slots)[i];
}

// Runs host calls directly on slot arrays, without compiling a script. The recording class stands
// behind the library's control procedure, so the order of its codes shows what the runtime asked
// of the host.
class HostCallsTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        RegisterRecordingClassLibrary();
    }
    std::uint16_t Proc(const char* name) { return Find(Registry(), name); }
    // Members are looked up in the table embedded in the class record, at kMembers from the
    // record's offset, and not among the module's own names.
    std::uint16_t Member(std::uint16_t cls, const char* name) {
        return Find(Registry(), name,
                    TableRef::InBlock(static_cast<std::uint16_t>(cls + hostclass::kMembers)));
    }
    // Registers class 40 with its control procedure named by library and export. In a type list
    // the result comes first and the arguments follow, so Area takes an Integer and returns a
    // Long. The ids 5, 6 and 3 are what the control procedure later receives. The tables are
    // static, so they stay valid after this function returns.
    std::uint16_t RegisterGadget(std::uint16_t flags = 0) {
        static const ZSITYPEENTRY area[] = {{2, 0}, {1, 0}};
        static const ZSITYPEENTRY reset[] = {{10, 0}};
        static const ZSICLASSMETHOD methods[] = {{"Area", area, 0, 0, 1, 1, 5},
                                                 {"Reset", reset, 0, 0, 0, 1, 6}};
        static const ZSICLASSPROPERTY props[] = {{"Label", 0, 6, 0, 3}};
        EXPECT_EQ(ZSICLASSREGISTER(session, "Gadget", 40, 0, 1234, flags, 1, props, 2, methods, 0,
                                   nullptr, "testadt", reinterpret_cast<uintptr_t>("Control")),
                  0);
        return Find(Registry(), "GADGET", TableRef::Module(2));
    }
    merok::testkit::RecordingClass cls;
};

TEST_F(HostCallsTest, HostProcedureAnswers) {
    const ZSITYPEENTRY types[] = {{2, 0}, {2, 0}};
    ASSERT_EQ(ZSIPROCREGISTER(session, "AddTen", nullptr, 7, ZSI_PROC_HOST, 1, types), 0);
    // The result is declared as an object of class 40, so the class is registered before the
    // procedure that returns it.
    const ZSITYPEENTRY objectResult[] = {{0x8209, 40}};
    RegisterGadget();
    ASSERT_EQ(ZSIPROCREGISTER(session, "Find", nullptr, 8, ZSI_PROC_HOST, 0, objectResult), 0);
    struct Case {
        const char* what;
        const char* proc;
        std::uint16_t answer;
        std::uint8_t resultType;  // what the host leaves in the result slot
        std::uint16_t error;      // 0: none
        std::uint8_t wantType;
    };
    // A nonzero answer from the host becomes script error 5, whatever is in the result slot. With
    // answer 0 the result type is checked: 20 raises 164, while 32 marks a host key that the
    // runtime turns into an object.
    const Case cases[] = {
        {"a value", "ADDTEN", 0, VtLong, 0, VtLong},
        {"a refusal", "ADDTEN", 1, VtLong, 5, 0},
        {"a type the script cannot hold", "ADDTEN", 0, 20, 164, 0},
        {"a host object key", "FIND", 0, 32, 0, VtHostObject},
    };
    for (const Case& c : cases) {
        host.clear();
        cls.clear();
        host.answer = [&](ZSISESSION,
                          const merok::testkit::RecordingHost::Event& e) -> std::uint16_t {
            if (e.code != ZSI_EVENT_HOST_PROCEDURE) return 0;
            auto* block = reinterpret_cast<ZSIHOSTCALLBLOCK*>(e.second);
            ValueSlot& r = SlotAt(block->slots, 0);
            r = MakeEmptySlot();
            r.type = c.resultType;
            // The count includes the result slot. AddTen gets 2 slots and answers 5 + 10 = 15;
            // Find gets only the result slot and answers the key 555.
            r.v.i32 = block->count > 1 ? SlotAt(block->slots, 1).v.i32 + 10 : 555;
            return c.answer;
        };
        ValueSlot slots[2] = {MakeEmptySlot(), Long(5)};
        std::uint16_t error = 0;
        try {
            CallRegisteredProcedure(*s->current, Registry(), Proc(c.proc), slots,
                                    c.proc[0] == 'A' ? 2 : 1);
        } catch (const ScriptException& ex) {
            // The error number is in the low 16 bits of the exception's code, so the rest is
            // masked off before comparing.
            error = static_cast<std::uint16_t>(ex.code & 0xFFFF);
        }
        EXPECT_EQ(error, c.error) << c.what;
        // Checked for the failing rows too: the host must have been asked exactly once before the
        // error arose.
        ASSERT_EQ(host.codes(), std::vector<std::uint16_t>{ZSI_EVENT_HOST_PROCEDURE}) << c.what;
        EXPECT_EQ(host.events[0].first, c.proc[0] == 'A' ? 7u : 8u) << c.what;
        if (error) continue;
        EXPECT_EQ(slots[0].type, c.wantType) << c.what;
        if (c.wantType == VtLong) {
            EXPECT_EQ(slots[0].v.i32, 15) << c.what;
        }
        EXPECT_EQ(slots[1].v.i32, 5) << c.what;  // arguments are given back as they were
        if (c.wantType == VtHostObject) {
            // The key became a cell of the declared class, held by the result.
            EXPECT_EQ(s->objects_rt->find(slots[0].v.object)->refs, 1u);
            // Code 41 is absent because the host supplied an existing key; nothing had to be
            // created.
            EXPECT_EQ(cls.codes(), std::vector<std::uint16_t>{45});
            // This gives up the only reference, which makes the runtime send 46 to the class.
            s->objects_rt->release(slots[0].v.object);
            EXPECT_EQ(cls.codes(), (std::vector<std::uint16_t>{45, 46}));
        }
    }
}

// Takes one object through creation, a method, a property read and a property write, then a call
// in which the host misbehaves. The slots are laid out by hand as a compiled call would leave
// them.
TEST_F(HostCallsTest, MethodsAndPropertiesThroughTheControlProcedure) {
    const std::uint16_t gadget = RegisterGadget();
    ScriptThread& t = *s->current;
    ValueSlot obj;
    NewHostObject(obj, Registry(), gadget, nullptr, 0, t);
    ASSERT_EQ(obj.type, VtHostObject);
    EXPECT_EQ(cls.codes(), (std::vector<std::uint16_t>{41, 45}));
    EXPECT_EQ(cls.createdClassValue, 1234u);
    // The test keeps its own reference so that the object outlives the calls below; the release at
    // the end balances it.
    s->objects_rt->addRef(obj.v.object);

    // Captured by reference, so setting it later changes what the installed handler does.
    bool changeKey = false;
    cls.member = [&](std::uint16_t code, ZSIOBJECTCONTEXT& ctx,
                     std::uintptr_t block) -> std::uint16_t {
        if (code == ZSI_ADT_CALLMETHOD) {
            auto* b = reinterpret_cast<ZSIADTMETHODBLOCK*>(block);
            auto* slots = static_cast<ValueSlot*>(b->arguments);
            if (b->method_id == 5) {
                EXPECT_EQ(b->count, 2);
                EXPECT_EQ(slots[0].type, VtLong);  // the result slot comes typed
                // The host's array leaves out the object, so slots[1] is the argument 7 here,
                // while in the caller's frame index 1 is the object. The result is 7 * 3 = 21.
                slots[0].v.i32 = slots[1].v.i16 * 3;
            }
            if (changeKey) ctx.key = 999;
        } else if (code == ZSI_ADT_GETPROPERTY) {
            auto* b = reinterpret_cast<ZSIADTPROPERTYBLOCK*>(block);
            auto* slot = static_cast<ValueSlot*>(b->slot);
            // The host may answer with a plain C string if it marks the slot. The runtime makes a
            // script string of it, which is why the label below can be read from s->strings and
            // has to be released.
            slot->v.ptr = const_cast<char*>("gizmo");
            slot->extra = ZSI_ADT_PLAIN_TEXT;
        } else if (code == ZSI_ADT_SETPROPERTY) {
            auto* slot =
                static_cast<ValueSlot*>(reinterpret_cast<ZSIADTPROPERTYBLOCK*>(block)->slot);
            EXPECT_EQ(slot->type, VtString);
            EXPECT_EQ(slot->aux, 4);  // the host reads the length beside the text
        }
        return 0;
    };
    // The frame order is result, object, arguments. The count of 3 passed in reaches the host as
    // 2.
    ValueSlot call[3] = {MakeEmptySlot(), obj, Integer(7)};
    CallHostMember(t, Registry(), Member(gadget, "AREA"), call, 3);
    EXPECT_EQ(call[0].type, VtLong);
    EXPECT_EQ(call[0].v.i32, 21);
    EXPECT_EQ(call[1].v.object, obj.v.object);  // the object slot is the frame's again

    ValueSlot label;
    GetHostPropertyValue(t, Registry(), Member(gadget, "LABEL"), obj.v.object, label);
    ASSERT_EQ(label.type, VtString);
    EXPECT_EQ(s->strings.View(label.v.str), "gizmo");
    ReleaseSlot(*s, label);
    ValueSlot text = MakeEmptySlot();
    text.setString(AllocRunString("knob", 4, s->strings));
    SetHostPropertyValue(t, Registry(), Member(gadget, "LABEL"), obj.v.object, text);
    // Setting the property leaves the text with the caller, which still has to release it.
    ReleaseSlot(*s, text);

    // A host that changes the object's key during a call: 161.
    changeKey = true;
    // Reset has no result, so its frame starts with the object.
    ValueSlot sub[1] = {obj};
    try {
        CallHostMember(t, Registry(), Member(gadget, "RESET"), sub, 1);
        ADD_FAILURE() << "no error";
    } catch (const ScriptException& e) {
        EXPECT_EQ(e.code & 0xFFFF, 161u);
    }
    s->objects_rt->release(obj.v.object);
}

// An empty object slot stands for a method called without an object. With no default class the
// call fails with 91 before the control procedure hears anything. Once class 40 is the default,
// the same frame works and only 49 is sent: no object is created, and the key is 0.
TEST_F(HostCallsTest, AMethodWithoutObjectNeedsTheDefaultClass) {
    const std::uint16_t gadget = RegisterGadget();
    ValueSlot none[1] = {MakeEmptySlot()};
    try {
        CallHostMember(*s->current, Registry(), Member(gadget, "RESET"), none, 1);
        ADD_FAILURE() << "no error";
    } catch (const ScriptException& e) {
        EXPECT_EQ(e.code & 0xFFFF, 91u);
    }
    EXPECT_TRUE(cls.calls.empty());
    ASSERT_EQ(ZSIDEFAULTCLASSSET(session, 40), 0);
    CallHostMember(*s->current, Registry(), Member(gadget, "RESET"), none, 1);
    ASSERT_EQ(cls.codes(), std::vector<std::uint16_t>{49});
    EXPECT_EQ(cls.calls[0].key, 0u);  // a keyless object of the default class
}

TEST_F(HostCallsTest, SettingAPropertyFromTheHost) {
    const std::uint16_t gadget = RegisterGadget();
    ValueSlot obj;
    NewHostObject(obj, Registry(), gadget, nullptr, 0, *s->current);
    // Key 100 is the one the recording class gave the object just created; 5 belongs to no object.
    ZSIOBJECTCONTEXT ref{100, session, 40}, unknown{5, session, 40};
    ValueSlot value = Long(3);
    // Drops the codes of the creation, so the check below sees the property write alone.
    cls.clear();
    std::uint16_t seen = 0;
    cls.member = [&](std::uint16_t, ZSIOBJECTCONTEXT&, std::uintptr_t block) -> std::uint16_t {
        seen = reinterpret_cast<ZSIADTPROPERTYBLOCK*>(block)->property_id;
        return 0;
    };
    // The property is addressed by its registered id, 3, and not by name. A key without an object
    // gives ZSI_S_NOTAVAILABLE, while a null value or a zero session counts as a bad argument.
    EXPECT_EQ(ZSIADTSETPROPERTY(session, &ref, 3, &value), 0);
    ASSERT_EQ(cls.codes(), std::vector<std::uint16_t>{48});
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(ZSIADTSETPROPERTY(session, &unknown, 3, &value), ZSI_S_NOTAVAILABLE);
    EXPECT_EQ(ZSIADTSETPROPERTY(session, &ref, 3, nullptr), ZSI_S_BADARG);
    EXPECT_EQ(ZSIADTSETPROPERTY(0, &ref, 3, &value), ZSI_S_BADARG);
}

}  // namespace
}  // namespace merok::script::testing
