/*
 * Checks the DOS file layer against real host directories: how names resolve, who may open what,
 * and how attributes, locks, dates and searches behave. Most tests run on a fixture that maps two
 * temporary directories as drives and, at the end, closes its recorded handles before it resets
 * the drives. They prepare files through the host's own calls, act through dos:: calls, then look
 * at the host again, so both views have to agree. The drive map, default drive and current
 * directories live behind free functions, not in the fixture, so a test that changes them without
 * it has to put them back.
 */
#include "platform/kernel/dos_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {
namespace dos = merok::kernel::dos;
namespace fs = std::filesystem;

// Drives are numbered from A as 1, so D is 4 and E is 5. GetCurrentDirectory also takes 0, for the
// default drive.
constexpr int kD = 4, kE = 5;

// Drive D is a fresh temporary directory and the default drive; E another one.
class DosFiles : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs on a half-mapped set of
    // drives.
    void SetUp() override {
        ASSERT_EQ(dos::MapDrive(kD, d_.path()), dos::kOk);
        ASSERT_EQ(dos::MapDrive(kE, e_.path()), dos::kOk);
        ASSERT_EQ(dos::SetDefaultDrive(kD), dos::kOk);
    }
    // Runs even when a test stops early at an ASSERT, so handles do not leak into the next test.
    // The temporary directories are members and outlive this call, so files are closed before
    // their directories go.
    void TearDown() override {
        for (auto h : open_) dos::Close(h);
        dos::ResetDrives();
    }
    // Returns 0 when Open hands out no handle, and leaves Open's result in last_. Tests therefore
    // check for 0 first and read last_ for the reason before the next open() overwrites it.
    std::uint16_t open(std::string_view path, dos::Access a, dos::Share s, bool create = false) {
        std::uint16_t h = 0;
        dos::OpenMode m;
        m.access = a;
        m.share = s;
        m.create = create;
        last_ = dos::Open(path, m, h);
        if (h) open_.push_back(h);
        return h;
    }
    // Forgets the handle as well, or TearDown would close the same number a second time.
    void close(std::uint16_t h) {
        dos::Close(h);
        std::erase(open_, h);
    }
    merok::testkit::TempDir d_, e_;
    std::vector<std::uint16_t> open_;
    // Result of the latest open() only; direct dos:: calls and close() leave it alone.
    std::uint16_t last_ = 0;
};

TEST_F(DosFiles, NamesResolveCaseBlindAndKeepTheirCaseWhenCreated) {
    fs::create_directory(d_ / "dir");
    merok::testkit::write_file(d_ / "dir" / "File.txt", "hello");
    dos::HostPath hp;
    // All four spellings name one file. In the third, "." stays in dir, "x" and ".." cancel out
    // although no x exists, and the dot at the end of the name is dropped. The fourth is relative
    // and starts from the root of D, the default drive.
    for (const char* spelling :
         {"D:\\DIR\\FILE.TXT", "d:/Dir/file.TXT", "\\dir\\.\\x\\..\\FILE.TXT.", "DIR\\File.txt"}) {
        ASSERT_EQ(dos::Resolve(spelling, hp), dos::kOk) << spelling;
        EXPECT_TRUE(hp.exists) << spelling;
        EXPECT_EQ(hp.host, d_.path() / "dir" / "File.txt") << spelling;
        // The DOS name is rebuilt with the case found on disk and a capital drive letter, whatever
        // was typed.
        EXPECT_EQ(hp.dos, "D:\\dir\\File.txt") << spelling;
    }
    std::uint16_t h = open("C:\\x", dos::Access::kRead, dos::Share::kCompatibility);
    EXPECT_EQ(h, 0);
    h = open("D:\\DIR\\FILE.TXT", dos::Access::kRead, dos::Share::kCompatibility);
    ASSERT_NE(h, 0);
    char buf[8];
    std::size_t n = 0;
    // The buffer holds 8 bytes and the file 5: a short read is kOk, and n tells how much arrived.
    EXPECT_EQ(dos::Read(h, buf, sizeof buf, n), dos::kOk);
    EXPECT_EQ(std::string(buf, n), "hello");

    // DIR is matched to the existing "dir", while the new last part is created exactly as typed.
    ASSERT_NE(open("D:\\DIR\\New.TXT", dos::Access::kReadWrite, dos::Share::kCompatibility, true),
              0);
    EXPECT_TRUE(fs::exists(d_ / "dir" / "New.TXT"));
    // CP1252 names are UTF-8 on the host.
    ASSERT_NE(open("D:\\caf\xE9", dos::Access::kReadWrite, dos::Share::kCompatibility, true), 0);
    // The single byte E9 is U+00E9, which UTF-8 writes as the two bytes C3 A9.
    EXPECT_TRUE(fs::exists(d_ / "caf\xC3\xA9"));
}

