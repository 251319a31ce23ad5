// Runs of hostile modules and scripts end, and the session closes after them: an error while
// a frame releases what it holds ends the run, a trapped error passes the host's poll, a
// Delete procedure polls its host, and a close ends every run before a module goes.
#include "script/runtime/tests/script_fixture.h"

#include <fstream>
#include <iterator>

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

}  // namespace
}  // namespace merok::script::testing
