// %INCLUDE in programs compiled through ZSICOMPILE: files found along the session's source
// path through the FILE service, and errors in them reported with their file name and line.
#include "script/compiler/tests/file_program_fixture.h"

namespace merok::script::testing {
namespace {

std::vector<std::string> g_reports;
// Records each error as "id@line file", with "-" when no file name is passed, as for errors in the
// main text. Returning 0 lets the compile go on, so one run can collect several reports.
std::uint16_t RecordWithFile(ZSISESSION, ZSIMODULE, std::uint16_t, std::uint16_t id,
                             std::uint16_t line, const char*, const char* file) {
    g_reports.push_back(std::to_string(id) + "@" + std::to_string(line) + " " +
                        (file ? file : "-"));
    return 0;
}

class IncludeProgramTest : public FileProgramTest {
protected:
    void SetUp() override {
        FileProgramTest::SetUp();
        std::filesystem::create_directories(dir_ / "lib");
        std::filesystem::create_directories(dir_ / "more");
    }
    void Write(const std::string& name, const std::string& text) {
        merok::testkit::write_file(dir_ / name, text);
    }
};

TEST_F(IncludeProgramTest, FilesAreFoundAlongTheSourcePath) {
    // The path has two entries, and both are needed: outer lies in the second and inner.inc in the
    // first. Since outer.zss includes inner.inc from another directory, the nested search must use
    // the session's path too.
    ASSERT_EQ(
        ZSISOURCEPATHSET(session, ("D:\\lib;" + merok::testkit::dos_path(dir_ / "more")).c_str()),
        0);
    Write("more/outer.zss",
          "%Include \"inner.inc\"\nSub Outer\n  Print \"outer\"\n  Inner\nEnd Sub\n");
    Write("lib/inner.inc", "Sub Inner\n  Print \"inner\"\nEnd Sub\n");
    // This file lies outside both path entries and is reached by its full path, still without an
    // extension in the directive.
    Write("abs.zss", "Sub Absolute\n  Print \"absolute\"\nEnd Sub\n");
    Write("more/drive.zss", "Sub Drive\n  Print \"drive\"\nEnd Sub\n");
    const std::string source =
        "%Include \"outer\"\n"
        "%Include \"" +
        merok::testkit::dos_path(dir_ / "abs") +
        "\"\n"
        "%Include \"D:\\more\\drive\"\n"
        "Sub Main\n  Outer\n  Absolute\n  Drive\nEnd Sub\n";
    EXPECT_EQ(RunProgram(source), "outer\ninner\nabsolute\ndrive\n");
}

TEST_F(IncludeProgramTest, ErrorsInIncludedFilesNameTheFileAndItsLine) {
    ASSERT_EQ(ZSISOURCEPATHSET(session, "D:\\lib"), 0);
    Write("lib/bad.zss", "Sub Bad\n  x = \"a\" - 1\nEnd Sub\n");
    const std::string source =
        "%Include \"bad\"\n"
        "Sub Main\n  y = \"b\" - 2\nEnd Sub\n"
        "%Include \"missing\"\n";
    // The list is global and outlives a single test, so it is emptied before the compile.
    g_reports.clear();
    ZSISOURCESTREAM stream{source.c_str(), nullptr, 0};
    ZSIMODULE m = 0;
    EXPECT_EQ(ZSICOMPILE(session, "PROG", reinterpret_cast<uintptr_t>(&stream), nullptr,
                         ZSI_READ_STREAM, RecordWithFile, 4, &m),
              ZSI_S_COMPILE);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"313@2 bad", "313@3 -", "70@5 -"}));
}

TEST_F(IncludeProgramTest, WithoutASourcePathOnlyTheNameItselfIsTried) {
    Write("here.zss", "Sub Here\n  Print \"here\"\nEnd Sub\n");
    EXPECT_EQ(RunProgram("%Include \"" + merok::testkit::dos_path(dir_ / "here") +
                         "\"\nSub Main\n  Here\nEnd Sub\n"),
              "here\n");
    // Compares only the first 14 characters, up to the error number 70, which is also the one
    // reported for a missing file in the test above.
    EXPECT_EQ(RunProgram("%Include \"nowhere\"\nSub Main\nEnd Sub\n").substr(0, 14),
              "compile 18: 70");
}

}  // namespace
}  // namespace merok::script::testing