TEST_F(DosFiles, ResolutionErrors) {
    fs::create_directory(d_ / "dir");
    merok::testkit::write_file(d_ / "plain", "");
    struct Case {
        const char* path;
        std::uint16_t error;
    };
    // A parent that is missing and a parent that is a plain file give the same error. A missing
    // last part is no error for Resolve, as the y below shows; otherwise no new file could be
    // named.
    const Case cases[] = {
        {"D:\\missing\\x", dos::kPathNotFound}, {"D:\\plain\\x", dos::kPathNotFound},
        {"Q:\\x", dos::kInvalidDrive},          {"1:\\x", dos::kInvalidDrive},
        {"D:\\a*b", dos::kInvalidName},         {"D:\\dir\\a|b", dos::kInvalidName},
    };
    dos::HostPath hp;
    for (const auto& c : cases) EXPECT_EQ(dos::Resolve(c.path, hp), c.error) << c.path;
    // ".." never climbs above the drive's root.
    ASSERT_EQ(dos::Resolve("D:\\..\\..\\dir\\..\\..\\y", hp), dos::kOk);
    // Step by step: the first two ".." stay at the root, "dir" goes down, the next ".." comes back
    // up, the last one stays at the root, and y is left.
    EXPECT_EQ(hp.host, d_.path() / "y");
    EXPECT_EQ(hp.dos, "D:\\y");
}

TEST_F(DosFiles, CurrentDirectoryPerDrive) {
    fs::create_directories(d_ / "Dir" / "Sub");
    fs::create_directory(e_ / "other");
    std::string cwd;
    // Drive 0 means the default one, and a freshly mapped drive starts at its root.
    EXPECT_EQ(dos::GetCurrentDirectory(0, cwd), dos::kOk);
    EXPECT_EQ(cwd, "D:\\");
    EXPECT_EQ(dos::ChangeDirectory("d:\\dir\\SUB"), dos::kOk);
    EXPECT_EQ(dos::ChangeDirectory("E:OTHER"), dos::kOk);  // relative to E's own directory
    // The failed change must leave D where it was; the next check still finds Dir\Sub.
    EXPECT_EQ(dos::ChangeDirectory("D:\\nothing"), dos::kPathNotFound);
    EXPECT_EQ(dos::GetCurrentDirectory(kD, cwd), dos::kOk);
    EXPECT_EQ(cwd, "D:\\Dir\\Sub");
    EXPECT_EQ(dos::GetCurrentDirectory(kE, cwd), dos::kOk);
    EXPECT_EQ(cwd, "E:\\other");
    EXPECT_EQ(dos::GetDefaultDrive(), kD);  // changing a directory keeps the default drive
    // Drive 9 would be I, which is not mapped.
    EXPECT_EQ(dos::GetCurrentDirectory(9, cwd), dos::kInvalidDrive);
    // With neither a drive nor a leading backslash, the name starts in the default drive's current
    // directory.
    ASSERT_NE(open("rel.txt", dos::Access::kWrite, dos::Share::kCompatibility, true), 0);
    EXPECT_TRUE(fs::exists(d_ / "Dir" / "Sub" / "rel.txt"));
    // DIR is only the parent of the current directory, yet it is refused for that reason. It is
    // also not empty, which alone would give kAccessDenied, so the current directory is checked
    // first.
    EXPECT_EQ(dos::RemoveDirectory("D:\\DIR"), dos::kCurrentDirectory);
}

