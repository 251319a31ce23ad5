// The object and host call instructions in hand-assembled code: script classes (NEW,
// members, methods, overrides, Delete procedures, lifetimes), host classes through a
// recording control procedure (NEW, properties, methods, BIND, DELETE, ON EVENT and
// ZSIRAISEEVENT) and host procedures through event 30.
#include <cstring>

#include "script/core/symbol_records.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/objects/object_ops.h"
#include "script/runtime/tests/script_fixture.h"
#include "testkit/recording_class.h"
#include "zsi_register.h"

namespace merok::script::testing {
namespace {

using merok::testkit::RecordingClass;
using Codes = std::vector<std::uint16_t>;

constexpr std::uint16_t kInt = 1, kLong = 2, kString = 6, kNoResult = 10;
// Written into the host class and its properties and used as the key of the class id table, so the
// three places must agree.
constexpr std::uint16_t kHostClassId = 7;

// Class, member and host symbols beside the fixture's module builder.
struct ClassKit {
    ModuleBuilder& b;

    static TableRef Members(std::uint16_t cls) {
        // Each class record carries its own member table, so BASE and DERIVED can both declare a
        // SPEAK.
        return TableRef::InBlock(static_cast<std::uint16_t>(cls + sym::kMemberTable));
    }
    std::uint16_t Class(std::string_view name, std::uint16_t parent = 0) {
        std::uint16_t c =
            b.Record(kSymClass, kSymFlagPublic, name, sym::kClassSize, TableRef::Module(2));
        b.Put16(c + sym::kParentClass, parent);
        return c;
    }
    std::uint16_t Member(std::uint16_t cls, std::string_view name, std::uint16_t tw,
                         std::uint16_t size, std::uint16_t second = 0) {
        // The present instance size is the new member's offset, and the size then grows past it:
        // after a 2-byte member at 0 the next one lies at 2.
        std::uint16_t off = b.Get16(cls + sym::kInstanceSize);
        b.Put16(cls + sym::kInstanceSize, static_cast<std::uint16_t>(off + size));
        return b.Var(name, kStoreMember, tw, off, second, Members(cls));
    }
    // A SUB or FUNCTION of the class; its body starts at the current code offset.
    std::uint16_t Method(std::uint16_t cls, std::uint8_t kind, std::string_view name,
                         std::initializer_list<std::uint16_t> params = {},
                         std::uint16_t result = 0) {
        std::uint16_t p = b.Record(kind, kSymFlagPublic, name, sym::kProcedureSize, Members(cls));
        b.Put16(p + sym::kTypeWord, result);
        b.Put16(p + sym::kParamCount, static_cast<std::uint16_t>(params.size()));
        b.Put16(p + sym::kStackNeed, 8);
        b.Put16(p + sym::kOwnerClass, cls);
        // A FUNCTION's result is declared as parameter 0, so its arguments count from 1, while
        // those of a SUB count from 0. A FUNCTION with two arguments thus uses 0, 1 and 2.
        std::uint16_t number = 0;
        if (kind == kSymFunction)
            b.Var("", kStoreParameter, result, number++, 0, ModuleBuilder::Locals(p));
        for (std::uint16_t tw : params)
            b.Var("P", kStoreParameter, tw, number++, 0, ModuleBuilder::Locals(p));
        // Binds the body to the code that comes next; the caller must emit the instructions before
        // starting another method, or the two bodies would share a start.
        b.Body(p);
        return p;
    }
    std::uint16_t HostClass(std::string_view name) {
        std::uint16_t c =
            b.Record(kSymHostClass, kSymFlagPublic, name, sym::kHostClassSize, TableRef::Module(2));
        b.Put16(c + 74, kHostClassId);
        return c;
    }
    std::uint16_t HostProperty(std::uint16_t cls, std::string_view name, std::uint16_t tw,
                               std::uint16_t id) {
        std::uint16_t p = b.Record(kSymHostProperty, kSymFlagPublic, name, 16,
                                   TableRef::InBlock(static_cast<std::uint16_t>(cls + 12)));
        b.Put16(p + sym::kTypeWord, tw);
        b.Put16(p + 10, id);
        b.Put16(p + 12, kHostClassId);
        return p;
    }
    // A method called through the control procedure (flags 4 and 2) with one INTEGER argument.
    std::uint16_t HostMethod(std::uint16_t cls, std::string_view name, std::uint16_t result,
                             std::uint16_t id) {
        std::uint16_t p = b.Record(kSymHostMethod, kSymFlagPublic | 0x06, name, 28,
                                   TableRef::InBlock(static_cast<std::uint16_t>(cls + 12)));
        b.Put16(p + sym::kTypeWord, result);
        b.Put16(p + 14, id);
        b.Put16(p + 16, cls);
        // The type list holds the result first and then the one argument, hence a count of 2; the
        // argument block at run time has the same layout.
        b.Put16(p + sym::kTypeListCount, 2);
        b.Put16(p + 22, 1);
        b.Put16(p + sym::kTypeList, result);
        b.Put16(p + sym::kTypeList + 2, kInt);
        return p;
    }
    // A host procedure (flag 4) with one INTEGER argument, reached through event 30.
    std::uint16_t HostProcedure(std::string_view name, std::uint16_t result, std::uint32_t number) {
        std::uint16_t p =
            b.Record(kSymExternal, kSymFlagPublic | 0x04, name, 28, TableRef::Module(0));
        b.Put16(p + sym::kTypeWord, result);
        // The 32-bit number is stored as two halves, low one first: 0x10077 becomes 0x0077 and
        // 0x0001.
        b.Put16(p + 10, static_cast<std::uint16_t>(number));
        b.Put16(p + 12, static_cast<std::uint16_t>(number >> 16));
        b.Put16(p + sym::kTypeListCount, 2);
        b.Put16(p + 22, 1);
        b.Put16(p + sym::kTypeList, result);
        b.Put16(p + sym::kTypeList + 2, kInt);
        return p;
    }
};

// Script classes run inside the module, while host classes need someone to answer their codes. The
// fixture routes those codes through the host procedure to cls, where a test sets the answers and
// reads the calls; assigning host.answer in a test replaces that route.
class ObjectInstructionsTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // A class without a library sends its codes to the session's client procedure: the
        // recording host passes them on to the recording class.
        host.answer = [](ZSISESSION session,
                         const merok::testkit::RecordingHost::Event& e) -> std::uint16_t {
            // Print lines and other events arrive here as well and get 0; passing them on would
            // mix them into the recorded class codes.
            if (e.code < ZSI_ADT_CREATE || e.code > ZSI_ADT_EVENTOFF) return 0;
            return RecordingClass::proc()(session, e.code, e.first, e.second);
        };
    }

public:
    // Makes the host class symbol known under its class id, as registration does.
    void RegisterClassId(std::uint16_t classSymbol) {
        // Host objects are tied to their class by id, so the entry must exist before code that
        // makes one runs. Public because HostKit calls it from outside the fixture.
        ClassIdEntry* e = s->class_ids.add(kHostClassId);
        e->module = mod->id();
        e->classSymbol = classSymbol;
    }

protected:
    std::uint16_t Live() { return static_cast<std::uint16_t>(s->objects_rt->statistic(30)); }
    // The newest report, or an empty string if there is none. Its form is module name, plus sign
    // and script line, so MAIN+5 names the module even when another procedure failed.
    std::string LastError() {
        auto reports = ErrorReports();
        return reports.empty() ? "" : reports.back();
    }

