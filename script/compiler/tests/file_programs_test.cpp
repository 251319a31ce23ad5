// File statements and functions end to end: programs compiled and run against drive D on a
// temporary directory; the bytes they leave in files, what they read back, and their errors.
#include "script/compiler/tests/file_program_fixture.h"
#include "script/core/values/run_error.h"

#include <filesystem>

namespace merok::script::testing {
namespace {

namespace fs = std::filesystem;

struct Written {
    const char* what;
    const char* body;   // writes file "out"
    const char* bytes;  // its contents
};

// In the RANDOM row s is a length word of 3 and its text, filled with zeros to the record length
// of 8. Record 4 starts at (4 - 1) * 8 = 24, record 3 before it is zeros, and the last record is
// not filled up, so the file ends with FE FF. In the BINARY row i = 258 first puts 02 01 at the
// start, but the final Put at position 1 writes "hi", 68 69, over it. A Variant has its type word
// in front, 2 for the INTEGER and 8 for the string.
const Written kWritten[] = {
    {"PRINT # numbers with a blank in front (unless signed) and behind, CRLF",
     "  Open \"out\" For Output As #1\n  Print #1, 5; -5\n  Close #1\n", "20 35 20 2D 35 20 0D 0A"},
    {"PRINT # comma moves to the next 14-column zone; a trailing ; keeps the line open",
     "  Open \"out\" For Output As #1\n  Print #1, \"a\", \"b\";\n  Print #1, \"c\"\n  Close\n",
     "61 20 20 20 20 20 20 20 20 20 20 20 20 62 63 0D 0A"},
    {"PRINT # TAB and SPC",
     "  Open \"out\" For Output As #1\n  Print #1, \"ab\"; Tab(5); \"c\"; Spc(2); \"d\"\n  Close\n",
     "61 62 20 20 63 20 20 64 0D 0A"},
    {"WIDTH # wraps items that pass the width",
     "  Open \"out\" For Output As #1\n  Width #1, 4\n  Print #1, \"abcdef\"\n  Print #1, \"ab\"; "
     "\"cd\"; \"e\"\n  Close\n",
     "61 62 63 64 0D 0A 65 66 0D 0A 61 62 63 64 0D 0A 65 0D 0A"},
    {"WRITE # quotes strings, writes numbers bare, NULL and EMPTY",
     "  Dim v\n  Open \"out\" For Output As #1\n  Write #1, \"ab\", 5, -2.5, Null, v\n  Close\n",
     "22 61 62 22 2C 35 2C 2D 32 2E 35 2C 23 4E 55 4C 4C 23 2C 0D 0A"},
    {"APPEND adds behind what is there",
     "  Open \"out\" For Output As #1\n  Print #1, \"x\"\n  Close\n  Open \"out\" For Append As "
     "#1\n"
     "  Print #1, \"y\"\n  Close\n",
     "78 0D 0A 79 0D 0A"},
    {"PUT into RANDOM records: a counted string, then the next record",
     "  Dim s As String, n As Integer\n  Open \"out\" For Random As #1 Len = 8\n  s = \"abc\"\n  "
     "Put #1, , s\n"
     "  n = -2\n  Put #1, , n\n  Put #1, 4, n\n  Close\n",
     "03 00 61 62 63 00 00 00 FE FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00 FE FF"},
    {"PUT into a BINARY file: little-endian scalars, a plain string, a Variant with its type word",
     "  Dim i As Integer, l As Long, x As Double, s As String, v\n  Open \"out\" For Binary As #1\n"
     "  i = 258: l = -1: x = 1.5: s = \"hi\": v = 7\n  Put #1, , i\n  Put #1, , l\n  Put #1, , x\n "
     " Put #1, , s\n"
     "  Put #1, , v\n  Put #1, 1, s\n  Close\n",
     "68 69 FF FF FF FF 00 00 00 00 00 00 F8 3F 68 69 02 00 07 00"},
    {"PUT of a fixed-length string and a Variant string",
     "  Dim f As String * 4, v\n  Open \"out\" For Binary As #1\n  f = \"ab\": v = \"xyz\"\n  Put "
     "#1, , f\n"
     "  Put #1, , v\n  Close\n",
     "61 62 20 20 08 00 03 00 78 79 7A"},
};

TEST_F(FileProgramTest, WrittenBytes) {
    for (const Written& w : kWritten) {
        host.clear();
        // The programs print nothing, and an error would show in the returned text, so an empty
        // answer means that the run went through.
        EXPECT_EQ(Run(w.body), "") << w.what;
        EXPECT_EQ(Bytes("out"), w.bytes) << w.what;
        // The next row must start without this file: RANDOM, BINARY and APPEND opens keep what is
        // there, so old bytes would show up among the new ones.
        fs::remove(dir_ / "out");
    }
}

struct ReadBack {
    const char* what;
    const char* file;  // contents of "in"
    const char* body;
    const char* printed;
};

// The output tells numbers from text: a number has a blank or sign in front and a blank behind,
// text has neither, so 12 and "12" print as " 12 12". In abcdef, Get at position 2 reads three
// bytes, as many as s holds, and gives bcd with LOC 4. In "ab" position 3 is past the end, so n
// keeps its 9. In abc plus Ctrl-Z, LOF counts 4 bytes but EOF is true after three.
const ReadBack kReadBack[] = {
    {"INPUT # of a quoted text with a comma reads it whole", "\"a, b\",c\r\n",
     "  Dim s As String, t As String\n  Open \"in\" For Input As #1\n  Input #1, s, t\n"
     "  Print s; \"|\"; t\n",
     "a, b|c\n"},
    {"INPUT # into Variants: a number, a quoted number as text, an empty field", "12,\"12\",,x\r\n",
     "  Open \"in\" For Input As #1\n  Input #1, a, b, c, d\n  Print a; b; \"[\"; c; \"]\"; d\n",
     " 12 12[]x\n"},
    {"INPUT # into numbers skips blanks and line ends; not a number gives 0",
     "  7 , 2.5\r\n\r\nzz,-3\r\n",
     "  Dim i As Integer, d As Double, j As Integer, l As Long\n  Open \"in\" For Input As #1\n"
     "  Input #1, i, d, j, l\n  Print i; d; j; l\n",
     " 7  2.5  0 -3 \n"},
    {"INPUT # reads back what WRITE # wrote", "",
     "  Dim t As String, n As Integer, e\n"
     "  Open \"in\" For Output As #1\n  Write #1, \"x,y\", 42, e, -0.5\n  Close\n"
     "  Open \"in\" For Input As #1\n  Input #1, t, n, e, f\n  Print t; n; \"[\"; e; \"]\"; f\n",
     "x,y 42 []-.5 \n"},
    {"INPUT # of a #date# into a Variant", "#1995-03-14 10:20:30#,#1995-03-14#\r\n",
     "  Open \"in\" For Input As #1\n  Input #1, a, b\n  Print a; \"|\"; b\n",
     "3/14/95 10:20:30|3/14/95\n"},
    {"LINE INPUT # reads to CR LF; a lone CR stays in the line", "one\r\ntw\ro\r\nlast",
     "  Dim s As String\n  Open \"in\" For Input As #1\n  Line Input #1, s\n  Print s\n"
     "  Line Input #1, s\n  Print s\n  Line Input #1, s\n  Print s; EOF(1)\n",
     "one\ntw\ro\nlast-1 \n"},
    {"GET restores a Variant's type and value; RANDOM records by number", "",
     "  Dim v, w, n As Integer\n  Open \"in\" For Random As #1 Len = 16\n  v = \"text\"\n  Put #1, "
     "2, v\n"
     "  v = 2.5\n  Put #1, 1, v\n  Get #1, 2, w\n  Print w;\n  Get #1, 1, w\n  Print w; Seek(1)\n",
     "text 2.5  2 \n"},
    {"GET of a plain string in a BINARY file reads as many bytes as it holds", "abcdef",
     "  Dim s As String\n  Open \"in\" For Binary As #1\n  s = \"123\"\n  Get #1, 2, s\n  Print s; "
     "Loc(1)\n",
     "bcd 4 \n"},
    {"GET past the end leaves the variable and the position", "ab",
     "  Dim n As Integer\n  n = 9\n  Open \"in\" For Binary As #1\n  Get #1, 3, n\n  Print n; "
     "Seek(1)\n",
     " 9  3 \n"},
    {"INPUT$ reads bytes; in a BINARY file a Ctrl-Z is a byte like any other",
     "a\x1a"
     "bc",
     "  Open \"in\" For Binary As #1\n  Print Input$(3, #1); Input$(1, #1); Input$(0, #1); \"|\"\n",
     "a\x1a"
     "bc|\n"},
    {"EOF, LOF, LOC and SEEK of a sequential file; EOF before a Ctrl-Z", "abc\x1a",
     "  Open \"in\" For Input As #1\n  Print EOF(1); LOF(1); Loc(1);\n  s$ = Input$(3, #1)\n"
     "  Print EOF(1); Seek(1)\n",
     " 0  4  0 -1  4 \n"},
    {"FREEFILE, FILEATTR and FILELEN", "12345",
     "  Open \"in\" For Input As #1\n  Open \"b\" For Binary As #2\n  Open \"c\" For Append As #3\n"
     "  Print FreeFile; FileAttr(1, 1); FileAttr(2, 1); FileAttr(3, 1); FileLen(\"in\")\n",
     " 4  1  32  8  5 \n"},
};

TEST_F(FileProgramTest, ReadBack) {
    for (const ReadBack& r : kReadBack) {
        host.clear();
        Write("in", r.file);
        EXPECT_EQ(Run(r.body), r.printed) << r.what;
        // Many of these programs leave files open, and an ordinary end of a run keeps them, so a
        // second program closes them. Otherwise #1 would still be in use in the next row.
        Run("  Reset\n");
    }
}

struct Failing {
    const char* what;
    const char* body;
    std::uintptr_t error;
};

// The rows lean on files the test makes: "in" holds just 7, so a second item or nine bytes go past
// its end, and "z" has a Ctrl-Z as its second byte, which stops Input$(2) in an INPUT file. The
// loop builds 20 * 10 = 200 bytes, too many for the default record of 128. File numbers 0 and 256
// are out of range and give 98, while 3 is in range but not open and gives 99.
const Failing kFailing[] = {
    {"OUTPUT with ACCESS READ", "  Open \"x\" For Output Access Read As #1\n", 100},
    {"INPUT of a missing file", "  Open \"missing\" For Input As #1\n", 101},
    {"LEN = 0", "  Open \"x\" For Random As #1 Len = 0\n", 5},
    {"a number in use", "  Open \"x\" For Output As #1\n  Open \"y\" For Output As #1\n", 55},
    {"file number 256", "  Open \"x\" For Output As #256\n", 98},
    {"file number 0", "  Print #0, 1\n", 98},
    {"a number not open", "  Print #3, 1\n", 99},
    {"PRINT # to an INPUT file", "  Open \"in\" For Input As #1\n  Print #1, 1\n", 54},
    {"PRINT # to a RANDOM file", "  Open \"x\" As #1\n  Print #1, 1\n", 102},
    {"INPUT # from an OUTPUT file", "  Open \"x\" For Output As #1\n  Input #1, a\n", 102},
    {"PUT to an INPUT file", "  Open \"in\" For Input As #1\n  Put #1, , a\n", 102},
    {"INPUT # of the last item without a line end",
     "  Open \"in\" For Input As #1\n  Input #1, a, b\n", 62},
    {"INPUT$ past the end", "  Open \"in\" For Input As #1\n  s$ = Input$(9, #1)\n", 62},
    {"INPUT$ over a Ctrl-Z in an INPUT file",
     "  Open \"z\" For Input As #1\n  s$ = Input$(2, #1)\n", 62},
    {"INPUT$ from an OUTPUT file", "  Open \"x\" For Output As #1\n  s$ = Input$(1, #1)\n", 102},
    {"a 200-byte string into records of 128",
     "  Open \"x\" For Random As #1\n  For i = 1 To 20: s$ = s$ & \"0123456789\": Next\n  Put #1, "
     ", s$\n",
     59},
    {"record number 0", "  Open \"x\" For Random As #1\n  Get #1, 0, a\n", 63},
    {"SEEK to 0", "  Open \"x\" For Binary As #1\n  Seek #1, 0\n", 63},
    {"FILEATTR of another what", "  Open \"x\" For Binary As #1\n  Print FileAttr(1, 3)\n", 104},
    {"WIDTH above 255", "  Open \"x\" For Output As #1\n  Width #1, 256\n", 5},
    {"DIR without a pattern first", "  Print Dir$()\n", 5},
    {"DIR with attributes but no pattern", "  Print Dir(, 2)\n", 5},
    {"KILL of a missing file", "  Kill \"missing\"\n", 75},
    {"NAME of a missing file", "  Name \"missing\" As \"other\"\n", 53},
    {"NAME onto an existing file", "  Name \"in\" As \"z\"\n", 70},
    {"MKDIR of an existing directory", "  MkDir \"sub\"\n", 75},
    {"RMDIR of a missing directory", "  RmDir \"nosuch\"\n", 76},
    {"CHDIR to a missing directory", "  ChDir \"nosuch\"\n", 76},
    {"CURDIR of a non-letter", "  Print CurDir$(\"1\")\n", 5},
    {"CHDRIVE to a drive that is not there", "  ChDrive \"q\"\n", 68},
    {"FILECOPY of a missing file", "  FileCopy \"missing\", \"copy\"\n", 53},
    {"FILELEN of a directory", "  Print FileLen(\"sub\")\n", 53},
    {"GETFILEATTR of a missing file", "  Print GetFileAttr(\"missing\")\n", 53},
    {"FILEDATETIME of a missing file", "  Print FileDateTime(\"missing\")\n", 53},
};

TEST_F(FileProgramTest, ErrorNumbers) {
    Write("in", "7");
    Write("z", "a\x1a");
    fs::create_directory(dir_ / "sub");
    for (const Failing& f : kFailing) {
        // ErrorNumber takes the first run error among the host's events, so those of the row
        // before must be gone or its number would be seen again.
        host.clear();
        Run(f.body);
        EXPECT_EQ(ErrorNumber(), f.error) << f.what;
        Run("  Reset\n");
    }
    // A file made by that open would also change the later rows that need "missing" to be absent.
    EXPECT_FALSE(fs::exists(dir_ / "missing")) << "a failed INPUT open creates nothing";
}

TEST_F(FileProgramTest, OpenNeverTruncatesAnExistingFile) {
    Write("data", "keep");
    // A sharing conflict: the first open denies everyone else, so APPEND and BINARY fail
    // without the create retry wiping the file.
    EXPECT_EQ(
        Run("  Open \"data\" For Binary As #1\n  On Error Resume Next\n  Open \"data\" For Append "
            "As #2\n"
            "  Print Err;\n  Err = 0\n  Open \"data\" For Binary As #3\n  Print Err\n  Reset\n"),
        " 101  101 \n");
    EXPECT_EQ(merok::testkit::read_file(dir_ / "data"), "keep");
    // Missing files of RANDOM, BINARY and APPEND are created; existing ones keep their bytes.
    EXPECT_EQ(Run("  Open \"data\" For Binary As #1\n  Open \"new1\" For Binary As #2\n"
                  "  Open \"new2\" For Append As #3\n  Open \"new3\" As #4\n  Print LOF(1); "
                  "LOF(2)\n  Reset\n"),
              " 4  0 \n");
    // new3 is opened without a mode, which means RANDOM. The LOF of 0 printed above shows that
    // new1 was created empty.
    EXPECT_TRUE(fs::exists(dir_ / "new1") && fs::exists(dir_ / "new2") &&
                fs::exists(dir_ / "new3"));
    EXPECT_EQ(merok::testkit::read_file(dir_ / "data"), "keep");
}

TEST_F(FileProgramTest, LofMeasuresTheOpenFileAfterChdir) {
    fs::create_directory(dir_ / "one");
    fs::create_directory(dir_ / "two");
    Write("one/f.txt", "12345");
    Write("two/f.txt", "1234567890");
    // Both directories have an f.txt. After the second ChDir the name means the one of 10 bytes,
    // which FileLen measures, while LOF goes by the open file number and still gives the 5 bytes
    // of the first.
    EXPECT_EQ(Run("  ChDir \"one\"\n  Open \"f.txt\" For Input As #1\n  ChDir \"..\\two\"\n"
                  "  Print LOF(1); FileLen(\"f.txt\"); CurDir$\n"),
              " 5  10 D:\\two\n");
}

TEST_F(FileProgramTest, UntrappedErrorClosesTheFilesUnlessTheHostKeepsThem) {
    const char* failing = "  Open \"a\" For Output As #1\n  Error 5\n";
    Run(failing);
    EXPECT_EQ(ErrorNumber(), 5u);
    // FreeFile serves as the probe throughout this test: 1 says that #1 was closed, 2 that it is
    // still open.
    EXPECT_EQ(Run("  Print FreeFile\n"), " 1 \n");
    // The host's answer to the run error event decides what happens to the files: with 47 they
    // stay open. Other events are answered with 0.
    host.answer = [](ZSISESSION, const merok::testkit::RecordingHost::Event& e) -> std::uint16_t {
        return e.code == ZSI_EVENT_RUN_ERROR ? 47 : 0;
    };
    Run(failing);
    // The answer is taken back before the next programs run; the file from the run before stays
    // open as #1.
    host.answer = nullptr;
    EXPECT_EQ(Run("  Print FreeFile\n"), " 2 \n");
    // A trapped error and an ordinary end of a run keep them too; END closes them.
    EXPECT_EQ(Run("  On Error Resume Next\n  Error 5\n  Print FreeFile\n"), " 2 \n");
    EXPECT_EQ(Run("  End\n"), "");
    EXPECT_EQ(Run("  Print FreeFile\n"), " 1 \n");
}

TEST_F(FileProgramTest, ClosingTheSessionClosesItsFiles) {
    Run("  Open \"held\" For Output As #1\n  Print #1, \"x\"\n");
    // The file layer refuses to delete a file open in the process.
    EXPECT_NE(ZASFMKILL(nullptr, "held"), 0);
    ZSICLOSE(session);
    session = 0;
    EXPECT_EQ(ZASFMKILL(nullptr, "held"), 0);
}

TEST_F(FileProgramTest, FreeFileRunsOutAt255) {
    EXPECT_EQ(
        Run("  For i = 1 To 254\n    Open \"f\" & i For Output As #i\n  Next\n  Print FreeFile\n"
            "  Open \"last\" For Output As #255\n  Print FreeFile\n"),
        " 255 \n[run 11][PROG+7: Internal error[0-0]]");
    EXPECT_EQ(ErrorNumber(), 51u);
}

TEST_F(FileProgramTest, DirectoriesAndNames) {
    // b.txt is written first but DIR gives a.txt first. The pattern *.TXT matches the lower-case
    // names and leaves out c.dat.
    Write("b.txt", "1");
    Write("a.txt", "22");
    Write("c.dat", "");
    // DIR with a pattern, then without one until the empty answer, then error 5.
    EXPECT_EQ(Run("  Print Dir$(\"*.TXT\"); \",\"; Dir$; \",\"; Dir$(); \".\"\n  Print Dir$\n"),
              "a.txt,b.txt,.\n[run 11][PROG+3: Illegal function call]");
    // The lengths show which file went where: copy has the 2 bytes of a.txt, moved the 1 byte of
    // b.txt. Attribute 1 is the DOS read-only bit and is set back to 0 before the next program
    // deletes the file.
    EXPECT_EQ(
        Run("  MkDir \"sub\"\n  FileCopy \"a.txt\", \"sub\\copy\"\n  Name \"b.txt\" As "
            "\"sub\\moved\"\n"
            "  Kill \"c.dat\"\n  ChDir \"sub\"\n  Print FileLen(\"copy\"); FileLen(\"moved\"); "
            "GetFileAttr(\"copy\")\n"
            "  SetFileAttr \"copy\", 1\n  Print GetFileAttr(\"copy\")\n  SetFileAttr \"copy\", 0\n"
            "  ChDir \"..\"\n  Print FileDateTime(\"a.txt\") <> \"\"\n"),
        " 2  1  0 \n 1 \n-1 \n");
    EXPECT_EQ(merok::testkit::read_file(dir_ / "sub" / "copy"), "22");
    EXPECT_FALSE(fs::exists(dir_ / "c.dat"));
    // RmDir needs an empty directory that is not the current one, so both files go first, and the
    // program before has already left it with ChDir "..".
    EXPECT_EQ(Run("  Kill \"sub\\copy\"\n  Kill \"sub\\moved\"\n  RmDir \"sub\"\n  ChDrive \"d\"\n "
                  " Print CurDir$(\"D\")\n"),
              "D:\\\n");
    EXPECT_FALSE(fs::exists(dir_ / "sub"));
}

TEST_F(FileProgramTest, LockAndUnlockRanges) {
    // Ranges are released with the bounds they were locked with. Record 3 is not locked when it is
    // unlocked, which gives 51; Err is then cleared, so the 63 belongs to the Lock that starts at
    // record 0.
    EXPECT_EQ(Run("  Open \"r\" For Random As #1 Len = 4\n  Put #1, 3, n%\n  Lock #1, 1 To 2\n  "
                  "Unlock #1, 1 To 2\n"
                  "  Lock #1\n  Unlock #1\n  Lock #1, 2\n  Unlock #1, 2\n"
                  // An unlock must name a locked range; record 0 is no record.
                  "  On Error Resume Next\n  Unlock #1, 3\n  Print Err;\n  Err = 0\n  Lock #1, 0 "
                  "To 2\n  Print Err\n"),
              " 51  63 \n");
}

// Readers share a file with each other but not with a writer.
TEST_F(FileProgramTest, ReadersShareAFile) {
    Write("shared", "one\r\n");
    // Each open has its own position: both numbers read the first line, so the text comes out
    // twice. A BINARY open for reading may join them as well.
    EXPECT_EQ(Run("  Open \"shared\" For Input As #1\n  Open \"shared\" For Input As #2\n"
                  "  Line Input #1, a$\n  Line Input #2, b$\n  Print a$; b$\n"
                  "  Open \"shared\" For Binary Access Read As #3\n  Close\n"),
              "oneone\n");
    host.clear();
    // Here the reader comes first and the writer second; the program below tries the other order,
    // after a Reset that frees both numbers.
    Run("  Open \"shared\" For Input As #1\n  Open \"shared\" For Append As #2\n");
    EXPECT_EQ(ErrorNumber(), kErrUnableToOpen);
    host.clear();
    Run("  Reset\n  Open \"shared\" For Output As #1\n  Open \"shared\" For Input As #2\n");
    EXPECT_EQ(ErrorNumber(), kErrUnableToOpen);
}

}  // namespace
}  // namespace merok::script::testing

namespace merok::script::testing {
namespace {

// A host that has not started the FILE service still gets the file statements: the run time
// starts it for the task.
TEST_F(ProgramTest, FileStatementsStartTheFileService) {
    merok::testkit::TempDir dir;
    // The program is given the file's full DOS path, as this test maps no drive itself. The length
    // of 3 is the x with its CR LF.
    const std::string name = merok::testkit::dos_path(dir / "started.txt");
    EXPECT_EQ(RunProgram("Sub Main\n  Open \"" + name +
                         "\" For Output As #1\n  Print #1, \"x\"\n  Close #1\n"
                         "  Print FileLen(\"" +
                         name + "\")\nEnd Sub\n"),
              " 3 \n");
}

}  // namespace
}  // namespace merok::script::testing
