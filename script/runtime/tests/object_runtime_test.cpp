// The object run time driven directly, with a recording host class.
#include "script/runtime/objects/object_runtime.h"

#include <gtest/gtest.h>

#include <map>

#include "script/core/values/run_error.h"
#include "testkit/recording_class.h"

namespace merok::script {
namespace {

using merok::testkit::RecordingClass;
using Codes = std::vector<std::uint16_t>;

// Runs f and turns a script error into its number, so that a test can compare it. 0 means that
// nothing was thrown; an exception of another type passes through and fails the test.
int ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ScriptException& e) {
        return RunErrorNumberOf(e);
    }
    return 0;
}

// Gives each test a new run time for session 7 and a host that records the codes it gets. The
// recorder is declared before the run time and is therefore destroyed after it.
struct ObjectsTest : ::testing::Test {
    RecordingClass host;
    ObjectRunTime rt{7};
    // Symbol and class id are two numbers for one class. The host is given the class id in its
    // context, while a value slot holding an object carries the symbol in aux.
    HostClassInfo cls{
        /*module*/ 3,          /*symbol*/ 40, /*class id*/ 9, /*value*/ 0x1234, 0,
        RecordingClass::proc()};
    // The hash table tests use this class to make hundreds of cells without a host answering for
    // them.
    HostClassInfo silent{3, 44, 10, 0, 0, nullptr};  // no control procedure at all
};

TEST_F(ObjectsTest, HostObjectCodesForNewReferenceAndLastRelease) {
    // The new handle comes without a counted reference; the two addRef calls make the count 2, so
    // the first release leaves 1 and sends nothing.
    std::uint32_t h = rt.createHostObject(cls, 0, nullptr);
    rt.addRef(h);
    rt.addRef(h);
    rt.release(h);
    EXPECT_EQ(host.codes(), (Codes{41, 45}));
    rt.release(h);
    // The last release sends 46 at once, with the object's key, here 100.
    EXPECT_EQ(host.calls.back(), (RecordingClass::Call{46, 100, 0}));
    EXPECT_EQ(rt.find(h), nullptr);
    EXPECT_EQ(rt.statistic(30), 0u);
}

TEST_F(ObjectsTest, CreateBlockCarriesArgumentsAndClassValue) {
    ValueSlot args[2] = {MakeEmptySlot(), MakeEmptySlot()};
    // The control field takes a plain function pointer, so the lambda may capture nothing and the
    // plus sign converts it. It reports through the key instead: 5 if session, class id, argument
    // count and class value all arrived as expected, otherwise 0, which makes no object.
    auto* probe = +[](ZSISESSION s, std::uint16_t code, std::uintptr_t ctx,
                      std::uintptr_t block) -> std::uint16_t {
        if (code == ZSI_ADT_CREATE) {
            auto* c = reinterpret_cast<ZSIOBJECTCONTEXT*>(ctx);
            auto* b = reinterpret_cast<ZSIADTCREATEBLOCK*>(block);
            c->key = s == 7 && c->session == 7 && c->class_id == 9 && b->count == 2 &&
                             b->class_value == 0x1234
                         ? 5
                         : 0;
        }
        return 0;
    };
    HostClassInfo c = cls;
    c.control = probe;
    std::uint32_t h = rt.createHostObject(c, 2, args);
    EXPECT_FALSE(rt.isNothing(h));
    EXPECT_EQ(rt.lookupKey(5), rt.find(h));
}

TEST_F(ObjectsTest, HostThatMakesNoObjectGivesNothingWithoutCode45) {
    // A key of 0 after code 41 means that the host made nothing. The caller still gets a handle
    // that can be asked, and it reads as Nothing.
    host.nextKey = 0;
    std::uint32_t h = rt.createHostObject(cls, 0, nullptr);
    EXPECT_TRUE(rt.isNothing(h));
    EXPECT_EQ(host.codes(), (Codes{41}));
}