    RecordingClass cls;
};

// CLASS C: n AS INTEGER; SUB NEW: n = 5; SUB Show: PRINT n; SUB DELETE: PRINT "bye"
struct CounterClass {
    std::uint16_t cls, n, show;
    // Order matters: N has to exist before the bodies that use its offset, and each Method call is
    // followed at once by its instructions. The offsets of NEW and DELETE are stored in the class
    // record, so that making and deleting an object runs them.
    explicit CounterClass(ClassKit& k) {
        ModuleBuilder& b = k.b;
        cls = k.Class("C");
        n = k.Member(cls, "N", kInt, 2);
        b.Put16(cls + sym::kSubNew, k.Method(cls, kSymSub, "NEW"));
        b.Line(100).Op16(BC_REF_MEMBER, n).Int(5).Op(BC_ASSIGN).Op(BC_END_PROC);
        show = k.Method(cls, kSymSub, "SHOW");
        b.Line(110).Op16(BC_LOAD_MEMBER, n).Print().Op(BC_END_PROC);
        b.Put16(cls + sym::kSubDelete, k.Method(cls, kSymSub, "DELETE"));
        b.Line(120).Say("bye").Op(BC_END_PROC);
    }
};

TEST_F(ObjectInstructionsTest, NewMembersMethodsAndDelete) {
    ModuleBuilder b(*mod);
    ClassKit k{b};
    CounterClass c(k);
    std::uint16_t x = b.ModuleVar("X", kTwClass, c.cls);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    b.Body(main);
    // The reference to X goes on the stack first; FRAME_NEW and CALL run the constructor and leave
    // the object above it for ASSIGN.
    b.Line(1).Op16(BC_REF_MODVAR, x).Op16(BC_FRAME_NEW, c.cls).Op(BC_CALL).Op(BC_ASSIGN);
    b.Line(2).Op16(BC_LOAD_MODVAR, x).Op16(BC_FRAME_METHOD, c.show).Op(BC_CALL);
    b.Line(3).Op16(BC_LOAD_MODVAR, x).Op16(BC_LOAD_FIELD, c.n).Print();
    b.Line(4).Op16(BC_LOAD_MODVAR, x).Op16(BC_REF_FIELD, c.n).Int(8).Op(BC_ASSIGN);
    b.Line(5).Op16(BC_LOAD_MODVAR, x).Op16(BC_FRAME_METHOD, c.show).Op(BC_CALL);
    b.Line(6).Op16(BC_REF_MODVAR, x).Op(BC_DELETE);
    // DELETE has emptied X, so this call raises the error instead of reaching Show.
    b.Line(7).Op16(BC_LOAD_MODVAR, x).Op16(BC_FRAME_METHOD, c.show).Op(BC_CALL).Op(BC_END_PROC);

    EXPECT_EQ(Run(main), kRunFailed);
    EXPECT_EQ(host.printed(), " 5 \n 5 \n 8 \nbye\n");
    EXPECT_EQ(LastError(), "MAIN+7: Object variable not set");
    EXPECT_EQ(Live(), 0);
}

