// Sessions on threads of their own through the exports: programs side by side, a session
// refused to every thread but the one that opened it, and the registry's limit of tasks.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/profile.h"
#include "platform/kernel/task.h"
#include "script/core/values/intl_settings.h"
#include "testkit/testkit.h"
#include "zas.h"
#include "zsi.h"

namespace {

// What the sessions of this thread printed, line by line.
thread_local std::vector<std::string> t_printed;

uint16_t Host(ZSISESSION, uint16_t event, uintptr_t a1, uintptr_t a2) {
    if (event == ZSI_EVENT_PRINT_LINE)
        t_printed.emplace_back(reinterpret_cast<const char*>(a1), a2);
    return 0;
}

// The program of thread k: the sum of 1 .. 1000 (k + 1), printed with thousands separators.
std::string SumProgram(int k) {
    return "Sub Main\n"
           "  Dim i As Long, total As Long\n"
           "  For i = 1 To " +
           std::to_string(1000 * (k + 1)) +
           "\n"
           "    total = total + i\n"
           "  Next i\n"
           "  Print Format(total, \"#,##0\")\n"
           "End Sub\n";
}

// The sum of thread k as WIN.INI's "." separates thousands.
std::string ExpectedSum(int k) {
    const long long n = 1000LL * (k + 1);
    std::string digits = std::to_string(n * (n + 1) / 2);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ".");
    return digits;
}

ZSIMODULE Compile(ZSISESSION s, const std::string& text) {
    ZSISOURCESTREAM stream{text.c_str(), nullptr, 0};
    ZSIMODULE m = 0;
    if (ZSICOMPILE(s, "SUMS", reinterpret_cast<uintptr_t>(&stream), nullptr, ZSI_READ_STREAM,
                   nullptr, 0, &m) != ZSI_S_OK)
        return 0;
    return m;
}

// Runs SUB MAIN; the line it printed, or the status it failed with.
std::string RunMain(ZSISESSION s, ZSIMODULE m) {
    uint16_t main = 0;
    if (ZSIMODULEPROCFIND(s, m, "MAIN", &main) != ZSI_S_OK) return "no MAIN";
    t_printed.clear();
    const ZSISTATUS st = ZSIRUN(s, m, main, 0, nullptr);
    if (st != ZSI_S_OK) return "status " + std::to_string(st);
    return t_printed.size() == 1 ? t_printed[0] : "printed " + std::to_string(t_printed.size());
}

// A Windows directory whose WIN.INI asks for "," and ".".
class ThreadedSessions : public ::testing::Test {
protected:
    ThreadedSessions() {
        ::setenv(merok::kernel::kWindowsDirVariable, merok::testkit::testdata("values").c_str(), 1);
    }
    ~ThreadedSessions() override { ::unsetenv(merok::kernel::kWindowsDirVariable); }
};

std::atomic<int> g_modules_gone{0};

uint16_t CountModulesGone(ZSISESSION, uint16_t event, uintptr_t, uintptr_t) {
    if (event == ZSI_EVENT_MODULE_GONE) ++g_modules_gone;
    return 0;
}

// A session its thread leaves open is closed when the thread ends (its modules go), for no
// other thread may close it.
TEST_F(ThreadedSessions, ASessionLeftOpenClosesWithItsThread) {
    ZSISESSION left = 0;
    g_modules_gone = 0;
    std::thread([&] { ASSERT_EQ(ZSIOPEN("left", "", CountModulesGone, &left), ZSI_S_OK); }).join();
    ASSERT_NE(left, 0u);
    EXPECT_GT(g_modules_gone.load(), 0);
    // One closed by its thread is not closed again.
    g_modules_gone = 0;
    std::thread([] {
        ZSISESSION s = 0;
        ASSERT_EQ(ZSIOPEN("closed", "", CountModulesGone, &s), ZSI_S_OK);
        EXPECT_EQ(ZSICLOSE(s), ZSI_S_OK);
    }).join();
    const int after_close = g_modules_gone.load();
    EXPECT_GT(after_close, 0);
    std::thread([] {}).join();
    EXPECT_EQ(g_modules_gone.load(), after_close);
}

