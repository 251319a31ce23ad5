/*
 * Tests services that several users of one task share. BeginTaskUser counts a user and returns the
 * task's number, StartForUsers starts a service on the users' behalf, and EndTaskUser takes that
 * number; when the last user ends, the services started this way stop, while the host's own starts
 * remain. A TaskContext chooses the current task for its scope, and threads without one act as
 * tasks of their own. Further tests cover ends from another thread, thread exit and a full task
 * table.
 */
#include "platform/kernel/task.h"
#include "services/tests/task_fixture.h"
#include "zas.h"
#include "zas_task_users.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using merok::zas::StartResult;
using servicetest::NextTask;

namespace {

// Becomes the given task just for the lookup, so a test can inspect another thread's services
// without that thread's help.
ServiceObject* PlatOf(merok::kernel::HTASK task) {
    merok::kernel::TaskContext as(task);
    return ZASSERVICEGETPTR(merok::zas::kPlat);
}

TEST(TaskUsers, StartedServicesLastUntilTheLastUserEnds) {
    merok::kernel::TaskContext task(NextTask());
    ServiceObject* file = ZASSERVICEINIT(merok::zas::kFile);  // the host's own
    ASSERT_NE(file, nullptr);
    const std::uint32_t a = merok::zas::BeginTaskUser();
    const std::uint32_t b = merok::zas::BeginTaskUser();
    // Two users but one task, hence the same number twice; the count behind it is now 2.
    EXPECT_EQ(a, b);
    ServiceObject* plat = nullptr;
    ASSERT_EQ(merok::zas::StartForUsers(merok::zas::kPlat, &plat), StartResult::kStarted);
    EXPECT_EQ(plat, ZASSERVICEGETPTR(merok::zas::kPlat));
    ServiceObject* again = nullptr;
    // The host already runs this service, so the users get the same object and add a use of their
    // own to it.
    EXPECT_EQ(merok::zas::StartForUsers(merok::zas::kFile, &again), StartResult::kStarted);
    EXPECT_EQ(again, file);
    // The count goes from 2 to 1 here and the service stays; the next end brings it to 0 and stops
    // it.
    merok::zas::EndTaskUser(a);
    EXPECT_NE(ZASSERVICEGETPTR(merok::zas::kPlat), nullptr);
    merok::zas::EndTaskUser(b);
    EXPECT_EQ(ZASSERVICEGETPTR(merok::zas::kPlat), nullptr);
    // Only the users' use was taken back; the host's start holds until its own ZASSERVICETERM.
    EXPECT_EQ(ZASSERVICEGETPTR(merok::zas::kFile), file);
    merok::zas::EndTaskUser(b);  // no user left: nothing more happens
    EXPECT_EQ(ZASSERVICEGETPTR(merok::zas::kFile), file);
    ZASSERVICETERM(merok::zas::kFile);
    ZASSERVICETERM(merok::zas::kMem);  // brought along by the host's start
    EXPECT_EQ(ZASSERVICEGETPTR(merok::zas::kMem), nullptr);
}

// A user ended on another thread ends the owner's use: the owner's services stop, the ending
// thread's own stay.
TEST(TaskUsers, AnEndCountsAgainstTheOwningTask) {
    std::mutex mu;
    std::condition_variable cv;
    int step = 0;
    std::uint32_t owner = 0;
    // A marker that is never dereferenced: finding null at the end proves the thread stored its
    // answer.
    ServiceObject* owner_plat_after = reinterpret_cast<ServiceObject*>(1);
    std::thread thread([&] {
        const std::uint32_t me = merok::zas::BeginTaskUser();
        merok::zas::StartForUsers(merok::zas::kPlat);
        std::unique_lock lock(mu);
        owner = me;
        step = 1;
        cv.notify_all();
        // Keeps the thread alive until the main thread has ended its user. If it returned early,
        // its exit would stop the services by itself and hide what is tested.
        cv.wait(lock, [&] { return step == 2; });
        owner_plat_after = ZASSERVICEGETPTR(merok::zas::kPlat);
    });
    const std::uint32_t mine = merok::zas::BeginTaskUser();
    ASSERT_EQ(merok::zas::StartForUsers(merok::zas::kPlat), StartResult::kStarted);
    {
        std::unique_lock lock(mu);
        cv.wait(lock, [&] { return step == 1; });
    }
    // owner can be read without the lock: it was written before step became 1, and the wait above
    // saw that under the mutex.
    EXPECT_NE(PlatOf(owner), nullptr);
    merok::zas::EndTaskUser(owner);
    EXPECT_EQ(PlatOf(owner), nullptr);
    EXPECT_NE(ZASSERVICEGETPTR(merok::zas::kPlat), nullptr);
    {
        std::lock_guard lock(mu);
        step = 2;
    }
    cv.notify_all();
    // The join also orders the thread's write of owner_plat_after before the read below.
    thread.join();
    EXPECT_EQ(owner_plat_after, nullptr);
    merok::zas::EndTaskUser(mine);
    EXPECT_EQ(ZASSERVICEGETPTR(merok::zas::kPlat), nullptr);
}

// EndTaskUser is not called at all; the thread's exit must do that work.
TEST(TaskUsers, AThreadsStartsStopWhenItEnds) {
    std::uint32_t task = 0;
    std::thread thread([&] {
        task = merok::zas::BeginTaskUser();
        ASSERT_EQ(merok::zas::StartForUsers(merok::zas::kPlat), StartResult::kStarted);
    });
    thread.join();
    EXPECT_EQ(PlatOf(task), nullptr);
}

TEST(TaskUsers, FailedStartsTellTheTaskLimitApart) {
    std::vector<merok::kernel::HTASK> tasks;
    // Each task keeps its kMem after its context ends, so ten passes fill the task table and the
    // next task finds no place.
    for (int i = 0; i < 10; ++i) {
        tasks.push_back(NextTask());
        merok::kernel::TaskContext t(tasks.back());
        ASSERT_NE(ZASSERVICEINIT(merok::zas::kMem), nullptr) << i;
    }
    {
        merok::kernel::TaskContext eleventh(NextTask());
        // Starts non-null to show that a failed start writes null to it.
        ServiceObject* out = reinterpret_cast<ServiceObject*>(1);
        EXPECT_EQ(merok::zas::StartForUsers(merok::zas::kPlat, &out), StartResult::kNoTaskTable);
        EXPECT_EQ(out, nullptr);
    }
    {
        // This task already has its place in the table, so a failure here must come from the id.
        merok::kernel::TaskContext t(tasks[0]);
        // No service map names a library for this id; an id outside the list has no slot.
        EXPECT_EQ(merok::zas::StartForUsers(merok::zas::MakeServiceId("TEST")),
                  StartResult::kNotCreated);
        EXPECT_EQ(merok::zas::StartForUsers(merok::zas::MakeServiceId("NONE")),
                  StartResult::kNotCreated);
    }
    // Gives back all ten places, which later tests in the same process need.
    for (merok::kernel::HTASK task : tasks) {
        merok::kernel::TaskContext t(task);
        ZASSERVICETERM(merok::zas::kMem);
    }
}

}  // namespace