TEST_F(ObjectInstructionsTest, ObjectsDieWithTheirLastReferenceOrWithTheCallThatMadeThem) {
    ModuleBuilder b(*mod);
    ClassKit k{b};
    CounterClass c(k);
    std::uint16_t x = b.ModuleVar("X", kTwClass, c.cls);
    // FUNCTION Make() AS C: Make = NEW C
    std::uint16_t make = b.Proc(kSymFunction, "MAKE", {}, kTwClass);
    // The type word says only that the result is a class; the second word names which one.
    b.Put16(make + sym::kResultSecond, c.cls);
    std::uint16_t res = b.Get16(make + sym::kLocalFirst);
    b.Body(make);
    b.Line(1)
        .Op16(BC_REF_PARAM, res)
        .Op16(BC_FRAME_NEW, c.cls)
        .Op(BC_CALL)
        .Op(BC_ASSIGN)
        .Op(BC_END_PROC);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    b.Body(main);
    b.Line(10).Call(make).Op(BC_CALL).Op(BC_POP);  // never stored: lives until MAIN returns
    b.Line(11).Say("after");
    b.Line(12).Int(30).Op(BC_INFO).Print();  // live objects
    b.Line(13).Op16(BC_REF_MODVAR, x).Call(make).Op(BC_CALL).Op(BC_ASSIGN);
    b.Line(14).Op16(BC_REF_MODVAR, x).Op(BC_PUSH_EMPTY).Op(BC_ASSIGN);  // SET x = Nothing
    b.Line(15).Say("end").Op(BC_END_PROC);

    ASSERT_EQ(Run(main), 0);
    EXPECT_EQ(host.printed(), "after\n 1 \nbye\nend\nbye\n");
    EXPECT_EQ(Live(), 0);
}