TEST_F(DosFiles, ShareModesWithinTheProcess) {
    using A = dos::Access;
    using S = dos::Share;
    struct Case {
        A a1;
        S s1;
        A a2;
        S s2;
        bool second_opens;
    };
    // A second open has to pass both ways: the first handle's share mode must permit the new
    // access, and the new share mode must permit the access already granted. In the third row, for
    // example, the first handle denies writing and the second wants to write.
    const Case cases[] = {
        {A::kRead, S::kDenyNone, A::kReadWrite, S::kDenyNone, true},
        {A::kRead, S::kDenyWrite, A::kRead, S::kDenyNone, true},
        {A::kRead, S::kDenyWrite, A::kWrite, S::kDenyNone, false},
        {A::kRead, S::kDenyAll, A::kRead, S::kDenyNone, false},
        {A::kWrite, S::kDenyRead, A::kRead, S::kDenyNone, false},
        {A::kWrite, S::kDenyRead, A::kWrite, S::kDenyNone, true},
        {A::kWrite, S::kDenyNone, A::kRead, S::kDenyWrite,
         false},  // the second would deny the first
        {A::kRead, S::kCompatibility, A::kReadWrite, S::kCompatibility, true},
    };
    merok::testkit::write_file(d_ / "f", "data");
    for (const auto& c : cases) {
        // The two spellings differ on purpose: sharing is decided by the file, not by the name
        // used to reach it.
        std::uint16_t h1 = open("F", c.a1, c.s1);
        ASSERT_NE(h1, 0);
        std::uint16_t h2 = open("f", c.a2, c.s2);
        EXPECT_EQ(h2 != 0, c.second_opens) << int(c.a1) << int(c.s1) << int(c.a2) << int(c.s2);
        if (!h2) {
            EXPECT_EQ(last_, dos::kSharingViolation);
        }
        // Both handles go before the next row, which must start with nobody holding the file.
        close(h1);
        if (h2) close(h2);
    }
    // Creating over a file that another handle holds is refused before anything is truncated.
    std::uint16_t h = open("f", A::kRead, S::kDenyNone);
    ASSERT_NE(h, 0);
    EXPECT_EQ(open("f", A::kReadWrite, S::kDenyAll, true), 0);
    EXPECT_EQ(last_, dos::kSharingViolation);
    EXPECT_EQ(merok::testkit::read_file(d_ / "f"), "data");
    close(h);
    // Once the other handle is gone the same call succeeds, and create on an existing file empties
    // it.
    EXPECT_NE(open("f", A::kReadWrite, S::kDenyAll, true), 0);
    EXPECT_EQ(merok::testkit::read_file(d_ / "f"), "");
}

