// Crafted archives: header rules, unsupported members and the names members are written under.
#include "unarj/tests/unarj_fixture.h"

#include "merok/bytes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace unarj_test {
namespace {

using merok::testkit::ArjMember;

std::vector<std::uint8_t> BytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

// A member whose basic header is exactly size bytes long (the comment fills it up).
ArjMember WithHeaderSize(std::size_t size) {
    ArjMember m = Stored("BIG.TXT", "big");
    // The sum counts 30 bytes of fixed fields, 8 for "BIG.TXT" with its NUL and 1 for the
    // comment's own NUL. For size 2600 that leaves 2561 fill bytes. A size below 39 would wrap the
    // unsigned subtraction.
    m.comment.assign(size - 30 - 8 - 1, 'c');
    return m;
}

// Takes the member by value, so a shared one such as good stays unpatched for the other cases. The
// patch is just stored here. Cases using it expect results other than UNARJ_ERR_HEADER_CRC, so
// they depend on the header CRC matching the patched bytes.
ArjMember Patched(ArjMember m, std::function<void(std::vector<std::uint8_t>&)> patch) {
    m.patch = std::move(patch);
    return m;
}

struct CraftedCase {
    const char* what;
    std::vector<ArjMember> members;
    // Number of 'x' bytes put in front of the archive, so also the offset at which its main header
    // starts.
    std::size_t prefix;
    int16_t result;
    std::map<std::string, std::string> written;  // files expected below the output directory
    std::vector<std::string> absent;  // files that must not exist (relative to the temp root)
};

std::vector<CraftedCase> CraftedCases() {
    ArjMember good = Stored("GOOD.TXT", "good data");
    // Makes a patch that overwrites one header byte. Both captures are copies because the patch
    // runs long after at and v have gone. Offsets count from the start of the basic header: 0 is
    // the offset of the name, 2 the x_number, 4 the flags, 5 the method and 6 the file type.
    auto set = [](std::size_t at, std::uint8_t v) {
        return [=](std::vector<std::uint8_t>& b) { b[at] = v; };
    };
    // Has the same name as good and stands behind it in the archive, so the case also shows that a
    // member written before the failing header stays on disk.
    ArjMember bad_crc = good;
    bad_crc.bad_header_crc = true;
    ArjMember bad_data_crc = Stored("CRC.TXT", "data");
    bad_data_crc.crc = 1234;
    ArjMember size_unlike_data = Stored("SIZE.TXT", "ten bytes!");
    // Declares 4,294,967,280 bytes for a member that holds ten. The value is also so close to the
    // 32-bit limit that adding 16 to it would wrap to 0.
    size_unlike_data.original = 0xFFFFFFF0;
    // The escape ends at 'M', which is no hex digit. Clearing bit 7 turns 0xC1 into 0x41, 'A', so
    // the expected file is NAME.TXT. Host 2 is what marks the name as coming from Unix.
    ArjMember unix_name = Stored("N\xC1ME.TXT", "high bit");
    unix_name.host_os = 2;
    // Members that are refused singly mostly stand before a good one: GOOD.TXT on disk then proves
    // that the run went on, with UNARJ_ERR_BAD_MEMBERS as its result. Header faults end the run,
    // so nothing follows them. Limits are tested on both sides, as with 25,000 and 25,001 bytes of
    // prefix or headers of 2600 and 2601 bytes. Cutting two bytes off good's header removes the
    // NUL of the empty comment and that of the name; cutting it to 20 leaves less than the 30
    // fixed bytes.
    return {
        {"one stored member", {good}, 0, 0, {{"GOOD.TXT", "good data"}}, {}},
        {"empty member", {Stored("EMPTY.TXT", "")}, 0, 0, {{"EMPTY.TXT", ""}}, {}},
        {"self-extractor stub of 25,000 bytes", {good}, 25000, 0, {{"GOOD.TXT", "good data"}}, {}},
        {"header beyond the search limit",
         {good},
         25001,
         UNARJ_ERR_NOT_ARCHIVE,
         {},
         {"out/GOOD.TXT"}},
        {"header of 2600 bytes",
         {WithHeaderSize(2600), good},
         0,
         0,
         {{"BIG.TXT", "big"}, {"GOOD.TXT", "good data"}},
         {}},
        {"header of 2601 bytes",
         {WithHeaderSize(2601)},
         0,
         UNARJ_ERR_BAD_HEADER,
         {},
         {"out/BIG.TXT"}},
        {"bad header CRC",
         {good, bad_crc},
         0,
         UNARJ_ERR_HEADER_CRC,
         {{"GOOD.TXT", "good data"}},
         {}},
        {"x_number 4 passed over",
         {Patched(Stored("NEW.TXT", "n"), set(2, 4)), good},
         0,
         UNARJ_ERR_BAD_MEMBERS,
         {{"GOOD.TXT", "good data"}},
         {"out/NEW.TXT"}},
        {"garbled",
         {Patched(Stored("G.TXT", "g"), set(4, 0x01)), good},
         0,
         UNARJ_ERR_BAD_MEMBERS,
         {{"GOOD.TXT", "good data"}},
         {"out/G.TXT"}},
        {"method 4",
         {Patched(Stored("M4.TXT", "m"), set(5, 4)), good},
         0,
         UNARJ_ERR_BAD_MEMBERS,
         {{"GOOD.TXT", "good data"}},
         {"out/M4.TXT"}},
        {"continued in the next volume",
         {Patched(Stored("V.TXT", "part"), set(4, 0x04)), good},
         0,
         UNARJ_ERR_BAD_MEMBERS,
         {{"GOOD.TXT", "good data"}},
         {"out/V.TXT"}},
        {"continued from the previous volume",
         {Patched(Stored("V.TXT", "rest"), set(4, 0x08)), good},
         0,
         UNARJ_ERR_BAD_MEMBERS,
         {{"GOOD.TXT", "good data"}},
         {"out/V.TXT"}},
        {"directory entry",
         {Patched(Stored("D", ""), set(6, 3)), good},
         0,
         UNARJ_ERR_BAD_MEMBERS,
         {{"GOOD.TXT", "good data"}},
         {}},
        {"text member written as stored",
         {Patched(Stored("T.TXT", "a\r\nb\n"), set(6, 1))},
         0,
         0,
         {{"T.TXT", "a\r\nb\n"}},
         {}},
        {"bad data CRC: damaged, not kept",
         {bad_data_crc, good},
         0,
         UNARJ_ERR_BAD_MEMBERS,
         {{"GOOD.TXT", "good data"}},
         {"out/CRC.TXT"}},
        {"stored size unlike the declared one: damaged, not kept",
         {size_unlike_data, good},
         0,
         UNARJ_ERR_BAD_MEMBERS,
         {{"GOOD.TXT", "good data"}},
         {"out/SIZE.TXT"}},
        {"name from a Unix host loses bit 7", {unix_name}, 0, 0, {{"NAME.TXT", "high bit"}}, {}},
        {"name offset beyond the header",
         {Patched(good, set(0, 200))},
         0,
         UNARJ_ERR_BAD_HEADER,
         {},
         {}},
        {"name without its NUL inside the header",
         {Patched(good, [](std::vector<std::uint8_t>& b) { b.resize(b.size() - 2); })},
         0,
         UNARJ_ERR_BAD_HEADER,
         {},
         {}},
        {"header shorter than its fixed fields",
         {Patched(good, [](std::vector<std::uint8_t>& b) { b.resize(20); })},
         0,
         UNARJ_ERR_BAD_HEADER,
         {},
         {}},
        {"name climbing out",
         {Stored("..\\EVIL.TXT", "x"), good},
         0,
         UNARJ_ERR_BAD_MEMBERS,
         {{"GOOD.TXT", "good data"}},
         {"EVIL.TXT"}},
        {"name climbing out through a directory",
         {Stored("SUB/../../EVIL.TXT", "x")},
         0,
         UNARJ_ERR_BAD_MEMBERS,
         {},
         {"EVIL.TXT"}},
        {"name from the root", {Stored("\\EVIL.TXT", "x")}, 0, UNARJ_ERR_BAD_MEMBERS, {}, {}},
        {"name with a drive",
         {Stored("C:EVIL.TXT", "x")},
         0,
         UNARJ_ERR_BAD_MEMBERS,
         {},
         {"out/C:EVIL.TXT"}},
        {"name in a directory",
         {Stored("SUB\\IN.TXT", "in"), Stored("SUB/TOO.TXT", "too")},
         0,
         0,
         {{"SUB/IN.TXT", "in"}, {"SUB/TOO.TXT", "too"}},
         {}},
    };
}

TEST(CraftedArchive, ExtractsOrRefusesAsTheHeadersSay) {
    for (const auto& c : CraftedCases()) {
        SCOPED_TRACE(c.what);
        merok::testkit::TempDir tmp;
        // SUB must exist before the run. Without it the system could not resolve
        // out/SUB/../../EVIL.TXT, and the file would be absent merely because opening it failed,
        // not because the name was refused.
        fs::create_directories(tmp / "out/SUB");
        WriteBytes(tmp / "T.ARJ", merok::testkit::arj_archive(
                                      c.members, std::vector<std::uint8_t>(c.prefix, 'x')));
        EXPECT_EQ(ExecAll(tmp / "T.ARJ", tmp / "out"), c.result);
        for (const auto& [name, text] : c.written) {
            // An ASSERT, since reading a missing file would tell nothing more. It leaves the whole
            // test, so the cases after a failing one do not run.
            ASSERT_TRUE(fs::exists(tmp / "out" / name)) << name;
            EXPECT_EQ(merok::testkit::read_file(tmp / "out" / name), text) << name;
        }
        // Looked up from the temp root and not from out, because a name that climbs out of the
        // output directory would land beside it.
        for (const auto& name : c.absent) EXPECT_FALSE(fs::exists(tmp / name)) << name;
    }
}

TEST(CraftedArchive, ArchiveLevelErrors) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int16_t result;
    };
    auto good = merok::testkit::arj_archive({Stored("A.TXT", "aaaa")});
    auto truncated = good;
    // Six bytes are the end mark (60 EA 00 00) and two of the four data bytes, so the header is
    // whole and reading the data is what fails.
    truncated.resize(truncated.size() - 6);  // cut inside the member's data
    auto bad_local_id = good;
    // The first local header follows the main header (4 + size + 4 + 2 bytes).
    std::size_t local = 4 + merok::load_u16(good.data() + 2) + 6;
    // Turns the id 60 EA into 61 EA. The main header is still sound, so the result is a bad header
    // and not UNARJ_ERR_NOT_ARCHIVE.
    bad_local_id[local] = 0x61;
    std::vector<Case> cases = {
        {"not an archive", BytesOf(std::string(3000, 'z')), UNARJ_ERR_NOT_ARCHIVE},
        {"empty file", {}, UNARJ_ERR_NOT_ARCHIVE},
        {"empty main header", merok::testkit::hex("60 EA 00 00 00 00 00 00"),
         UNARJ_ERR_EMPTY_MAIN_HEADER},
        {"premature end", truncated, UNARJ_ERR_READ},
        {"damaged local header id", bad_local_id, UNARJ_ERR_BAD_HEADER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        merok::testkit::TempDir tmp;
        WriteBytes(tmp / "T.ARJ", c.bytes);
        EXPECT_EQ(ExecAll(tmp / "T.ARJ", tmp.path()), c.result);
    }
    merok::testkit::TempDir tmp;
    // Nothing was written to this directory, so opening the archive is the step that fails.
    EXPECT_EQ(ExecAll(tmp / "MISSING.ARJ", tmp.path()), UNARJ_ERR_OPEN_ARCHIVE);
}

