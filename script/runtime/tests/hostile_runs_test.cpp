// Runs of hostile modules and scripts end, and the session closes after them: an error while
// a frame releases what it holds ends the run, a trapped error passes the host's poll, a
// Delete procedure polls its host, and a close ends every run before a module goes.
#include "script/runtime/tests/script_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "script/core/script_error.h"
#include "script/runtime/tests/zsob_test_stream.h"
#include "script/zsi/fuzz/run_host.h"
#include "testkit/testkit.h"

namespace merok::script::testing {
namespace {

using merok::testkit::RecordingHost;

std::string FileText(const char* name) {
    std::ifstream in(merok::testkit::testdata(std::string("script_faults/") + name),
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class HostileRunTest : public ScriptTest {
protected:
    // A clock that moves at every read, and a host that stops every run at its statement
    // polls once `stopping` is set (from the start unless told).
    void StopAtPolls(bool from_start = true) {
        stopping = from_start;
        SetTickSource([this] { return tick += 2; });
        host.answer = [this](ZSISESSION, const RecordingHost::Event& e) {
            ++polls_seen;
            return stopping && e.code == ZSI_EVENT_STATEMENT ? std::uint16_t{ZSI_ANSWER_STOP}
                                                             : std::uint16_t{ZSI_ANSWER_GO_ON};
        };
    }
    ZSIMODULE LoadRecords(const char* name) {
        const std::string bytes = FileText(name);
        EXPECT_FALSE(bytes.empty()) << name;
        ZSIMODULE m = 0;
        EXPECT_TRUE(fuzz::LoadModule(session, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     bytes.size(), m))
            << name;
        return m;
    }
    std::uint16_t RunMain(ZSIMODULE m) {
        std::uint16_t main = 0;
        EXPECT_EQ(ZSIMODULEPROCFIND(session, m, "MAIN", &main), 0);
        return ZSIRUN(session, m, main, 0, nullptr);
    }
    void Close() {
        EXPECT_EQ(ZSICLOSE(session), ZSI_S_OK);
        session = 0;
    }

    std::uint32_t tick = 0;
    bool stopping = true;
    int polls_seen = 0;
};

// Found by fuzzing: a Delete procedure halts in the module's code, leaving its run's frames
// on the stack. The halt is an internal error; unloading and closing after the run free
// nothing that a frame still runs in.
TEST_F(HostileRunTest, AHaltInModuleCodeEndsTheRunAndTheSessionCloses) {
    StopAtPolls(false);
    const ZSIMODULE m = LoadRecords("close-after-error51.zsorec");
    ASSERT_NE(m, 0u);
    RunMain(m);
    ZSIMODULEUNLOAD(session, m);
    for (const ScriptThread* t = s->main_thread; t;) {
        EXPECT_EQ(t->cs.frame, 0u);
        EXPECT_TRUE(t->frames.empty());
        break;
    }
    Close();
}

// Found by fuzzing: releasing a container when a procedure returns raises error 51, which
// the script traps and resumes, for ever. An error while a frame releases what it holds
// ends the run and is reported; the host that never stops anything still gets its run back.
TEST_F(HostileRunTest, AnErrorWhileAFrameReleasesEndsTheRun) {
    StopAtPolls(false);
    const ZSIMODULE m = LoadRecords("error51-on-return-loops.zsorec");
    ASSERT_NE(m, 0u);
    EXPECT_EQ(RunMain(m), kRunFailed);
    const auto reports = ErrorReports();
    ASSERT_FALSE(reports.empty());
    Close();
}

// A Delete procedure that never ends is stopped by its host, at close and when the last
// reference goes.
TEST_F(HostileRunTest, ALoopingDeleteIsStoppedByItsHost) {
    const ZSIMODULE m = CompileText(session, "SLOW", FileText("destructor-loops.zss").c_str());
    ASSERT_NE(m, 0u);
    StopAtPolls(false);
    EXPECT_EQ(ZSIRUN(session, m, 0, 0, nullptr), 0);
    EXPECT_EQ(host.printed(), "main done\n");
    stopping = true;
    Close();

    ASSERT_EQ(ZSIOPEN("Test host", "", RecordingHost::proc(), &session), 0);
    host.attach(session);
    const ZSIMODULE released = CompileText(session, "RELEASED",
                                           "Class Slow\n  Sub Delete\n    Do\n    Loop\n"
                                           "  End Sub\nEnd Class\n"
                                           "Sub Main\n  Dim x As Slow\n  Set x = New Slow\n"
                                           "  Set x = Nothing\nEnd Sub\n");
    ASSERT_NE(released, 0u);
    EXPECT_EQ(RunMain(released), kRunStopped);
}

// Found by a script: a LIST grown in a loop took gigabytes and the process ended without a
// message. The session's budget runs out first, error 7 reaches the script's handler, and the
// handler still has room to work.
TEST_F(HostileRunTest, AGrowingListRaisesOutOfMemoryIntoTheScript) {
    s->memory.SetLimit(8u << 20);
    const ZSIMODULE m = CompileText(session, "GROW", FileText("list-grows-without-bound.zss").c_str());
    ASSERT_NE(m, 0u);
    // The handler prints, then ends its procedure without RESUME (the script's own fault).
    EXPECT_EQ(ZSIRUN(session, m, 0, 0, nullptr), kRunFailed);
    const std::string printed = host.printed();
    EXPECT_EQ(printed.rfind("stopped at ", 0), 0u) << printed;
    EXPECT_NE(printed.find(" error 7 Out of memory"), std::string::npos) << printed;
    EXPECT_EQ(ErrorReports(), (std::vector<std::string>{"GROW+11: No RESUME"}));
    EXPECT_LE(s->memory.InUse(), s->memory.Limit());
}

// The budget's last eighth opens once for a handler and closes when use falls back; the
// setting gives the limit in megabytes.
TEST(ScriptMemoryBudget, TheReserveOpensOnceAndTheSettingGivesTheLimit) {
    MemoryBudget budget;
    budget.SetLimit(800);
    auto raises = [&](std::size_t n) {
        try {
            budget.Take(n);
            return false;
        } catch (const ScriptException& e) {
            EXPECT_EQ(e.code, kErrOutOfMemory);
            return true;
        }
    };
    EXPECT_FALSE(raises(600));
    EXPECT_TRUE(raises(200));   // beyond the ordinary 700: the reserve opens
    EXPECT_FALSE(raises(150));  // the handler's share
    EXPECT_TRUE(raises(100));   // beyond the whole limit
    budget.Give(50);
    EXPECT_FALSE(raises(50));  // what the failed statement let go leaves the reserve open
    budget.Give(600);
    EXPECT_TRUE(raises(600));  // closed again once use fell below three quarters
    EXPECT_EQ(budget.InUse(), 150u);

    ::setenv("MEROK_SCRIPT_MEMORY", "16", 1);
    EXPECT_EQ(MemoryBudget::DefaultLimit(), 16u << 20);
    ::setenv("MEROK_SCRIPT_MEMORY", "lots", 1);
    const std::size_t fallback = MemoryBudget::DefaultLimit();
    ::unsetenv("MEROK_SCRIPT_MEMORY");
    EXPECT_EQ(MemoryBudget::DefaultLimit(), fallback);
    EXPECT_GE(fallback, 64u << 20);
    EXPECT_LE(fallback, 1024u << 20);
}

}  // namespace
}  // namespace merok::script::testing
