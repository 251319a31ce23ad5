/*
 * Exercises the copy list from the INF text that feeds it to the space figures and the dump that
 * come out of it. Tests open a small INF through the fixture, or fill an entry by hand, put
 * entries on the list with a source and a destination directory, and check order, space, paths,
 * status bits and costs. They share the library state behind Lib(), and set the cluster sizes
 * there directly so that the byte figures do not depend on the host. Drive D is backed by the
 * fixture's dir_, so a file made under dir_ / "dst" is what the library finds in d:\dst. Order
 * matters within a test, since an entry's status is kept once computed, until the entry is added
 * again.
 */
#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "install/mcomstf/copy_list.h"
#include "install/mcomstf/tests/mcomstf_fixture.h"
#include "mcomstf.h"
#include "platform/setup/setup_toolkit.h"

namespace merok::mcomstf::testing {
namespace {

namespace dos = merok::kernel::dos;
namespace setup = merok::setup;

// Drive numbers count from A = 1, as in the library calls that take a drive.
constexpr int kDriveD = 4, kDriveE = 5;

class CopyListTest : public CopyEngineTest {
protected:
    void SetUp() override {
        CopyEngineTest::SetUp();
        // Set after the base SetUp, so nothing done there can replace it. The expected figures for
        // drive D are multiples of this 2048.
        SetClusterSize(kDriveD, 2048);
    }
    // The table starts at slot 0 for drive A, so drive D (4) is slot 3. Passing 0 would index far
    // outside the table.
    static void SetClusterSize(int drive, std::int32_t size) {
        Lib().cluster_sizes[static_cast<std::size_t>(drive - 1)] = size;
    }
    // Walks the list by its forward links and checks the back link of each following entry on the
    // way, so an insertion or removal that mends only one direction fails here even when the names
    // come out right.
    static std::vector<std::string> Order() {
        std::vector<std::string> names;
        for (FileDescriptionEntry* e = Lib().copy_list.head; e; e = e->next_copy) {
            if (e->next_copy) {
                EXPECT_EQ(e->next_copy->prev_copy, e);
            }
            names.push_back(e->file_name);
        }
        return names;
    }
    // Items count from 1, which lets a drive number serve as the index into the cost lists. The
    // buffer starts zeroed and so reads as an empty string if nothing is written to it.
    static std::string Item(const char* symbol, int n) {
        char buf[64] = {};
        setup::CBGETLISTITEM(symbol, static_cast<int16_t>(n), buf, sizeof buf);
        return buf;
    }
};

// Entries go in as a, b, c, n and come out as n, b, c, a: n has !COPY and leads, b is on disk 1,
// and c was added after a on the same disk 2, so it stands before it.
TEST_F(CopyListTest, OrderTotalsAndRetargeting) {
    ASSERT_EQ(
        Open(std::string(kMedia) + "[Files]\r\n" + Line("\"a\" = 2", "a.txt", {{kOptSize, "100"}}) +
             Line("\"b\" = 1", "b.txt", {{kOptSize, "2048"}}) +
             Line("\"c\" = 2", "c.txt", {{kOptSize, "1"}}) +
             Line("\"n\" = 1", "n.txt", {{kOptCopy, "!COPY"}, {kOptSize, "7"}})),
        1);
    for (const char* key : {"a", "b", "c", "n"})
        EXPECT_EQ(FADDSECTIONKEYFILETOCOPYLIST("Files", key, "d:\\src", "d:\\dst"), 1) << key;
    // Without COPY first; then by disk, the later of equal disks in front.
    EXPECT_EQ(Order(), (std::vector<std::string>{"n.txt", "b.txt", "c.txt", "a.txt"}));
    EXPECT_EQ(Lib().copy_list.count, 4);
    // The total adds the plain sizes, 2149 here, with no cluster rounding, and leaves out the 7 of
    // n because that entry is not copied.
    EXPECT_EQ(Lib().copy_list.total_time, 100u + 2048u + 1u);
    // Every COPY entry counts whole clusters; 2048 bytes stay one cluster.
    EXPECT_EQ(LCBSPACEREQUIRED(kDriveD), 3 * 2048);
    // Drives run from 1 to 26. A number on either side gives -1, which stays distinct from the 0
    // of a valid drive with nothing bound for it.
    EXPECT_EQ(LCBSPACEREQUIRED(0), -1);
    EXPECT_EQ(LCBSPACEREQUIRED(27), -1);

    // Added again with another destination: same place, totals move to the other drive.
    SetClusterSize(kDriveE, 512);
    // The key "A" finds the entry written as "a". Its 100 bytes leave drive D, taking one 2048
    // cluster off, and arrive on E as one cluster of 512.
    EXPECT_EQ(FADDSECTIONKEYFILETOCOPYLIST("Files", "A", "d:\\src", "e:\\other"), 1);
    EXPECT_EQ(Order(), (std::vector<std::string>{"n.txt", "b.txt", "c.txt", "a.txt"}));
    EXPECT_EQ(LCBSPACEREQUIRED(kDriveD), 2 * 2048);
    EXPECT_EQ(LCBSPACEREQUIRED(kDriveE), 512);

    // Taken out one by one and by section; the section is selected while any entry is in.
    InfSection* files = Lib().model.FindSection("Files");
    EXPECT_EQ(files->selected, 1);
    EXPECT_EQ(FREMOVESECTIONKEYFILEFROMCOPYLIST("Files", "b"), 1);
    EXPECT_EQ(FREMOVESECTIONKEYFILEFROMCOPYLIST("Files", "nokey"), 0);
    EXPECT_EQ(Order(), (std::vector<std::string>{"n.txt", "c.txt", "a.txt"}));
    // With b gone and a moved to E, only c still counts on drive D. Its single byte takes a full
    // cluster.
    EXPECT_EQ(LCBSPACEREQUIRED(kDriveD), 2048);
    // The result is 4 although b had already been taken out, so it is the number of entries in the
    // section and not of those actually unlinked.
    EXPECT_EQ(FREMOVESECTIONFILESFROMCOPYLIST("Files"), 4) << "counts every entry";
    EXPECT_EQ(Lib().copy_list.head, nullptr);
    EXPECT_EQ(files->selected, 0);
    EXPECT_EQ(files->copy_list_count, 0);
    EXPECT_EQ(LCBSPACEREQUIRED(kDriveE), 0);
    EXPECT_EQ(Lib().copy_list.total_time, 0u);
    // The destination texts are held only while entries on the list use them, so an emptied list
    // must leave none behind.
    EXPECT_EQ(Lib().model.dest_dirs.Count(), 0) << "directory texts released";

    // A whole section; an invalid directory adds nothing; reset forgets everything.
    EXPECT_EQ(FADDSECTIONFILESTOCOPYLIST("Files", "d:\\src", "d:\\dst"), 4);
    EXPECT_EQ(FADDSECTIONFILESTOCOPYLIST("Nowhere", "d:\\src", "d:\\dst"), 0);
    // The entry is already on the list from the section call above. The refused directory neither
    // removes it nor adds a second one, so the count stays 4.
    EXPECT_EQ(FADDSECTIONKEYFILETOCOPYLIST("Files", "a", "d:\\src", "d:\\bad name"), 0);
    EXPECT_EQ(Lib().copy_list.count, 4);
    EXPECT_EQ(RESETCOPYLIST(), 0);
    EXPECT_EQ(Lib().copy_list.head, nullptr);
    EXPECT_EQ(LCBSPACEREQUIRED(kDriveD), 0);
    EXPECT_EQ(files->selected, 0);
    EXPECT_EQ(Lib().model.source_dirs.Count(), 0);
    // The same refusal on an empty list, where an entry linked in before its directory was checked
    // would show up as a head.
    EXPECT_EQ(FADDSECTIONKEYFILETOCOPYLIST("Files", "a", "d:\\src", "d:\\bad name"), 0);
    EXPECT_EQ(Lib().copy_list.head, nullptr) << "an invalid directory leaves it out";
}

TEST_F(CopyListTest, ClusterRounding) {
    SetClusterSize(kDriveE, 0);  // a drive DOS does not know
    // Rounding goes away from zero to a whole cluster: 2049 becomes 4096 and -1 becomes -2048, so
    // space given back is measured like space taken. A drive with cluster size 0, or a number
    // outside 1 to 26, returns the bytes unchanged.
    struct Case {
        int drive;
        std::int32_t bytes, rounded;
    } cases[] = {
        {kDriveD, 0, 0},
        {kDriveD, 1, 2048},
        {kDriveD, 2047, 2048},
        {kDriveD, 2048, 2048},
        {kDriveD, 2049, 4096},
        {kDriveD, 4096, 4096},
        {kDriveD, -1, -2048},
        {kDriveD, -2048, -2048},
        {kDriveE, 5, 5},
        {0, 5, 5},
        {27, 5, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClusterRound(c.drive, c.bytes), c.rounded) << c.drive << " " << c.bytes;
    // Asked of the drive once, then kept.
    Lib().cluster_sizes[kDriveD - 1] = kClusterSizeUnknown;
    // The actual size depends on the drive, so only its sign is checked. One byte rounds up to
    // exactly one cluster, which is why the result must equal the size now stored in the table.
    std::int32_t asked = ClusterRound(kDriveD, 1);
    EXPECT_GT(asked, 0);
    EXPECT_EQ(Lib().cluster_sizes[kDriveD - 1], asked);
}

TEST_F(CopyListTest, DestinationAndSourcePaths) {
    ASSERT_EQ(Open(std::string(kMedia) + "[Files]\r\n" + Line("2", "Sub\\Name.TXT")), 1);
    // The INF has one file line, so the head of all_entries is that entry.
    FileDescriptionEntry& e = *Lib().model.all_entries;
    // The directories go in with mixed case and, for the source, a trailing backslash. The paths
    // expected below are lower case with single separators.
    ASSERT_TRUE(AddToCopyList(e, "D:\\Src\\", "d:\\Dst"));
    // ROOT drops the entry's own subdirectory, a rename or an append name replaces subdirectory
    // and name together, and the entry's own destination takes the place of the directory given
    // when it was added.
    struct Case {
        const char* name;
        std::int16_t root;
        const char* rename;
        const char* append;
        const char* destination;
        const char* path;
    } cases[] = {
        {"plain", 0, "", "", "", "d:\\dst\\sub\\name.txt"},
        {"root", 1, "", "", "", "d:\\dst\\name.txt"},
        {"rename", 0, "New.Txt", "", "", "d:\\dst\\new.txt"},
        {"append", 0, "", "log.txt", "", "d:\\dst\\log.txt"},
        {"destination", 0, "", "", "C:\\Win\\", "c:\\win\\sub\\name.txt"},
    };
    for (const Case& c : cases) {
        e.root = c.root;
        e.rename = c.rename;
        e.append = c.append;
        e.destination = c.destination;
        std::string path;
        EXPECT_TRUE(DestinationPath(e, path)) << c.name;
        EXPECT_EQ(path, c.path) << c.name;
    }
    std::string path;
    // The entry still carries the last case, whose path c:\win\sub\name.txt is far longer than the
    // limit of 10.
    EXPECT_FALSE(DestinationPath(e, path, 10)) << "does not fit";
    // The flag chooses between the file itself and the tag file of its disk. Both lie below the
    // source directory plus the media path of the disk, which is disk2 here.
    EXPECT_TRUE(SourcePath(e, false, path));
    EXPECT_EQ(path, "d:\\src\\disk2\\sub\\name.txt");
    EXPECT_TRUE(SourcePath(e, true, path));
    EXPECT_EQ(path, "d:\\src\\disk2\\disk2.tag");
    e.disk_id = 1;  // a disk with an empty media path
    // An empty media path must not leave a doubled separator, so the tag file sits directly in
    // d:\src.
    EXPECT_TRUE(SourcePath(e, true, path));
    EXPECT_EQ(path, "d:\\src\\disk1.tag");
}

// One entry bound for d:\dst\f.txt over an existing file (or none).
struct StatusCase {
    const char* name;
    std::int16_t overwrite;
    // The cases with 0, 1 and -1 still compare versions or dates. Those with 2 and -3 ignore both,
    // and only the stamp of the existing file decides.
    std::int16_t reserved;
    std::array<std::uint16_t, 4> version;
    const char* date;  // the entry's DATE
    bool exists;
    bool read_only;
    const char* existing_version;  // "" for none
    // Applied only when exists is set, and left empty in the cases without a file.
    const char* existing_date;
    std::uint16_t expected;  // of kStatusExists, kStatusWrite, kStatusNotOlder, kStatusNotWritable
};

TEST_F(CopyListTest, StatusOfTheDestination) {
    // A missing destination gives W alone, even under kOverwriteNever. For an existing file, E
    // without W means it is left as it is, with O or P added when its age or its read-only
    // attribute is the reason.
    const std::uint16_t E = kStatusExists, W = kStatusWrite, O = kStatusNotOlder,
                        P = kStatusNotWritable;
    // clang-format off
    const StatusCase cases[] = {
        {"always, none", kOverwriteAlways, 0, {}, "", false, false, "", "", W},
        {"always", kOverwriteAlways, 0, {}, "", true, false, "", "1994-06-24", E | W},
        {"never, none", kOverwriteNever, 0, {}, "", false, false, "", "", W},
        {"never", kOverwriteNever, 0, {}, "", true, false, "", "1994-06-24", E},
        {"unprotected", kOverwriteUnprotected, 0, {}, "", true, false, "", "1994-06-24", E | W},
        {"unprotected, read-only", kOverwriteUnprotected, 0, {}, "", true, true, "", "1994-06-24", E | P},
        // Versions compare as a sequence, major number first.
        {"older 1.5 over 2.0", kOverwriteOlder, 0, {1, 5, 0, 0}, "", true, false, "2.0.0.0", "1994-06-24", E | O},
        {"older 2.0 over 1.5", kOverwriteOlder, 0, {2, 0, 0, 0}, "", true, false, "1.5.0.0", "1994-06-24", E | W},
        {"older 1.5.1.0 over 1.5.0.3", kOverwriteOlder, 1, {1, 5, 1, 0}, "", true, false, "1.5.0.3", "1994-06-24", E | W},
        {"older equal", kOverwriteOlder, 0, {1, 5, 0, 0}, "", true, false, "1.5.0.0", "1994-06-24", E | O},
        {"older, reserved -1", kOverwriteOlder, -1, {1, 5, 0, 0}, "", true, false, "2.0.0.0", "1994-06-24", E | O},
        // Without a version on the file, the dates decide.
        {"older, no date", kOverwriteOlder, 0, {}, "", true, false, "", "1994-06-24", E | W},
        {"older, later date", kOverwriteOlder, 0, {}, "1995-01-01", true, false, "", "1994-06-24", E | W},
        {"older, earlier date", kOverwriteOlder, 0, {}, "1994-01-01", true, false, "", "1994-06-24", E | O},
        {"older, same date", kOverwriteOlder, 0, {}, "1994-06-24", true, false, "", "1994-06-24", E | O},
        // A reserved file is written only over one that was never stamped.
        {"reserved 2, unstamped", kOverwriteOlder, 2, {9, 0, 0, 0}, "", true, false, "1.0.0.0", "1980-01-01", E | W},
        {"reserved -3, unstamped", kOverwriteOlder, -3, {}, "", true, false, "", "1980-01-01", E | W},
        {"reserved 2, stamped", kOverwriteOlder, 2, {9, 0, 0, 0}, "", true, false, "1.0.0.0", "1994-06-24", E | O},
    };
    // clang-format on
    std::string version;
    // The hook stands in for reading a version out of the file, as the test files hold only plain
    // text. It captures by reference, so assigning version in the loop changes its answer.
    setup::SetFileVersionHook([&](std::string_view) { return version; });
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the file of the preceding case, which would otherwise turn a case without a file
        // into one with an existing file.
        std::filesystem::remove_all(dir_ / "dst");
        if (c.exists) {
            std::filesystem::create_directories(dir_ / "dst");
            merok::testkit::write_file(dir_ / "dst" / "f.txt", "old");
            // The date is set after the write, which would stamp the file anew, and before the
            // file becomes read-only.
            ASSERT_EQ(FSETDATEOFFILE("d:\\dst\\f.txt", c.existing_date), 1);
            if (c.read_only) {
                ASSERT_EQ(dos::SetAttributes("d:\\dst\\f.txt", dos::kAttrReadOnly), dos::kOk);
            }
        }
        version = c.existing_version;
        // A new entry for each case, so no status kept from an earlier one can be returned. It
        // never goes on the list: its own destination is enough to find the file.
        FileDescriptionEntry e;
        e.file_name = "f.txt";
        e.destination = "d:\\dst";
        e.backup = " ";
        e.overwrite = c.overwrite;
        e.reserved = c.reserved;
        e.version = c.version;
        e.date = c.date;
        EXPECT_EQ(ComputeCopyStatus(e), c.expected);
        // Lifts the attribute so that the next round can remove the directory.
        if (c.read_only) dos::SetAttributes("d:\\dst\\f.txt", 0);
    }
}

TEST_F(CopyListTest, StatusOptionBitsAndCaching) {
    ASSERT_EQ(Open(std::string(kMedia) + "[Files]\r\n" +
                   Line("1", "a.txt",
                        {{kOptBackup, "*"},
                         {kOptDecompress, "DECOMPRESS"},
                         {kOptRoot, "ROOT"},
                         {kOptReadOnly, "READONLY"}}) +
                   Line("1", "b.txt",
                        {{kOptCopy, "!COPY"},
                         {kOptRemove, "REMOVE"},
                         {kOptAppend, "log.txt"},
                         {kOptVital, "!VITAL"},
                         {kOptSetTimeStamp, "!SETTIMESTAMP"}})),
              1);
    // Entries are chained with the last one read in front, so b is the head and a follows it.
    FileDescriptionEntry& b = *Lib().model.all_entries;
    FileDescriptionEntry& a = *b.next_all;
    ASSERT_TRUE(AddToCopyList(a, "d:\\src", "d:\\dst"));
    ASSERT_TRUE(AddToCopyList(b, "d:\\src", "d:\\dst"));
    // The vital, copy and time stamp bits are set although a names none of these options: they are
    // on by default, and b has to switch them off with the "!" forms.
    EXPECT_EQ(ComputeCopyStatus(a), kStatusVital | kStatusCopy | kStatusRoot | kStatusDecompress |
                                        kStatusSetTimeStamp | kStatusReadOnly | kStatusBackup |
                                        kStatusWrite);
    // The write bit depends on the destination alone, so it is set even though b is not to be
    // copied.
    EXPECT_EQ(ComputeCopyStatus(b), kStatusRemove | kStatusAppend | kStatusWrite);

    // Kept until the entry is added again.
    std::filesystem::create_directories(dir_ / "dst");
    merok::testkit::write_file(dir_ / "dst" / "a.txt", "now there");
    // The file now exists, yet the status computed before it was made is returned. Adding the
    // entry again discards that status, and the next call sees the file.
    EXPECT_EQ(ComputeCopyStatus(a) & kStatusExists, 0);
    ASSERT_TRUE(AddToCopyList(a, "d:\\src", "d:\\dst"));
    EXPECT_EQ(ComputeCopyStatus(a) & (kStatusExists | kStatusWrite), kStatusExists | kStatusWrite);
}

// Checks the cost per drive as extra space plus what the entries take, less what they free, in
// whole clusters.
TEST_F(CopyListTest, CostsAndShortfalls) {
    SetClusterSize(kDriveE, 1024);  // not mapped: no free space
    std::filesystem::create_directories(dir_ / "dst");
    merok::testkit::write_file(dir_ / "dst" / "old.txt", std::string(100, 'x'));
    merok::testkit::write_file(dir_ / "dst" / "gone.txt", std::string(5000, 'x'));
    merok::testkit::write_file(dir_ / "dst" / "kept.txt", std::string(10, 'x'));
    merok::testkit::write_file(dir_ / "dst" / "bak.txt", std::string(10, 'x'));
    ASSERT_EQ(Open(std::string(kMedia) + "[Files]\r\n" +
                   Line("\"new\" = 1", "new.txt", {{kOptSize, "1"}}) +
                   Line("\"old\" = 1", "old.txt", {{kOptSize, "3000"}}) +
                   Line("\"gone\" = 1", "gone.txt", {{kOptCopy, "!COPY"}, {kOptRemove, "REMOVE"}}) +
                   Line("\"kept\" = 1", "kept.txt", {{kOptSize, "9"}, {kOptOverwrite, "NEVER"}}) +
                   Line("\"bak\" = 1", "bak.txt", {{kOptSize, "9"}, {kOptBackup, "*"}}) +
                   Line("\"far\" = 1", "far.txt", {{kOptSize, "1500"}})),
              1);
    for (const char* key : {"new", "old", "gone", "kept", "bak"})
        ASSERT_EQ(FADDSECTIONKEYFILETOCOPYLIST("Files", key, "d:\\src", "d:\\dst"), 1) << key;
    ASSERT_EQ(FADDSECTIONKEYFILETOCOPYLIST("Files", "far", "d:\\src", "e:\\dst"), 1);
    // Extra space: drive A 1, B -5 (no cost), C none, D 1000.
    for (const char* item : {"1", "-5", "", "1000"})
        ASSERT_EQ(setup::FADDLISTITEM("EXTRA", item), 1);
    // An item left from earlier use must not survive, or the list would be longer than the 26
    // expected below.
    ASSERT_EQ(setup::FADDLISTITEM("COST", "stale"), 1);

    std::int32_t shortfall = LCBGETCOPYLISTCOST("EXTRA", "COST", "SHORT");
    // new 2048; old 4096 less the 2048 it replaces; gone frees 6144; kept is not written;
    // bak is written beside its backup.
    std::int32_t d_cost = 1000 + 2048 + (4096 - 2048) - 6144 + 2048;
    EXPECT_EQ(Item("COST", kDriveD), std::to_string(d_cost));
    // The 1500 bytes of far take two clusters of 1024. The EXTRA list ends at drive D, so nothing
    // is added for E.
    EXPECT_EQ(Item("COST", kDriveE), "2048");
    EXPECT_EQ(Item("COST", 1), "1");
    EXPECT_EQ(Item("COST", 2), "-5");
    EXPECT_EQ(Item("COST", 3), "0");
    EXPECT_EQ(setup::USGETLISTLENGTH("COST"), 26);
    EXPECT_EQ(setup::USGETLISTLENGTH("SHORT"), 26);
    EXPECT_EQ(Item("SHORT", 2), "0") << "no cost above 0";
    EXPECT_EQ(std::stol(Item("SHORT", kDriveD)), d_cost - setup::LCBFREEDRIVE(kDriveD));
    EXPECT_LT(std::stol(Item("SHORT", kDriveD)), 0) << "the drive has room: negative";
    EXPECT_EQ(Item("SHORT", kDriveE), "2048");
    // Drive A may or may not have room for its 1 byte, hence the maximum. The room left on drive D
    // does not offset what is lacking on E.
    EXPECT_EQ(shortfall, 2048 + std::max<std::int32_t>(0, 1 - setup::LCBFREEDRIVE(1)))
        << "only positive shortfalls add up";
}

TEST_F(CopyListTest, DumpOfTheList) {
    ASSERT_EQ(Open(std::string(kMedia) + "[Program Files]\r\n" +
                   Line("\"a\" = 2", "a.txt", {{kOptSize, "100"}, {kOptVersion, "1.2"}}) +
                   Line("\"b\" = 1", "sub\\b.dll",
                        {{kOptCopy, "!COPY"}, {kOptRemove, "REMOVE"}, {kOptDate, "1994-06-24"}})),
              1);
    // Both entries count, including b, which has !COPY and is on the list only to be removed.
    ASSERT_EQ(FADDSECTIONFILESTOCOPYLIST("Program Files", "d:\\src", "c:\\app"), 2);
    ASSERT_EQ(FDUMPCOPYLISTTOFILE("d:\\dump.txt"), 1);
    // The dump is compared whole with a stored text, so a change to its layout needs that file
    // changed too.
    EXPECT_EQ(merok::testkit::read_file(dir_ / "dump.txt"),
              merok::testkit::read_file(merok::testkit::testdata("install/dump/copy_list.txt")));
    EXPECT_EQ(FDUMPCOPYLISTTOFILE("q:\\dump.txt"), 0) << "a drive that is not there";
}

}  // namespace
}  // namespace merok::mcomstf::testing
