// ZSISAVE and ZSILOAD: compiled modules through a host stream and through ".zso" files.
#include "script/runtime/tests/script_fixture.h"

#include <cstring>
#include <fstream>

#include "script/runtime/tests/zsob_test_stream.h"
#include "testkit/testkit.h"

namespace merok::script::testing {
namespace {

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
    other.attach(second);
    ZSIMODULE loaded = 0;
    ASSERT_EQ(ZSILOAD(second, StreamProc, Handle(ms), 0, 0, &loaded), 0);
    EXPECT_EQ(ZSIMODULEFIND(second, "greeter"), loaded);
    EXPECT_EQ(RunMain(second, loaded, other), expected);
    ZSICLOSE(second);
}

TEST_F(SaveLoadTest, NamesTakenAndBadStreamsChangeNothing) {
    ZSIMODULE m = Compile("Greeter", kProgram);
    MemoryStream ms;
    ASSERT_EQ(ZSISAVE(session, m, StreamProc, Handle(ms)), 0);
    ZSIMODULE loaded = 0;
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
        MemoryStream bad = ms;
        bad.next = 0;
        c.damage(bad);
        ZSIMODULE none = 0;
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
    const std::string path = merok::testkit::dos_path(dir.path()) + ";" + lib;
    ASSERT_EQ(ZSISOURCEPATHSET(session, path.c_str()), 0);
    ASSERT_EQ(ZSILOAD(session, nullptr, reinterpret_cast<uintptr_t>("greeter"), 0, 4, &loaded), 0);
    EXPECT_EQ(RunMain(session, loaded, host), expected);
}

}  // namespace
}  // namespace merok::script::testing
