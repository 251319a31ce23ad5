// The bootstrap's list file: what it keeps, and every line that makes it corrupt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/bootstrap/list_file.h"

namespace merok::bootstrap {
namespace {

// Reads one well-formed list that mixes the tolerated variations: a comment, a blank line, an
// indented lower-case header, blanks around "=", and lines ended by CR LF, LF or 0x1A.
TEST(ListFile, ReadsParamsFilesAndArchiveMembers) {
    const std::string text =
        "; the sample distribution\r\n"
        "\r\n"
        "  [params]\r\n"
        "wndtitle = Merok Setup\r\n"
        "WndMess1=Preparing\tthe set-up\n"
        "TmpDirSize=2000\n"
        "WinDirSize=1\n"
        "MerokAppSize = 65535\n"
        "TmpDirName=SETUP\\\n"
        "CmdLine=zsirun setup.zss %s %s\n"
        "DrvModName=ZSIRUN\n"
        "ShowVersion=Yes\n"
        "[Files]\n"
        "zsirun.sh = zsirun\n"
        "[ArchiveFiles]\x1A"
        "SETUP.ZSS=setup.zss\n";
    BootstrapParams p;
    std::vector<ListFileEntry> entries;
    ASSERT_EQ(ReadListFile(text, p, entries), ListStatus::kOk);
    EXPECT_EQ(p.title, "Merok Setup");
    // Trim works on the two ends, so the tab inside the message stays.
    EXPECT_EQ(p.message1, "Preparing\tthe set-up");
    // 2000 kilobytes times 1024.
    EXPECT_EQ(p.temp_size, 2048000u);
    EXPECT_EQ(p.windows_size, 1024u);
    EXPECT_EQ(p.merok_size, 65535u * 1024);
    EXPECT_EQ(p.temp_dir, "SETUP\\");
    EXPECT_EQ(p.command_line, "zsirun setup.zss %s %s");
    EXPECT_EQ(p.module_name, "ZSIRUN");
    EXPECT_TRUE(p.show_version);
    // The list has no ArchiveName, so the default is filled in.
    EXPECT_EQ(p.archive, "merok001.dsk");
    // The second entry follows the 0x1A, which shows that this character ends a line and not the
    // list.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].source, "zsirun.sh");
    EXPECT_EQ(entries[0].target, "zsirun");
    EXPECT_FALSE(entries[0].archive);
    EXPECT_EQ(entries[1].source, "SETUP.ZSS");
    EXPECT_TRUE(entries[1].archive);
}

// Each text has one fault that must reject the list. A new rule in the reader needs a case here.
TEST(ListFile, CorruptLines) {
    struct Case {
        const char* what;
        const char* text;
    } cases[] = {
        {"a line before any section", "WndTitle=x\n[Params]\n"},
        {"a line without =", "[Params]\nWndTitle\n"},
        {"an empty key", "[Params]\n=x\n"},
        {"an empty value", "[Files]\na=\n"},
        {"an unknown key", "[Params]\nColour=red\n"},
        {"an unknown section", "[Other]\n"},
        {"a size that is no number", "[Params]\nTmpDirSize=12k\n"},
        {"a size above 65535", "[Params]\nTmpDirSize=65536\n"},
        {"a command line with one place", "[Params]\nCmdLine=zsirun %s\n"},
        {"a command line with three places", "[Params]\nCmdLine=zsirun %s %s %s\n"},
        {"a command line with another conversion", "[Params]\nCmdLine=zsirun %s %d %s\n"},
        {"a title that does not fit", nullptr},
        {"a target that climbs", "[Files]\na=..\n"},
        {"a target with a directory", "[Files]\na=..\\win.ini\n"},
        {"a target with a drive", "[ArchiveFiles]\na=c:win.ini\n"},
        {"a copied source with a directory", "[Files]\nsub\\a=a\n"},
        {"a name of 16 characters", "[Files]\na=abcdefghijklmnop\n"},
    };
    for (const Case& c : cases) {
        // The title case is built here because its length follows kTitleSize: 128 characters leave
        // no room for the NUL, so the longest title accepted is 127. The name case works the same
        // way, with 16 characters against a limit of 15.
        const std::string text =
            c.text ? c.text : "[Params]\nWndTitle=" + std::string(kTitleSize, 'x') + "\n";
        // Fresh objects for every case, since the reader leaves partial results behind when it
        // fails.
        BootstrapParams p;
        std::vector<ListFileEntry> entries;
        EXPECT_EQ(ReadListFile(text, p, entries), ListStatus::kCorrupt) << c.what;
    }
}

}  // namespace
}  // namespace merok::bootstrap
