/*
 * Runs the BCFEDIT library on real files: the file tests map drive D: to a temporary directory,
 * call an export with a "d:\" path and read the result back through the host path. The statement
 * tests compare whole files, so separators, the backup and the temporary file are checked along
 * with the return code. One test feeds StatementMatches single statements directly, the profile
 * tests edit a copy of an INI fixture, and the last test reaches the same exports through the
 * module loader.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bcfedit.h"
#include "install/bcfedit/bcf_format.h"
#include "platform/kernel/dos_file.h"
#include "platform/kernel/module_loader.h"
#include "platform/kernel/profile.h"
#include "testkit/testkit.h"

namespace {

namespace dos = merok::kernel::dos;
namespace fs = std::filesystem;
using merok::testkit::read_file;
using merok::testkit::write_file;

class BcfEdit : public ::testing::Test {
protected:
    // Drive 4 is D:, counting A: as 1. A failed assertion here is fatal, so gtest skips the test
    // body and no edit runs on an unmapped path.
    void SetUp() override { ASSERT_EQ(dos::MapDrive(4, dir_.path()), dos::kOk); }
    // The drive map lives outside the fixture, so it has to be reset between tests. TearDown runs
    // before dir_ is destroyed, so the mapping does not outlive the directory object.
    void TearDown() override { dos::ResetDrives(); }
    static std::string Golden(const char* name) {
        return read_file(merok::testkit::testdata("install/bcf") / name);
    }
    // The fixture's one record: DN Sales, DL Main, with DC, AC and DD.
    static int16_t Edit(const char* path) {
        // The export takes DC, AC, DD after the two names, while StatementText writes DD, AC, DC;
        // the expected files follow the written order.
        return BCFEDIT(path, "Sales", "Main", "c:\\data", "3", "Sales data");
    }
    merok::testkit::TempDir dir_;
};

// With no old file to read, the output is created under its final name at once, so there is
// nothing to rename and the text starts without a blank line.
TEST_F(BcfEdit, NewFileHoldsJustTheStatement) {
    EXPECT_EQ(Edit("d:\\stmts.bcf"), BCF_OK);
    EXPECT_EQ(read_file(dir_ / "stmts.bcf"), Golden("new.expected"));
    EXPECT_FALSE(fs::exists(dir_ / "stmts.bak"));
    EXPECT_FALSE(fs::exists(dir_ / "BCFJTMP.PQR"));
}

TEST_F(BcfEdit, ReplacesEqualStatementsAndKeepsEveryOtherByteForByte) {
    // Two statements of the record's DN and DL go (one with a ';' inside its quotes); one
    // whose DN differs in case, one with a DB field and one with escaped quotes stay.
    write_file(dir_ / "stmts.bcf", Golden("statements.bcf"));
    EXPECT_EQ(Edit("d:\\stmts.bcf"), BCF_OK);
    EXPECT_EQ(read_file(dir_ / "stmts.bcf"), Golden("statements.expected"));
    EXPECT_EQ(read_file(dir_ / "stmts.bak"), Golden("statements.bcf"));
    EXPECT_FALSE(fs::exists(dir_ / "BCFJTMP.PQR"));

    // Again: the statement just written is the one replaced, and reads back whole.
    EXPECT_EQ(Edit("d:\\stmts.bcf"), BCF_OK);
    // The same bytes come out because a dropped statement takes the white space before it along
    // and the file's last line end is dropped too; otherwise each edit would add blank lines.
    EXPECT_EQ(read_file(dir_ / "stmts.bcf"), Golden("statements.expected"));
}

// In "d:\a.b\file" the last '.' is at index 4, before the file part at index 7, so ".bak" is
// appended. The second path leads to the same file.bak, so that edit also has to delete an
// existing backup first.
TEST_F(BcfEdit, BackupNameChangesOnlyTheFilePartsExtension) {
    fs::create_directories(dir_ / "a.b");
    for (const char* name : {"a.b/file", "a.b/file.bcf"})
        write_file(dir_ / name, "DN=\"x\" DL=\"y\";");
    EXPECT_EQ(Edit("d:\\a.b\\file"), BCF_OK);
    EXPECT_TRUE(fs::exists(dir_ / "a.b" / "file.bak"));
    EXPECT_FALSE(fs::exists(dir_ / "a.bak"));
    EXPECT_EQ(Edit("d:\\a.b\\file.bcf"), BCF_OK);
    EXPECT_EQ(read_file(dir_ / "a.b" / "file.bak"), "DN=\"x\" DL=\"y\";");
}

// A ';' outside a statement opens none, so ";;" is dropped like white space. The old file exists
// even when it has zero bytes, so the blank line is still written and a backup is still made.
TEST_F(BcfEdit, EmptyAndBlankFilesHoldNoStatements) {
    std::string statement = Golden("new.expected");
    for (const char* old : {"", "  \r\n\t\r\n", ";;\r\n"}) {
        write_file(dir_ / "stmts.bcf", old);
        EXPECT_EQ(Edit("d:\\stmts.bcf"), BCF_OK) << old;
        EXPECT_EQ(read_file(dir_ / "stmts.bcf"), "\r\n\r\n" + statement);
        EXPECT_EQ(read_file(dir_ / "stmts.bak"), old);
    }
}

TEST_F(BcfEdit, MalformedFilesAreLeftAlone) {
    const std::string cases[] = {
        "DN=\"a\" DL=\"b\";\r\nDN=\"c\" DL=\"d\"\r\n",     // no ';' after the last statement
        "DN=\"a;\r\n",                                     // a quote left open
        "DN=\"a\" DL=\"b\x01;",                            // the ';' is plain data
        "DN=\"a\" DL=\"" + std::string(600, 'x') + "\";",  // longer than a statement can be
        std::string(531, ' ') + "DN=\"a\" DL=\"b\";",      // white space counts too
    };
    // The copy fails before any rename, and that path deletes the temporary file, so the old file
    // keeps its name and no backup appears.
    for (const std::string& old : cases) {
        write_file(dir_ / "stmts.bcf", old);
        EXPECT_EQ(Edit("d:\\stmts.bcf"), BCF_MALFORMED);
        EXPECT_EQ(read_file(dir_ / "stmts.bcf"), old);
        EXPECT_FALSE(fs::exists(dir_ / "BCFJTMP.PQR"));
        EXPECT_FALSE(fs::exists(dir_ / "stmts.bak"));
    }
    // A Ctrl-Z ends the file: what follows is not read.
    write_file(dir_ / "stmts.bcf", std::string("DN=\"a\" DL=\"b\";\x1a garbage"));
    EXPECT_EQ(Edit("d:\\stmts.bcf"), BCF_OK);
    EXPECT_EQ(read_file(dir_ / "stmts.bcf"), "DN=\"a\" DL=\"b\";\r\n\r\n" + Golden("new.expected"));
}

TEST_F(BcfEdit, RefusedValues) {
    // Every field at its longest: a statement too long to be read back.
    const std::string n80(80, 'n'), l80(80, 'l'), c255(255, 'c'), a19(19, 'a'), d80(80, 'd');
    // The fields stand in BCFEDIT's argument order, not in that of BcfStatement, where ac precedes
    // dc. The last case has 514 value bytes and 36 bytes of field names, quotes and line ends:
    // 550, over the 530 of kStatementBuffer, though no single value is cut.
    struct Case {
        const char *dn, *dl, *dc, *ac, *dd;
    } cases[] = {
        {"", "Main", "", "", ""},
        {"Sales", "", "", "", ""},
        {"Sa\"les", "Main", "", "", ""},
        {"Sales", "Ma;in", "", "", ""},
        {"Sales", "Main", "", "3;DN=\"x\"", ""},
        {"Sales", "Main", "", "", "x\" DB=\"1"},
        {"Sales", "Main", "ends in a prefix\x01", "", ""},
        {"Sales", "Main", "", "", "Caf\xE9"},
        {"Sales", "Main", "\x1a", "", ""},
        {n80.c_str(), l80.c_str(), c255.c_str(), a19.c_str(), d80.c_str()},
    };
    write_file(dir_ / "stmts.bcf", "DN=\"keep\" DL=\"me\";");
    for (const Case& c : cases) {
        // Records are checked before a file is opened, so a refusal neither touches an existing
        // file nor creates a new one.
        EXPECT_EQ(BCFEDIT("d:\\stmts.bcf", c.dn, c.dl, c.dc, c.ac, c.dd), BCF_BAD_RECORD) << c.dn;
        EXPECT_EQ(BCFEDIT("d:\\new.bcf", c.dn, c.dl, c.dc, c.ac, c.dd), BCF_BAD_RECORD) << c.dn;
    }
    EXPECT_EQ(read_file(dir_ / "stmts.bcf"), "DN=\"keep\" DL=\"me\";");
    EXPECT_FALSE(fs::exists(dir_ / "new.bcf"));
    // An escape that ends inside the value is written and read back.
    EXPECT_EQ(BCFEDIT("d:\\stmts.bcf", "Caf\xE9s", "Main", "", "", "a\x01\"b"), BCF_OK);
    // This edit replaces the statement just written only if the reader takes the 's' after 0xE9
    // and the quote after 0x01 as plain data.
    EXPECT_EQ(BCFEDIT("d:\\stmts.bcf", "Caf\xE9s", "Main", "", "", ""), BCF_OK);
    EXPECT_EQ(read_file(dir_ / "stmts.bcf"),
              "DN=\"keep\" DL=\"me\";\r\n\r\nDN=\"Caf\xE9s\" DL=\"Main\";\r\n");
}

TEST_F(BcfEdit, TemporaryFileIsMadeAnewAndNeverFollowed) {
    write_file(dir_ / "stmts.bcf", "DN=\"a\" DL=\"b\";");
    write_file(dir_ / "outside", "not to be touched");
    fs::create_symlink(dir_ / "outside", dir_ / "BCFJTMP.PQR");
    EXPECT_EQ(Edit("d:\\stmts.bcf"), BCF_OK);
    EXPECT_EQ(read_file(dir_ / "outside"), "not to be touched");
    EXPECT_FALSE(fs::exists(dir_ / "BCFJTMP.PQR"));
    EXPECT_EQ(read_file(dir_ / "stmts.bcf"), "DN=\"a\" DL=\"b\";\r\n\r\n" + Golden("new.expected"));

    // A new target is made only where nothing stands: a dangling link is not followed.
    fs::create_symlink(dir_ / "nowhere", dir_ / "link.bcf");
    // The link's target cannot be opened for reading, so the path counts as new; creation then
    // fails because the name itself is taken.
    EXPECT_EQ(Edit("d:\\link.bcf"), BCF_CANNOT_CREATE);
    EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
}

TEST_F(BcfEdit, FailedBackupRenameLeavesBothFiles) {
    write_file(dir_ / "stmts.bcf", "DN=\"a\" DL=\"b\";");
    // A directory of the backup's name can be neither deleted as a file nor renamed over, so the
    // edit stops with the old file in place and the finished temporary file beside it.
    fs::create_directory(dir_ / "stmts.bak");
    EXPECT_EQ(Edit("d:\\stmts.bcf"), BCF_BACKUP_RENAME);
    EXPECT_EQ(read_file(dir_ / "stmts.bcf"), "DN=\"a\" DL=\"b\";");
    EXPECT_EQ(read_file(dir_ / "BCFJTMP.PQR"),
              "DN=\"a\" DL=\"b\";\r\n\r\n" + Golden("new.expected"));
    fs::remove(dir_ / "stmts.bak");
    EXPECT_EQ(Edit("d:\\stmts.bcf"), BCF_OK) << "the temporary file left over is replaced";
}

TEST(BcfFormat, MatcherFindsDnAndDlOutsideQuotes) {
    auto bytes = [](std::string_view s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    merok::bcfedit::BcfStatement record{"S", "M", "", "", ""};
    // A DB field rules a statement out even when empty, but not as text inside another value. In
    // the doubled-quote case the DC value ends at the first quote, and the second opens a quoted
    // run that hides the x. The first DN counts, and nothing need separate it from a letter before
    // it. In the last case 0x01 makes the D plain data, so no DL is found; the literal is split
    // because D would otherwise be read as a hex digit.
    struct Case {
        const char* statement;
        bool match;
    } cases[] = {
        {"DN=\"S\" DL=\"M\";", true},
        {"  DL = \"M\"   DN  =  \"S\";", true},
        {"DN=\"S\" DL=\"M\" DB=\"\";", false},
        {"DB=\"1\" DN=\"S\" DL=\"M\";", false},
        {"DN=\"S\" DC=\"DB=\"\"x\" DL=\"M\";", true},
        {"DN=\"S\" DC=\"DB=x\" DL=\"M\";", true},
        {"DN=\"S\";", false},
        {"DN=\"S \" DL=\"M\";", false},
        {"DN=\"S\" DL=\"M\" DN=\"T\";", true},
        {"XDN=\"S\" DL=\"M\";", true},
        {"DN=\"S\" \x01"
         "DL=\"M\";",
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(merok::bcfedit::StatementMatches(bytes(c.statement), record), c.match)
            << c.statement;
}

class IniSources : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(dos::MapDrive(4, dir_.path()), dos::kOk);
        fs::copy_file(merok::testkit::testdata("install/ini/odbc.ini"), dir_ / "odbc.ini");
    }
    void TearDown() override { dos::ResetDrives(); }
    std::string Value(const char* section, const char* key) {
        char buf[128];
        merok::kernel::GetPrivateProfileString(section, key, "<none>", buf, sizeof buf,
                                               "d:\\odbc.ini");
        return buf;
    }
    merok::testkit::TempDir dir_;
};

TEST_F(IniSources, ModifyIniReplacesOnlyTheExpectedValue) {
    EXPECT_EQ(MODIFYINI("Sales", "Driver", "C:\\OLD\\DRV.DLL", "c:\\new\\drv.dll", "d:\\odbc.ini"),
              1);
    EXPECT_EQ(Value("Sales", "Driver"), "c:\\new\\drv.dll");
    EXPECT_EQ(MODIFYINI("Sales", "Driver", "c:\\old\\drv.dll", "again", "d:\\odbc.ini"), 0);
    // A missing key is refused before the comparison, so neither an empty old value nor the
    // two-space default itself can match and create the key.
    EXPECT_EQ(MODIFYINI("Sales", "Missing", "", "x", "d:\\odbc.ini"), 0);
    EXPECT_EQ(MODIFYINI("Sales", "Missing", "  ", "x", "d:\\odbc.ini"), 0);
    EXPECT_EQ(MODIFYINI("Nowhere", "Driver", "c:\\old\\drv.dll", "x", "d:\\odbc.ini"), 0);
    EXPECT_EQ(Value("Sales", "Missing"), "<none>");
    EXPECT_EQ(Value("Nowhere", "Driver"), "<none>");
}

TEST_F(IniSources, FixOdbcSourcesMarksTheSourcesItChanged) {
    // Each key of the list names a section. Database is written only where the Driver value was
    // replaced: Stock gets a new list entry but keeps its driver, so it has none.
    EXPECT_EQ(FIXODBCINISOURCES("d:\\odbc.ini", "ODBC Data Sources", "merok driver",
                                "Merok Driver 2", "Driver", "c:\\old\\drv.dll", "c:\\new\\drv.dll"),
              1);
    EXPECT_EQ(Value("ODBC Data Sources", "Sales"), "Merok Driver 2");
    EXPECT_EQ(Value("ODBC Data Sources", "Stock"), "Merok Driver 2");
    EXPECT_EQ(Value("ODBC Data Sources", "Other"), "Other Driver");
    EXPECT_EQ(Value("Sales", "Driver"), "c:\\new\\drv.dll");
    EXPECT_EQ(Value("Sales", "Database"), "Sales");
    EXPECT_EQ(Value("Sales", "Description"), "Sales figures");
    EXPECT_EQ(Value("Stock", "Driver"), "c:\\elsewhere\\drv.dll");
    EXPECT_EQ(Value("Stock", "Database"), "<none>");
    // The second replacement does not depend on the first.
    EXPECT_EQ(Value("Other", "Driver"), "c:\\new\\drv.dll");
    EXPECT_EQ(Value("Other", "Database"), "Other");

    // The result is 1 even when the section is missing, so only the file's bytes show that nothing
    // was written.
    std::string before = read_file(dir_ / "odbc.ini");
    EXPECT_EQ(FIXODBCINISOURCES("d:\\odbc.ini", "No Such Section", "a", "b", "Driver", "c", "d"),
              1);
    EXPECT_EQ(read_file(dir_ / "odbc.ini"), before);
}

TEST(BcfEditModule, ExportsByOrdinal) {
    merok::kernel::HMODULE module = merok::kernel::LoadLibrary("BCFEDIT.DLL");
    // Values below 32 are LoadLibrary error codes, not handles.
    ASSERT_GE(module, 32);
    EXPECT_EQ(merok::kernel::GetProcAddress(module, merok::kernel::Ordinal(2)),
              reinterpret_cast<void*>(&BCFEDIT));
    EXPECT_EQ(merok::kernel::GetProcAddress(module, merok::kernel::Ordinal(3)),
              reinterpret_cast<void*>(&FIXODBCINISOURCES));
    EXPECT_EQ(merok::kernel::GetProcAddress(module, merok::kernel::Ordinal(4)),
              reinterpret_cast<void*>(&MODIFYINI));
    // The cast must agree with the "hh" signature in the export table: a 16-bit result and one
    // 16-bit argument. The pointer leads into the module, so the call comes before FreeLibrary.
    auto wep = reinterpret_cast<int16_t (*)(int16_t)>(
        merok::kernel::GetProcAddress(module, merok::kernel::Ordinal(1)));
    ASSERT_TRUE(wep);
    EXPECT_EQ(wep(0), 1);
    merok::kernel::FreeLibrary(module);
}

}  // namespace