TEST_F(ObjectInstructionsTest, LateBoundCallsRunTheOverrideOfTheObjectsClass) {
    ModuleBuilder b(*mod);
    ClassKit k{b};
    std::uint16_t base = k.Class("BASE");
    std::uint16_t speak = k.Method(base, kSymSub, "SPEAK");
    b.Line(100).Say("base").Op(BC_END_PROC);
    std::uint16_t talk = k.Method(base, kSymSub, "TALK");
    // The same target twice: the virtual frame picks the procedure by the class of Me, the static
    // frame takes SPEAK of BASE as written.
    b.Line(110)
        .Op16(BC_FRAME_ME_VIRTUAL, speak)
        .Op(BC_CALL)
        .Op16(BC_FRAME_ME_STATIC, speak)
        .Op(BC_CALL);
    b.Op(BC_END_PROC);
    std::uint16_t derived = k.Class("DERIVED", base);
    // The offset is not kept, because calls name BASE's SPEAK and the override is found from it at
    // run time.
    k.Method(derived, kSymSub, "SPEAK");
    b.Line(120).Say("derived").Op(BC_END_PROC);
    std::uint16_t x = b.ModuleVar("X", kTwClass, base);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    b.Body(main);
    // Classes without a constructor: NEW opens an empty frame.
    b.Line(1).Op16(BC_REF_MODVAR, x).Op16(BC_FRAME_NEW, derived).Op(BC_CALL).Op(BC_ASSIGN);
    b.Line(2).Op16(BC_LOAD_MODVAR, x).Op16(BC_FRAME_METHOD, speak).Op(BC_CALL);
    b.Line(3).Op16(BC_LOAD_MODVAR, x).Op16(BC_FRAME_METHOD, talk).Op(BC_CALL);
    b.Line(4).Op16(BC_REF_MODVAR, x).Op16(BC_FRAME_NEW, base).Op(BC_CALL).Op(BC_ASSIGN);
    b.Line(5).Op16(BC_LOAD_MODVAR, x).Op16(BC_FRAME_METHOD, speak).Op(BC_CALL).Op(BC_END_PROC);

    ASSERT_EQ(Run(main), 0);
    EXPECT_EQ(host.printed(), "derived\nderived\nbase\nbase\n");
}

TEST_F(ObjectInstructionsTest, MeAndMembersOutsideAnObjectRaise91) {
    ModuleBuilder b(*mod);
    ClassKit k{b};
    CounterClass c(k);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    b.Body(main);
    b.Line(1).Op(BC_PUSH_ME).Op16(BC_LOAD_FIELD, c.n).Print().Op(BC_END_PROC);
    std::uint16_t member = b.Proc(kSymSub, "MEMBER");
    b.Body(member);
    b.Line(2).Op16(BC_LOAD_MEMBER, c.n).Print().Op(BC_END_PROC);
    std::uint16_t empty = b.Proc(kSymSub, "EMPTYFIELD");
    b.Body(empty);
    b.Line(3).Op(BC_PUSH_EMPTY).Op16(BC_LOAD_FIELD, c.n).Print().Op(BC_END_PROC);

    // A failing statement ends its run, so each of the three cases needs a procedure of its own.
    for (std::uint16_t proc : {main, member, empty}) {
        EXPECT_EQ(Run(proc), kRunFailed);
        EXPECT_NE(LastError().find("Object variable not set"), std::string::npos) << LastError();
    }
}

// The host class H with a String property CAPTION (id 4) and a LONG function AREA (id 9).
struct HostKit {
    std::uint16_t cls, caption, area;
    HostKit(ClassKit& k, ObjectInstructionsTest& test) {
        cls = k.HostClass("H");
        test.RegisterClassId(cls);
        caption = k.HostProperty(cls, "CAPTION", kString, 4);
        area = k.HostMethod(cls, "AREA", kLong, 9);
    }
};