// The host's permission bits do not stop root from writing, so the refusal has to come from the
// DOS layer itself for this test to pass under any user.
TEST_F(DosFiles, ReadOnlyHoldsForTheSuperuserToo) {
    merok::testkit::write_file(d_ / "ro.txt", "keep");
    ASSERT_EQ(dos::SetAttributes("RO.TXT", dos::kAttrReadOnly), dos::kOk);
    std::uint16_t attr = 0;
    EXPECT_EQ(dos::GetAttributes("ro.txt", attr), dos::kOk);
    EXPECT_EQ(attr, dos::kAttrReadOnly);
    EXPECT_EQ(open("ro.txt", dos::Access::kReadWrite, dos::Share::kCompatibility), 0);
    EXPECT_EQ(last_, dos::kAccessDenied);
    // Create would truncate an existing file, so the attribute has to be checked before that; the
    // "keep" read below proves the content survived.
    EXPECT_EQ(open("ro.txt", dos::Access::kWrite, dos::Share::kCompatibility, true), 0);
    EXPECT_EQ(last_, dos::kAccessDenied);
    EXPECT_EQ(dos::DeleteFile("ro.txt"), dos::kAccessDenied);
    EXPECT_EQ(merok::testkit::read_file(d_ / "ro.txt"), "keep");
    EXPECT_NE(open("ro.txt", dos::Access::kRead, dos::Share::kCompatibility), 0);
    // Writing 0 clears the attribute, and the file can be opened for writing again.
    ASSERT_EQ(dos::SetAttributes("ro.txt", 0), dos::kOk);
    EXPECT_NE(open("ro.txt", dos::Access::kWrite, dos::Share::kCompatibility), 0);
}

TEST_F(DosFiles, CreateNewRefusesAnyExistingName) {
    dos::OpenMode m;
    m.access = dos::Access::kWrite;
    m.create = true;
    m.create_new = true;
    std::uint16_t h = 0;
    ASSERT_EQ(dos::Open("NEW.TMP", m, h), dos::kOk);
    // Only the handle goes; the file NEW.TMP stays and is what the first name in the loop runs
    // into. It was opened without the fixture's helper, so TearDown does not know it.
    dos::Close(h);
    merok::testkit::write_file(d_ / "keep.tmp", "keep");
    // The link points at nothing, but its name is taken all the same. A create that followed it
    // would make "elsewhere", which the last check rules out.
    fs::create_symlink(d_ / "elsewhere", d_ / "link.tmp");
    for (const char* name : {"new.tmp", "KEEP.TMP", "link.tmp"}) {
        EXPECT_EQ(dos::Open(name, m, h), dos::kFileExists) << name;
    }
    EXPECT_EQ(merok::testkit::read_file(d_ / "keep.tmp"), "keep");
    EXPECT_FALSE(fs::exists(d_ / "elsewhere"));
}

TEST_F(DosFiles, OnlyRegularFilesOpen) {
    // A plain blocking open of a FIFO for reading waits for a writer. The refusal must come
    // without such a wait, or this test would hang instead of failing.
    ASSERT_EQ(::mkfifo((d_ / "pipe").c_str(), 0666), 0);
    fs::create_directory(d_ / "dir");
    for (const char* name : {"pipe", "dir", "D:\\"}) {
        EXPECT_EQ(open(name, dos::Access::kRead, dos::Share::kCompatibility), 0) << name;
        EXPECT_EQ(last_, dos::kAccessDenied) << name;
    }
}

TEST_F(DosFiles, AttributesKeptBesideTheMode) {
    merok::testkit::write_file(d_ / "f", "");
    fs::create_directory(d_ / "sub");
    merok::testkit::write_file(d_ / ".dot", "");
    std::uint16_t attr = 0;
    // Hidden, system and archive have no counterpart in the host's permission bits, so they must
    // be kept somewhere else and come back exactly.
    ASSERT_EQ(dos::SetAttributes("f", dos::kAttrHidden | dos::kAttrSystem | dos::kAttrArchive),
              dos::kOk);
    EXPECT_EQ(dos::GetAttributes("f", attr), dos::kOk);
    EXPECT_EQ(attr, dos::kAttrHidden | dos::kAttrSystem | dos::kAttrArchive);
    ASSERT_EQ(dos::SetAttributes("sub", dos::kAttrReadOnly), dos::kOk);
    EXPECT_EQ(dos::GetAttributes("sub", attr), dos::kOk);
    // The directory bit is added from what the entry is; it was not part of the value set. Nor may
    // a caller set it on a file, as the refusal further down shows.
    EXPECT_EQ(attr, dos::kAttrDirectory | dos::kAttrReadOnly);
    // Read-only on a directory does not stop files from being created inside it.
    EXPECT_NE(open("sub\\inside", dos::Access::kWrite, dos::Share::kCompatibility, true), 0);
    EXPECT_EQ(dos::GetAttributes(".dot", attr), dos::kOk);
    // A name with a leading dot reads as hidden although no attribute was ever set.
    EXPECT_EQ(attr, dos::kAttrHidden);
    EXPECT_EQ(dos::SetAttributes("f", dos::kAttrDirectory), dos::kAccessDenied);
    EXPECT_EQ(dos::SetAttributes("nothing", 0), dos::kFileNotFound);
}

