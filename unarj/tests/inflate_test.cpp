// inflate as a program: names and list files, directories, the result line, names not
// extracted, exit codes and its message file.
#include "unarj/inflate/message_file.h"
#include "unarj/tests/unarj_fixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>

namespace unarj_test {
namespace {

using merok::testkit::ArjMember;

struct Ran {
    // Exit status as the shell reports it, or -1 if the shell did not exit normally.
    int code;
    std::string out;
};

// wrapper: a command put in front of inflate's (for instance prlimit with a limit).
Ran RunInflate(const fs::path& cwd, const std::vector<std::string>& args,
               const fs::path& exe = fs::path(MEROK_BINDIR) / "inflate",
               const std::string& wrapper = "") {
    // Changing directory first lets the tests use relative archive, list and target names. The
    // wrapper goes in unquoted so that the shell splits it into words; it must end with a space.
    std::string cmd = "cd " + Quoted(cwd) + " && " + wrapper + Quoted(exe);
    // Single quotes carry backslashes through the shell unchanged. An argument that holds a single
    // quote itself would end the quoting early.
    for (const auto& a : args) cmd += " '" + a + "'";
    // With an empty standard input, a program that asks for input gets end of file and cannot hang
    // the test.
    cmd += " </dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    Ran r{-1, ""};
    char buf[4096];
    // Reads to the end of the output before pclose, because a child facing a full pipe would block
    // until somebody reads it.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    int st = ::pclose(p);
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

bool Has(const std::string& out, const std::string& piece) {
    return out.find(piece) != std::string::npos;
}

std::size_t Occurrences(const std::string& out, const std::string& piece) {
    std::size_t n = 0;
    // Searches on from one character behind the last hit, so overlapping hits count too: "aa"
    // occurs twice in "aaa".
    for (std::size_t at = out.find(piece); at != std::string::npos; at = out.find(piece, at + 1))
        ++n;
    return n;
}

TEST(Inflate, NamesDirectoriesAndDuplicates) {
    merok::testkit::TempDir tmp;
    WriteBytes(tmp / "DISKS.ARJ", merok::testkit::arj_archive({Stored("SETUP\\SETUP.EXE", "exe"),
                                                               Stored("A/B/C.TXT", "c"),
                                                               Stored("DATA\\FILE.TXT", "file")}));
    // The second and third arguments differ just in their separator and so count as one name.
    // "a\b\c.txt" has to find the member A/B/C.TXT although both case and separators differ, and
    // DISKS has to find DISKS.ARJ.
    Ran r = RunInflate(tmp.path(), {"DISKS", "SETUP\\SETUP.EXE", "SETUP/SETUP.EXE", "a\\b\\c.txt",
                                    "DATA\\FILE.TXT", "data\\file"});
    EXPECT_EQ(Occurrences(r.out, "Name given twice: "), 1u) << r.out;
    EXPECT_TRUE(Has(r.out, "Name given twice: SETUP\\SETUP.EXE\n"));
    // Parents are made before their children, under the names as typed on the command line.
    EXPECT_TRUE(Has(r.out, "Creating directory a\nCreating directory a\\b\n"));
    EXPECT_EQ(Occurrences(r.out, "Creating directory SETUP\n"), 1u);
    EXPECT_EQ(merok::testkit::read_file(tmp / "SETUP/SETUP.EXE"), "exe");
    // The directories keep the typed lower case, while the new file itself is looked for in upper
    // case.
    EXPECT_EQ(merok::testkit::read_file(tmp / "a/b/C.TXT"), "c");
    EXPECT_EQ(merok::testkit::read_file(tmp / "DATA/FILE.TXT"), "file");
    // DATA\FILE is a name of its own: kept, and reported as not extracted.
    EXPECT_TRUE(Has(r.out, "Successfully completed operation \n\nNot extracted: data\\file\n"))
        << r.out;
    // The server reports success, since a name that matches no member is no error to it. The exit
    // code is 2 all the same because a requested name was not extracted.
    EXPECT_EQ(r.code, 2);
}

TEST(Inflate, ListFiles) {
    merok::testkit::TempDir tmp;
    WriteBytes(tmp / "T.ARJ",
               merok::testkit::arj_archive({Stored("README.TXT", "r"), Stored("MORE.TXT", "m")}));
    // Covers a whole-line comment, a name with leading blanks and trailing text, a nested list
    // behind a tab, and an empty line.
    merok::testkit::write_file(tmp / "names.lst",
                               "; a comment line\n  README.TXT ; text\n\t@more.lst\n\n");
    // The CR of the DOS line end must be dropped, or the name would be "MORE.TXT" plus a CR and
    // match no member.
    merok::testkit::write_file(tmp / "more.lst", "MORE.TXT\r\n");
    Ran r = RunInflate(tmp.path(), {"T", "@names.lst"});
    // Text behind a name is echoed from its semicolon on, whereas a line that starts with a
    // semicolon stays silent.
    EXPECT_TRUE(Has(r.out, " ; text\n")) << r.out;
    EXPECT_FALSE(Has(r.out, "comment"));
    EXPECT_EQ(merok::testkit::read_file(tmp / "README.TXT"), "r");
    EXPECT_EQ(merok::testkit::read_file(tmp / "MORE.TXT"), "m");
    EXPECT_EQ(r.code, 0);

    // A list file that names itself ends, with exit code 1; so does one that is missing.
    merok::testkit::write_file(tmp / "loop.lst", "@loop.lst\n");
    EXPECT_EQ(RunInflate(tmp.path(), {"T", "@loop.lst"}).code, 1);
    EXPECT_EQ(RunInflate(tmp.path(), {"T", "@missing.lst"}).code, 1);
}

TEST(Inflate, ResultLineAndExitCode) {
    ArjMember bad_crc = Stored("A.TXT", "a");
    bad_crc.crc = 99;
    ArjMember bad_header = Stored("A.TXT", "a");
    bad_header.bad_header_crc = true;
    ArjMember bad_table = BadTableMember("A.TXT");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> archive;  // empty: no archive at all
        std::string line;
        int code;
    };
    const Case cases[] = {
        {"success", merok::testkit::arj_archive({Stored("A.TXT", "a")}),
         "INFLATE: Successfully completed operation \n", 0},
        {"no archive", {}, "INFLATE: Cannot open the compressed file\n", 2},
        {"not an archive", std::vector<std::uint8_t>(100, 'z'),
         "INFLATE: Not an archive, or a member of unknown method, in the compressed file\n", 2},
        {"header CRC", merok::testkit::arj_archive({bad_header}),
         "INFLATE: Header CRC error in the compressed file\n", 2},
        {"bad member", merok::testkit::arj_archive({bad_crc}),
         "INFLATE: Damaged or unsupported members in the compressed file\n", 2},
        {"bad table", merok::testkit::arj_archive({bad_table}),
         "INFLATE: Invalid compressed data in the compressed file\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        merok::testkit::TempDir tmp;
        // For the case without an archive no T.ARJ is written, which is what makes opening it
        // fail.
        if (!c.archive.empty()) WriteBytes(tmp / "T.ARJ", c.archive);
        Ran r = RunInflate(tmp.path(), {"T", "A.TXT"});
        // The leading newlines are part of the check: the result line must follow an empty line.
        EXPECT_TRUE(Has(r.out, "\n\n" + c.line)) << r.out;
        EXPECT_EQ(r.code, c.code);
    }
}

// A damaged member is reported on its own line, not as transferred, and listed as not
// extracted; so is one cut short by the end of the archive or by a full disk. None is kept.
TEST(Inflate, DamagedAndCutShortMembers) {
    // Both texts begin with a backspace character that the program really prints, so it has to be
    // part of the comparison.
    const std::string damaged = "\b Damaged (CRC or size check failed), not kept";
    const std::string stopped = "\b Not extracted: stopped by the error below";
    ArjMember bad_crc = Stored("A.TXT", "aaaaa");
    bad_crc.crc = 1;
    auto cut_short = CutShortArchive("A.TXT");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> archive;
        std::string wrapper;
        std::string member_line;  // the end of A.TXT's line
        std::string result;
    };
    // The last case writes 200,000 bytes under a limit of 65,536. Passing that limit raises
    // SIGXFSZ, which by default kills the process, so exit code 2 with a result line also shows
    // that inflate survives to report the failed write.
    const Case cases[] = {
        {"data CRC", merok::testkit::arj_archive({bad_crc, Stored("B.TXT", "b")}), "", damaged,
         "INFLATE: Damaged or unsupported members in the compressed file\n"},
        {"archive cut short", cut_short, "", stopped, "INFLATE: Cannot read the compressed file\n"},
        {"disk full under a file-size limit",
         merok::testkit::arj_archive({Stored("A.TXT", std::string(200000, 'a'))}),
         "prlimit --fsize=65536 ", stopped, "INFLATE: Cannot write the uncompressed file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        merok::testkit::TempDir tmp;
        WriteBytes(tmp / "T.ARJ", c.archive);
        Ran r = RunInflate(tmp.path(), {"T", "A.TXT", "B.TXT"}, fs::path(MEROK_BINDIR) / "inflate",
                           c.wrapper);
        EXPECT_EQ(r.code, 2) << r.out;
        // The newline before and the two blanks behind the name pick the member's progress line
        // and not the later "Not extracted: A.TXT".
        std::size_t a = r.out.find("\nA.TXT  ");
        ASSERT_NE(a, std::string::npos) << r.out;
        // Cuts out the line without its newlines. With a = 10 and the next newline at 40, it takes
        // 29 characters from position 11. The ASSERT above matters here, since npos + 1 would wrap
        // to 0.
        const std::string a_line = r.out.substr(a + 1, r.out.find('\n', a + 1) - a - 1);
        EXPECT_TRUE(Has(a_line, c.member_line)) << a_line;
        EXPECT_FALSE(Has(a_line, "Successfully transferred")) << a_line;
        EXPECT_TRUE(Has(r.out, "\n\n" + c.result)) << r.out;
        EXPECT_TRUE(Has(r.out, "Not extracted: A.TXT\n"));
        EXPECT_FALSE(fs::exists(tmp / "A.TXT"));
    }
}

TEST(Inflate, MoreNamesThanOneExtractionTakes) {
    merok::testkit::TempDir tmp;
    WriteBytes(tmp / "T.ARJ", merok::testkit::arj_archive({Stored("A.TXT", "a")}));
    std::string list;
    // The bound is inclusive, so the list holds 65,536 names, N0 to N65535, just one more than is
    // allowed.
    for (int i = 0; i <= 0xFFFF; ++i) list += "N" + std::to_string(i) + "\n";
    merok::testkit::write_file(tmp / "names.lst", list);
    Ran r = RunInflate(tmp.path(), {"T", "@names.lst"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Has(r.out, "Too many names: one extraction takes at most 65535\n")) << r.out;
}

TEST(Inflate, UsageText) {
    merok::testkit::TempDir tmp;
    // An archive without a single name to extract is not enough, so the usage text appears and the
    // exit code is 1.
    Ran r = RunInflate(tmp.path(), {"ONLY.ARJ"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Has(r.out, "\nUsage:")) << r.out;
    EXPECT_TRUE(Has(r.out, "@listfile"));
}

// A copy of inflate with its own message file and, optionally, without the server beside it.
struct InflateCopy {
    merok::testkit::TempDir dir;
    InflateCopy(const std::vector<std::uint8_t>* messages, bool with_server) {
        fs::path bin(MEROK_BINDIR);
        // The program and the kernel library are copied in both set-ups, so a failure can be
        // traced to the message file or the server, the two parts that vary.
        for (const char* f : {"inflate", "libplatform_kernel.so"}) fs::copy_file(bin / f, dir / f);
        if (with_server) fs::copy_file(bin / "libarjx.so", dir / "libarjx.so");
        // A null pointer means that no message file is written; an empty vector would still create
        // one.
        if (messages) WriteBytes(dir / "vavediv5.ri", *messages);
    }
    Ran Run(const std::vector<std::string>& args) {
        return RunInflate(dir.path(), args, dir / "inflate");
    }
};

TEST(Inflate, MessageFileAndServerMissing) {
    InflateCopy no_messages(nullptr, true);
    Ran r = no_messages.Run({"T", "A"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(
        Has(r.out, "Missing message file \"" + (no_messages.dir / "vavediv5.ri").string() + "\"\n"))
        << r.out;

    // Uses the message file of the real build, so that the server is the one thing lacking and its
    // error text can be printed.
    auto messages = merok::testkit::read_bytes(fs::path(MEROK_BINDIR) / "vavediv5.ri");
    InflateCopy no_server(&messages, false);
    r = no_server.Run({"T", "A.TXT"});
    EXPECT_TRUE(Has(r.out, "\nINFLATE: The extraction server cannot be loaded\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "Not extracted: A.TXT\n"));
    EXPECT_EQ(r.code, 2);
}

TEST(MessageFile, HeaderDefects) {
    struct Case {
        const char* what;
        const char* hex;
        merok::inflate::MessageLoad result;
    };
    // The bytes are little-endian words: magic, two versions, the number of tables, then the table
    // sizes and the tables. In the sound file one table of 4 bytes holds the offset 2 and, at that
    // offset, "A" with its NUL. The short table announces 8 bytes but brings 3. The size 00 80 is
    // 32,768, one above the limit.
    const Case cases[] = {
        {"sound", "9C AD 01 00 01 00 01 00 04 00 02 00 41 00", merok::inflate::MessageLoad::ok},
        {"wrong magic", "9D AD 01 00 01 00 01 00 00 00", merok::inflate::MessageLoad::invalid},
        {"first version", "9C AD 02 00 01 00 01 00 00 00", merok::inflate::MessageLoad::invalid},
        {"second version", "9C AD 01 00 02 00 01 00 00 00",
         merok::inflate::MessageLoad::incompatible},
        {"no tables", "9C AD 01 00 01 00 00 00", merok::inflate::MessageLoad::empty},
        {"short header", "9C AD 01 00", merok::inflate::MessageLoad::unreadable},
        {"short table", "9C AD 01 00 01 00 01 00 08 00 02 00 41",
         merok::inflate::MessageLoad::unreadable},
        {"table above 32,767 bytes", "9C AD 01 00 01 00 01 00 00 80",
         merok::inflate::MessageLoad::invalid},
    };
    for (const auto& c : cases) {
        merok::inflate::MessageFile f;
        EXPECT_EQ(f.Parse(merok::testkit::hex(c.hex)), c.result) << c.what;
    }
}

TEST(MessageFile, TextsStayInsideTheirTable) {
    // Table 0: offsets 6, 0x40 (outside), 8 (no NUL before the end); texts "A" and "BC".
    merok::inflate::MessageFile f;
    // Both sizes, 10 and 0, come before the table data. A message number splits into table (number
    // / 256) and entry (number % 256): 200 needs the word at byte 400 of a 10-byte table, 256 is
    // entry 0 of the empty table 1, and 1024 would need table 4.
    ASSERT_EQ(f.Parse(merok::testkit::hex(
                  "9C AD 01 00 01 00 02 00 0A 00 00 00  06 00 40 00 08 00 41 00 42 43")),
              merok::inflate::MessageLoad::ok);
    EXPECT_EQ(f.Get(0), "A");
    EXPECT_EQ(f.Get(1), "");     // offset outside the table
    EXPECT_EQ(f.Get(2), "");     // no terminator inside the table
    EXPECT_EQ(f.Get(200), "");   // offset word outside the table
    EXPECT_EQ(f.Get(256), "");   // empty table
    EXPECT_EQ(f.Get(1024), "");  // no such table

    // The writer and the reader agree, and every number without a text reads empty.
    std::map<std::uint16_t, std::string> texts = {
        {0, "banner"}, {256, "usage"}, {258, "third"}, {1050, "twice: "}};
    // Parses into the object used above, so the new tables must replace the old ones: Get(0) now
    // gives "banner", not "A". Number 1050 is entry 26 of table 4, which obliges the writer to
    // account for tables 2 and 3 although they have no texts.
    ASSERT_EQ(f.Parse(merok::inflate::BuildMessageFile(texts)), merok::inflate::MessageLoad::ok);
    for (const auto& [m, t] : texts) EXPECT_EQ(f.Get(m), t) << m;
    // A gap between two used entries of table 1; 600 below falls into table 2, which has no text
    // at all.
    EXPECT_EQ(f.Get(257), "");
    EXPECT_EQ(f.Get(600), "");
}

}  // namespace
}  // namespace unarj_test