TEST_F(ObjectInstructionsTest, HostObjectPropertiesMethodsAndEvents) {
    ModuleBuilder b(*mod);
    ClassKit k{b};
    HostKit hk(k, *this);
    std::uint16_t h = b.ModuleVar("H", kTwHostClass, hk.cls);
    // SUB Handler(o AS H, n AS INTEGER): PRINT n
    std::uint16_t handler = b.Proc(kSymSub, "HANDLER", {kTwHostClass, kInt});
    // Parameters are a chain starting at kLocalFirst: o is the first and takes its class in the
    // second word, and n is reached through o's kNextDecl.
    std::uint16_t o = b.Get16(handler + sym::kLocalFirst);
    b.Put16(o + sym::kSecondWord, hk.cls);
    b.Body(handler);
    b.Line(50).Op16(BC_LOAD_PARAM, b.Get16(o + sym::kNextDecl)).Print().Op(BC_END_PROC);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    b.Body(main);
    // Unlike a script class, no CALL follows: the host makes the object and the frame instruction
    // leaves it for ASSIGN.
    b.Line(1).Op16(BC_REF_MODVAR, h).Op16(BC_FRAME_NEW_PRODUCT, hk.cls).Op(BC_ASSIGN);
    b.Line(2).Op16(BC_LOAD_MODVAR, h).Op16(BC_LOAD_PRODUCT_PROP, hk.caption).Print();
    b.Line(3).Op16(BC_LOAD_MODVAR, h).Op16(BC_REF_PRODUCT_PROP, hk.caption).Int(12).Op(BC_ASSIGN);
    b.Line(4).Op16(BC_LOAD_MODVAR, h).Op16(BC_FRAME_METHOD, hk.area).Int(21).Op(BC_CALL).Print();
    b.Line(5).Op16(BC_LOAD_MODVAR, h).Op(BC_ON_EVENT).U16(3).U16(handler).Op(BC_END_PROC);
    std::uint16_t off = b.Proc(kSymSub, "OFF");
    b.Body(off);
    b.Line(6).Op16(BC_LOAD_MODVAR, h).Op(BC_OFF_EVENT).U16(3).U16(handler);
    b.Line(7).Op16(BC_LOAD_MODVAR, h).Op(BC_OFF_EVENT).U16(3).U16(0);  // nothing bound: no error
    b.Line(8).Op16(BC_REF_MODVAR, h).Op(BC_DELETE).Op(BC_END_PROC);

    std::string written;
    // Plays the host's side. Each code brings its own block: for a property one slot to fill or
    // read, for a method the result in slot 0 and the argument in slot 1, so AREA with 21 answers
    // 42.
    cls.member = [&](std::uint16_t code, ZSIOBJECTCONTEXT&, std::uintptr_t block) -> std::uint16_t {
        if (code == ZSI_ADT_GETPROPERTY) {
            auto* pb = reinterpret_cast<ZSIADTPROPERTYBLOCK*>(block);
            auto* v = static_cast<ValueSlot*>(pb->slot);
            v->v.ptr = const_cast<char*>("hello");
            // Marks the pointer as plain C text and not a string handle of the session.
            v->extra = ZSI_ADT_PLAIN_TEXT;
        } else if (code == ZSI_ADT_SETPROPERTY) {
            auto* pb = reinterpret_cast<ZSIADTPROPERTYBLOCK*>(block);
            auto* v = static_cast<ValueSlot*>(pb->slot);
            written = std::to_string(pb->property_id) + ":" +
                      std::string(StringText(*s, v->v.str)) + "/" + std::to_string(v->aux);
        } else if (code == ZSI_ADT_CALLMETHOD) {
            auto* mb = reinterpret_cast<ZSIADTMETHODBLOCK*>(block);
            auto* v = static_cast<ValueSlot*>(mb->arguments);
            if (mb->method_id == 9 && mb->count == 2 && v[0].type == VtLong)
                v[0].v.i32 = 2 * v[1].v.i16;
        }
        return 0;
    };
    ASSERT_EQ(Run(main), 0) << LastError();
    EXPECT_EQ(host.printed(), "hello\n 42 \n");
    EXPECT_EQ(written, "4:12/2");  // converted to the property's String type, with its length
    // NEW gives 41 and 45; the read, the write, the method call and ON EVENT then give one code
    // each, in script order.
    EXPECT_EQ(cls.codes(), (Codes{41, 45, 47, 48, 49, 52}));

    host.clear();
    ValueSlot nine = Integer(9);
    // H is a module variable, so the object and its handler outlive MAIN. 100 is the object's key;
    // the caller passes n alone and the runtime supplies o, as the handler prints 9 from its
    // second parameter.
    EXPECT_EQ(ZSIRAISEEVENT(session, 100, 3, 1, reinterpret_cast<const ZSIVALUESLOT*>(&nine)), 0);
    EXPECT_EQ(host.printed(), " 9 \n");
    EXPECT_EQ(ZSIRAISEEVENT(session, 100, 4, 1, reinterpret_cast<const ZSIVALUESLOT*>(&nine)),
              ZSI_S_NOTAVAILABLE);
    EXPECT_EQ(ZSIRAISEEVENT(session, 555, 3, 1, reinterpret_cast<const ZSIVALUESLOT*>(&nine)),
              ZSI_S_NOTAVAILABLE);

    cls.clear();
    ASSERT_EQ(Run(off), 0) << LastError();
    EXPECT_EQ(cls.codes(), (Codes{53, 42}));
    EXPECT_EQ(ZSIRAISEEVENT(session, 100, 3, 1, reinterpret_cast<const ZSIVALUESLOT*>(&nine)),
              ZSI_S_NOTAVAILABLE);
    EXPECT_EQ(Live(), 0);
}