TEST_F(ThreadedSessions, ProgramsRunSideBySideWithTheirOwnResults) {
    constexpr int kThreads = 6, kRounds = 8;
    std::vector<std::vector<std::string>> results(kThreads);
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k)
        threads.emplace_back([k, &results] {
            for (int round = 0; round < kRounds; ++round) {
                ZSISESSION s = 0;
                if (ZSIOPEN("threaded", "", Host, &s) != ZSI_S_OK) {
                    results[k].push_back("not opened");
                    continue;
                }
                const ZSIMODULE m = Compile(s, SumProgram(k));
                results[k].push_back(m ? RunMain(s, m) : "not compiled");
                if (m) results[k].push_back(RunMain(s, m));  // the session's second run
                ZSICLOSE(s);
            }
        });
    for (auto& t : threads) t.join();
    for (int k = 0; k < kThreads; ++k)
        EXPECT_EQ(results[k], std::vector<std::string>(2 * kRounds, ExpectedSum(k))) << k;
}

// Runs `step` on a thread of its own and waits for it.
void OnAnotherThread(const std::function<void()>& step) {
    std::thread(step).join();
}

TEST_F(ThreadedSessions, ASessionIsRefusedToOtherThreads) {
    ZSISESSION s = 0;
    ASSERT_EQ(ZSIOPEN("owner", "", Host, &s), ZSI_S_OK);
    const ZSIMODULE m = Compile(s, SumProgram(0));
    ASSERT_NE(m, 0u);
    ZSITHREAD thread = 0;
    ASSERT_EQ(ZSITHREADCREATE(s, &thread), ZSI_S_OK);
    ZSIREFCONSET(s, 77);
    uint16_t main = 0;
    ASSERT_EQ(ZSIMODULEPROCFIND(s, m, "MAIN", &main), ZSI_S_OK);

    struct Refusal {
        const char* call;
        std::function<uint32_t()> make;
        uint32_t answer;
    };
    std::vector<Refusal> refusals = {
        {"ZSIRUN", [&] { return ZSIRUN(s, m, main, 0, nullptr); }, ZSI_S_ACCESS},
        {"ZSIRESUME", [&] { return ZSIRESUME(s); }, ZSI_S_ACCESS},
        {"ZSICOMPILE",
         [&] {
             ZSISOURCESTREAM stream{"Sub X\nEnd Sub\n", nullptr, 0};
             ZSIMODULE out = 0;
             return ZSICOMPILE(s, "OTHER", reinterpret_cast<uintptr_t>(&stream), nullptr,
                               ZSI_READ_STREAM, nullptr, 0, &out);
         },
         ZSI_S_ACCESS},
        {"ZSIMODULEPROCFIND",
         [&] {
             uint16_t symbol = 0;
             return ZSIMODULEPROCFIND(s, m, "MAIN", &symbol);
         },
         ZSI_S_ACCESS},
        {"ZSIMODULEUNLOAD", [&] { return ZSIMODULEUNLOAD(s, m); }, ZSI_S_ACCESS},
        {"ZSITHREADDELETE", [&] { return ZSITHREADDELETE(s, thread); }, ZSI_S_ACCESS},
        {"ZSITHREADCREATE",
         [&] {
             ZSITHREAD t = 0;
             return ZSITHREADCREATE(s, &t);
         },
         ZSI_S_ACCESS},
        {"ZSISETPROFILE", [&] { return ZSISETPROFILE(s, merok::script::IntlTLZero, 1); },
         ZSI_S_ACCESS},
        {"ZSICLOSE", [&] { return ZSICLOSE(s); }, ZSI_S_ACCESS},
        {"ZSIREFCONGET", [&] { return ZSIREFCONGET(s); }, 0},
        {"ZSIMODULEFIND", [&] { return ZSIMODULEFIND(s, "SUMS"); }, 0},
        {"ZSITHREADSET", [&] { return ZSITHREADSET(s, thread); }, 0},
        {"ZSISTRINGCREATE", [&] { return ZSISTRINGCREATE(s, "text", -1); }, 0},
    };
    for (const Refusal& r : refusals) {
        uint32_t answer = 0xFFFF;
        OnAnotherThread([&] { answer = r.make(); });
        EXPECT_EQ(answer, r.answer) << r.call;
    }
    // Nothing of the session changed, and it still runs here with its settings.
    EXPECT_EQ(ZSIREFCONGET(s), 77u);
    EXPECT_EQ(ZSIMODULEFIND(s, "SUMS"), m);
    EXPECT_EQ(ZSITHREADSET(s, 0), ZSITHREADSET(s, 0));
    EXPECT_EQ(RunMain(s, m), ExpectedSum(0));
    EXPECT_EQ(ZSITHREADDELETE(s, thread), ZSI_S_OK);
    EXPECT_EQ(ZSICLOSE(s), ZSI_S_OK);
}