TEST_F(DosFiles, LocksConflictBetweenTwoHandles) {
    merok::testkit::write_file(d_ / "f", std::string(64, 'x'));
    std::uint16_t h1 = open("f", dos::Access::kReadWrite, dos::Share::kDenyNone);
    std::uint16_t h2 = open("f", dos::Access::kReadWrite, dos::Share::kDenyNone);
    ASSERT_TRUE(h1 && h2);
    // The arguments are offset and length, so h1 now holds bytes 0 to 9. The next call wants 5 to
    // 14 and collides on 5 to 9.
    EXPECT_EQ(dos::LockRange(h1, 0, 10, true), dos::kOk);
    EXPECT_EQ(dos::LockRange(h2, 5, 10, true), dos::kLockViolation);
    // Bytes 9 and 10 overlap h1's own lock at byte 9; a handle gets no exception for its own
    // ranges.
    EXPECT_EQ(dos::LockRange(h1, 9, 2, true), dos::kLockViolation);  // locks do not merge
    // Bytes 10 to 19 only touch h1's range, and touching is no conflict.
    EXPECT_EQ(dos::LockRange(h2, 10, 10, true), dos::kOk);
    EXPECT_EQ(dos::LockRange(h2, 0, 10, false), dos::kLockViolation);  // not h2's range
    EXPECT_EQ(dos::LockRange(h1, 0, 5, false), dos::kLockViolation);   // not the exact range
    // Another handle cannot read or write inside a locked range.
    std::size_t n = 0;
    char buf[4];
    // h2 still stands at offset 0, inside h1's lock.
    EXPECT_EQ(dos::Write(h2, "yy", 2, n), dos::kLockViolation);
    std::uint64_t pos;
    // Offset 30 lies past both locked ranges, so the read goes through.
    EXPECT_EQ(dos::Seek(h2, 30, 0, pos), dos::kOk);
    EXPECT_EQ(dos::Read(h2, buf, 4, n), dos::kOk);
    // The same offset and length as when locking release the range, and h2 can take it at once.
    EXPECT_EQ(dos::LockRange(h1, 0, 10, false), dos::kOk);
    EXPECT_EQ(dos::LockRange(h2, 0, 10, true), dos::kOk);
    // Closing a handle releases its locks.
    close(h2);
    // Bytes 0 to 19 cover both ranges h2 held, so this succeeds only if closing released the two
    // of them.
    EXPECT_EQ(dos::LockRange(h1, 0, 20, true), dos::kOk);
}