TEST_F(ObjectInstructionsTest, HostObjectEdgeCases) {
    ModuleBuilder b(*mod);
    ClassKit k{b};
    HostKit hk(k, *this);
    std::uint16_t h = b.ModuleVar("H", kTwHostClass, hk.cls);
    std::uint16_t g = b.ModuleVar("G", kTwHostClass, hk.cls);
    // Emits a call of AREA with argument 1 and drops the result; the caller sets the script line
    // first.
    auto method = [&](std::uint16_t var) {
        b.Op16(BC_LOAD_MODVAR, var).Op16(BC_FRAME_METHOD, hk.area).Int(1).Op(BC_CALL).Op(BC_POP);
    };
    // DELETE that the host refuses: h becomes Nothing, g still reaches the object.
    std::uint16_t refused = b.Proc(kSymSub, "REFUSED");
    b.Body(refused);
    b.Line(1).Op16(BC_REF_MODVAR, h).Op16(BC_FRAME_NEW_PRODUCT, hk.cls).Op(BC_ASSIGN);
    b.Line(2).Op16(BC_REF_MODVAR, g).Op16(BC_LOAD_MODVAR, h).Op(BC_ASSIGN);
    b.Line(3).Op16(BC_REF_MODVAR, h).Op(BC_DELETE);
    b.Line(4);
    method(g);
    b.Line(5);
    method(h);
    b.Op(BC_END_PROC);
    // BIND of a known and of an unknown name.
    std::uint16_t bind = b.Proc(kSymSub, "BINDING");
    b.Body(bind);
    b.Line(10).Op16(BC_REF_MODVAR, h).Str("MAIN").Op16(BC_BIND, hk.cls).Op(BC_ASSIGN);
    b.Line(11)
        .Op16(BC_REF_MODVAR, g)
        .Str("NOPE")
        .Op16(BC_BIND, hk.cls)
        .Op(BC_ASSIGN)
        .Op(BC_END_PROC);
    // NEW when the host makes no object: Nothing, and no code 45.
    std::uint16_t none = b.Proc(kSymSub, "NONE");
    b.Body(none);
    b.Line(20).Op16(BC_REF_MODVAR, h).Op16(BC_FRAME_NEW_PRODUCT, hk.cls).Op(BC_ASSIGN);
    b.Line(21)
        .Op16(BC_LOAD_MODVAR, h)
        .Op16(BC_LOAD_PRODUCT_PROP, hk.caption)
        .Print()
        .Op(BC_END_PROC);
    // A method that changes the object's key.
    std::uint16_t changed = b.Proc(kSymSub, "CHANGED");
    b.Body(changed);
    b.Line(30).Op16(BC_REF_MODVAR, h).Op16(BC_FRAME_NEW_PRODUCT, hk.cls).Op(BC_ASSIGN);
    b.Line(31);
    method(h);
    b.Op(BC_END_PROC);

    cls.destroyAnswer = 1;
    EXPECT_EQ(Run(refused), kRunFailed);
    // The one 49 is the call through g; the call through h stops before the host is asked.
    EXPECT_EQ(cls.codes(), (Codes{41, 45, 42, 49}));
    EXPECT_EQ(LastError(), "MAIN+5: Object variable not set");

    cls.clear();
    // A key of 0 means the host knows no such name, which BIND turns into an error.
    cls.named = [](const std::string& name) { return name == "MAIN" ? 200u : 0u; };
    cls.nameText = [this](std::uintptr_t name) {
        return std::string(StringText(*s, static_cast<RunString>(name)));
    };
    EXPECT_EQ(Run(bind), kRunFailed);
    // The block's address cannot be foreseen, so it is compared with itself; the check covers code
    // 43 and key 0.
    EXPECT_EQ(cls.calls.front(), (RecordingClass::Call{43, 0, cls.calls.front().block}));
    EXPECT_EQ(cls.calls[1], (RecordingClass::Call{45, 200, 0}));
    EXPECT_EQ(LastError(), "MAIN+11: Named product object does not exist");

    cls.clear();
    cls.nextKey = 0;
    EXPECT_EQ(Run(none), kRunFailed);
    EXPECT_EQ(cls.codes(), (Codes{41, 46}));  // the bound MAIN object goes when h is set again
    EXPECT_EQ(LastError(), "MAIN+21: Object variable not set");

    cls.nextKey = 300;
    cls.member = [](std::uint16_t, ZSIOBJECTCONTEXT& ctx, std::uintptr_t) -> std::uint16_t {
        // The call still returns 0, so the changed key alone must raise the error.
        ++ctx.key;
        return 0;
    };
    EXPECT_EQ(Run(changed), kRunFailed);
    EXPECT_EQ(LastError(), "MAIN+31: ADT error: Object handle changed");
}

