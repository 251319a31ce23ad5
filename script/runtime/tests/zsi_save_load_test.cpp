// ZSISAVE and ZSILOAD: compiled modules through a host stream and through ".zso" files.
#include "script/runtime/tests/script_fixture.h"

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/kernel/dos_file.h"

#include "script/runtime/tests/zsob_test_stream.h"
#include "testkit/testkit.h"

namespace merok::script::testing {
namespace {

// Prints "hi" with 2, 4 and 6. Greeting is local and starts empty on each run; if it kept its
// text, a second run would print "hihi" and no longer match the first.
const char* kProgram =
    "Function Twice(n As Integer) As Integer\n"
    "  Twice = n * 2\n"
    "End Function\n"
    "Sub Main\n"
    "  Dim i As Integer, Greeting As String\n"
    "  Greeting = Greeting & \"hi\"\n"
    "  For i = 1 To 3\n"
    "    Print Greeting; Twice(i)\n"
    "  Next i\n"
    "End Sub\n";

class SaveLoadTest : public ScriptTest {
protected:
    ZSIMODULE Compile(const char* name, const char* text) {
        return CompileText(session, name, text);
    }
    // Clears the host before the run, so the text returned is this run's alone. h must be the host
    // attached to ses, or the output goes elsewhere. A failed check is recorded but does not stop
    // the test.
    std::string RunMain(ZSISESSION ses, ZSIMODULE m, merok::testkit::RecordingHost& h) {
        std::uint16_t proc = 0;
        EXPECT_EQ(ZSIMODULEPROCFIND(ses, m, "MAIN", &proc), 0);
        h.clear();
        EXPECT_EQ(ZSIRUN(ses, m, proc, 0, nullptr), 0);
        return h.printed();
    }
    std::uintptr_t Handle(MemoryStream& ms) { return ms.handle(); }
};

TEST_F(SaveLoadTest, ACompiledModuleRunsTheSameInANewSession) {
    ZSIMODULE m = Compile("Greeter", kProgram);
    std::string expected = RunMain(session, m, host);
    ASSERT_FALSE(expected.empty());
    MemoryStream ms;
    ASSERT_EQ(ZSISAVE(session, m, StreamProc, Handle(ms)), 0);
    EXPECT_EQ(ms.records.front().type, kZsobHeader);
    EXPECT_EQ(ms.records.back().type, kZsobEnd);

    merok::testkit::RecordingHost other;
    ZSISESSION second = 0;
    ASSERT_EQ(ZSIOPEN("Other host", "", merok::testkit::RecordingHost::proc(), &second), 0);
    // Attaching needs the session's handle, so it comes after the open and before the run whose
    // lines other has to record.
    other.attach(second);
    ZSIMODULE loaded = 0;
    ASSERT_EQ(ZSILOAD(second, StreamProc, Handle(ms), 0, 0, &loaded), 0);
    // The load is given no name: it comes from the stream, and "greeter" finding "Greeter" shows
    // that case is ignored.
    EXPECT_EQ(ZSIMODULEFIND(second, "greeter"), loaded);
    EXPECT_EQ(RunMain(second, loaded, other), expected);
    ZSICLOSE(second);
}

// Loads a module whose name is taken with three options: 0 refuses, ZSI_LOAD_BESIDE adds a second
// module and 4 replaces one. Damaged copies of the same stream must then fail, each with its own
// expected status.
TEST_F(SaveLoadTest, NamesTakenAndBadStreamsChangeNothing) {
    ZSIMODULE m = Compile("Greeter", kProgram);
    MemoryStream ms;
    ASSERT_EQ(ZSISAVE(session, m, StreamProc, Handle(ms)), 0);
    ZSIMODULE loaded = 0;
    // next is the stream's read position; a new load has to start from record 0 again.
    ms.next = 0;
    EXPECT_EQ(ZSILOAD(session, StreamProc, Handle(ms), 0, 0, &loaded), kErrModuleNameTaken);
    EXPECT_EQ(ZSIMODULEFIND(session, "greeter"), m);
    ms.next = 0;
    ASSERT_EQ(ZSILOAD(session, StreamProc, Handle(ms), 0, ZSI_LOAD_BESIDE, &loaded),
              0);  // beside it
    EXPECT_NE(loaded, m);
    ms.next = 0;
    ASSERT_EQ(ZSILOAD(session, StreamProc, Handle(ms), 0, 4, &loaded), 0);  // in place of one
    EXPECT_EQ(RunMain(session, loaded, host).empty(), false);

    struct Case {
        const char* what;
        std::function<void(MemoryStream&)> damage;
        std::uint16_t status;
    } cases[] = {
        {"host failure", [](MemoryStream& s) { s.fail = true; }, ZSI_S_CLIENTIO},
        {"truncated", [](MemoryStream& s) { s.records.resize(2); }, ZSI_S_CLIENTIO},
        {"revision 33", [](MemoryStream& s) { s.records[0].data[5] = 33; }, ZSI_S_FILEREVISION},
        {"chunk past its block", [](MemoryStream& s) { s.records[1].data[1] = 0xF0; },
         ZSI_S_FILEFORMAT},
    };
    for (const Case& c : cases) {
        // Damages a copy, so ms stays whole and no case inherits the damage of the one before.
        MemoryStream bad = ms;
        bad.next = 0;
        c.damage(bad);
        ZSIMODULE none = 0;
        // Option 4 would replace the module of that name, so a failing load must not drop the old
        // one on the way: the handle stays 0 and greeter is still found.
        EXPECT_EQ(ZSILOAD(session, StreamProc, Handle(bad), 0, 4, &none), c.status) << c.what;
        EXPECT_EQ(none, 0u) << c.what;
        EXPECT_NE(ZSIMODULEFIND(session, "greeter"), 0u) << c.what;  // still loaded
    }
}

TEST_F(SaveLoadTest, FilesGetTheZsoExtension) {
    merok::testkit::TempDir dir;
    ZSIMODULE m = Compile("Greeter", kProgram);
    std::string expected = RunMain(session, m, host);
    std::string base = (dir.path() / "greeter").string();
    // With no stream procedure the next argument is a file path. It has no extension here, and
    // both the save and the load add ".zso".
    ASSERT_EQ(ZSISAVE(session, m, nullptr, reinterpret_cast<uintptr_t>(base.c_str())), 0);
    std::ifstream written(base + ".zso", std::ios::binary);
    ASSERT_TRUE(written.good());
    ZSIMODULE loaded = 0;
    ASSERT_EQ(ZSILOAD(session, nullptr, reinterpret_cast<uintptr_t>(base.c_str()), 0, 4, &loaded),
              0);
    EXPECT_EQ(RunMain(session, loaded, host), expected);
    std::string missing = (dir.path() / "absent.zso").string();
    EXPECT_EQ(
        ZSILOAD(session, nullptr, reinterpret_cast<uintptr_t>(missing.c_str()), 0, 4, &loaded),
        ZSI_S_CREATEFILE);
}

// Reads in binary mode, so bytes come back unchanged; a file that cannot be opened gives an empty
// string.
std::string FileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A save over a file that is there already leaves what a save to a new file leaves, also when
// the old file is longer; a save that fails part-way leaves the bytes written up to the failure
// and nothing of the old file behind them; one that cannot open the file changes nothing.
TEST_F(SaveLoadTest, SavingOverAFileLeavesWhatAFreshSaveLeaves) {
    merok::testkit::TempDir dir;
    ZSIMODULE m = Compile("Greeter", kProgram);
    const std::filesystem::path fresh = dir / "fresh.zso", over = dir / "over.zso";
    ASSERT_EQ(ZSISAVE(session, m, nullptr, reinterpret_cast<uintptr_t>(fresh.c_str())), 0);
    const std::string saved = FileBytes(fresh);
    // The saved module must be longer than the limit of 100 used below, or that save would not
    // fail.
    ASSERT_GT(saved.size(), 200u);

    struct Case {
        const char* what;
        std::string old;
        rlim_t size_limit;  // writes past it fail; 0: no limit
        bool locked;        // the file is open elsewhere, shared with nobody
        std::uint16_t status;
        std::string left;
    } cases[] = {
        {"longer file", std::string(70000, '\xAA'), 0, false, 0, saved},
        {"shorter file", "ZSO", 0, false, 0, saved},
        {"same length", std::string(saved.size(), '\0'), 0, false, 0, saved},
        {"write fails at 100", std::string(70000, '\xAA'), 100, false, ZSI_S_CLIENTIO,
         saved.substr(0, 100)},
        {"open elsewhere", std::string(70000, '\xAA'), 0, true, ZSI_S_CREATEFILE,
         std::string(70000, '\xAA')},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of the statement, so the old bytes are in the
        // file before the save begins.
        std::ofstream(over, std::ios::binary | std::ios::trunc) << c.old;
        std::uint16_t other = 0;
        if (c.locked) {
            kernel::dos::OpenMode mode;
            mode.access = kernel::dos::Access::kRead;
            mode.share = kernel::dos::Share::kDenyAll;
            ASSERT_EQ(kernel::dos::Open(over.string(), mode, other), kernel::dos::kOk) << c.what;
        }
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        // Writing past the size limit raises SIGXFSZ, which by default ends the process; when it
        // is ignored, the write fails with an error that ZSISAVE can report.
        auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
        if (c.size_limit) {
            rlimit cut = before;
            // Only the soft limit is lowered: a process without privileges cannot raise its hard
            // limit again.
            cut.rlim_cur = c.size_limit;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cut), 0) << c.what;
        }
        EXPECT_EQ(ZSISAVE(session, m, nullptr, reinterpret_cast<uintptr_t>(over.c_str())),
                  c.status)
            << c.what;
        // The limit holds for the whole process. Left at 100, it would cut short the 70000 old
        // bytes that the next case writes.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, old_handler);
        if (c.locked) kernel::dos::Close(other);
        const std::string left = FileBytes(over);
        EXPECT_EQ(left.size(), c.left.size()) << c.what;
        // Compared as a plain truth value, so a mismatch does not print up to 70000 raw bytes.
        EXPECT_TRUE(left == c.left) << c.what;
    }
}

