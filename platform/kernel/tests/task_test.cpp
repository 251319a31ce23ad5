#include "kernel/task.h"
#include "kernel/fatal.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(Task, ThreadsAreTasksAndContextsNest) {
    kernel::HTASK mine = kernel::GetCurrentTask();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(kernel::GetCurrentTask(), mine);
    kernel::HTASK other = 0;
    std::thread([&] { other = kernel::GetCurrentTask(); }).join();
    EXPECT_NE(other, mine);
    {
        kernel::TaskContext a(5);
        EXPECT_EQ(kernel::GetCurrentTask(), 5u);
        {
            kernel::TaskContext b(6);
            EXPECT_EQ(kernel::GetCurrentTask(), 6u);
        }
        EXPECT_EQ(kernel::GetCurrentTask(), 5u);
    }
    EXPECT_EQ(kernel::GetCurrentTask(), mine);
}

TEST(Task, FatalStopEndsTheProcessWithItsMessage) {
    EXPECT_EXIT(kernel::FatalAppExit(0, "cannot go on"), ::testing::ExitedWithCode(3),
                "cannot go on");
}

}  // namespace