TEST_F(DosFiles, SeekSizeAndTextMode) {
    // The literal is split because a hex escape swallows every hex digit after it: joined, the
    // "af" of "after" would become part of \x1A.
    merok::testkit::write_file(d_ / "t",
                               "a\r\nb\r\rc\x1A"
                               "after");
    std::uint16_t h = 0;
    dos::OpenMode text;
    text.text = true;
    ASSERT_EQ(dos::Open("t", text, h), dos::kOk);
    open_.push_back(h);
    char buf[32];
    std::size_t n = 0;
    EXPECT_EQ(dos::Read(h, buf, sizeof buf, n), dos::kOk);
    // Only CR LF turns into LF; the lone CRs stay. The 7 bytes before Ctrl-Z come out as 6, and
    // "after" is not delivered.
    EXPECT_EQ(std::string(buf, n), "a\nb\r\rc");
    EXPECT_EQ(dos::Read(h, buf, sizeof buf, n), dos::kOk);
    EXPECT_EQ(n, 0u);  // Ctrl-Z stays the end
    std::uint64_t pos = 0, size = 0;
    // Origin 2 counts from the end, so an offset of 0 gives the file's size. Origin 0 counts from
    // the start, where -1 would fall before the first byte.
    EXPECT_EQ(dos::Seek(h, 0, 2, pos), dos::kOk);
    EXPECT_EQ(dos::GetFileSize(h, size), dos::kOk);
    EXPECT_EQ(pos, size);
    EXPECT_EQ(dos::Seek(h, -1, 0, pos), dos::kInvalidParameter);
    // The mode was left at its default access, which does not include writing.
    EXPECT_EQ(dos::Write(h, "x", 1, n), dos::kAccessDenied);
    EXPECT_EQ(dos::Read(999, buf, 1, n), dos::kInvalidHandle);
}

TEST_F(DosFiles, DatesAndTimes) {
    // Years count from 1980 in the bits from 9 up, the month sits in bits 5 to 8 and the day
    // below: 7680 + 224 + 14 = 7918.
    EXPECT_EQ(dos::PackDate(1995, 7, 14), (15 << 9) | (7 << 5) | 14);
    // Seconds are stored halved, so 30 becomes 15 and the value is 26624 + 1440 + 15 = 28079.
    EXPECT_EQ(dos::PackTime(13, 45, 30), (13 << 11) | (45 << 5) | 15);
    std::uint16_t date = 0, time = 0;
    // Time 0 falls in 1970, which the year field cannot express, so the date is raised to the
    // earliest one it can.
    dos::ToDosDateTime(0, date, time);  // before 1980
    EXPECT_EQ(date, dos::PackDate(1980, 1, 1));
    merok::testkit::write_file(d_ / "f", "");
    std::uint16_t h = open("f", dos::Access::kReadWrite, dos::Share::kCompatibility);
    ASSERT_NE(h, 0);
    // The odd second is lost in the two-second steps: 31 is packed as 15 and reads back as 30.
    ASSERT_EQ(dos::SetFileTime(h, dos::PackDate(1995, 7, 14), dos::PackTime(13, 45, 31)), dos::kOk);
    EXPECT_EQ(dos::GetFileTime(h, date, time), dos::kOk);
    EXPECT_EQ(date, dos::PackDate(1995, 7, 14));
    EXPECT_EQ(time, dos::PackTime(13, 45, 30));
}

