// Services the run time starts for a thread the host left without them.
#include <gtest/gtest.h>

#include "script/runtime/interpreter/task_service.h"
#include "zas.h"
#include "zsi.h"

namespace merok::script {
namespace {

TEST(TaskServiceTest, ServicesStartedForTheThreadStopWithItsLastSession) {
    ASSERT_EQ(ZASSERVICEGETPTR(merok::zas::kPlat), nullptr);
    ASSERT_EQ(ZASSERVICEGETPTR(merok::zas::kMem), nullptr);
    ZSISESSION a = 0, b = 0;
    ASSERT_EQ(ZSIOPEN("host", "", nullptr, &a), 0);
    ASSERT_EQ(ZSIOPEN("host", "", nullptr, &b), 0);
    EXPECT_NE(ZASSERVICEGETPTR(merok::zas::kPlat), nullptr);
    EXPECT_NE(ZASSERVICEGETPTR(merok::zas::kFile), nullptr);
    EXPECT_NE(ZASSERVICEGETPTR(merok::zas::kMem), nullptr);  // brought along by the first start
    EXPECT_EQ(ZSICLOSE(a), 0);
    EXPECT_NE(ZASSERVICEGETPTR(merok::zas::kPlat), nullptr);  // b still runs on this thread
    EXPECT_EQ(ZSICLOSE(b), 0);
    EXPECT_EQ(ZASSERVICEGETPTR(merok::zas::kPlat), nullptr);
    EXPECT_EQ(ZASSERVICEGETPTR(merok::zas::kMem), nullptr);
}

TEST(TaskServiceTest, AServiceTheHostStartedStaysTheHosts) {
    ASSERT_NE(ZASSERVICEINIT(merok::zas::kPlat), nullptr);
    ZSISESSION a = 0;
    ASSERT_EQ(ZSIOPEN("host", "", nullptr, &a), 0);
    EXPECT_EQ(ZSICLOSE(a), 0);
    EXPECT_NE(ZASSERVICEGETPTR(merok::zas::kPlat), nullptr);
    EXPECT_EQ(ZASSERVICEGETPTR(merok::zas::kFile), nullptr);
    ZASSERVICETERM(merok::zas::kPlat);
    if (ZASSERVICEGETPTR(merok::zas::kMem)) ZASSERVICETERM(merok::zas::kMem);
}

}  // namespace
}  // namespace merok::script
