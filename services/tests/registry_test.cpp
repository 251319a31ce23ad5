/*
 * Checks how services are started, counted, overridden and ended for each task. A TaskContext
 * selects the task that the ZASSERVICE calls act on; a started service stays with its task after
 * the context object has gone, so each test must end what it started or leave tables occupied for
 * later tests. HostObject and SlowObject stand in for services supplied from outside, and their
 * counts and blocking release show what the registry does to an object. Much of the checking turns
 * on "MEM ", which other services start implicitly and which must outlive them.
 */
#include "platform/kernel/task.h"
#include "services/service_object.h"
#include "services/tests/task_fixture.h"
#include "zas.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using servicetest::NextTask;

namespace {

// Identifiers are written with four characters, so shorter names are padded with blanks.
const ServiceId kGs = merok::zas::MakeServiceId("GS  ");

// A host's own service object; the host keeps it alive, the count says who holds it.
struct HostObject : ServiceObject {
    // The count starts at 0, so the first reference is the one the registry takes on override.
    // Release only counts down and frees nothing, since the tests keep these objects on the stack.
    std::uint16_t refs = 0;
    HostObject() { methods = &kTable; }
    static std::uint16_t AddRef(ServiceObject* s) { return ++static_cast<HostObject*>(s)->refs; }
    static std::uint16_t Release(ServiceObject* s) { return --static_cast<HostObject*>(s)->refs; }
    static std::uint16_t GetInfo(ServiceObject*, ServiceId, ServiceDescriptor*) { return 1; }
    static std::uint32_t GetVectorCnt(ServiceObject*) { return 0; }
    static void* GetVector(ServiceObject*, std::uint32_t) { return nullptr; }
    static constexpr ServiceMethodTable kTable{AddRef, Release, GetInfo, GetVectorCnt, GetVector};
};

// A listed descriptor is not enough: without a creator the service cannot be started, so it counts
// as not built.
bool Built(ServiceId id) {
    const ServiceDescriptor* d = merok::services::FindBuiltinDescriptor(id);
    return d && d->creator;
}

TEST(Registry, SixServicesStartInOrderAndStopInEitherOrder) {
    const ServiceId six[] = {merok::zas::kMem,  merok::zas::kSam, merok::zas::kFile,
                             merok::zas::kDlib, merok::zas::kCls, merok::zas::kPlat};
    for (ServiceId id : six)
        if (!Built(id)) GTEST_SKIP() << "not every built-in service is linked in yet";
    // Each round uses a fresh task, so nothing left in the first task's table can help or disturb
    // the second.
    for (bool reverse : {true, false}) {
        merok::kernel::TaskContext task(NextTask());
        std::vector<ServiceObject*> objs;
        for (ServiceId id : six) {
            objs.push_back(ZASSERVICEINIT(id));
            ASSERT_NE(objs.back(), nullptr);
            EXPECT_EQ(ZASSERVICEGETPTR(id), objs.back());
        }
        for (std::size_t i = 0; i < 6; ++i) {
            ServiceId id = six[reverse ? 5 - i : i];
            // In starting order MEM is stopped first, while five services still depend on it, so
            // it answers 1 and stays. In reverse order it is stopped last and answers 0 like the
            // others.
            EXPECT_EQ(ZASSERVICETERM(id), id == merok::zas::kMem && !reverse ? 1 : 0);
        }
        // This covers MEM in the forward round too: its early stop was only postponed, and it must
        // have gone with the last of the others.
        for (ServiceId id : six) EXPECT_EQ(ZASSERVICEGETPTR(id), nullptr);
    }
}

TEST(Registry, InitAndTermCountReferencesOfOneObject) {
    merok::kernel::TaskContext task(NextTask());
    ServiceObject* a = ZASSERVICEINIT(merok::zas::kSam);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(ZASSERVICEGETPTR(merok::zas::kMem), nullptr);  // started first, implicitly
    // The count runs 1 for the first start, 2 here, 3 after ADDREF, 2 after RELEASE, then 1 and 0
    // through the two TERM calls. The pointer stays valid until that last step.
    EXPECT_EQ(ZASSERVICEINIT(merok::zas::kSam), a);
    EXPECT_EQ(ZASSERVICEADDREF(merok::zas::kSam), 3);
    EXPECT_EQ(ZASSERVICERELEASE(merok::zas::kSam), 2);
    EXPECT_EQ(ZASSERVICETERM(merok::zas::kSam), 1);
    EXPECT_EQ(ZASSERVICEGETPTR(merok::zas::kSam), a);
    EXPECT_EQ(ZASSERVICETERM(merok::zas::kSam), 0);
    EXPECT_EQ(ZASSERVICEGETPTR(merok::zas::kSam), nullptr);
    // The implicit start left MEM running after SAM ended, so it needs a TERM of its own.
    EXPECT_EQ(ZASSERVICETERM(merok::zas::kMem), 0);
    EXPECT_EQ(ZASSERVICEGETPTR(merok::zas::kMem), nullptr);
}

TEST(Registry, UnknownIdsAndAbsentObjectsAnswerNothing) {
    merok::kernel::TaskContext task(NextTask());
    ServiceId bogus = merok::zas::MakeServiceId("XYZ ");
    EXPECT_EQ(ZASSERVICEINIT(bogus), nullptr);
    EXPECT_EQ(ZASSERVICEGETPTR(bogus), nullptr);
    EXPECT_EQ(ZASSERVICETERM(bogus), 0);
    HostObject host;
    // An unknown identifier cannot be brought in by an override either.
    EXPECT_EQ(ZASSERVICEOVERRIDE(bogus, &host, 0), 0);
    // SAM is a known service but has not been started in this task; these calls answer 0 or null
    // and do not start it.
    EXPECT_EQ(ZASSERVICEGETVECTORCNT(merok::zas::kSam), 0u);
    EXPECT_EQ(ZASSERVICEGETVECTOR(merok::zas::kSam, 0), nullptr);
    EXPECT_EQ(ZASSERVICEADDREF(merok::zas::kSam), 0);
    EXPECT_EQ(ZASSERVICECREATEINSTANCE(kGs, nullptr), nullptr);
    // Exports with a null instance in a task that never started the service.
    EXPECT_EQ(ZASMMBLKALLOC(nullptr, nullptr, 8, 0), nullptr);
    EXPECT_EQ(ZASSAMSAVEEND(nullptr, 0), 0u);
}

TEST(Registry, CommonSlotsOfAStartedService) {
    merok::kernel::TaskContext task(NextTask());
    ServiceObject* sam = ZASSERVICEINIT(merok::zas::kSam);
    EXPECT_EQ(ZASSERVICEGETVECTORCNT(merok::zas::kSam), 0u);
    EXPECT_EQ(ZASSERVICEGETVECTOR(merok::zas::kSam, 3), nullptr);
    // A new instance outside any task table, freed by its own last release.
    ServiceObject* extra =
        ZASSERVICECREATEINSTANCE(merok::zas::kSam, ZASSERVICEGETPTR(merok::zas::kMem));
    ASSERT_NE(extra, nullptr);
    EXPECT_NE(extra, sam);
    EXPECT_EQ(ZASSERVICEGETPTR(merok::zas::kSam), sam);
    // A created instance starts with a count of 0, unlike one from ZASSERVICEINIT, so the caller
    // takes the first reference itself. The Release below brings it back to 0 and frees it; the
    // pointer must not be used after that.
    EXPECT_EQ(extra->methods->AddRef(extra), 1);
    EXPECT_EQ(extra->methods->Release(extra), 0);
    ZASSERVICETERM(merok::zas::kSam);
    ZASSERVICETERM(merok::zas::kMem);
}

TEST(Registry, GetInfoOfBuiltinsFromTheList) {
    struct Row {
        ServiceId id;
        const char* name;
        std::uint16_t version, sub;
    };
    const Row rows[] = {{merok::zas::kMem, "Memory Manager", 1, 0},
                        {merok::zas::kSam, "System Asset Manager", 14, 1},
                        {merok::zas::kDlib, "Library Manager", 14, 1},
                        {merok::zas::kFile, "File Manager", 1, 0},
                        {merok::zas::kPlat, "Platform", 14, 0},
                        {merok::zas::kCls, "CLS", 14, 0}};
    for (const Row& r : rows) {
        // No TaskContext is made and no service started, so the description must be available
        // without a live object.
        ServiceDescriptor d{};
        EXPECT_EQ(ZASSERVICEGETINFO(r.id, &d), 1);
        EXPECT_STREQ(d.name, r.name);
        EXPECT_EQ(d.version, r.version);
        EXPECT_EQ(d.subversion, r.sub);
        EXPECT_EQ(d.id, r.id);
    }
}

TEST(Registry, EleventhTaskIsRefusedUntilATaskEnds) {
    std::vector<merok::kernel::HTASK> tasks;
    // All handles are drawn first so that the same tasks can be entered again later; index 10 is
    // the eleventh.
    for (int i = 0; i < 11; ++i) tasks.push_back(NextTask());
    // Each context ends with its turn of the loop, but the MEM it started keeps that task's table
    // in use. After ten turns every table is taken.
    for (int i = 0; i < 10; ++i) {
        merok::kernel::TaskContext t(tasks[static_cast<std::size_t>(i)]);
        ASSERT_NE(ZASSERVICEINIT(merok::zas::kMem), nullptr) << i;
    }
    {
        merok::kernel::TaskContext t(tasks[10]);
        EXPECT_EQ(ZASSERVICEINIT(merok::zas::kMem), nullptr);
        // An override needs a table just as a start does, so it is refused here too.
        HostObject host;
        EXPECT_EQ(ZASSERVICEOVERRIDE(kGs, &host, 0), 0);
    }
    {
        // MEM is the only service of this task, so ending it frees the table that the eleventh
        // task then gets.
        merok::kernel::TaskContext t(tasks[0]);
        ZASSERVICETERM(merok::zas::kMem);
    }
    {
        merok::kernel::TaskContext t(tasks[10]);
        EXPECT_NE(ZASSERVICEINIT(merok::zas::kMem), nullptr);
        ZASSERVICETERM(merok::zas::kMem);
    }
    // Tasks 0 and 10 have already ended their services; the other nine must do so here, or later
    // tests would find too few tables.
    for (int i = 1; i < 10; ++i) {
        merok::kernel::TaskContext t(tasks[static_cast<std::size_t>(i)]);
        ZASSERVICETERM(merok::zas::kMem);
    }
}

// A task whose services have all ended gives its table back, so tasks that come and go never
// use up the ten tables while another task keeps the registry alive.
TEST(Registry, TableIsGivenBackWhenItsLastServiceEnds) {
    merok::kernel::TaskContext keeper(NextTask());
    ASSERT_NE(ZASSERVICEINIT(merok::zas::kMem), nullptr);
    // The keeper holds one table and leaves nine. If each round lost a table, the tenth round,
    // with i at 9, would fail, so 15 rounds are enough to show it.
    for (int i = 0; i < 15; ++i) {
        merok::kernel::TaskContext t(NextTask());
        ASSERT_NE(ZASSERVICEINIT(merok::zas::kSam), nullptr) << i;
        ZASSERVICETERM(merok::zas::kSam);
        ZASSERVICETERM(merok::zas::kMem);
    }
    ZASSERVICETERM(merok::zas::kMem);
}

// A service object whose last release waits until it is let go.
struct SlowObject : ServiceObject {
    std::uint16_t refs = 0;
    std::mutex lock;
    std::condition_variable changed;
    // Both flags are guarded by the lock: Release sets the first to say it has begun, and the test
    // sets the second to let it finish.
    bool releasing = false, let_go = false;
    SlowObject() { methods = &kTable; }
    static std::uint16_t AddRef(ServiceObject* s) { return ++static_cast<SlowObject*>(s)->refs; }
    static std::uint16_t Release(ServiceObject* s) {
        auto* o = static_cast<SlowObject*>(s);
        if (--o->refs > 0) return o->refs;
        std::unique_lock l(o->lock);
        o->releasing = true;
        o->changed.notify_all();
        // The condition is tested before and after each wait, so neither an early let_go nor a
        // spurious wakeup goes wrong.
        o->changed.wait(l, [o] { return o->let_go; });
        return 0;
    }
    static std::uint16_t GetInfo(ServiceObject*, ServiceId, ServiceDescriptor*) { return 1; }
    static std::uint32_t GetVectorCnt(ServiceObject*) { return 0; }
    static void* GetVector(ServiceObject*, std::uint32_t) { return nullptr; }
    static constexpr ServiceMethodTable kTable{AddRef, Release, GetInfo, GetVectorCnt, GetVector};
};

// A service that takes its time to go holds up no other task: the registry frees (and makes)
// services outside the lock that all tasks share.
TEST(Registry, AServiceGoingSlowlyHoldsUpNoOtherTask) {
    // The object lives on this stack and thread a blocks inside it, so both threads are joined
    // before the test returns.
    SlowObject slow;
    std::thread a([&] {
        merok::kernel::TaskContext t(NextTask());
        ASSERT_EQ(ZASSERVICEOVERRIDE(kGs, &slow, 0), 1);
        // The override took the only reference, so this call brings the count to 0 and stays
        // inside Release until the test lets it go.
        ZASSERVICETERM(kGs);
    });
    {
        // The second thread must not start until the first is really inside Release; otherwise it
        // could finish beforehand and prove nothing.
        std::unique_lock l(slow.lock);
        slow.changed.wait(l, [&] { return slow.releasing; });
    }
    std::atomic<bool> b_done{false};
    std::thread b([&] {
        merok::kernel::TaskContext t(NextTask());
        EXPECT_NE(ZASSERVICEINIT(merok::zas::kSam), nullptr);
        ZASSERVICETERM(merok::zas::kSam);
        ZASSERVICETERM(merok::zas::kMem);
        b_done = true;
    });
    // The wait is limited to 500 times 10 ms, about 5 seconds, so a registry that held its lock
    // during the release would show up as a failed check and not as a hang.
    for (int i = 0; i < 500 && !b_done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(b_done) << "another task's start waited for the slow release";
    {
        std::lock_guard l(slow.lock);
        // This has to be reached even when the check above fails, which is why that is an EXPECT:
        // without it neither thread could be sure to end and the joins would block.
        slow.let_go = true;
    }
    slow.changed.notify_all();
    a.join();
    b.join();
}

TEST(Registry, OverrideOnlyIntoAnEmptySlot) {
    merok::kernel::TaskContext task(NextTask());
    HostObject host, other;
    // A successful override takes one reference. The refused one below must take none, or its
    // owner would be left with a count nobody gives back.
    EXPECT_EQ(ZASSERVICEOVERRIDE(kGs, &host, 0), 1);
    EXPECT_EQ(host.refs, 1);
    EXPECT_EQ(ZASSERVICEOVERRIDE(kGs, &other, 0), 0);
    EXPECT_EQ(ZASSERVICEGETPTR(kGs), &host);
    EXPECT_EQ(other.refs, 0);
    EXPECT_EQ(ZASSERVICEINIT(kGs), &host);  // MEM is started on the way
    EXPECT_EQ(host.refs, 2);
    EXPECT_EQ(ZASSERVICETERM(kGs), 1);
    EXPECT_EQ(ZASSERVICETERM(kGs), 0);
    EXPECT_EQ(ZASSERVICEGETPTR(kGs), nullptr);
    ZASSERVICETERM(merok::zas::kMem);
}

// An overriding object that arrives with references of its own must not throw off the count
// of live services: the registry stays alive while another task uses it.
TEST(Registry, OverriddenObjectWithOwnReferencesKeepsOtherTasksAlive) {
    merok::kernel::HTASK a = NextTask(), b = NextTask();
    HostObject host;
    // The count goes from 1 to 2 with the override and back to 1 when the host lets go, so the
    // last reference is the registry's.
    host.refs = 1;  // the host's own reference
    {
        merok::kernel::TaskContext t(a);
        ASSERT_EQ(ZASSERVICEOVERRIDE(kGs, &host, 0), 1);
    }
    HostObject::Release(&host);  // the host lets go of its own
    ServiceObject* mem_b;
    {
        merok::kernel::TaskContext t(b);
        mem_b = ZASSERVICEINIT(merok::zas::kMem);
        ASSERT_NE(mem_b, nullptr);
    }
    {
        merok::kernel::TaskContext t(a);
        // This ends the only service of task a while task b still has MEM. A live count based on
        // the object's references, 2 at the time of the override, would no longer agree with the
        // one service that ends here.
        EXPECT_EQ(ZASSERVICETERM(kGs), 0);
    }
    merok::kernel::TaskContext t(b);
    EXPECT_EQ(ZASSERVICEGETPTR(merok::zas::kMem), mem_b);
    // The same pointer alone would not show that MEM still works, so a block is allocated and
    // freed through it.
    MmBlock blk = ZASMMBLKALLOC(nullptr, nullptr, 10, 0);
    EXPECT_NE(blk, nullptr);
    ZASMMBLKFREE(nullptr, blk);
    EXPECT_EQ(ZASSERVICETERM(merok::zas::kMem), 0);
}

// Releasing the last reference through ZASSERVICERELEASE empties the slot as TERM does, so
// no later call finds the freed object.
TEST(Registry, ReleaseToZeroEmptiesTheSlot) {
    merok::kernel::TaskContext task(NextTask());
    ASSERT_NE(ZASSERVICEINIT(merok::zas::kSam), nullptr);
    EXPECT_EQ(ZASSERVICERELEASE(merok::zas::kSam), 0);
    EXPECT_EQ(ZASSERVICEGETPTR(merok::zas::kSam), nullptr);
    EXPECT_EQ(ZASSERVICEADDREF(merok::zas::kSam), 0);
    ServiceObject* again = ZASSERVICEINIT(merok::zas::kSam);
    ASSERT_NE(again, nullptr);
    // Raising through the restarted service shows that it has working state of its own and not
    // just a filled slot.
    merok::zas::TryBlock tb;
    EXPECT_FALSE(tb.Run([] { merok::zas::Raise(1); }));
    ZASSERVICETERM(merok::zas::kSam);
    ZASSERVICETERM(merok::zas::kMem);
}

// "MEM " holds the heap of the task's other service objects: stopping it early waits for
// them, and it ends with the last of them.
TEST(Registry, StoppingMemBeforeOthersWaitsForThem) {
    merok::kernel::TaskContext task(NextTask());
    ServiceObject* mem = ZASSERVICEINIT(merok::zas::kMem);
    ASSERT_NE(ZASSERVICEINIT(merok::zas::kSam), nullptr);
    // The answer 1 means MEM is still held by SAM, although the caller's own reference is gone.
    EXPECT_EQ(ZASSERVICETERM(merok::zas::kMem), 1);
    EXPECT_EQ(ZASSERVICEGETPTR(merok::zas::kMem), mem);
    merok::zas::TryBlock tb;
    // Both allocating and unwinding must still work on the MEM that is waiting to end.
    EXPECT_FALSE(tb.Run([] {
        merok::zas::BlkAlloc(nullptr, 100, ASSET_ON_ERROR);
        merok::zas::Raise(4);
    }));
    // Ending SAM takes MEM with it, so no further TERM for MEM follows.
    EXPECT_EQ(ZASSERVICETERM(merok::zas::kSam), 0);
    EXPECT_EQ(ZASSERVICEGETPTR(merok::zas::kMem), nullptr);
}

}  // namespace