TEST_F(ObjectInstructionsTest, HostProcedureCallsThroughEvent30) {
    ModuleBuilder b(*mod);
    ClassKit k{b};
    std::uint16_t times = k.HostProcedure("TIMES", kLong, 0x10077);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    b.Body(main);
    b.Line(1).Call(times).Int(4).Op(BC_CALL).Print().Op(BC_END_PROC);

    // answer is the host's return value and result_type the type it leaves in slot 0. Either one
    // can fail the run: an answer of 1 as a refusal, type 40 as a result that cannot be taken
    // over.
    struct Case {
        const char* name;
        std::uint16_t answer;
        std::uint8_t result_type;  // what the host leaves in the result slot
        std::uint16_t status;
        const char* printed;
        const char* error;
    } cases[] = {
        {"result", 0, VtLong, 0, " 40 \n", ""},
        {"host refuses", 1, VtLong, kRunFailed, "", "MAIN+1: Illegal function call"},
        {"unsupported result", 0, 40, kRunFailed, "",
         "MAIN+1: Unsupported return type for external function"},
    };
    for (const Case& c : cases) {
        host.clear();
        std::uint32_t number = 0;
        std::uint16_t count = 0;
        // Captures number and count of this round by reference, so it is set anew for each case.
        host.answer = [&](ZSISESSION,
                          const merok::testkit::RecordingHost::Event& e) -> std::uint16_t {
            if (e.code != ZSI_EVENT_HOST_PROCEDURE) return 0;
            number = static_cast<std::uint32_t>(e.first);
            auto* block = reinterpret_cast<ZSIHOSTCALLBLOCK*>(e.second);
            count = block->count;
            auto* slots = reinterpret_cast<ValueSlot*>(block->slots);
            // Slot 0 takes the result, 10 * 4 = 40. The type is written last so that the case's
            // type stands and not the one setLong leaves.
            slots[0].setLong(10 * slots[1].v.i16);
            slots[0].type = c.result_type;
            return c.answer;
        };
        EXPECT_EQ(Run(main), c.status) << c.name;
        EXPECT_EQ(number, 0x10077u) << c.name;
        EXPECT_EQ(count, 2) << c.name;
        EXPECT_EQ(host.printed(), c.printed) << c.name;
        EXPECT_EQ(LastError(), c.error) << c.name;
    }
}

}  // namespace
}  // namespace merok::script::testing