TEST_F(ObjectsTest, UnreferencedObjectsDieWithTheCallThatMadeThem) {
    std::uint32_t kept, temp, result;
    {
        ObjectRunTime::CallScope caller(rt);
        {
            // The inner scope stands for the called procedure. When it closes, the objects made in
            // it that have no reference are destroyed: temp has none, while kept and result have
            // one each.
            ObjectRunTime::CallScope call(rt);
            kept = rt.createHostObject(cls, 0, nullptr);
            rt.addRef(kept);  // stored in a variable
            temp = rt.createHostObject(cls, 0, nullptr);
            result = rt.createHostObject(cls, 0, nullptr);
            rt.addRef(result);  // the result slot's reference
        }
        // Takes back the reference that carried the result over the end of the inner scope. The
        // count falls to 0, but the object is handed to the scope now open instead of dying, so
        // this call has to come after the inner scope has closed.
        rt.releaseResult(result);  // given back on return: lives on in the caller
        EXPECT_EQ(rt.find(temp), nullptr);
        EXPECT_NE(rt.find(kept), nullptr);
        EXPECT_NE(rt.find(result), nullptr);
    }
    // The caller stored the result nowhere, so it goes when the caller's scope closes.
    EXPECT_EQ(rt.find(result), nullptr);
    EXPECT_NE(rt.find(kept), nullptr);
    EXPECT_EQ(rt.statistic(34), 1u);
}

TEST_F(ObjectsTest, DeferredCallListOpensWithTheFirstObjectOnly) {
    // A call that makes no object opens no list; the first object it makes opens one, which
    // the procedure is told of and which takes the call's later objects too.
    ObjectList* owned = nullptr;
    // The run time keeps the address of owned and writes the list there once it opens one, so the
    // variable has to live as long as the call.
    rt.deferCallList(&owned);
    EXPECT_EQ(rt.statistic(32), 0u);
    EXPECT_EQ(owned, nullptr);
    const std::uint32_t first = rt.createHostObject(cls, 0, nullptr);
    ASSERT_NE(owned, nullptr);
    ObjectList* const list = owned;
    const std::uint32_t second = rt.createHostObject(cls, 0, nullptr);
    EXPECT_EQ(owned, list);
    EXPECT_EQ(rt.statistic(32), 2u);
    // The list is detached before it is closed, so that objects made later do not land in a list
    // that is gone.
    rt.setCallList(nullptr);
    rt.closeCallList(list);
    // Neither object was ever given a reference, so closing the list destroys both.
    EXPECT_EQ(rt.find(first), nullptr);
    EXPECT_EQ(rt.find(second), nullptr);
    // A result given back while the caller has no list yet opens the caller's.
    ObjectList* caller = nullptr;
    const std::uint32_t result = rt.createHostObject(cls, 0, nullptr);  // the session's list
    rt.addRef(result);
    rt.deferCallList(&caller);
    // The count falls to 0 here, and the object moves from the session's list to the one this call
    // opens for the caller. Closing that list is then what destroys it.
    rt.releaseResult(result);
    ASSERT_NE(caller, nullptr);
    rt.setCallList(nullptr);
    rt.closeCallList(caller);
    EXPECT_EQ(rt.find(result), nullptr);
}

TEST_F(ObjectsTest, DeleteOfHostObject) {
    struct Case {
        std::uint16_t answer;
        bool nothingAfter;
    } cases[] = {{0, true}, {1, false}};
    // With the answer 0 the object is destroyed although two references remain; with 1 it stays as
    // it was and can still be found under its key.
    for (const Case& c : cases) {
        host.destroyAnswer = c.answer;
        std::uint32_t h = rt.createHostObject(cls, 0, nullptr);
        rt.addRef(h);  // the variable
        rt.addRef(h);  // a second reference
        // The key is read before the delete, because a destroyed object can no longer be asked for
        // it.
        std::uint32_t key = rt.find(h) ? static_cast<HostObjectCell*>(rt.find(h))->context.key : 0;
        host.clear();
        rt.deleteObject(h);
        EXPECT_EQ(host.codes(), (Codes{42})) << c.answer;
        EXPECT_EQ(rt.isNothing(h), c.nothingAfter) << c.answer;
        EXPECT_EQ(rt.lookupKey(key) != nullptr, !c.nothingAfter) << c.answer;
        // Using a reference whose object is destroyed raises 91.
        EXPECT_EQ(ErrorOf([&] { rt.requireLive(h); }), c.nothingAfter ? 91 : 0);
        // Both references are given back in either case. A destroyed object sends nothing more,
        // while one whose delete was refused sends its 46 at the second release.
        rt.release(h);
        rt.release(h);
        EXPECT_EQ(host.codes(), c.nothingAfter ? (Codes{42}) : (Codes{42, 46})) << c.answer;
    }
}

