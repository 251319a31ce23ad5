#include "kernel/task.h"
#include "services/service_object.h"
#include "task_fixture.h"
#include "zas.h"

#include <gtest/gtest.h>
#include <vector>

using servicetest::NextTask;

namespace {

const ServiceId kGs = zas::MakeServiceId("GS  ");

// A host's own service object; the host keeps it alive, the count says who holds it.
struct HostObject : ServiceObject {
    std::uint16_t refs = 0;
    HostObject() { methods = &kTable; }
    static std::uint16_t AddRef(ServiceObject* s) { return ++static_cast<HostObject*>(s)->refs; }
    static std::uint16_t Release(ServiceObject* s) { return --static_cast<HostObject*>(s)->refs; }
    static std::uint16_t GetInfo(ServiceObject*, ServiceId, ServiceDescriptor*) { return 1; }
    static std::uint32_t GetVectorCnt(ServiceObject*) { return 0; }
    static void* GetVector(ServiceObject*, std::uint32_t) { return nullptr; }
    static constexpr ServiceMethodTable kTable{AddRef, Release, GetInfo, GetVectorCnt, GetVector};
};

bool Built(ServiceId id) {
    const ServiceDescriptor* d = merok::services::FindBuiltinDescriptor(id);
    return d && d->creator;
}

TEST(Registry, SixServicesStartInOrderAndStopInEitherOrder) {
    const ServiceId six[] = {zas::kMem, zas::kSam, zas::kFile, zas::kDlib, zas::kCls, zas::kPlat};
    for (ServiceId id : six)
        if (!Built(id)) GTEST_SKIP() << "not every built-in service is linked in yet";
    for (bool reverse : {true, false}) {
        kernel::TaskContext task(NextTask());
        std::vector<ServiceObject*> objs;
        for (ServiceId id : six) {
            objs.push_back(ZASSERVICEINIT(id));
            ASSERT_NE(objs.back(), nullptr);
            EXPECT_EQ(ZASSERVICEGETPTR(id), objs.back());
        }
        for (std::size_t i = 0; i < 6; ++i) {
            ServiceId id = six[reverse ? 5 - i : i];
            EXPECT_EQ(ZASSERVICETERM(id), id == zas::kMem && !reverse ? 1 : 0);
        }
        for (ServiceId id : six) EXPECT_EQ(ZASSERVICEGETPTR(id), nullptr);
    }
}

TEST(Registry, InitAndTermCountReferencesOfOneObject) {
    kernel::TaskContext task(NextTask());
    ServiceObject* a = ZASSERVICEINIT(zas::kSam);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(ZASSERVICEGETPTR(zas::kMem), nullptr);  // started first, implicitly
    EXPECT_EQ(ZASSERVICEINIT(zas::kSam), a);
    EXPECT_EQ(ZASSERVICEADDREF(zas::kSam), 3);
    EXPECT_EQ(ZASSERVICERELEASE(zas::kSam), 2);
    EXPECT_EQ(ZASSERVICETERM(zas::kSam), 1);
    EXPECT_EQ(ZASSERVICEGETPTR(zas::kSam), a);
    EXPECT_EQ(ZASSERVICETERM(zas::kSam), 0);
    EXPECT_EQ(ZASSERVICEGETPTR(zas::kSam), nullptr);
    EXPECT_EQ(ZASSERVICETERM(zas::kMem), 0);
    EXPECT_EQ(ZASSERVICEGETPTR(zas::kMem), nullptr);
}

TEST(Registry, UnknownIdsAndAbsentObjectsAnswerNothing) {
    kernel::TaskContext task(NextTask());
    ServiceId bogus = zas::MakeServiceId("XYZ ");
    EXPECT_EQ(ZASSERVICEINIT(bogus), nullptr);
    EXPECT_EQ(ZASSERVICEGETPTR(bogus), nullptr);
    EXPECT_EQ(ZASSERVICETERM(bogus), 0);
    HostObject host;
    EXPECT_EQ(ZASSERVICEOVERRIDE(bogus, &host, 0), 0);
    EXPECT_EQ(ZASSERVICEGETVECTORCNT(zas::kSam), 0u);
    EXPECT_EQ(ZASSERVICEGETVECTOR(zas::kSam, 0), nullptr);
    EXPECT_EQ(ZASSERVICEADDREF(zas::kSam), 0);
    EXPECT_EQ(ZASSERVICECREATEINSTANCE(kGs, nullptr), nullptr);
    // Exports with a null instance in a task that never started the service.
    EXPECT_EQ(ZASMMBLKALLOC(nullptr, nullptr, 8, 0), nullptr);
    EXPECT_EQ(ZASSAMSAVEEND(nullptr, 0), 0u);
}

TEST(Registry, CommonSlotsOfAStartedService) {
    kernel::TaskContext task(NextTask());
    ServiceObject* sam = ZASSERVICEINIT(zas::kSam);
    EXPECT_EQ(ZASSERVICEGETVECTORCNT(zas::kSam), 0u);
    EXPECT_EQ(ZASSERVICEGETVECTOR(zas::kSam, 3), nullptr);
    // A new instance outside any task table, freed by its own last release.
    ServiceObject* extra = ZASSERVICECREATEINSTANCE(zas::kSam, ZASSERVICEGETPTR(zas::kMem));
    ASSERT_NE(extra, nullptr);
    EXPECT_NE(extra, sam);
    EXPECT_EQ(ZASSERVICEGETPTR(zas::kSam), sam);
    EXPECT_EQ(extra->methods->AddRef(extra), 1);
    EXPECT_EQ(extra->methods->Release(extra), 0);
    ZASSERVICETERM(zas::kSam);
    ZASSERVICETERM(zas::kMem);
}

TEST(Registry, GetInfoOfBuiltinsFromTheList) {
    struct Row {
        ServiceId id;
        const char* name;
        std::uint16_t version, sub;
    };
    const Row rows[] = {
        {zas::kMem, "Memory Manager", 1, 0},    {zas::kSam, "System Asset Manager", 14, 1},
        {zas::kDlib, "Library Manager", 14, 1}, {zas::kFile, "File Manager", 1, 0},
        {zas::kPlat, "Platform", 14, 0},        {zas::kCls, "CLS", 14, 0}};
    for (const Row& r : rows) {
        ServiceDescriptor d{};
        EXPECT_EQ(ZASSERVICEGETINFO(r.id, &d), 1);
        EXPECT_STREQ(d.name, r.name);
        EXPECT_EQ(d.version, r.version);
        EXPECT_EQ(d.subversion, r.sub);
        EXPECT_EQ(d.id, r.id);
    }
}

TEST(Registry, EleventhTaskIsRefusedUntilATaskEnds) {
    std::vector<kernel::HTASK> tasks;
    for (int i = 0; i < 11; ++i) tasks.push_back(NextTask());
    for (int i = 0; i < 10; ++i) {
        kernel::TaskContext t(tasks[static_cast<std::size_t>(i)]);
        ASSERT_NE(ZASSERVICEINIT(zas::kMem), nullptr) << i;
    }
    {
        kernel::TaskContext t(tasks[10]);
        EXPECT_EQ(ZASSERVICEINIT(zas::kMem), nullptr);
        HostObject host;
        EXPECT_EQ(ZASSERVICEOVERRIDE(kGs, &host, 0), 0);
    }
    {
        kernel::TaskContext t(tasks[0]);
        ZASSERVICETERM(zas::kMem);
    }
    {
        kernel::TaskContext t(tasks[10]);
        EXPECT_NE(ZASSERVICEINIT(zas::kMem), nullptr);
        ZASSERVICETERM(zas::kMem);
    }
    for (int i = 1; i < 10; ++i) {
        kernel::TaskContext t(tasks[static_cast<std::size_t>(i)]);
        ZASSERVICETERM(zas::kMem);
    }
}

// A task whose services have all ended gives its table back, so tasks that come and go never
// use up the ten tables while another task keeps the registry alive.
TEST(Registry, TableIsGivenBackWhenItsLastServiceEnds) {
    kernel::TaskContext keeper(NextTask());
    ASSERT_NE(ZASSERVICEINIT(zas::kMem), nullptr);
    for (int i = 0; i < 15; ++i) {
        kernel::TaskContext t(NextTask());
        ASSERT_NE(ZASSERVICEINIT(zas::kSam), nullptr) << i;
        ZASSERVICETERM(zas::kSam);
        ZASSERVICETERM(zas::kMem);
    }
    ZASSERVICETERM(zas::kMem);
}

TEST(Registry, OverrideOnlyIntoAnEmptySlot) {
    kernel::TaskContext task(NextTask());
    HostObject host, other;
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
    ZASSERVICETERM(zas::kMem);
}

// An overriding object that arrives with references of its own must not throw off the count
// of live services: the registry stays alive while another task uses it.
TEST(Registry, OverriddenObjectWithOwnReferencesKeepsOtherTasksAlive) {
    kernel::HTASK a = NextTask(), b = NextTask();
    HostObject host;
    host.refs = 1;  // the host's own reference
    {
        kernel::TaskContext t(a);
        ASSERT_EQ(ZASSERVICEOVERRIDE(kGs, &host, 0), 1);
    }
    HostObject::Release(&host);  // the host lets go of its own
    ServiceObject* mem_b;
    {
        kernel::TaskContext t(b);
        mem_b = ZASSERVICEINIT(zas::kMem);
        ASSERT_NE(mem_b, nullptr);
    }
    {
        kernel::TaskContext t(a);
        EXPECT_EQ(ZASSERVICETERM(kGs), 0);
    }
    kernel::TaskContext t(b);
    EXPECT_EQ(ZASSERVICEGETPTR(zas::kMem), mem_b);
    MmBlock blk = ZASMMBLKALLOC(nullptr, nullptr, 10, 0);
    EXPECT_NE(blk, nullptr);
    ZASMMBLKFREE(nullptr, blk);
    EXPECT_EQ(ZASSERVICETERM(zas::kMem), 0);
}

// Releasing the last reference through ZASSERVICERELEASE empties the slot as TERM does, so
// no later call finds the freed object.
TEST(Registry, ReleaseToZeroEmptiesTheSlot) {
    kernel::TaskContext task(NextTask());
    ASSERT_NE(ZASSERVICEINIT(zas::kSam), nullptr);
    EXPECT_EQ(ZASSERVICERELEASE(zas::kSam), 0);
    EXPECT_EQ(ZASSERVICEGETPTR(zas::kSam), nullptr);
    EXPECT_EQ(ZASSERVICEADDREF(zas::kSam), 0);
    ServiceObject* again = ZASSERVICEINIT(zas::kSam);
    ASSERT_NE(again, nullptr);
    zas::TryBlock tb;
    EXPECT_FALSE(tb.Run([] { zas::Raise(1); }));
    ZASSERVICETERM(zas::kSam);
    ZASSERVICETERM(zas::kMem);
}

// "MEM " holds the heap of the task's other service objects: stopping it early waits for
// them, and it ends with the last of them.
TEST(Registry, StoppingMemBeforeOthersWaitsForThem) {
    kernel::TaskContext task(NextTask());
    ServiceObject* mem = ZASSERVICEINIT(zas::kMem);
    ASSERT_NE(ZASSERVICEINIT(zas::kSam), nullptr);
    EXPECT_EQ(ZASSERVICETERM(zas::kMem), 1);
    EXPECT_EQ(ZASSERVICEGETPTR(zas::kMem), mem);
    zas::TryBlock tb;
    EXPECT_FALSE(tb.Run([] {
        zas::BlkAlloc(nullptr, 100, ASSET_ON_ERROR);
        zas::Raise(4);
    }));
    EXPECT_EQ(ZASSERVICETERM(zas::kSam), 0);
    EXPECT_EQ(ZASSERVICEGETPTR(zas::kMem), nullptr);
}

}  // namespace