// A thread with a session of its own tries to close another thread's session: the close is
// refused, and neither thread loses its services.
TEST_F(ThreadedSessions, ARefusedCloseLeavesBothThreadsTheirServices) {
    ZSISESSION owner = 0;
    ASSERT_EQ(ZSIOPEN("owner", "", Host, &owner), ZSI_S_OK);
    const ZSIMODULE m = Compile(owner, SumProgram(1));
    ASSERT_NE(m, 0u);
    std::string other_before, other_after;
    ZSISTATUS refused = 0;
    OnAnotherThread([&] {
        ZSISESSION own = 0;
        if (ZSIOPEN("other", "", Host, &own) != ZSI_S_OK) return;
        const ZSIMODULE mine = Compile(own, SumProgram(2));
        other_before = RunMain(own, mine);
        refused = ZSICLOSE(owner);
        other_after = RunMain(own, mine);
        ZSICLOSE(own);
    });
    EXPECT_EQ(refused, ZSI_S_ACCESS);
    EXPECT_EQ(other_before, ExpectedSum(2));
    EXPECT_EQ(other_after, ExpectedSum(2));
    EXPECT_NE(ZASSERVICEGETPTR(merok::zas::kPlat), nullptr);
    EXPECT_EQ(RunMain(owner, m), ExpectedSum(1));
    EXPECT_EQ(ZSICLOSE(owner), ZSI_S_OK);
}

// How many more tasks the registry can take now: claims tables for made-up tasks until it
// refuses, and gives them back.
int FreeTaskTables() {
    std::vector<merok::kernel::HTASK> claimed;
    for (merok::kernel::HTASK task = 0x7000;; ++task) {
        merok::kernel::TaskContext as(task);
        if (!ZASSERVICEINIT(merok::zas::kMem)) break;
        claimed.push_back(task);
    }
    for (merok::kernel::HTASK task : claimed) {
        merok::kernel::TaskContext as(task);
        ZASSERVICETERM(merok::zas::kMem);
    }
    return static_cast<int>(claimed.size());
}

// The registry keeps the services of ten tasks: the thread after those that fill it cannot
// open a session, rather than getting one that runs without services; once a thread has closed
// its session, another can open one.
TEST_F(ThreadedSessions, AThreadBeyondTheRegistrysTasksCannotOpen) {
    const int free_tables = FreeTaskTables();
    ASSERT_GE(free_tables, 1);
    std::mutex mu;
    std::condition_variable cv;
    int opened = 0;
    bool release = false;
    std::vector<ZSISTATUS> statuses(static_cast<std::size_t>(free_tables));
    std::vector<std::thread> holders;
    for (int i = 0; i < free_tables; ++i)
        holders.emplace_back([&, i] {
            ZSISESSION s = 0;
            statuses[static_cast<std::size_t>(i)] = ZSIOPEN("holder", "", Host, &s);
            std::unique_lock lock(mu);
            ++opened;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
            lock.unlock();
            if (s) ZSICLOSE(s);
        });
    {
        std::unique_lock lock(mu);
        cv.wait(lock, [&] { return opened == free_tables; });
    }
    EXPECT_EQ(statuses, std::vector<ZSISTATUS>(statuses.size(), ZSI_S_OK));
    ZSISESSION refused = 7;
    ZSISTATUS status = 0;
    OnAnotherThread([&] { status = ZSIOPEN("one too many", "", Host, &refused); });
    EXPECT_EQ(status, ZSI_S_NOMEMORY);
    EXPECT_EQ(refused, 0u);
    {
        std::lock_guard lock(mu);
        release = true;
    }
    cv.notify_all();
    for (auto& t : holders) t.join();
    std::string later;
    OnAnotherThread([&] {
        ZSISESSION s = 0;
        if (ZSIOPEN("later", "", Host, &s) != ZSI_S_OK) return;
        later = RunMain(s, Compile(s, SumProgram(0)));
        ZSICLOSE(s);
    });
    EXPECT_EQ(later, ExpectedSum(0));
}

}  // namespace
