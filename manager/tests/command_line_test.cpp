/*
 * Checks the two stages by which a command line becomes a file to open. ParseCommandLine takes the
 * option words off the front and leaves the rest; CheckFileArgument turns such a rest into a full
 * path or a message number. The first is tested on plain strings, the second on real files in a
 * temporary directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "manager/command_line.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlhost/container.h"

namespace {

using merok::manager::CheckFileArgument;
using merok::manager::ParseCommandLine;

struct OptionCase {
    const char* line;
    bool traps;
    bool library_tool;
    const char* library_argument;
    const char* rest;
};

TEST(JorCommandLine, OptionWordsByPrefixBeforeTheFile) {
    // Options are read in order, ignoring case: in "-noqnc -q app" the second word turns the traps
    // on again. Unknown words such as "-x" are dropped, and the first word that is no option ends
    // the search, so "app -noqnc" stays whole. A slash can begin an option, as in "/n", or a path,
    // as in "/home/me/app.jor".
    const OptionCase cases[] = {
        {"/n app", false, false, "", "app"},
        {"-L", true, true, "", ""},
        {"-lib  tool args", true, true, "tool args", ""},
        {"-noqnc -q app", true, false, "", "app"},
        {"- app", true, false, "", "app"},
        {"-x app", true, false, "", "app"},
        {"app -noqnc", true, false, "", "app -noqnc"},
        {"  -NOQ   app,extra text", false, false, "", "app,extra text"},
        {"/home/me/app.jor", true, false, "", "/home/me/app.jor"},
        {"-noqnc ./app", false, false, "", "./app"},
        {"", true, false, "", ""},
        {"   ", true, false, "", ""},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.line);
        const auto line = ParseCommandLine(c.line);
        EXPECT_EQ(line.traps, c.traps);
        EXPECT_EQ(line.library_tool, c.library_tool);
        EXPECT_EQ(line.library_argument, c.library_argument);
        EXPECT_EQ(line.rest, c.rest);
    }
}

class JorFileArgument : public ::testing::Test {
protected:
    void SetUp() override {
        CONTAINERINIT();
        // The process number keeps test processes running side by side out of each other's
        // directory.
        dir_ = std::filesystem::temp_directory_path() /
               ("jor_args_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // The two extensions differ in case, so that both spellings are searched for when the
        // argument has none.
        std::filesystem::copy_file(MEROK_TESTDATA "/container/app.jor", dir_ / "app.JOR");
        std::filesystem::copy_file(MEROK_TESTDATA "/container/app.jor", dir_ / "other.jor");
        std::ofstream(dir_ / "notes.txt") << "not an application";
        std::ofstream(dir_ / "plain.JOR") << "not an application";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string In(const std::string& name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_;
};

TEST_F(JorFileArgument, CutsAddsTheExtensionSearchesAndChecks) {
    struct Case {
        std::string text;
        std::uint16_t answer;
        std::string path;
    };
    // The name ends at the first comma or blank and what follows is put back after the found path.
    // 111 answers a file that is not there, 110 one that is there but holds no application.
    const Case cases[] = {
        {In("app"), 0, In("app.JOR")},
        {In("app,extra text"), 0, In("app.JOR") + ",extra text"},
        {In("app extra text"), 0, In("app.JOR") + " extra text"},
        {In("other.jor"), 0, In("other.jor")},
        {In("other"), 0, In("other.jor")},
        {In("missing"), 111, ""},
        {In("missing.jor, x"), 111, ""},
        {In("notes.txt"), 110, ""},
        {In("plain"), 110, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A leftover value shows that a refused argument also empties the path.
        std::string path = "stale";
        EXPECT_EQ(CheckFileArgument(c.text, path), c.answer);
        EXPECT_EQ(path, c.path);
    }
}

}  // namespace
