/*
 * Tests the file service through its exported calls, on DOS drives that are mapped to temporary
 * host directories. The tests prepare and inspect files directly on the host, and reach the same
 * files through the service with DOS paths, so that each side checks the other. They cover result
 * codes, open flags, path lists, positions, directories, searches and locks. The fixture maps the
 * drives before a test and afterwards closes the handles it has recorded, ends the service and
 * resets the drives, in that order.
 */
#include "zas_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/kernel/dos_file.h"
#include "services/file_results.h"
#include "services/tests/task_fixture.h"
#include "testkit/testkit.h"

namespace {
namespace fs = std::filesystem;
namespace dos = merok::kernel::dos;
using merok::services::FmOperation;
using merok::services::FmResult;

constexpr std::uint16_t kGeneral = FM_GENERAL_FAILURE, kDenied = FM_ACCESS_DENIED,
                        kNotFound = FM_NOT_FOUND, kTooMany = FM_TOO_MANY_FILES,
                        kOtherDrive = FM_NOT_SAME_DRIVE, kBadPath = FM_BAD_PATH;

// An open returns a handle or a result code in the same 16 bits. The tests take a value with the
// top bit set as a code, so 0x7FFF would be the last handle.
bool IsHandle(std::uint16_t h) {
    return h < 0x8000;
}

// Drive D is a temporary directory and the default drive, E a second one.
class FileService : public servicetest::TaskTest {
protected:
    FileService() {
        fm_ = ZASSERVICEINIT(merok::zas::kFile);
        // Drives are numbered from 1 for A, which makes 3 C, 4 D and 5 E.
        EXPECT_EQ(dos::MapDrive(4, d_.path()), dos::kOk);
        EXPECT_EQ(dos::MapDrive(5, e_.path()), dos::kOk);
        EXPECT_EQ(dos::SetDefaultDrive(4), dos::kOk);
    }
    ~FileService() override {
        // Files are closed while the service still runs and the drives are still mapped. The
        // temporary directories are members, so they are destroyed only after this body is done.
        for (auto h : handles_) ZASFMCLOSE(nullptr, h);
        ZASSERVICETERM(merok::zas::kFile);
        dos::ResetDrives();
    }
    std::uint16_t open(const char* path, std::uint16_t flags) {
        std::uint16_t h = ZASFMOPEN(nullptr, path, flags);
        // Only real handles are recorded for the destructor. A test that closes one itself has to
        // take it out of handles_, or the destructor closes that number a second time.
        if (IsHandle(h)) handles_.push_back(h);
        return h;
    }
    std::string read_all(std::uint16_t h) {
        char buf[256];
        std::uint16_t n = ZASFMREAD(nullptr, h, buf, sizeof buf);
        // The failure code is tested before n is used as a length, since as a length it would run
        // far past the 256 bytes of buf.
        return n == kGeneral ? "<error>" : std::string(buf, n);
    }
    ServiceObject* fm_;
    merok::testkit::TempDir d_, e_;
    std::vector<std::uint16_t> handles_;
};

TEST_F(FileService, ResultCodesOfEveryErrorPath) {
    fs::create_directories(d_ / "full" / "sub");
    merok::testkit::write_file(d_ / "ro.txt", "r");
    merok::testkit::write_file(d_ / "a.txt", "a");
    merok::testkit::write_file(d_ / "b.txt", "b");
    ASSERT_EQ(ZASFMSETATTR(nullptr, "ro.txt", dos::kAttrReadOnly), 0);
    std::uint16_t held = open("b.txt", 0x10);  // read, deny both
    ASSERT_TRUE(IsHandle(held));
    std::string long_path(129, 'x');
    // Shared by the failing searches below. It starts as null and has to be null after all of
    // them, so a failed search hands out no name.
    const char* no_name = nullptr;
    struct Case {
        const char* what;
        std::uint16_t got, want;
    };
    // The calls run while this array is filled, from top to bottom, and the loop afterwards only
    // compares. The order therefore matters: a.txt has to survive the refused renames for the
    // attribute case, and the search that continues at the end follows one that found nothing.
    const Case cases[] = {
        {"open missing", ZASFMOPEN(nullptr, "missing.txt", 0), kNotFound},
        {"open in missing dir", ZASFMOPEN(nullptr, "nodir\\x.txt", 0), kNotFound},
        {"open read-only for writing", ZASFMOPEN(nullptr, "ro.txt", 2), kDenied},
        {"create over read-only", ZASFMOPEN(nullptr, "RO.TXT", FM_CREATE), kDenied},
        {"open held deny-both", ZASFMOPEN(nullptr, "b.txt", 0x40), kDenied},
        {"open too long", ZASFMOPEN(nullptr, long_path.c_str(), 0), kGeneral},
        {"open bad name", ZASFMOPEN(nullptr, "a|b", 0), kGeneral},
        {"mkdir existing", ZASFMMKDIR(nullptr, "FULL"), kDenied},
        {"mkdir in missing dir", ZASFMMKDIR(nullptr, "nodir\\new"), kNotFound},
        {"rmdir missing", ZASFMRMDIR(nullptr, "nodir"), kNotFound},
        {"rmdir not empty", ZASFMRMDIR(nullptr, "full"), kDenied},
        {"kill missing", ZASFMKILL(nullptr, "missing.txt"), kNotFound},
        {"kill read-only", ZASFMKILL(nullptr, "ro.txt"), kDenied},
        {"kill open", ZASFMKILL(nullptr, "b.txt"), kDenied},
        {"rename missing", ZASFMRENAME(nullptr, "missing.txt", "c.txt"), kNotFound},
        {"rename onto existing", ZASFMRENAME(nullptr, "a.txt", "ro.txt"), kDenied},
        {"rename across drives", ZASFMRENAME(nullptr, "a.txt", "E:\\a.txt"), kOtherDrive},
        {"setattr missing", ZASFMSETATTR(nullptr, "missing.txt", 0), kBadPath},
        {"setattr missing dir", ZASFMSETATTR(nullptr, "nodir\\x", 0), kBadPath},
        {"setattr bad drive", ZASFMSETATTR(nullptr, "Q:\\x", 0), kBadPath},
        {"setattr directory bit", ZASFMSETATTR(nullptr, "a.txt", dos::kAttrDirectory), kDenied},
        {"getattr missing", ZASFMGETATTR(nullptr, "missing.txt", nullptr), kGeneral},
        {"dirfirst empty", ZASFMDIRFIRST(nullptr, "", 0, &no_name), kBadPath},
        {"dirfirst missing dir", ZASFMDIRFIRST(nullptr, "nodir\\*.*", 0, &no_name), kBadPath},
        {"dirfirst bad drive", ZASFMDIRFIRST(nullptr, "q:", 0, &no_name), kBadPath},
        {"dirfirst no match", ZASFMDIRFIRST(nullptr, "*.xyz", 0, &no_name), kNotFound},
        {"dirnext at end", ZASFMDIRNEXT(nullptr, &no_name), kNotFound},
        {"chdir missing", ZASFMCHDIR(nullptr, "nodir"), kGeneral},
        {"chdrive unmapped", ZASFMCHDRIVE(nullptr, 17), kGeneral},
        {"close twice", ZASFMCLOSE(nullptr, 0x7000), kGeneral},
        {"read bad handle", ZASFMREAD(nullptr, 0x7000, long_path.data(), 1), kGeneral},
        {"write read-only handle", ZASFMWRITE(nullptr, held, "x", 1), kGeneral},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(no_name, nullptr);
    // These calls report failure in 32 bits: 0xFFFFFFFD is -3 and 0xFFFFFFFF is -1 as a signed
    // number.
    EXPECT_EQ(ZASFMDATETIME(nullptr, nullptr, "missing.txt"), 0xFFFFFFFDu);
    EXPECT_EQ(ZASFMFILESIZE(nullptr, "missing.txt"), 0xFFFFFFFFu);
    // Origins run from 0 to 2, so 3 is refused, and so is a position before the start of the file.
    EXPECT_EQ(ZASFMSEEK(nullptr, held, 0, 3), 0xFFFFFFFFu);
    EXPECT_EQ(ZASFMSEEK(nullptr, held, -5, 0), 0xFFFFFFFFu);
    // The refused create has not truncated the read-only file.
    EXPECT_EQ(merok::testkit::read_file(d_ / "ro.txt"), "r");
}

TEST_F(FileService, ResultsOfTheDosErrors) {
    struct Case {
        FmOperation op;
        std::uint16_t dos_error, result;
    };
    // One DOS error can give different results, depending on the operation. Too many open files
    // becomes the general failure for a run-time call, passes through unchanged for the first
    // search step and gets its own code for the next step.
    const Case cases[] = {
        {FmOperation::kRunTime, dos::kOk, 0},
        {FmOperation::kRunTime, dos::kPathNotFound, kNotFound},
        {FmOperation::kRunTime, dos::kSharingViolation, kDenied},
        {FmOperation::kRunTime, dos::kNotSameDevice, kGeneral},
        {FmOperation::kRunTime, dos::kTooManyOpenFiles, kGeneral},
        {FmOperation::kRename, dos::kNotSameDevice, kOtherDrive},
        {FmOperation::kRename, dos::kFileNotFound, kNotFound},
        {FmOperation::kSetAttr, dos::kFileNotFound, kBadPath},
        {FmOperation::kSetAttr, dos::kInvalidName, dos::kInvalidName},
        {FmOperation::kDirFirst, dos::kNoMoreFiles, kNotFound},
        {FmOperation::kDirFirst, dos::kInvalidDrive, kBadPath},
        {FmOperation::kDirFirst, dos::kTooManyOpenFiles, dos::kTooManyOpenFiles},  // as it is
        {FmOperation::kDirNext, dos::kTooManyOpenFiles, kTooMany},
        {FmOperation::kDirNext, dos::kAccessDenied, kDenied},
        {FmOperation::kDirNext, dos::kGeneralFailure, dos::kGeneralFailure},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FmResult(c.op, c.dos_error), c.result) << int(c.op) << " " << c.dos_error;
}

TEST_F(FileService, OpensCaseBlind) {
    // C is mapped to the same directory as D, so the paths below also show that a drive letter
    // other than the default one is followed.
    ASSERT_EQ(dos::MapDrive(3, d_.path()), dos::kOk);
    fs::create_directory(d_ / "dir");
    merok::testkit::write_file(d_ / "dir" / "File.txt", "content");
    std::uint16_t h = open("C:\\DIR\\FILE.TXT", 0);
    ASSERT_TRUE(IsHandle(h));
    EXPECT_EQ(read_all(h), "content");
    // Forward slashes work as separators too. The size is that of "content", 7 bytes.
    EXPECT_EQ(ZASFMFILESIZE(nullptr, "c:/dir/file.txt"), 7u);
}

TEST_F(FileService, OpenFlags) {
    merok::testkit::write_file(d_ / "f", "old");
    std::uint16_t h = open("f", FM_CREATE);
    ASSERT_TRUE(IsHandle(h));
    EXPECT_EQ(ZASFMFILESIZE(nullptr, "f"), 0u);         // truncated
    EXPECT_EQ(ZASFMOPEN(nullptr, "f", 0x40), kDenied);  // a created file is shared with nobody
    // The 9 bytes are 3 for "new", 2 for the line end and 4 for "text"; the line end is written as
    // given.
    EXPECT_EQ(ZASFMWRITE(nullptr, h, "new\r\ntext", 9), 9);
    EXPECT_EQ(ZASFMCLOSE(nullptr, h), 0);
    // The handle is closed already, so the destructor must not close it again.
    handles_.clear();
    struct Case {
        std::uint16_t flags;
        bool reads, writes;
        const char* text;
    };
    // The low bits choose the access: 0 reads, 1 writes and 2 does both. In text mode the carriage
    // return is dropped, so 8 of the 9 characters arrive.
    const Case cases[] = {
        {0x00, true, false, "new\r\ntext"},
        {0x01, false, true, nullptr},
        {0x42, true, true, "new\r\ntext"},
        {0x03, true, false, "new\ntext"},  // other access values read in text mode
    };
    for (const auto& c : cases) {
        std::uint16_t g = open("f", c.flags);
        ASSERT_TRUE(IsHandle(g)) << c.flags;
        if (c.text) {
            EXPECT_EQ(read_all(g), c.text) << c.flags;
        }
        char buf[4];
        // Where the text was read above, the file is at its end and this read gets 0 bytes. That
        // is still no failure, so the check is about access and not about data.
        EXPECT_EQ(ZASFMREAD(nullptr, g, buf, sizeof buf) != kGeneral, c.reads) << c.flags;
        EXPECT_EQ(ZASFMWRITE(nullptr, g, "!", 1) == 1, c.writes) << c.flags;
        ZASFMCLOSE(nullptr, g);
        handles_.clear();
        // The "!" has changed the file wherever writing is allowed: after a read to the end it is
        // appended, and with flags 0x01 it replaces the first letter. Each case has to start from
        // the same text.
        merok::testkit::write_file(d_ / "f", "new\r\ntext");
    }
}

TEST_F(FileService, PathOpenSearchesTheList) {
    fs::create_directories(d_ / "one");
    fs::create_directories(d_ / "two");
    merok::testkit::write_file(d_ / "two" / "lib.dat", "found");
    char out[FM_MAX_PATH + 1] = {};
    std::uint16_t len = 0;
    // The first directory lacks the file, the empty item between the semicolons is passed over,
    // and the last one already ends in a separator, so none is added. The path found is 7
    // characters of directory and 7 of name, which gives the length 14 without the terminator.
    std::uint16_t h = ZASFMPATHOPEN(nullptr, "lib.dat", 0, "D:\\one;;D:\\two\\", out, &len);
    ASSERT_TRUE(IsHandle(h));
    // This handle did not come through open(), so it is recorded by hand for the destructor.
    handles_.push_back(h);
    EXPECT_STREQ(out, "D:\\two\\lib.dat");
    EXPECT_EQ(len, 14);
    EXPECT_EQ(read_all(h), "found");
    h = ZASFMPATHOPEN(nullptr, "lib.dat", 0, "D:\\one;D:\\two", nullptr, nullptr);  // no out buffer
    EXPECT_TRUE(IsHandle(h));
    if (IsHandle(h)) handles_.push_back(h);
    EXPECT_EQ(ZASFMPATHOPEN(nullptr, "\\lib.dat", 0, "D:\\two", out, &len),
              kGeneral);  // not searched
    EXPECT_EQ(ZASFMPATHOPEN(nullptr, "D:lib.dat", 0, "D:\\two", out, &len), kGeneral);
    // A path search does not create files, and it needs a list. Its failures give the general
    // code, even for a file that is in none of the directories, where a plain open reports not
    // found.
    EXPECT_EQ(ZASFMPATHOPEN(nullptr, "lib.dat", FM_CREATE, "D:\\two", out, &len), kGeneral);
    EXPECT_EQ(ZASFMPATHOPEN(nullptr, "lib.dat", 0, nullptr, out, &len), kGeneral);
    EXPECT_EQ(ZASFMPATHOPEN(nullptr, "none.dat", 0, "D:\\one;D:\\two", out, &len), kGeneral);
    std::string long_dir(300, 'd');
    h = ZASFMPATHOPEN(nullptr, "lib.dat", 0, (long_dir + ";D:\\two").c_str(), out,
                      &len);  // too long: skipped
    EXPECT_TRUE(IsHandle(h));
    if (IsHandle(h)) handles_.push_back(h);
}

TEST_F(FileService, SeekEndOfFileAndDates) {
    merok::testkit::write_file(d_ / "empty", "");
    merok::testkit::write_file(d_ / "three", "abc");
    std::uint16_t e = open("empty", 0), t = open("three", 2);
    ASSERT_TRUE(IsHandle(e) && IsHandle(t));
    // The result reads the other way round from what one may expect: the failure code means that
    // the position is at the end, and 0 means that there is more to read. An empty file is at its
    // end from the start.
    EXPECT_EQ(ZASFMENDOFFILE(nullptr, e), kGeneral);
    EXPECT_EQ(ZASFMSEEK(nullptr, t, 1, 0), 1u);
    EXPECT_EQ(ZASFMENDOFFILE(nullptr, t), 0);
    EXPECT_EQ(ZASFMSEEK(nullptr, t, 0, 1), 1u);  // unchanged
    EXPECT_EQ(ZASFMSEEK(nullptr, t, 0, 2), 3u);
    EXPECT_EQ(ZASFMENDOFFILE(nullptr, t), kGeneral);
    // Origin 1 counts from the current position, which is 3 after the seek to the end, so -1 leads
    // to 2.
    EXPECT_EQ(ZASFMSEEK(nullptr, t, -1, 1), 2u);

    // DOS keeps the seconds of a file time in steps of two, so an even number such as 30 comes
    // back unchanged.
    ASSERT_EQ(dos::SetFileTime(t, dos::PackDate(1995, 7, 14), dos::PackTime(13, 45, 30)), dos::kOk);
    FmDateTime when{};
    EXPECT_EQ(ZASFMDATETIME(nullptr, &when, "THREE"), 0u);
    EXPECT_EQ(
        std::vector<int>({when.year, when.month, when.day, when.hour, when.minute, when.second}),
        std::vector<int>({1995, 7, 14, 13, 45, 30}));
}

TEST_F(FileService, DirectoriesAndDrives) {
    fs::create_directories(d_ / "Work" / "deep");
    fs::create_directories(e_ / "there");
    char buf[256];
    EXPECT_EQ(ZASFMCHDIR(nullptr, "work\\DEEP"), 0);
    // Drive 0 stands for the default drive. The path comes back in the spelling of the host
    // directory, not in that of the change above.
    EXPECT_EQ(ZASFMCURDIR(nullptr, 0, buf), 0);
    EXPECT_STREQ(buf, "D:\\Work\\deep");
    EXPECT_EQ(ZASFMCURDIR(nullptr, 5, buf), 0);
    EXPECT_STREQ(buf, "E:\\");
    EXPECT_EQ(ZASFMCURDIR(nullptr, 20, buf), kGeneral);
    // Each drive keeps its own current directory: after this change D is still in Work\deep, which
    // the relative path "D:new" below relies on.
    EXPECT_EQ(ZASFMCHDRIVE(nullptr, 5), 0);
    EXPECT_EQ(ZASFMCHDIR(nullptr, "there"), 0);
    EXPECT_EQ(ZASFMCURDIR(nullptr, 0, buf), 0);
    EXPECT_STREQ(buf, "E:\\there");
    EXPECT_EQ(ZASFMMKDIR(nullptr, "D:new"), 0);  // relative to D's current directory
    EXPECT_TRUE(fs::is_directory(d_ / "Work" / "deep" / "new"));
    EXPECT_EQ(ZASFMRMDIR(nullptr, "D:\\WORK\\DEEP\\NEW"), 0);
    merok::testkit::write_file(e_ / "there" / "x", "");
    EXPECT_EQ(ZASFMRENAME(nullptr, "x", "y"), 0);
    EXPECT_EQ(ZASFMKILL(nullptr, "E:\\THERE\\Y"), 0);
    EXPECT_TRUE(fs::is_empty(e_ / "there"));
    // Preset to a value that no check expects, so a call that leaves it unwritten is noticed.
    std::uint16_t attr = 0xFFFF;
    EXPECT_EQ(ZASFMGETATTR(nullptr, "D:\\work", &attr), 0);
    EXPECT_EQ(attr, dos::kAttrDirectory);
}

TEST_F(FileService, Searches) {
    fs::create_directories(d_ / "dir");
    for (const char* n : {"a.txt", "b.TXT", "c.dat"})
        merok::testkit::write_file(d_ / "dir" / n, "");
    merok::testkit::write_file(d_ / "top", "");
    EXPECT_EQ(ZASFMCHDIR(nullptr, "dir"), 0);
    // Runs one search from the first match to the end and collects the names. The name has to be
    // null once the search is over, and the comparisons below include the order of the names.
    auto list = [](const char* pattern, std::uint16_t mask) {
        std::vector<std::string> names;
        const char* name = nullptr;
        for (std::uint16_t r = ZASFMDIRFIRST(nullptr, pattern, mask, &name); r == 0;
             r = ZASFMDIRNEXT(nullptr, &name))
            names.push_back(name);
        EXPECT_EQ(name, nullptr);
        return names;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(list("d:", 0), (V{"a.txt", "b.TXT", "c.dat"}));  // the drive's current directory
    // Mask 0x10 adds directories to the plain files, and with them the entries "." and "..".
    EXPECT_EQ(list("d:", 0x10), (V{".", "..", "a.txt", "b.TXT", "c.dat"}));
    EXPECT_EQ(list("\\DIR\\", 0), (V{"a.txt", "b.TXT", "c.dat"}));
    EXPECT_EQ(list("d:\\*.txt", 0), (V{}));
    // The current directory is dir, so this searches the root, where "top" matches and "dir" does
    // not.
    EXPECT_EQ(list("..\\t*", 0), (V{"top"}));
    EXPECT_EQ(list("*.txt", 0), (V{"a.txt", "b.TXT"}));
    // A long path ending in a separator is composed, not cut, and refused when too long.
    std::string deep(259, 'x');
    deep += '\\';
    const char* name = nullptr;
    EXPECT_EQ(ZASFMDIRFIRST(nullptr, deep.c_str(), 0, &name), kBadPath);
    // Keeps the first 200 characters, so with the separator the path has 201. It is shorter than
    // the 260 before, and still refused.
    deep.erase(200);
    deep += '\\';
    EXPECT_EQ(ZASFMDIRFIRST(nullptr, deep.c_str(), 0, &name), kBadPath);
}

TEST_F(FileService, EverySearchBelongsToItsObject) {
    for (const char* n : {"a", "b", "c"}) merok::testkit::write_file(d_ / n, "");
    ServiceObject* other = ZASSERVICECREATEINSTANCE(merok::zas::kFile, mem_);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, fm_);
    // Paired with the Release at the end of the test, which reports 0 when the last reference is
    // gone.
    other->methods->AddRef(other);
    const char* mine = nullptr;
    const char* theirs = nullptr;
    ASSERT_EQ(ZASFMDIRFIRST(nullptr, "*.*", 0, &mine), 0);
    // A null object means the task's own service object, so this second search runs on another
    // object while the first is still open. It must not move the first one, which goes on with "b"
    // and "c".
    ASSERT_EQ(ZASFMDIRFIRST(other, "c", 0, &theirs), 0);
    EXPECT_STREQ(theirs, "c");
    EXPECT_STREQ(mine, "a");
    ASSERT_EQ(ZASFMDIRNEXT(nullptr, &mine), 0);
    EXPECT_STREQ(mine, "b");
    EXPECT_EQ(ZASFMDIRNEXT(other, &theirs), kNotFound);
    ASSERT_EQ(ZASFMDIRNEXT(nullptr, &mine), 0);
    EXPECT_STREQ(mine, "c");
    EXPECT_EQ(other->methods->Release(other), 0);
}

TEST_F(FileService, LocksBetweenTwoHandles) {
    merok::testkit::write_file(d_ / "shared", std::string(100, '.'));
    std::uint16_t a = open("shared", 0x42), b = open("shared", 0x42);
    ASSERT_TRUE(IsHandle(a) && IsHandle(b));
    EXPECT_EQ(ZASFMSEEK(nullptr, a, 50, 0), 50u);
    EXPECT_EQ(ZASFMFILELOCK(nullptr, 1, a, 0, 10), 0);
    EXPECT_EQ(ZASFMSEEK(nullptr, a, 0, 1), 50u);  // the position is kept
    // Bytes 5 to 14 overlap the locked bytes 0 to 9, while 10 to 19 in the next call only adjoin
    // them.
    EXPECT_EQ(ZASFMFILELOCK(nullptr, 1, b, 5, 10), kGeneral);
    EXPECT_EQ(ZASFMFILELOCK(nullptr, 1, b, 10, 10), 0);
    EXPECT_EQ(ZASFMFILELOCK(nullptr, 1, b, -1, 10), kGeneral);
    EXPECT_EQ(ZASFMFILELOCK(nullptr, 0, a, 0, 10), 0);
    // The same range is free for b now that a has unlocked it.
    EXPECT_EQ(ZASFMFILELOCK(nullptr, 1, b, 0, 10), 0);
    EXPECT_EQ(ZASFMFILELOCK(nullptr, 2, a, 0, 10), kGeneral);  // not a's range to unlock
}

}  // namespace

namespace {

// One drive letter over two host file systems: the move fails as across drives.
TEST_F(FileService, RenameAcrossFileSystemsOfOneDrive) {
    struct stat tmp_st, shm_st;
    // The test needs two host file systems. Where /dev/shm is missing or lies on the same device
    // as the temporary directory, the rename would not cross a border, so the test is skipped.
    if (::stat(d_.path().c_str(), &tmp_st) != 0 || ::stat("/dev/shm", &shm_st) != 0 ||
        tmp_st.st_dev == shm_st.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    // With C mapped to the host's root, both file systems lie under one drive letter, and
    // comparing the letters alone cannot find the difference.
    ASSERT_EQ(dos::MapDrive(3, "/"), dos::kOk);
    merok::testkit::write_file(d_ / "moving", "m");
    std::string from = "C:" + d_.path().string() + "/moving";
    // The name of the temporary directory makes the target name differ from one run to the next.
    std::string to = "C:\\dev\\shm\\merok-moving-" + d_.path().filename().string();
    EXPECT_EQ(ZASFMRENAME(nullptr, from.c_str(), to.c_str()), kOtherDrive);
    // The failed move leaves the source where it was.
    EXPECT_TRUE(fs::exists(d_ / "moving"));
}

}  // namespace