TEST_F(DosFiles, NameOperations) {
    fs::create_directory(d_ / "full");
    merok::testkit::write_file(d_ / "full" / "x", "");
    merok::testkit::write_file(d_ / "a.txt", "A");
    merok::testkit::write_file(d_ / "b.txt", "B");
    EXPECT_EQ(dos::MakeDirectory("NEW"), dos::kOk);
    EXPECT_TRUE(fs::is_directory(d_ / "NEW"));
    // "new" finds the existing NEW, so the host never gets two directories that differ only in
    // case.
    EXPECT_EQ(dos::MakeDirectory("new"), dos::kAccessDenied);
    EXPECT_EQ(dos::MakeDirectory("none\\new"), dos::kPathNotFound);
    // The directory still holds x; only an empty one can be removed.
    EXPECT_EQ(dos::RemoveDirectory("full"), dos::kAccessDenied);
    EXPECT_EQ(dos::RemoveDirectory("nothing"), dos::kPathNotFound);
    EXPECT_EQ(dos::RemoveDirectory("new"), dos::kOk);
    EXPECT_EQ(dos::DeleteFile("nothing"), dos::kFileNotFound);
    EXPECT_EQ(dos::DeleteFile("full"), dos::kAccessDenied);

    // A rename never replaces another file. Both files stay, and later steps use each of them.
    EXPECT_EQ(dos::RenameFile("a.txt", "b.txt"), dos::kAccessDenied);
    EXPECT_EQ(dos::RenameFile("nothing", "c.txt"), dos::kFileNotFound);
    // The drives decide this, even if both temporary directories lie on one host file system.
    EXPECT_EQ(dos::RenameFile("a.txt", "E:\\a.txt"), dos::kNotSameDevice);
    EXPECT_EQ(dos::RenameFile("A.TXT", "FULL\\Moved.txt"), dos::kOk);
    EXPECT_EQ(merok::testkit::read_file(d_ / "full" / "Moved.txt"), "A");
    // The new name resolves to the source itself, so the rule against existing targets must not
    // apply here.
    EXPECT_EQ(dos::RenameFile("b.txt", "B.TXT"), dos::kOk);  // a change of case only
    EXPECT_TRUE(fs::exists(d_ / "B.TXT"));
    EXPECT_FALSE(fs::exists(d_ / "b.txt"));

    std::uint64_t size = 0;
    EXPECT_EQ(dos::GetPathSize("b.txt", size), dos::kOk);
    EXPECT_EQ(size, 1u);
    std::uint16_t h = open("b.txt", dos::Access::kRead, dos::Share::kDenyNone);
    ASSERT_NE(h, 0);
    // An open handle blocks deletion even though it was opened with kDenyNone.
    EXPECT_EQ(dos::DeleteFile("b.txt"), dos::kSharingViolation);
    close(h);
    EXPECT_EQ(dos::DeleteFile("b.txt"), dos::kOk);
}

TEST_F(DosFiles, SearchesWithWildcardsAndMasks) {
    fs::create_directory(d_ / "Sub");
    for (const char* n : {"a.txt", "B.TXT", "readme", "c.txt.bak", "hid.txt", "sys.dat"})
        merok::testkit::write_file(d_ / n, "12345");
    ASSERT_EQ(dos::SetAttributes("hid.txt", dos::kAttrHidden), dos::kOk);
    ASSERT_EQ(dos::SetAttributes("sys.dat", dos::kAttrSystem), dos::kOk);
    struct Case {
        const char* pattern;
        std::uint16_t mask;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"*.*", 0, {"a.txt", "B.TXT", "c.txt.bak", "readme"}},
        {"D:\\*.TXT", 0, {"a.txt", "B.TXT"}},
        {"*.*", dos::kAttrHidden, {"a.txt", "B.TXT", "c.txt.bak", "hid.txt", "readme"}},
        {"*",
         dos::kAttrDirectory | dos::kAttrSystem,
         {"a.txt", "B.TXT", "c.txt.bak", "readme", "Sub", "sys.dat"}},
        {"?.txt", 0, {"a.txt", "B.TXT"}},
        {"readme.*", 0, {"readme"}},
        {"*.", 0, {"readme"}},
        {"READ????", 0, {"readme"}},
        {"b.txt", 0, {"B.TXT"}},
        {"sub\\*.*", dos::kAttrDirectory, {".", ".."}},
    };
    for (const auto& c : cases) {
        dos::FindState fs;
        dos::FindEntry e;
        std::vector<std::string> got;
        // The loop ends on any result but kOk, so a failed First shows up as an empty list.
        for (auto r = fs.First(c.pattern, c.mask, e); r == dos::kOk; r = fs.Next(e))
            got.push_back(e.name);
        EXPECT_EQ(got, c.names) << c.pattern << " mask " << c.mask;
    }
    dos::FindState fs;
    dos::FindEntry e;
    ASSERT_EQ(fs.First("a.txt", 0, e), dos::kOk);
    EXPECT_EQ(e.size, 5u);
    EXPECT_EQ(e.attr, 0);
    EXPECT_EQ(fs.Next(e), dos::kNoMoreFiles);
    // A pattern without matches and a plain name that is missing give different errors.
    EXPECT_EQ(fs.First("*.xyz", 0, e), dos::kNoMoreFiles);
    EXPECT_EQ(fs.First("missing.txt", 0, e), dos::kFileNotFound);
    EXPECT_EQ(fs.First("nodir\\*.*", 0, e), dos::kPathNotFound);
    EXPECT_EQ(fs.First("Q:\\*.*", 0, e), dos::kInvalidDrive);
}