TEST(CraftedArchive, ArchiveNameGetsItsExtension) {
    struct Case {
        const char* file;   // as it lies on disk
        const char* given;  // as the caller names it
    };
    // A name without a dot gets the extension: DISK1 finds disk1.arj. A trailing dot stands for an
    // empty extension, a dot in a directory name does not count, and a given extension is kept.
    // Apart from "disk1.", the names also differ from the disk in letter case.
    const Case cases[] = {{"disk1.arj", "DISK1"},
                          {"disk1", "disk1."},
                          {"a.b/disk1.arj", "A.B\\DISK1"},
                          {"x.dsk", "X.DSK"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        merok::testkit::TempDir tmp;
        fs::create_directories(tmp / "a.b");
        WriteBytes(tmp / c.file, merok::testkit::arj_archive({Stored("A.TXT", "a")}));
        // Appending an empty path leaves a trailing separator, so the string serves both as a
        // prefix for the archive name and as the output directory.
        std::string base = (tmp / "").string();
        std::string given = base + c.given;
        Unarj_Control* ctl = UNARJ_INIT();
        // The control block gets a bare pointer, so base has to outlive the UNARJ_EXEC call.
        ctl->directory = base.c_str();
        const char* argv[] = {given.c_str()};
        EXPECT_EQ(UNARJ_EXEC(1, argv, ctl), 0);
        UNARJ_FINI(ctl);
        EXPECT_TRUE(fs::exists(tmp / "A.TXT"));
    }
}

TEST(CraftedArchive, TimeStampFollowsTheHostSystem) {
    merok::testkit::TempDir tmp;
    ArjMember dos = Stored("DOS.TXT", "d");
    ArjMember unix_member = Stored("UNIX.TXT", "u");
    // With host 2 the stamp is read as seconds since 1970 in UTC. The other member keeps the DOS
    // form, which names a local date and time without a zone.
    unix_member.host_os = 2;
    unix_member.time_stamp = 1588748890;  // 2020-05-06 07:08:10 UTC
    WriteBytes(tmp / "T.ARJ", merok::testkit::arj_archive({dos, unix_member}));
    ASSERT_EQ(ExecAll(tmp / "T.ARJ", tmp.path()), 0);

    std::tm tm{};
    // Years count from 1900 and months from 0, so this is 6 May 2020, 07:08:10. The -1 for
    // tm_isdst lets mktime work out daylight saving, which keeps the expected value right in
    // whatever time zone the test runs.
    tm.tm_year = 120, tm.tm_mon = 4, tm.tm_mday = 6, tm.tm_hour = 7, tm.tm_min = 8, tm.tm_sec = 10,
    tm.tm_isdst = -1;
    struct stat st;
    ASSERT_EQ(::stat((tmp / "DOS.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, std::mktime(&tm));
    ASSERT_EQ(::stat((tmp / "UNIX.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1588748890);
}

}  // namespace
}  // namespace unarj_test
