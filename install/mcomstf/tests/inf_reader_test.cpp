/*
 * Writes INF text to a temporary drive, opens it through the library's exported calls and compares
 * return values, recorded message boxes, the parsed model and single field texts with what is
 * expected. Each Open of the fixture writes d:\setup.inf anew and reads it; 1 means the text was
 * accepted, and a refusal is 0 with one box unless reading is silent. Boxes add up over opens, so
 * a test clears them before it counts again. Model and heap belong to the library, so later steps
 * of a test build on earlier ones.
 */
#include <map>
#include <string>

#include "install/mcomstf/inf_fields.h"
#include "install/mcomstf/inf_reader.h"
#include "install/mcomstf/tests/mcomstf_fixture.h"
#include "mcomstf.h"
#include "platform/setup/setup_toolkit.h"
#include "zas.h"

namespace merok::mcomstf::testing {
namespace {

class InfReader : public CopyEngineTest {
protected:
    // The buffer starts as "unchanged", so a call that writes nothing shows up as that text and is
    // not mistaken for an empty field. A size passed in must not exceed the buffer's 256 bytes.
    std::string Field(const char* section, const char* key, int16_t code, int16_t size = 256) {
        char buf[256] = "unchanged";
        CBGETINFSECTIONKEYFIELD(section, key, code, buf, size);
        return buf;
    }
    // List items are counted from 1 here: Item("KEYS", 1) is the first one.
    std::string Item(const char* symbol, int n) {
        char buf[128];
        merok::setup::CBGETLISTITEM(symbol, static_cast<int16_t>(n), buf, sizeof buf);
        return buf;
    }
};

struct ErrorCase {
    const char* name;
    std::string inf;
    std::uint16_t message;
    // The number the message must name, counted from 1 over the whole text, with blank and comment
    // lines included.
    int line;
};

TEST_F(InfReader, ErrorsNameTheirMessageAndLine) {
    std::string files = std::string(kMedia) + "[Files]\r\n";
    // Each text holds one error. Disk ids 0 and 1000 are refused, and 65537 guards against a
    // number cut to 16 bits, where it would turn into the valid id 1. The duplicate section case
    // writes [FILES] after [Files], so section names must be compared without regard to case.
    const ErrorCase cases[] = {
        {"no section first", "; comment\r\n\r\n   key = value\r\n", kMsgNoSectionLabel, 3},
        {"media too few", "[Source Media Descriptions]\r\n\"1\",\"a\",\"b\"\r\n",
         kMsgMediaTooFewFields, 2},
        {"media unquoted", "[source media descriptions]\r\n1,\"a\",\"b\",\"c\"\r\n",
         kMsgMediaNotQuoted, 2},
        {"media open quote", "[Source Media Descriptions]\r\n\"1\",\"a\",\"b\",\"c\r\n",
         kMsgMediaNotQuoted, 2},
        {"media disk 0", "[Source Media Descriptions]\r\n\"0\",\"a\",\"b\",\"c\"\r\n",
         kMsgMediaBadDiskId, 2},
        {"media disk 1000", "[Source Media Descriptions]\r\n\"1000\",\"a\",\"b\",\"c\"\r\n",
         kMsgMediaBadDiskId, 2},
        {"media disk wraps", "[Source Media Descriptions]\r\n\"65537\",\"a\",\"b\",\"c\"\r\n",
         kMsgMediaBadDiskId, 2},
        {"defaults no equals", "[Default File Settings]\r\n\"STF_COPY\" \"YES\"\r\n",
         kMsgDefaultsBadValue, 2},
        {"defaults unquoted", "[Default File Settings]\r\n\"STF_COPY\" = YES\r\n",
         kMsgDefaultsBadValue, 2},
        {"defaults overwrite", "[Default File Settings]\r\n\"STF_OVERWRITE\" = \"SOMETIMES\"\r\n",
         kMsgDefaultsBadOverwrite, 2},
        {"defaults unknown", "[Default File Settings]\r\n\"STF_COLOUR\" = \"RED\"\r\n",
         kMsgDefaultsUnknownOption, 2},
        {"disk 0", files + Line("0", "a.exe"), kMsgBadDiskId, 5},
        {"disk text", files + Line("abc", "a.exe"), kMsgBadDiskId, 5},
        {"too few fields", files + "1,a.exe,,,,,,,,,,,,,,,,,,\r\n", kMsgTooFewFields, 5},
        {"key without equals", files + Line("\"k\"   2", "a.exe"), kMsgKeyWithoutEquals, 5},
        {"key open quote", files + Line("\"k = 2", "a.exe"), kMsgKeyWithoutEquals, 5},
        {"copy YES", files + Line("1", "a.exe", {{kOptCopy, "YES"}}), kMsgBadOptionBase + kOptCopy,
         5},
        {"overwrite", files + Line("1", "a.exe", {{kOptOverwrite, "SOMETIMES"}}),
         kMsgBadOptionBase + kOptOverwrite, 5},
        {"duplicate section", files + "[Other]\r\n[FILES]\r\n", kMsgDuplicateSection, 6},
    };
    for (const ErrorCase& c : cases) {
        boxes_.clear();
        EXPECT_EQ(Open(c.inf), 0) << c.name;
        // An assertion that ends the test, because the lines after it read boxes_[0].
        ASSERT_EQ(boxes_.size(), 1u) << c.name;
        // The expected text is formatted from the library's own string resource, so this checks
        // the message number, the file name and the line, not the wording.
        EXPECT_EQ(boxes_[0].text, Text(c.message, {std::string_view(kInf), c.line})) << c.name;
        EXPECT_EQ(boxes_[0].caption, "Merok Install Message");
        EXPECT_EQ(boxes_[0].style, merok::user::MB_ICONEXCLAMATION);
    }
}

TEST_F(InfReader, EveryFlagOptionHasItsBadValueMessage) {
    std::string files = std::string(kMedia) + "[Files]\r\n";
    for (int pos = 0; pos < kOptionCount; ++pos) {
        // The position in the option table is also the option's place in the line, which lets one
        // index choose both the field to spoil and the message to expect.
        const OptionSpec& option = FileOptions()[static_cast<std::size_t>(pos)];
        if (option.kind != OptionKind::kFlag) continue;
        boxes_.clear();
        // A "!" before the keyword turns a flag off, so the trailing X is what makes the field
        // wrong: keyword COPY would give "!COPYX".
        EXPECT_EQ(
            Open(files + Line("1", "a.exe", {{pos, "!" + std::string(option.keyword) + "X"}})), 0)
            << option.keyword;
        ASSERT_EQ(boxes_.size(), 1u);
        // Message numbers run in step with option positions from kMsgBadOptionBase. A flag added
        // or moved in the table needs its string at the matching number, or this comparison fails.
        EXPECT_EQ(boxes_[0].text, Text(static_cast<std::uint16_t>(kMsgBadOptionBase + pos),
                                       {std::string_view(kInf), 5}))
            << option.keyword;
    }
}

// These errors depend on several fields, or on media that may come later, so they are found once
// all lines are read. Their messages name a disk id or a file name where the others name a line.
TEST_F(InfReader, ChecksAfterTheWholeFile) {
    std::string files = std::string(kMedia) + "[Files]\r\n";
    struct Case {
        const char* name;
        std::string lines;
        std::uint16_t message;
        // Holds a number for the missing disk and a text for the file names; both convert to
        // FormatArg.
        FormatArg second;
    } cases[] = {
        {"no media", Line("7", "a.exe"), kMsgNoMediaForDisk, 7},
        {"copy and remove", Line("1", "b.exe", {{kOptCopy, "copy"}, {kOptRemove, "REMOVE"}}),
         kMsgCopyAndRemove, std::string_view("b.exe")},
        {"append rename", Line("1", "c.exe", {{kOptAppend, "x"}, {kOptRename, "y"}}),
         kMsgAppendConflict, std::string_view("c.exe")},
        {"append root", Line("1", "c.exe", {{kOptAppend, "x"}, {kOptRoot, "ROOT"}}),
         kMsgAppendConflict, std::string_view("c.exe")},
        {"append backup", Line("1", "c.exe", {{kOptAppend, "x"}, {kOptBackup, "c.old"}}),
         kMsgAppendConflict, std::string_view("c.exe")},
        {"rename root", Line("1", "d.exe", {{kOptRename, "y"}, {kOptRoot, "root"}}),
         kMsgRenameConflict, std::string_view("d.exe")},
    };
    for (const Case& c : cases) {
        boxes_.clear();
        // The good entry after the bad one makes sure that the earlier entry is still the one
        // checked and named, and that one box is all that appears.
        EXPECT_EQ(Open(files + c.lines + Line("1", "fine.exe")), 0) << c.name;
        ASSERT_EQ(boxes_.size(), 1u) << c.name;
        EXPECT_EQ(boxes_[0].text, Text(c.message, {std::string_view(kInf), c.second})) << c.name;
    }

    // A disk's media may be described after the lines that use it.
    boxes_.clear();
    // The media section occurs twice in this text and is accepted, whereas a repeated file section
    // is an error.
    EXPECT_EQ(Open(files + Line("7", "a.exe") +
                   "[Source Media Descriptions]\r\n\"7\",\"Disk 7\",\"t\",\"\"\r\n"),
              1);
    EXPECT_TRUE(boxes_.empty());

    // Backup by default makes every APPEND entry a conflict.
    boxes_.clear();
    // The entry leaves its own backup field empty, so the conflict can only come from the default.
    // [More] is needed to leave the settings section before a file line follows.
    EXPECT_EQ(Open(files + "[Default File Settings]\r\n\"STF_BACKUP\" = \"*\"\r\n[More]\r\n" +
                   Line("1", "e.exe", {{kOptAppend, "log.txt"}})),
              0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text,
              Text(kMsgAppendConflict, {std::string_view(kInf), std::string_view("e.exe")}));
}

TEST_F(InfReader, EmptyAndCommentOnlyFilesGiveAnEmptyModel) {
    EXPECT_EQ(Open(""), 1);
    // Covers a comment after leading blanks, a tab inside a comment and a Ctrl-Z as the last byte;
    // none of them counts as an entry before the first section.
    EXPECT_EQ(Open("; nothing\r\n\r\n   ;\tmore\r\n\x1a"), 1);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(Lib().model.sections.IsEmpty());
    // Drive D is the fixture's temporary directory, which holds no such file, so the open itself
    // fails and the message carries just the path.
    EXPECT_EQ(FOPENINF("d:\\missing.inf", ""), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, Text(kMsgInfOpen, {std::string_view("d:\\missing.inf")}));
}

TEST_F(InfReader, LineNumbersCountEveryKindOfLineEnd) {
    // LF only, CR LF, blank lines, a Ctrl-Z inside the file and a CR alone, which ends a line
    // but stands for no empty one.
    std::string text = "; 1\n\n; 3\r\n\r\n\r\n; 6\x1a\n; 7\r; 7 again\n[Files]\n";
    text += "bad line\n";  // line 10
    EXPECT_EQ(Open(text), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, Text(kMsgTooFewFields, {std::string_view(kInf), 10}));
}

TEST_F(InfReader, LinesAcrossTheBufferEdgeKeepTheirNumbers) {
    // A first line of 4086 to 4095 characters puts its CR LF, and the blank line after it, on
    // the edge of the buffer.
    for (std::size_t length = 4086; length <= 4095; ++length) {
        std::string text = ";" + std::string(length - 1, 'x') + "\r\n\r\n[Files]\r\nbad\r\n";
        boxes_.clear();
        EXPECT_EQ(Open(text), 0) << length;
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, Text(kMsgTooFewFields, {std::string_view(kInf), 4})) << length;
    }
}

TEST_F(InfReader, ALineLongerThanTheBufferIsRefused) {
    std::string ok = ";" + std::string(4094, 'x') + "\r\n";  // 4095 characters: the longest
    // Two longest lines in a row make the reader refill its buffer after a line that filled it.
    EXPECT_EQ(Open(ok + ok), 1);
    EXPECT_EQ(Open(ok), 1);
    // One character more than allowed: the semicolon and 4095 others make 4096.
    std::string long_line = ";" + std::string(4095, 'x') + "\r\n[Files]\r\n";
    EXPECT_EQ(Open(long_line), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    // The message for a line that is too long names the file without a line number.
    EXPECT_EQ(boxes_[0].text, Text(kMsgInfRead, {std::string_view(kInf)}));
    EXPECT_EQ(Open(";" + std::string(5000, 'x')), 0) << "also as the last line";
}

TEST_F(InfReader, SplitterFeedsLinesWithTheEmptyLinesBeforeThem) {
    // Chunks of one byte put every line end on a chunk edge.
    std::string text = "a\r\n\r\nb\n\n\nc\x1a\rd";
    std::size_t at = 0;
    std::vector<std::pair<std::string, int>> lines;
    // Larger than any line of the text, so the small buffer does not itself cause a refusal.
    char buffer[8];
    LineSplitter splitter;
    // The first callback stores one byte and returns how many it stored, with 0 for the end of the
    // text. The second gets a line without its line end, and the count of empty lines passed over
    // since the line before.
    auto result = splitter.Run(
        buffer,
        [&](char* buf, std::size_t room) -> long {
            if (at == text.size() || room == 0) return 0;
            *buf = text[at++];
            return 1;
        },
        [&](std::string_view line, std::uint16_t skipped) {
            lines.emplace_back(std::string(line), skipped);
            return true;
        });
    EXPECT_EQ(result, LineSplitter::Result::kDone);
    // After "a" one CR LF ends the line and the second is one empty line, so "b" has 1. Three LFs
    // after "b" are its end and two empty lines, so "c" has 2. The Ctrl-Z is dropped, and the CR
    // alone ends "c" without adding an empty line, so "d" has 0, although no line end follows it.
    std::vector<std::pair<std::string, int>> want = {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 0}};
    EXPECT_EQ(lines, want);
}

TEST_F(InfReader, FieldCodesOfAnEntry) {
    // The key is written with blanks around it and its number, and is later looked up as "MAIN" in
    // "files", so blanks are trimmed and case does not count for either name.
    std::string inf = std::string(kMedia) +
                      "[Default File Settings]\r\n\"STF_TIME\" = \"0\"\r\n[Files]\r\n" +
                      Line("  \"Main\"   =   2  ", "bin\\setup.exe",
                           {{kOptDate, "1994-06-24"},
                            {kOptDestination, "c:\\app"},
                            {kOptOverwrite, "older"},
                            {kOptReadOnly, "ReadOnly"},
                            {kOptSetTimeStamp, "!SETTIMESTAMP"},
                            {kOptShared, "SHARED"},
                            {kOptSize, "123456"},
                            {kOptSystem, "system"},
                            {kOptReserved, "-3"},
                            {kOptVersion, "2.10.7"},
                            {kOptVital, "!vital"}});
    ASSERT_EQ(Open(inf), 1);
    // Code 0 is the disk id, 1 the file name and 2 to 20 the 19 options; 21 and -1 lie outside and
    // give an empty text. Flags come back as ON or OFF, empty texts as NULL, and the version
    // 2.10.7 is filled up to four parts. Code 17 shows the size, 123456, because the time field is
    // empty and an STF_TIME of "0" also means the size.
    const std::pair<int, const char*> want[] = {
        {0, "2"},     {1, "bin\\setup.exe"},
        {2, "NULL"},  {3, "NULL"},
        {4, "ON"},    {5, "1994-06-24"},
        {6, "OFF"},   {7, "c:\\app"},
        {8, "OLDER"}, {9, "ON"},
        {10, "OFF"},  {11, "NULL"},
        {12, "OFF"},  {13, "OFF"},
        {14, "ON"},   {15, "123456"},
        {16, "ON"},   {17, "123456"},
        {18, "OFF"},  {19, "2.10.7.0"},
        {20, "OFF"},  {21, ""},
        {-1, ""},
    };
    for (auto [code, text] : want)
        EXPECT_EQ(Field("files", "MAIN", static_cast<int16_t>(code)), text) << code;
    EXPECT_EQ(Field("Files", "other", 1), "");
    // A null buffer of size 0 returns 0 whether or not the section exists, so this return value
    // cannot tell a caller that an entry is missing.
    EXPECT_EQ(CBGETINFSECTIONKEYFIELD("Files", "Main", 1, nullptr, 0), 0);
    EXPECT_EQ(CBGETINFSECTIONKEYFIELD("Nowhere", "Main", 1, nullptr, 0), 0);
    char five[5];
    // The size includes the terminating zero: 5 bytes hold the four characters "bin\", and the
    // return value is the number of characters without the zero.
    EXPECT_EQ(CBGETINFSECTIONKEYFIELD("Files", "Main", 1, five, sizeof five), 4);
    EXPECT_STREQ(five, "bin\\");
    // No field code in the table above gives back -3, so the stored value is read from the model
    // itself.
    EXPECT_EQ(Lib().model.all_entries->reserved, -3);
}

TEST_F(InfReader, DefaultsFillTheOptionsAfterTheWholeFile) {
    // The defaults come after the lines they apply to.
    std::string inf = std::string(kMedia) + "[Files]\r\n" +
                      Line("\"plain\"=1", "a.exe", {{kOptSize, "500"}}) +
                      Line("\"timed\"=1", "b.exe", {{kOptSize, "500"}, {kOptTimeToCopy, "9"}}) +
                      Line("\"nocopy\"=1", "c.exe",
                           {{kOptCopy, "!COPY"}, {kOptDecompress, "DECOMPRESS"}, {kOptSize, "7"}}) +
                      "[Default File Settings]\r\n"
                      "\"STF_BACKUP\" = \"*\"\r\n\"STF_COPY\" = \"yes\"\r\n"
                      "\"STF_DECOMPRESS\" = \"YES\"\r\n\"STF_OVERWRITE\" = \"never\"\r\n"
                      "\"STF_READONLY\" = \"YES\"\r\n\"STF_ROOT\" = \"no\"\r\n"
                      "\"STF_SETTIME\" = \"NO\"\r\n\"STF_VITAL\" = \"x\"\r\n";
    // The first box's text, if there is one, is printed on failure and tells which line was
    // refused.
    ASSERT_EQ(Open(inf), 1) << (boxes_.empty() ? "" : boxes_[0].text);
    EXPECT_EQ(Field("Files", "plain", kFieldOptionBase + kOptTimeToCopy), "500")
        << "no STF_TIME: the size";
    EXPECT_EQ(Field("Files", "plain", kFieldOptionBase + kOptBackup), "*");
    EXPECT_EQ(Field("Files", "plain", kFieldOptionBase + kOptCopy), "ON");
    EXPECT_EQ(Field("Files", "plain", kFieldOptionBase + kOptDecompress), "ON");
    EXPECT_EQ(Field("Files", "plain", kFieldOptionBase + kOptOverwrite), "NEVER");
    EXPECT_EQ(Field("Files", "plain", kFieldOptionBase + kOptReadOnly), "ON");
    EXPECT_EQ(Field("Files", "plain", kFieldOptionBase + kOptRoot), "OFF");
    EXPECT_EQ(Field("Files", "plain", kFieldOptionBase + kOptSetTimeStamp), "OFF");
    EXPECT_EQ(Field("Files", "plain", kFieldOptionBase + kOptVital), "OFF");
    // The entry's own time of 9 is kept, although its size of 500 would be used for an empty
    // field.
    EXPECT_EQ(Field("Files", "timed", kFieldOptionBase + kOptTimeToCopy), "9");
    // With !COPY the time is 0 in spite of the size of 7, and the flag DECOMPRESS set in the line
    // itself reads as OFF. An entry that is not copied must not add to the copying time.
    EXPECT_EQ(Field("Files", "nocopy", kFieldOptionBase + kOptTimeToCopy), "0");
    EXPECT_EQ(Field("Files", "nocopy", kFieldOptionBase + kOptDecompress), "OFF");

    // STF_TIME gives every empty time; a fresh open starts from the built-in defaults again.
    ASSERT_EQ(Open(std::string(kMedia) +
                   "[Default File Settings]\r\n\"STF_TIME\"=\"40\"\r\n"
                   "[Files]\r\n" +
                   Line("\"k\"=1", "a.exe", {{kOptSize, "500"}})),
              1);
    // An STF_TIME other than zero is preferred to the entry's size of 500.
    EXPECT_EQ(Field("Files", "k", kFieldOptionBase + kOptTimeToCopy), "40");
    EXPECT_EQ(Field("Files", "k", kFieldOptionBase + kOptBackup), "NULL");
    EXPECT_EQ(Field("Files", "k", kFieldOptionBase + kOptVital), "ON");
    EXPECT_EQ(Field("Files", "k", kFieldOptionBase + kOptOverwrite), "ALWAYS");
}

TEST_F(InfReader, SectionsMediaAndLists) {
    std::string inf = std::string(kMedia) + "[Files]\r\n" +
                      Line("\"one\"=1", "one.exe", {{kOptSize, "100"}}) +
                      Line("1", "nokey.dll", {{kOptSize, "20"}}) +
                      Line("\"two\"=2", "two.exe", {{kOptSize, "3"}}) +
                      "[Source Media Descriptions]\r\n\"2\",\"Again 2\",\"t\",\"\"\r\n"
                      "\"1\",\"First again\",\"t\",\"\"\r\n";
    ASSERT_EQ(Open(inf), 1);
    // Media in ascending disk id, a new one before the first equal id.
    std::vector<std::string> media;
    for (auto& m : Lib().model.media) media.push_back(m->description);
    // The ids in this order are 1, 1, 2, 2. "Again 2" is put before "Disk 2" and "First again"
    // before "Disk 1", so the description read last is the first one met for its id.
    EXPECT_EQ(media, (std::vector<std::string>{"First again", "Disk 1", "Again 2", "Disk 2"}));

    // The sizes 100, 20 and 3 added up; the entry without a key counts too.
    EXPECT_EQ(LCBGETINFSECTIONSIZE("FILES"), 123);
    EXPECT_EQ(LCBGETINFSECTIONSIZE("none"), 0);

    merok::setup::FSETSYMBOLVALUE("KEYS", "old");
    // The section has three entries, but nokey.dll has no key and is left out, hence a length of
    // 2.
    EXPECT_EQ(FSETSYMBOLTOLISTOFINFKEYS("KEYS", "Files"), 1);
    EXPECT_EQ(merok::setup::USGETLISTLENGTH("KEYS"), 2);
    EXPECT_EQ(Item("KEYS", 1), "two") << "newest line first";
    EXPECT_EQ(Item("KEYS", 2), "one");
    EXPECT_EQ(FSETSYMBOLTOLISTOFINFKEYS("KEYS", "none"), 0);
    EXPECT_EQ(merok::setup::USGETLISTLENGTH("KEYS"), 0)
        << "removed before the section is looked up";
    EXPECT_EQ(FSETSYMBOLTOLISTOFINFKEYS("", "Files"), 0);

    // A list of fields takes in every entry, with or without a key, again with the newest line
    // first.
    EXPECT_EQ(FMAKELISTINFSECTIONFIELD("NAMES", "Files", kFieldFileName), 1);
    EXPECT_EQ(merok::setup::USGETLISTLENGTH("NAMES"), 3);
    EXPECT_EQ(Item("NAMES", 1), "two.exe");
    EXPECT_EQ(Item("NAMES", 2), "nokey.dll");
    EXPECT_EQ(Item("NAMES", 3), "one.exe");
    // A field code out of range does not make the call fail; it gives empty items.
    EXPECT_EQ(FMAKELISTINFSECTIONFIELD("NAMES", "Files", 99), 1);
    EXPECT_EQ(Item("NAMES", 1), "");

    // A failed read leaves nothing of the earlier model.
    EXPECT_EQ(Open(inf + "[files]\r\n"), 0);
    EXPECT_EQ(LCBGETINFSECTIONSIZE("Files"), 0);
    EXPECT_TRUE(Lib().model.media.IsEmpty());
}

TEST_F(InfReader, TwentyOnePiecesAreEnoughAndMoreAreIgnored) {
    std::string files = std::string(kMedia) + "[Files]\r\n";
    std::string line = Line("\"k\"=1", "a.exe");
    // 20 commas separate 21 pieces: the key with its disk, the name and 19 options.
    ASSERT_EQ(std::count(line.begin(), line.end(), ','), 20);
    EXPECT_EQ(Open(files + line), 1);
    // Inserted before the closing CR LF, which takes the last two characters; after them the
    // pieces would start a new line.
    line.insert(line.size() - 2, ",extra,COPY");
    EXPECT_EQ(Open(files + line), 1);
    EXPECT_EQ(Field("Files", "k", kFieldFileName), "a.exe");
}

TEST_F(InfReader, SilentReadingShowsNothing) {
    FSETSILENT(1);
    // The text is refused just as it would be otherwise; silence takes away the box, not the
    // return value.
    EXPECT_EQ(Open("no section"), 0);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(merok::setup::ToolkitSilent()) << "the flag goes on to the toolkit";
}

TEST_F(InfReader, PrivateHeapLivesFromLoadToTheFirstRelease) {
    // The service has to run before the library is loaded, since LibraryLoad makes the private
    // heap only when it finds the service. The end of this test shows a load without it.
    ASSERT_TRUE(ZASSERVICEINIT(merok::zas::kMem));
    LibraryUnload();
    LibraryLoad();
    ASSERT_NE(Lib().ci_heap, nullptr);
    char name[16] = {};
    ZASMMHEAPINFO(Lib().mem, Lib().ci_heap, MM_INFO_NAME, name, sizeof name);
    EXPECT_STREQ(name, "CIHeap");
    EXPECT_EQ(FFREEINF(), 1);
    EXPECT_EQ(Lib().ci_heap, nullptr);
    // A second release has nothing left to free and still returns 1.
    EXPECT_EQ(FFREEINF(), 1);
    // A library that outlives the service it was loaded with frees its heap through the
    // task's service of the moment (the leak checker sees it go).
    LibraryLoad();
    EXPECT_NE(Lib().ci_heap, nullptr);
    // Ending and restarting the service leaves the loaded library holding a service handle from
    // before the restart.
    ZASSERVICETERM(merok::zas::kMem);
    ASSERT_TRUE(ZASSERVICEINIT(merok::zas::kMem));
    LibraryUnload();
    ZASSERVICETERM(merok::zas::kMem);
    LibraryLoad();
    EXPECT_EQ(Lib().ci_heap, nullptr);
}

}  // namespace
}  // namespace merok::mcomstf::testing
