// ZSICOMPILE: modules made from source text, names taken, failed compiles, file names.
#include "script/runtime/tests/script_fixture.h"

#include "script/zsi/source_text.h"
#include "testkit/testkit.h"

namespace merok::script::testing {
namespace {

using CompileTest = ScriptTest;

// Filled by RecordError and shared by the tests, so a test that compares it must clear it first.
std::vector<std::uint16_t> g_error_lines;
std::uint16_t RecordError(ZSISESSION, ZSIMODULE, std::uint16_t, std::uint16_t, std::uint16_t line,
                          const char*, const char*) {
    g_error_lines.push_back(line);
    return 0;
}

const char* g_reader_text = nullptr;
std::int16_t ReadNext(ZSISESSION, ZSIMODULE) {
    // Gives one character per call and 0 at the end. The pointer stays on the terminator, so
    // further calls keep answering 0.
    return *g_reader_text ? *g_reader_text++ : 0;
}

TEST_F(CompileTest, ASourceTextBecomesALoadedModule) {
    // The stream's address travels in the integer reference parameter, and ZSI_READ_STREAM takes
    // the place of a reader function.
    ZSISOURCESTREAM stream{"Sub Main\nEnd Sub\n", nullptr, 0};
    ZSIMODULE m = 0;
    ASSERT_EQ(ZSICOMPILE(session, "Shapes", reinterpret_cast<uintptr_t>(&stream), nullptr,
                         ZSI_READ_STREAM, RecordError, 0, &m),
              0);
    EXPECT_EQ(ZSIMODULEFIND(session, "shapes"), m);
    EXPECT_EQ(host.codes(), std::vector<std::uint16_t>{ZSI_EVENT_MODULE_MADE});
    EXPECT_EQ(host.events[0].first, m);

    // The name is taken: 41 without flag 4; with it the old module goes first.
    host.clear();
    ZSIMODULE again = 0;
    // g_reader_text is still null at this point, so the taken name has to be refused before the
    // reader is called.
    EXPECT_EQ(ZSICOMPILE(session, "SHAPES", 77, nullptr, reinterpret_cast<uintptr_t>(&ReadNext),
                         nullptr, 0, &again),
              41);
    EXPECT_EQ(host.codes(), std::vector<std::uint16_t>{ZSI_EVENT_MODULE_GONE});
    // The event carries the caller's reference value 77, not a module handle, so the host can let
    // go of what it attached to the refused compile.
    EXPECT_EQ(host.events[0].first, 77u);
    host.clear();
    // The old module is marked with 5 to tell the two apart: the event for its removal must carry
    // 5 and not the 77 of the new compile.
    ZSIMODULEREFCONSET(session, m, 5);
    g_reader_text = "Sub Other\nEnd Sub\n";
    ASSERT_EQ(ZSICOMPILE(session, "SHAPES", 77, nullptr, reinterpret_cast<uintptr_t>(&ReadNext),
                         nullptr, ZSI_COMPILE_REPLACE, &again),
              0);
    EXPECT_EQ(host.codes(),
              (std::vector<std::uint16_t>{ZSI_EVENT_MODULE_GONE, ZSI_EVENT_MODULE_MADE}));
    EXPECT_EQ(host.events[0].first, 5u);
    EXPECT_EQ(ZSIMODULEFIND(session, "shapes"), again);
    EXPECT_EQ(ZSIMODULEREFCONGET(session, m), 0u);  // the old one is gone
}

TEST_F(CompileTest, AFailedCompileLeavesNoModule) {
    g_error_lines.clear();
    ZSISOURCESTREAM stream{"Sub Main\n  x = = 1\nEnd Sub\n", nullptr, 0};
    ZSIMODULE m = 0;
    EXPECT_EQ(ZSICOMPILE(session, "BROKEN", reinterpret_cast<uintptr_t>(&stream), nullptr,
                         ZSI_READ_STREAM, RecordError, 0, &m),
              ZSI_S_COMPILE);
    EXPECT_EQ(m, 0u);
    EXPECT_EQ(ZSIMODULEFIND(session, "broken"), 0u);
    // The module is announced before its source has been compiled, so a failed compile has to take
    // it back with a second event.
    EXPECT_EQ(host.codes(),
              (std::vector<std::uint16_t>{ZSI_EVENT_MODULE_MADE, ZSI_EVENT_MODULE_GONE}));
    EXPECT_EQ(g_error_lines, std::vector<std::uint16_t>{2});

    // Compiling into the immediate target makes no module; its statements run at once (16).
    host.clear();
    ZSISOURCESTREAM good{"x = 1\n", nullptr, 0};
    ASSERT_EQ(
        ZSICOMPILE(session, nullptr, reinterpret_cast<uintptr_t>(&good), nullptr, ZSI_READ_STREAM,
                   nullptr, ZSI_COMPILE_INTO_IMMEDIATE | ZSI_COMPILE_IMMEDIATE, &m),
        0);
    // The handle returned is that of the session's default module, and the host hears nothing
    // because no module was made.
    EXPECT_EQ(m, s->default_module->id());
    EXPECT_TRUE(host.events.empty());
}

TEST_F(CompileTest, SourceFilesAreFoundByName) {
    merok::testkit::TempDir dir;
    merok::testkit::write_file(dir / "prog.zss", "Sub Main\r\nEnd Sub\r\n");
    ZSIMODULE m = 0;
    // The extension is left off on purpose: the compiler must add it to find prog.zss. The module
    // is then named after the file part alone, in capitals.
    std::string base = (dir / "prog").string();
    ASSERT_EQ(ZSICOMPILE(session, base.c_str(), 0, nullptr, ZSI_READ_FILE, nullptr, 0, &m), 0);
    EXPECT_STREQ(ZSIMODULENAMEPTR(session, m), "PROG");
    std::string missing = (dir / "none").string();
    EXPECT_EQ(ZSICOMPILE(session, missing.c_str(), 0, nullptr, ZSI_READ_FILE, nullptr, 0, &m),
              ZSI_S_CREATEFILE);
    // Too long to be a file name at all, yet it is answered with the same status as a file that
    // doesn't exist.
    std::string long_name(269, 'a');
    EXPECT_EQ(ZSICOMPILE(session, long_name.c_str(), 0, nullptr, ZSI_READ_FILE, nullptr, 0, &m),
              ZSI_S_CREATEFILE);
}

TEST(SourceText, FileNamesGetTheirExtension) {
    struct Case {
        const char* name;
        bool replace;
        std::optional<std::string> built;
    } cases[] = {
        {"prog", false, "prog.zss"},
        {"prog.bas", false, "prog.bas"},
        {"prog.bas", true, "prog.zss"},
        {"dir.x\\prog", false, "dir.x\\prog.zss"},  // the dot is in the directory
        {".profile", false, ".profile.zss"},        // a leading dot is no extension
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildFileName(c.name, ".zss", c.replace), c.built) << c.name;
    // The limit is 268 characters including the extension: 268 + 4 is refused, while 264 + 4 just
    // fits.
    EXPECT_EQ(BuildFileName(std::string(268, 'a'), ".zss", false), std::nullopt);
    EXPECT_EQ(BuildFileName(std::string(264, 'a'), ".zss", false)->size(), 268u);
    EXPECT_EQ(FileNamePart("c:\\dir\\prog.zss"), "prog.zss");
    EXPECT_EQ(ModuleNameOfFile("c:\\dir\\prog.zss"), "prog");
}

}  // namespace
}  // namespace merok::script::testing