TEST_F(ObjectsTest, DestroyedObjectLeavesEmptyReferencesNotDanglingOnes) {
    std::uint32_t h = rt.createHostObject(cls, 0, nullptr);
    rt.addRef(h);
    std::uint32_t s = rt.createScriptInstance(3, 60, 8);
    rt.addRef(s);
    // Closing destroys both objects although each still has a reference, and the run time can make
    // new ones afterwards.
    rt.close();
    // A new object may take the freed place; the old handles must not reach it.
    std::uint32_t fresh = rt.createScriptInstance(3, 60, 8);
    for (std::uint32_t stale : {h, s}) {
        EXPECT_TRUE(rt.isNothing(stale));
        EXPECT_EQ(ErrorOf([&] { rt.requireLive(stale); }), 91);
        EXPECT_EQ(ErrorOf([&] { rt.deleteObject(stale); }), 91);
        rt.release(stale);  // harmless
    }
    // Had an old handle reached the new instance, the deleteObject or release above would have
    // destroyed it.
    EXPECT_FALSE(rt.isNothing(fresh));
}

TEST_F(ObjectsTest, ScriptInstanceRunsItsDeleteOnceAndIsNothingAfterDelete) {
    int deletes = 0;
    // The hook stands for the Delete procedure. It runs while the instance's data is still there,
    // since the procedure may read the members.
    rt.hooks.deleteInstance = [&](ScriptInstance& i) {
        ++deletes;
        EXPECT_NE(i.data, nullptr);
    };
    std::uint32_t a = rt.createScriptInstance(3, 60, 16);
    rt.addRef(a);
    rt.deleteObject(a);
    EXPECT_TRUE(rt.isNothing(a));
    // An explicit delete empties the instance but keeps its cell for as long as a reference points
    // to it. The release that follows removes the cell and does not run the hook again, so two
    // instances give two calls in all.
    EXPECT_NE(rt.find(a), nullptr);  // still referenced
    rt.release(a);
    EXPECT_EQ(rt.find(a), nullptr);
    std::uint32_t b = rt.createScriptInstance(3, 60, 16);
    rt.addRef(b);
    rt.release(b);  // last reference: Delete procedure, then gone
    EXPECT_EQ(rt.find(b), nullptr);
    EXPECT_EQ(deletes, 2);
}

TEST_F(ObjectsTest, InstancesReleasedDuringAFlushGoInTheSameFlush) {
    std::uint32_t inner = rt.createScriptInstance(3, 60, 4);
    rt.addRef(inner);
    std::uint32_t outer = rt.createScriptInstance(3, 60, 4);
    rt.addRef(outer);
    std::vector<std::uint32_t> order;
    std::vector<std::uint32_t> during;
    rt.hooks.deleteInstance = [&](ScriptInstance& i) {
        order.push_back(i.handle);
        during.push_back(rt.statistic(36));
        // This takes inner's count from 1 to 0 while outer is still being destroyed.
        if (i.handle == outer) rt.release(inner);  // a member that held the other
    };
    EXPECT_EQ(rt.statistic(36), 0u);
    // This one release has to finish both instances, outer first, and leave nothing waiting.
    rt.release(outer);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{outer, inner}));
    EXPECT_EQ(rt.statistic(36), 0u);
    EXPECT_EQ(rt.statistic(30), 0u);
}

