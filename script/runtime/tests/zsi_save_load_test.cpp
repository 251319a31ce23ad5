// ZSISAVE and ZSILOAD: compiled modules through a host stream and through ".zso" files.
#include "script/runtime/tests/script_fixture.h"

#include <cstring>
#include <fstream>

#include "runtime/zsob_format.h"
#include "testkit/testkit.h"

namespace merok::script::testing {
namespace {

// A host stream kept in memory: saved records, read back in order.
struct MemoryStream {
    std::vector<ZsobRecord> records;
    std::size_t next = 0;
    std::uint8_t buffer[kZsobRecordMax];
    bool fail = false;
};

// The 32-bit stream value names a stream of this table.
std::vector<MemoryStream*> g_streams;

void* StreamProc(std::uint32_t stream, std::uint16_t type, std::uint16_t length, std::uint16_t* out_type,
                 std::uint16_t* out_length) {
    MemoryStream* ms = g_streams.at(stream);
    if (ms->fail) return nullptr;
    if (out_type) {  // load form
        if (ms->next >= ms->records.size()) return nullptr;
        const ZsobRecord& r = ms->records[ms->next++];
        *out_type = r.type;
        *out_length = static_cast<std::uint16_t>(r.data.size());
        std::memcpy(ms->buffer, r.data.data(), r.data.size());
        return ms->buffer;
    }
    if (type) ms->records.push_back({type, std::vector<std::uint8_t>(ms->buffer, ms->buffer + length)});
    return ms->buffer;
}

std::uint16_t ShowError(ZSISESSION, ZSIMODULE, std::uint16_t, std::uint16_t id, std::uint16_t line, const char* text,
                        const char*) {
    ADD_FAILURE() << "compile error " << id << " line " << line << ": " << (text ? text : "");
    return 0;
}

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
        ZSISOURCESTREAM src{text, nullptr, 0};
        ZSIMODULE m = 0;
        EXPECT_EQ(ZSICOMPILE(session, name, reinterpret_cast<uintptr_t>(&src), nullptr, ZSI_READ_STREAM, ShowError, 0, &m), 0);
        return m;
    }
    std::string RunMain(ZSISESSION ses, ZSIMODULE m, testkit::RecordingHost& h) {
        std::uint16_t proc = 0;
        EXPECT_EQ(ZSIMODULEPROCFIND(ses, m, "MAIN", &proc), 0);
        h.clear();
        EXPECT_EQ(ZSIRUN(ses, m, proc, 0, nullptr), 0);
        return h.printed();
    }
    std::uintptr_t Handle(MemoryStream& ms) {
        g_streams.push_back(&ms);
        return g_streams.size() - 1;
    }
};

TEST_F(SaveLoadTest, ACompiledModuleRunsTheSameInANewSession) {
    ZSIMODULE m = Compile("Greeter", kProgram);
    std::string expected = RunMain(session, m, host);
    ASSERT_FALSE(expected.empty());
    MemoryStream ms;
    ASSERT_EQ(ZSISAVE(session, m, StreamProc, Handle(ms)), 0);
    EXPECT_EQ(ms.records.front().type, kZsobHeader);
    EXPECT_EQ(ms.records.back().type, kZsobEnd);

    testkit::RecordingHost other;
    ZSISESSION second = 0;
    ASSERT_EQ(ZSIOPEN("Other host", "", testkit::RecordingHost::proc(), &second), 0);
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
    EXPECT_EQ(ZSILOAD(session, StreamProc, Handle(ms), 0, 0, &loaded), 41);
    EXPECT_EQ(ZSIMODULEFIND(session, "greeter"), m);
    ms.next = 0;
    ASSERT_EQ(ZSILOAD(session, StreamProc, Handle(ms), 0, 2, &loaded), 0);  // beside it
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
        {"chunk past its block", [](MemoryStream& s) { s.records[1].data[1] = 0xF0; }, ZSI_S_FILEFORMAT},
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
    testkit::TempDir dir;
    ZSIMODULE m = Compile("Greeter", kProgram);
    std::string expected = RunMain(session, m, host);
    std::string base = (dir.path() / "greeter").string();
    ASSERT_EQ(ZSISAVE(session, m, nullptr, reinterpret_cast<uintptr_t>(base.c_str())), 0);
    std::ifstream written(base + ".zso", std::ios::binary);
    ASSERT_TRUE(written.good());
    ZSIMODULE loaded = 0;
    ASSERT_EQ(ZSILOAD(session, nullptr, reinterpret_cast<uintptr_t>(base.c_str()), 0, 4, &loaded), 0);
    EXPECT_EQ(RunMain(session, loaded, host), expected);
    std::string missing = (dir.path() / "absent.zso").string();
    EXPECT_EQ(ZSILOAD(session, nullptr, reinterpret_cast<uintptr_t>(missing.c_str()), 0, 4, &loaded), ZSI_S_CREATEFILE);
}

}  // namespace
}  // namespace merok::script::testing