namespace merok::script::testing {
namespace {

using DateExportsTest = ScriptTest;

TEST_F(DateExportsTest, SerialsSplitAndTextRoundTrip) {
    ZSIDATEPARTS date{1994, 7, 15};
    double serial = 0;
    ASSERT_EQ(ZSIDATESERIAL(session, &date, &serial), 0);
    EXPECT_EQ(serial, 34530.0);
    ZSIDATEPARTS back{};
    // The fraction is the time of day: 0.75 * 24 = 18 hours. The date split must ignore it and
    // still give the 15th.
    EXPECT_EQ(ZSIDATESPLIT(session, serial + 0.75, &back), 0);
    EXPECT_EQ(back.year, 1994);
    EXPECT_EQ(back.day, 15);
    ZSITIMEPARTS time{};
    EXPECT_EQ(ZSITIMESPLIT(session, serial + 0.75, &time), 0);
    EXPECT_EQ(time.hour, 18);
    ZSITIMEPARTS noon{12, 0, 0};
    ASSERT_EQ(ZSITIMESERIAL(session, &noon, &serial), 0);
    // Noon is half a day, with no date part.
    EXPECT_EQ(serial, 0.5);
    ZSIDATEPARTS bad{-5, 1, 1};
    EXPECT_EQ(ZSIDATESERIAL(session, &bad, &serial), ZSI_S_BADARG);
    EXPECT_EQ(ZSISTRINGTODATE(session, "7/15/1994", nullptr, 0, &serial), 0);
    EXPECT_EQ(serial, 34530.0);
    EXPECT_EQ(ZSISTRINGTODATE(session, "not a date", nullptr, 0, &serial), ZSI_S_BADARG);
    // A session of 0 is answered here with the bad argument status, where ZSICALLBYNAME answers
    // ZSI_S_BADSESSION.
    EXPECT_EQ(ZSISTRINGTODATE(0, "7/15/1994", nullptr, 0, &serial), ZSI_S_BADARG);
}

}  // namespace
}  // namespace merok::script::testing