// Instances that hold themselves or each other outlive their holders; closing the run time
// destroys each once, however its Delete procedure lets go of what it holds.
TEST_F(ObjectsTest, InstancesHoldingThemselvesOrEachOtherDieOnceAtClose) {
    std::map<std::uint32_t, std::uint32_t> holds;  // what each instance's member holds
    auto make = [&] {
        std::uint32_t h = rt.createScriptInstance(3, 60, 4);
        rt.addRef(h);  // its variable, let go below
        return h;
    };
    const std::uint32_t self = make(), first = make(), second = make();
    holds = {{self, self}, {first, second}, {second, first}};
    // Each instance now has two references, one from its variable and one from a member. The next
    // loop gives back the variable's, so each count stays at 1 and no instance dies before close.
    for (auto [holder, held] : holds) rt.addRef(held);
    for (auto [holder, held] : holds) rt.release(holder);
    std::map<std::uint32_t, int> deletes;
    rt.hooks.deleteInstance = [&](ScriptInstance& i) {
        ++deletes[i.handle];
        // Lets go of the member while its holder is dying. For self that is the dying instance
        // itself; for first and second, the later of the two releases one that has already had its
        // turn. Neither may start a second Delete.
        rt.release(holds[i.handle]);
    };
    rt.close();
    EXPECT_EQ(deletes, (std::map<std::uint32_t, int>{{self, 1}, {first, 1}, {second, 1}}));
    for (auto [holder, held] : holds) EXPECT_EQ(rt.find(holder), nullptr);
}

TEST_F(ObjectsTest, SameKeyGivesSameCellAndOneCode45) {
    // The object already exists in the host, so its cell is made without code 41. Only the call
    // that makes the cell sends 45.
    std::uint32_t a = rt.cellForKey(77, cls);
    std::uint32_t b = rt.cellForKey(77, cls);
    EXPECT_EQ(a, b);
    EXPECT_EQ(host.codes(), (Codes{45}));
    // The host reports that its object is gone: true if a cell had that key, false the second time
    // because the key is no longer in the table.
    EXPECT_TRUE(rt.hostDestroyed(77));
    EXPECT_TRUE(rt.isNothing(a));
    EXPECT_FALSE(rt.hostDestroyed(77));
}

TEST_F(ObjectsTest, HashTableGrowsThroughPrimesOnlyWhenBucketsAreFull) {
    // Keys below 65536 hash to themselves: key k lies in bucket k mod 13 at level 0.
    for (std::uint32_t k = 1; k <= 38; ++k) rt.cellForKey(k, silent);
    EXPECT_EQ(rt.hashTable().bucketCount(), 13);
    rt.cellForKey(39, silent);
    EXPECT_EQ(rt.hashTable().bucketCount(), 31);
    EXPECT_EQ(rt.hashTable().level(), 1);
    // Growing changes the bucket of many keys, for example 14 from bucket 1 to 14, so each key is
    // looked up again.
    for (std::uint32_t k = 1; k <= 39; ++k) EXPECT_NE(rt.lookupKey(k), nullptr) << k;

    ObjectRunTime other{8};
    for (std::uint32_t j = 0; j < 30; ++j)
        for (std::uint32_t b = 0; b < 10; ++b) other.cellForKey(1 + b + 13 * j, silent);
    EXPECT_EQ(other.hashTable().bucketCount(), 13);
}

TEST_F(ObjectsTest, HashTableShrinksAndReturnsToLevelZeroWhenEmpty) {
    for (std::uint32_t k = 1; k <= 200; ++k) rt.cellForKey(k, silent);
    std::uint16_t top = rt.hashTable().level();
    EXPECT_GE(top, 2);
    std::uint16_t lowest = top;
    // Keys go one at a time and the level is read after each. The last key stays in for now, which
    // shows that the table shrinks before it is empty.
    for (std::uint32_t k = 1; k <= 199; ++k) {
        rt.hostDestroyed(k);
        lowest = std::min(lowest, rt.hashTable().level());
    }
    EXPECT_LT(lowest, top);
    // The remaining entry must still be found after the table has been rebuilt in smaller sizes.
    EXPECT_NE(rt.lookupKey(200), nullptr);
    rt.hostDestroyed(200);
    EXPECT_EQ(rt.hashTable().level(), 0);
    EXPECT_EQ(rt.hashTable().bucketCount(), 13);
    EXPECT_EQ(rt.statistic(31), 0u);
}

