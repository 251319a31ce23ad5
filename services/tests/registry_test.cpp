#include "kernel/task.h"
#include "task_fixture.h"
#include "zas.h"

#include <gtest/gtest.h>
#include <vector>

using servicetest::NextTask;

namespace {

const ServiceId kSix[] = {zas::kMem, zas::kSam, zas::kFile, zas::kDlib, zas::kCls, zas::kPlat};

TEST(Registry, InitAndTermAnswerCountsAndShareOneObject) {
    kernel::TaskContext task(NextTask());
    ServiceObject* a = ZASSERVICEINIT(zas::kSam);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(ZASSERVICEGETPTR(zas::kMem), nullptr);  // started first, implicitly
    EXPECT_EQ(ZASSERVICEINIT(zas::kSam), a);
    EXPECT_EQ(ZASSERVICETERM(zas::kSam), 1);
    EXPECT_EQ(ZASSERVICEGETPTR(zas::kSam), a);
    EXPECT_EQ(ZASSERVICETERM(zas::kSam), 0);
    EXPECT_EQ(ZASSERVICEGETPTR(zas::kSam), nullptr);
    EXPECT_EQ(ZASSERVICETERM(zas::kMem), 0);
    EXPECT_EQ(ZASSERVICEGETPTR(zas::kMem), nullptr);
}

TEST(Registry, UnknownIdsHaveNoSlot) {
    kernel::TaskContext task(NextTask());
    ServiceId bogus = zas::MakeServiceId("XYZ ");
    EXPECT_EQ(ZASSERVICEINIT(bogus), nullptr);
    EXPECT_EQ(ZASSERVICEGETPTR(bogus), nullptr);
    EXPECT_EQ(ZASSERVICETERM(bogus), 0);
    EXPECT_EQ(ZASSERVICEGETVECTORCNT(zas::kSam), 0u);
}

TEST(Registry, GetInfoOfBuiltinsFromTheList) {
    struct Row { ServiceId id; const char* name; std::uint16_t version, sub; };
    const Row rows[] = {{zas::kMem, "Memory Manager", 1, 0}, {zas::kSam, "System Asset Manager", 14, 1},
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

}  // namespace