TEST_F(DosFiles, TwoSearchesRunSideBySide) {
    for (const char* n : {"a", "b", "c"}) merok::testkit::write_file(d_ / n, "");
    dos::FindState one, two;
    dos::FindEntry e1, e2;
    ASSERT_EQ(one.First("*.*", 0, e1), dos::kOk);
    ASSERT_EQ(two.First("b", 0, e2), dos::kOk);
    // The search for "b" in between must not move this one: it gave "a" before and goes on with
    // "b". The position belongs to each FindState.
    EXPECT_EQ(one.Next(e1), dos::kOk);
    EXPECT_EQ(e1.name, "b");
    EXPECT_EQ(one.Next(e1), dos::kOk);
    EXPECT_EQ(e1.name, "c");
}

TEST(DosWildcards, Matching) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.*", "noext", true},
        {"*.*", ".", true},
        {"*.txt", "A.TXT", true},
        {"*.txt", "a.txt.bak", false},
        {"*.txt", "..", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"FILE????.TXT", "file.txt", true},
        {"name.*", "name", true},
        {"name.*", "names", false},
        {"*.", "abc", true},
        {"*.", "a.b", false},
        {"\xC9T\xC9", "\xE9t\xE9", true},
        {"*a*b", "xaxxb", true},
        {"*a*b", "xaxxbc", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dos::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

TEST(DosErrors, FromErrno) {
    struct Case {
        int err;
        std::uint16_t dos;
    };
    // ENOENT also covers a missing directory on the way, which cannot be told from a missing file
    // by the number alone; Resolve is where that case becomes kPathNotFound.
    const Case cases[] = {{ENOENT, dos::kFileNotFound}, {ENOTDIR, dos::kPathNotFound},
                          {EACCES, dos::kAccessDenied}, {EMFILE, dos::kTooManyOpenFiles},
                          {EXDEV, dos::kNotSameDevice}, {EBADF, dos::kInvalidHandle},
                          {EIO, dos::kGeneralFailure}};
    for (const auto& c : cases) EXPECT_EQ(dos::ErrorFromErrno(c.err), c.dos) << c.err;
}

// A program started in a directory of a drive its starter mapped for it (MEROK_DRIVES) starts
// there, as its starter saw that directory: T:\SETUP.000, not the host path on drive C.
TEST(DosDrives, AProgramStartedInAMappedDirectoryStartsThere) {
    merok::testkit::TempDir t;
    // The current directory is reported with symbolic links resolved, so the mapped root must be
    // in the same form to be recognized as its prefix.
    const fs::path root = fs::canonical(t.path());
    fs::create_directories(root / "SETUP.000");
    const fs::path before = fs::current_path();
    ::setenv(dos::kDrivesVariable, ("A=/nonexistent;T=" + root.string()).c_str(), 1);
    fs::current_path(root / "SETUP.000");
    // The variable and the current directory must both be set by now, since the reset is what
    // takes them up.
    dos::ResetDrives();
    dos::HostPath here;
    ASSERT_EQ(dos::Resolve(".", here), dos::kOk);
    EXPECT_EQ(here.dos, "T:\\SETUP.000");
    EXPECT_EQ(dos::GetDefaultDrive(), 20);
    // Directory and variable go back before the second reset, so later tests get the ordinary
    // drives, with C, number 3, as the default.
    fs::current_path(before);
    ::unsetenv(dos::kDrivesVariable);
    dos::ResetDrives();
    ASSERT_EQ(dos::Resolve(".", here), dos::kOk);
    EXPECT_EQ(here.drive, 3);
}

}  // namespace
