/*
 * Checks that a task handle is stable within a thread, differs between threads and can be
 * overridden by nested scopes that restore the previous one.
 */
#include "platform/kernel/task.h"
#include "platform/kernel/fatal.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(Task, ThreadsAreTasksAndContextsNest) {
    merok::kernel::HTASK mine = merok::kernel::GetCurrentTask();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(merok::kernel::GetCurrentTask(), mine);
    merok::kernel::HTASK other = 0;
    std::thread([&] { other = merok::kernel::GetCurrentTask(); }).join();
    EXPECT_NE(other, mine);
    {
        merok::kernel::TaskContext a(5);
        EXPECT_EQ(merok::kernel::GetCurrentTask(), 5u);
        {
            merok::kernel::TaskContext b(6);
            EXPECT_EQ(merok::kernel::GetCurrentTask(), 6u);
        }
        EXPECT_EQ(merok::kernel::GetCurrentTask(), 5u);
    }
    EXPECT_EQ(merok::kernel::GetCurrentTask(), mine);
}

TEST(Task, FatalStopEndsTheProcessWithItsMessage) {
    // The call ends the process, so gtest runs it in a child process and checks exit code 3 and
    // the error output there.
    EXPECT_EXIT(merok::kernel::FatalAppExit(0, "cannot go on"), ::testing::ExitedWithCode(3),
                "cannot go on");
}

}  // namespace