TEST_F(SaveLoadTest, LoadingByNameSearchesTheSourcePath) {
    merok::testkit::TempDir dir;
    std::filesystem::create_directories(dir / "lib");
    ZSIMODULE m = Compile("Greeter", kProgram);
    const std::string expected = RunMain(session, m, host);
    const std::string lib = merok::testkit::dos_path(dir / "lib");
    ASSERT_EQ(
        ZSISAVE(session, m, nullptr, reinterpret_cast<uintptr_t>((lib + "\\greeter").c_str())), 0);
    // A bare name is not found where the host runs, only along the session's source path.
    ZSIMODULE loaded = 0;
    EXPECT_EQ(ZSILOAD(session, nullptr, reinterpret_cast<uintptr_t>("greeter"), 0, 4, &loaded),
              ZSI_S_CREATEFILE);
    // The saved file is in lib alone, the second directory, so the search has to go on after
    // finding nothing in the first.
    const std::string path = merok::testkit::dos_path(dir.path()) + ";" + lib;
    ASSERT_EQ(ZSISOURCEPATHSET(session, path.c_str()), 0);
    ASSERT_EQ(ZSILOAD(session, nullptr, reinterpret_cast<uintptr_t>("greeter"), 0, 4, &loaded), 0);
    EXPECT_EQ(RunMain(session, loaded, host), expected);
}

}  // namespace
}  // namespace merok::script::testing
