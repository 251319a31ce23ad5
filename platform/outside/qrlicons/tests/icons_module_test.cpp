/*
 * Binds the icons module's only export through ordinal 1, calls it, and checks that exactly one
 * line reaches the log of calls.
 */
#include <gtest/gtest.h>

#include "platform/outside/bind_export.h"
#include "platform/outside/qrlicons/qrlicons.h"

namespace {

TEST(IconsModule, TheEndIsRecordedAndBoundByOrdinal) {
    auto* terminate = merok::outside::BindExport<decltype(IconsTerminate)>("QRLICONS", 1);
    ASSERT_EQ(terminate, &IconsTerminate);
    merok::outside::IconsCalls().Take();
    terminate();
    EXPECT_EQ(merok::outside::IconsCalls().Take(), std::vector<std::string>{"IconsTerminate"});
}

}  // namespace