TEST_F(ObjectsTest, EventBindingsSendCodes52And53ForFirstAndLast) {
    std::uint32_t h = rt.createHostObject(cls, 0, nullptr);
    rt.addRef(h);
    host.clear();
    rt.addEventBinding(h, 4, 3, 100);
    rt.addEventBinding(h, 4, 3, 101);
    rt.addEventBinding(h, 5, 3, 100);
    // Three bindings but two events: 52 goes out for the first handler of event 4 and of event 5,
    // and the second handler of event 4 adds none.
    EXPECT_EQ(host.codes(), (Codes{52, 52}));
    rt.removeEventBinding(h, 4, 3, 100);
    EXPECT_EQ(host.codes(), (Codes{52, 52}));
    // Handler 100 is already removed while 101 is still bound, so naming it again raises 166.
    EXPECT_EQ(ErrorOf([&] { rt.removeEventBinding(h, 4, 3, 100); }), 166);
    rt.removeEventBinding(h, 4, 3, 101);
    EXPECT_EQ(host.calls.back(), (RecordingClass::Call{53, 100, 4}));
    EXPECT_EQ(ErrorOf([&] { rt.removeEventBinding(h, 4, 3, 0); }), 0);  // nothing bound, no error
    // Handler 0 names no particular handler: it takes away the binding of event 5 to handler 100,
    // and as that was the last one, 53 follows.
    rt.removeEventBinding(h, 5, 3, 0);
    EXPECT_EQ(host.codes(), (Codes{52, 52, 53, 53}));
}

TEST_F(ObjectsTest, NextLiveBindingSkipsAndDropsHandlersOfUnloadedModules) {
    std::uint32_t h = rt.createHostObject(cls, 0, nullptr);
    rt.addRef(h);
    rt.addEventBinding(h, 4, /*module*/ 3, 100);
    rt.addEventBinding(h, 4, /*module*/ 8, 200);  // newest first
    bool module8Loaded = false;
    rt.hooks.moduleLoaded = [&](std::uint32_t m) { return m != 8 || module8Loaded; };
    host.clear();
    // The search meets the newer binding first, drops it because module 8 is not loaded, and goes
    // on to handler 100 in module 3.
    const EventBinding* b = rt.nextLiveBinding(4, h);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->handler, 100);
    rt.hooks.moduleLoaded = [](std::uint32_t) { return false; };
    EXPECT_EQ(rt.nextLiveBinding(4, h), nullptr);
    // The first search sent no 53, because one binding was left. The second drops that one too,
    // and the event then has none. The binding b pointed to is gone with it.
    EXPECT_EQ(host.codes(), (Codes{53}));
    EXPECT_EQ(rt.nextLiveBinding(9, h), nullptr);
}

TEST_F(ObjectsTest, ChangedKeyDuringPropertyWriteOrMethodRaises161) {
    std::uint32_t h = rt.createHostObject(cls, 0, nullptr);
    rt.addRef(h);
    ValueSlot v = MakeEmptySlot();
    host.member = [](std::uint16_t, ZSIOBJECTCONTEXT&, std::uintptr_t) -> std::uint16_t {
        return 0;
    };
    EXPECT_EQ(ErrorOf([&] { rt.setHostProperty(h, 2, v); }), 0);
    EXPECT_EQ(ErrorOf([&] { rt.callHostMethod(h, 3, 1, &v); }), 0);
    // The cell is filed in the hash table under its key. A host that changes the key in the
    // context during a write or a method call gets error 161 raised, whatever it answers.
    host.member = [](std::uint16_t, ZSIOBJECTCONTEXT& c, std::uintptr_t) -> std::uint16_t {
        ++c.key;
        return 0;
    };
    EXPECT_EQ(ErrorOf([&] { rt.setHostProperty(h, 2, v); }), 161);
    EXPECT_EQ(ErrorOf([&] { rt.callHostMethod(h, 3, 1, &v); }), 161);
}

