// Source files of ZSICOMPILE: read through the FILE service in chunks of 32,767 bytes, with
// writing denied to others while unread bytes remain.
#include "script/runtime/tests/script_fixture.h"

#include "script/core/symbol_table.h"
#include "script/runtime/interpreter/task_service.h"
#include "script/zsi/source_text.h"
#include "testkit/testkit.h"
#include "zas_file.h"

namespace merok::script::testing {
namespace {

using SourceFileTest = ScriptTest;

std::vector<std::uint16_t> g_lines;
std::string g_path;
std::uint16_t g_write_open = 0;
std::uint16_t RecordError(ZSISESSION, ZSIMODULE, std::uint16_t, std::uint16_t, std::uint16_t line,
                          const char*, const char*) {
    g_lines.push_back(line);
    // The compilation is still reading the file: another writer is refused.
    constexpr std::uint16_t kWriteDenyNone = 0x41;
    g_write_open = ZASFMOPEN(TaskService(merok::zas::kFile), g_path.c_str(), kWriteDenyNone);
    if (g_write_open < 0x8000) ZASFMCLOSE(TaskService(merok::zas::kFile), g_write_open);
    return 0;
}

// "Sub Main", comment lines up to `fill` bytes, then the given tail.
std::string SourceOf(std::size_t fill, const std::string& tail, int* lines) {
    std::string text = "Sub Main\r\n";
    *lines = 1;
    while (text.size() + 12 < fill) {
        text += "' comment\r\n";
        ++*lines;
    }
    text.append(fill - text.size() - 2, '\'');
    text += "\r\n";
    ++*lines;
    return text + tail;
}

TEST_F(SourceFileTest, LongFilesAreReadChunkByChunk) {
    merok::testkit::TempDir dir;
    // The carriage return ends the first chunk, its line feed begins the second: one line.
    int lines = 0;
    const std::string text = SourceOf(SourceFileStream::kChunk + 1,
                                      "  Print \"end\"\r\n  y = \"a\" - 1\r\nEnd Sub\r\n", &lines);
    ASSERT_EQ(text[SourceFileStream::kChunk - 1], '\r');
    ASSERT_EQ(text[SourceFileStream::kChunk], '\n');
    std::string padding;  // short lines, so that the scanner's look-ahead stays in the second chunk
    while (padding.size() < 40000) padding += "' pad\r\n";
    merok::testkit::write_file(dir / "long.zss", text + padding);
    g_path = (dir / "long.zss").string();
    g_lines.clear();
    ZSIMODULE m = 0;
    EXPECT_EQ(ZSICOMPILE(session, (dir / "long").string().c_str(), 0, nullptr, ZSI_READ_FILE,
                         RecordError, 0, &m),
              ZSI_S_COMPILE);
    EXPECT_EQ(g_lines, std::vector<std::uint16_t>{static_cast<std::uint16_t>(lines + 2)});
    EXPECT_GE(g_write_open, 0x8000);  // refused while the file was being read

    // Without the error the program runs to its last line, and the file is free again.
    merok::testkit::write_file(
        dir / "long.zss",
        SourceOf(3 * SourceFileStream::kChunk, "  Print \"end\"\r\nEnd Sub\r\n", &lines));
    ASSERT_EQ(ZSICOMPILE(session, (dir / "long").string().c_str(), 0, nullptr, ZSI_READ_FILE,
                         nullptr, 0, &m),
              0);
    ScriptModule* mod = ModuleOf(*s, m);
    const std::uint16_t main =
        FindSymbol(*mod, HashName("MAIN"), FindName("MAIN", mod->names), TableRef::Module(0));
    host.clear();
    ASSERT_EQ(ZSIRUN(session, m, main, 0, nullptr), 0);
    EXPECT_EQ(host.printed(), "end\n");
    const std::uint16_t h = ZASFMOPEN(TaskService(merok::zas::kFile), g_path.c_str(), 0x41);
    EXPECT_LT(h, 0x8000);
    if (h < 0x8000) ZASFMCLOSE(TaskService(merok::zas::kFile), h);
}

TEST_F(SourceFileTest, EmptyAndShortFiles) {
    merok::testkit::TempDir dir;
    merok::testkit::write_file(dir / "empty.zss", "");
    ZSIMODULE m = 0;
    EXPECT_EQ(ZSICOMPILE(session, (dir / "empty").string().c_str(), 0, nullptr, ZSI_READ_FILE,
                         nullptr, 0, &m),
              0);
    EXPECT_EQ(
        ZSICOMPILE(session, dir.path().string().c_str(), 0, nullptr, ZSI_READ_FILE, nullptr, 0, &m),
        ZSI_S_CREATEFILE);  // a directory is no source file
}

}  // namespace
}  // namespace merok::script::testing