TEST_F(ObjectsTest, PropertyReadsTurnHostAnswersIntoScriptValues) {
    StringPool pool;
    // Text answered by the host is copied into this pool, so it has to be set before the first
    // read.
    rt.hooks.strings = &pool;
    HostClassInfo other{3, 48, 21, 0, 0, RecordingClass::proc()};
    // The host names a class by its id; this hook turns 21 into the class information and gives
    // null for other ids.
    rt.hooks.classById = [&](std::uint16_t id) { return id == 21 ? &other : nullptr; };
    std::uint32_t h = rt.createHostObject(cls, 0, nullptr);
    rt.addRef(h);
    // Static, so that the lambda can use it without a capture.
    static const char kText[] = "Hello";
    host.member = [](std::uint16_t, ZSIOBJECTCONTEXT&, std::uintptr_t block) -> std::uint16_t {
        auto* b = reinterpret_cast<ZSIADTPROPERTYBLOCK*>(block);
        auto* slot = static_cast<ValueSlot*>(b->slot);
        if (b->property_id == 1) {  // plain text
            slot->v.ptr = const_cast<char*>(kText);
            // Marks the slot as holding a plain character pointer and not a string handle.
            slot->extra = ZSI_ADT_PLAIN_TEXT;
        } else if (b->property_id == 2 || b->property_id == 3) {  // an object, of class 21 for 3
            slot->v.object = 555;
            // An aux of 0 names no class, and the class passed to the read then applies.
            slot->aux = b->property_id == 3 ? 21 : 0;
        } else if (b->property_id == 4) {
            slot->v.object = 0;
        } else {
            slot->v.i16 = 12;
        }
        return 0;
    };
    ValueSlot d;
    rt.getHostProperty(h, 1, VtString, nullptr, d);
    EXPECT_EQ(d.type, VtString);
    EXPECT_EQ(pool.View(d.v.str), "Hello");
    rt.getHostProperty(h, 5, VtInteger | kTypeWordVariant, nullptr, d);
    // The Variant flag asked for stays in the type word beside the type of the value.
    EXPECT_EQ(d.typeWord(), VtInteger | kTypeWordVariant);
    EXPECT_EQ(d.v.i16, 12);
    rt.getHostProperty(h, 3, VtHostObject, &cls, d);
    ASSERT_EQ(d.type, VtHostObject);
    // 48 is the symbol of the class found for id 21, so the host's answer wins over cls, which the
    // read was given.
    EXPECT_EQ(d.aux, 48);  // the class the host named
    std::uint32_t first = d.v.object;
    host.clear();
    rt.getHostProperty(h, 2, VtHostObject, &cls, d);
    EXPECT_EQ(d.v.object, first);  // same key, same cell
    // Key 555 already has a cell from the read before, so only the 47 of the read itself is sent
    // and no 45.
    EXPECT_EQ(host.codes(), (Codes{47}));
    rt.getHostProperty(h, 4, VtHostObject, &cls, d);
    // An object key of 0 leaves an empty value, although an object was asked for.
    EXPECT_EQ(d.type, VtEmpty);
}

TEST_F(ObjectsTest, BindNamedObject) {
    StringPool pool;
    host.named = [](const std::string& n) -> std::uint32_t { return n == "MAIN" ? 900 : 0; };
    host.nameText = [&](std::uintptr_t s) {
        return std::string(pool.View(static_cast<RunString>(s)));
    };
    RunString main = AllocRunString("MAIN", -1, pool);
    RunString none = AllocRunString("NONE", -1, pool);
    std::uint32_t a = rt.bindNamedObject(cls, main);
    EXPECT_EQ(rt.bindNamedObject(cls, main), a);
    EXPECT_EQ(rt.bindNamedObject(cls, none), 0u);
    // Each bind asks the host with 43, even for a name already bound. Only the first "MAIN" makes
    // a cell and sends 45; "NONE" is answered with 0 and gives handle 0.
    EXPECT_EQ(host.codes(), (Codes{43, 45, 43, 43}));
}

TEST_F(ObjectsTest, CreateAnsweringAKeyAlreadyHeldKeepsOneCellPerKey) {
    std::uint32_t first = rt.createHostObject(cls, 0, nullptr);
    rt.addRef(first);
    host.nextKey = 100;  // the host answers the same object again
    host.clear();
    // The host is asked with 41 as usual, but key 100 is already in the table. The existing cell's
    // handle comes back without another 45, so one host object never has two cells.
    std::uint32_t again = rt.createHostObject(cls, 0, nullptr);
    EXPECT_EQ(again, first);
    EXPECT_EQ(host.codes(), (Codes{41}));
    EXPECT_EQ(rt.hashTable().entries(), 1u);
    EXPECT_EQ(rt.statistic(30), 1u);
}

}  // namespace
}  // namespace merok::script
