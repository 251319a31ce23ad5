/*
 * Tests two kinds of file: plain disk files used through a storage handle, and memory files used
 * through a MemoryFile record. The plain-file tests work in temporary directories and look at
 * counted strings, damaged counts and the lookup of bare names. The memory-file tests share a
 * fixture that rebuilds the heaps, because a default heap is chosen before QLMFINIT and files are
 * created after both. Each open file has one position that reads, writes and seeks move, so many
 * expected values depend on the calls before them. The last test copies data between the two kinds
 * and opens a disk file through the memory-file calls.
 */
#include "qrlhost/storage.h"
#include "qrlhost/heap.h"

#include "platform/outside/qrlutil/qrlutil.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

namespace {

using merok::testkit::TempDir;

// A stored string is a two-byte count followed by its characters, with no terminator. The test
// writes strings of different lengths, rewinds and reads them back in the same order.
TEST(Storage, StringsRoundTripAndLimits) {
    TempDir dir;
    std::string path = (dir / "s.bin").string();
    StorageHandle h = STORAGENEW(path.c_str(), 0);
    ASSERT_NE(h, -1);
    EXPECT_EQ(STORAGEWRITESTRING(h, "abc"), 3);
    EXPECT_EQ(STORAGEWRITESTRING(h, ""), 2);  // the count alone
    // A length of 65535 is the same 16-bit value as the refusal result 0xFFFF, so 65534 is the
    // longest string that can be stored.
    std::string big(65535, 'x');
    EXPECT_EQ(STORAGEWRITESTRING(h, big.c_str()), 0xFFFF);  // refused, nothing written
    std::string most(65534, 'y');
    EXPECT_EQ(STORAGEWRITESTRING(h, most.c_str()), 65534);
    // "abc" takes 3 + 2 bytes, the empty string 2 and the long one 2 + 65534, 65543 in all. The
    // refused string adds nothing.
    EXPECT_EQ(STORAGELENGTH(h), 3 + 2 + 2 + 2 + 65534);
    EXPECT_EQ(STORAGESEEK(h, 0, 1), STORAGELENGTH(h));  // length does not move the position
    ASSERT_EQ(STORAGESEEK(h, 0, 0), 0);
    // One variable serves all the reads, each replacing its text, and is freed once at the end.
    char* s = nullptr;
    EXPECT_EQ(STORAGEREADSTRING(h, &s), 0);
    EXPECT_STREQ(s, "abc");
    EXPECT_EQ(STORAGEREADSTRING(h, &s), 0);
    EXPECT_STREQ(s, "");
    // 5 bytes for "abc" and 2 for the empty string: reading an empty string still moves past its
    // count.
    EXPECT_EQ(STORAGESEEK(h, 0, 1), 7);
    EXPECT_EQ(STORAGEREADSTRING(h, &s), 0);  // read as unsigned: 65534 bytes
    EXPECT_EQ(std::string(s), most);
    EXPECT_EQ(STORAGEREADSTRING(h, &s), -1);  // nothing left
    EXPECT_STREQ(s, "");
    EXPECT_EQ(STORAGEREAD(h, s, 0), 0);
    // Only the low byte of the close result is tested.
    EXPECT_TRUE(STORAGECLOSE(h) & 0xFF);
    UtilStringFree(&s);
}

// Each case is a whole file holding one damaged string. The read must return -1 in every case and
// still leave a usable string in the variable.
TEST(Storage, StoredCountsAreCheckedAgainstTheFile) {
    TempDir dir;
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* text;
    };
    // Counts are stored low byte first, so 05 00 announces five characters where only two follow.
    const Case cases[] = {
        {merok::testkit::hex("05 00 61 62"), "ab"},  // count past the end: the bytes that are there
        {merok::testkit::hex("FF FF 61 62 63"), ""},  // 65535 is never a valid count
        {merok::testkit::hex("01"), ""},              // the count itself cut short
    };
    for (const auto& c : cases) {
        auto p = dir / "bad.bin";
        merok::testkit::write_file(p, std::string(c.bytes.begin(), c.bytes.end()));
        StorageHandle h = STORAGEOPEN(p.string().c_str(), 0);
        ASSERT_NE(h, -1);
        char* s = nullptr;
        EXPECT_EQ(STORAGEREADSTRING(h, &s), -1);
        EXPECT_STREQ(s, c.text);
        STORAGECLOSE(h);
        UtilStringFree(&s);
    }
}

// Location 2 stands for the directory named by MEROK_WINDIR; a bare name is looked up there.
TEST(Storage, OpenExtendedPlacesBareNamesInTheChosenDirectory) {
    TempDir win;
    merok::testkit::write_file(win / "win.ini", "[intl]\n");
    setenv("MEROK_WINDIR", win.path().c_str(), 1);
    std::string absolute = (win / "win.ini").string();
    struct Case {
        std::string path;
        std::uint16_t location;
        bool opens;
    };
    // The 200-character name is over the 128 limit even before the directory is added.
    const Case cases[] = {
        {"win.ini", 2, true},
        {"win.ini", 3, false},  // no such location
        {"", 2, false},
        {std::string(200, 'a'), 2, false},  // directory and name over 128 characters
        {"C:" + absolute, 2, true},         // a drive: location ignored, path used as is
    };
    for (const auto& c : cases) {
        StorageHandle h = STORAGEOPENEXTENDED(c.path.c_str(), 0, c.location, 1);
        EXPECT_EQ(h != -1, c.opens) << c.path << " at " << c.location;
        if (h != -1) STORAGECLOSE(h);
    }
    // The variable belongs to the whole process, so it is removed for later tests, and the last
    // check needs it absent.
    unsetenv("MEROK_WINDIR");
    EXPECT_EQ(STORAGEOPENEXTENDED("win.ini", 0, 2, 0), -1);  // no Windows directory configured
}

// Destroys all heaps before and after each test, so no memory file or fixed name such as "__life"
// carries over into the next one.
class MemoryFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLDESTROYALLHEAPS();
        QLUSEDEFAULTHEAP("Default");
        ASSERT_EQ(QLMFINIT(), 0);
    }
    void TearDown() override { QLDESTROYALLHEAPS(); }
};

// Makes predictable test bytes: each is 7 more than the one before, modulo 256. With seed 0, index
// 37 gives 259, stored as 3. The sequence repeats only after 256 bytes, so data shifted by a few
// bytes does not compare equal.
std::vector<std::uint8_t> pattern(std::size_t n, int seed = 0) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * 7 + seed) & 0xFF);
    return v;
}

// Fills the first block exactly, so that the next write must add a second one, then reads and
// overwrites across offset 5000, where the two blocks meet.
TEST_F(MemoryFileTest, BlocksGrowAsWritten) {
    MemoryFile* f = QLMFCREAT("__a", 0, 0);
    ASSERT_NE(f, kMfFailed);
    auto data = pattern(5100);
    std::uint16_t avail = 99;
    EXPECT_EQ(QLMFGETCBAVAIL(f, &avail), 0);
    EXPECT_EQ(avail, 0);
    ASSERT_EQ(QLMFWRITE(f, data.data(), 5000), 5000);
    EXPECT_EQ(QLMFGETCBAVAIL(f, &avail), 0);
    EXPECT_EQ(avail, 0);  // one block of 5000 usable bytes, full
    ASSERT_EQ(QLMFWRITE(f, data.data() + 5000, 100), 100);
    EXPECT_EQ(QLMFGETCBAVAIL(f, &avail), 0);
    // The second block has 2042 usable bytes and 100 are taken, which leaves 1942.
    EXPECT_EQ(avail, 2042 - 100);
    std::uint32_t size = 0;
    EXPECT_EQ(QLMFGETSIZE(f, &size), 0);
    EXPECT_EQ(size, 5100u);
    EXPECT_EQ(f->blocks, 2);
    EXPECT_EQ(QLMFALLOCATE(f, 10), 0);  // room left in the last block: nothing allocated
    EXPECT_EQ(f->blocks, 2);

    // Read across the block boundary, then past the end.
    ASSERT_EQ(QLMFSEEK(f, 4990, 0), 4990);
    std::vector<std::uint8_t> got(200);
    // Only 5100 - 4990 = 110 bytes remain: 10 from the first block and 100 from the second. A
    // short read returns what it got, and a read at the end returns 0.
    EXPECT_EQ(QLMFREAD(f, got.data(), 200), 110);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 110, data.begin() + 4990));
    EXPECT_EQ(QLMFREAD(f, got.data(), 10), 0);

    // Overwrite across the boundary: the size stays.
    ASSERT_EQ(QLMFSEEK(f, 4995, 0), 4995);
    // Written at 4995, so five bytes land in each block, up to offset 5004. Reading 12 bytes from
    // 4994 also shows one untouched neighbour on either side.
    std::uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(QLMFWRITE(f, ten, 10), 10);
    EXPECT_EQ(QLMFGETSIZE(f, &size), 0);
    EXPECT_EQ(size, 5100u);
    ASSERT_EQ(QLMFSEEK(f, 4994, 0), 4994);
    std::uint8_t back[12] = {};
    EXPECT_EQ(QLMFREAD(f, back, 12), 12);
    EXPECT_EQ(back[0], data[4994]);
    EXPECT_EQ(back[1], 1);
    EXPECT_EQ(back[10], 10);
    EXPECT_EQ(back[11], data[5005]);
}

// Origin 0 counts from the start, 1 from the current position and 2 from the end. The small first
// block makes the 30 bytes spread over several blocks, so the seeks cross block boundaries.
TEST_F(MemoryFileTest, SeekOrigins) {
    MemoryFile* f = QLMFCREAT("__s", 0, 16);  // first block of 10 usable bytes
    ASSERT_NE(f, kMfFailed);
    QLMFSETPARMS(f, 0, 16);
    ASSERT_EQ(QLMFALLOCATE(f, 4), 0);  // reserves the first block ahead of the writes
    std::uint16_t avail = 0;
    QLMFGETCBAVAIL(f, &avail);
    EXPECT_EQ(avail, 10);
    auto data = pattern(30);
    ASSERT_EQ(QLMFWRITE(f, data.data(), 30), 30);
    struct Case {
        std::int32_t offset;
        std::uint16_t origin;
        std::int32_t result;
    };
    // The order matters, because cases with origin 1 start where the last successful seek ended:
    // {-5, 2} leaves 25, the next two fail, {3, 1} gives 28 and {-28, 1} gives 0. Offset 30, the
    // end itself, is allowed; 31 is not.
    const Case cases[] = {
        {0, 0, 0},  {10, 0, 10},  {30, 0, 30}, {31, 0, -1}, {-1, 0, -1}, {0, 2, 30}, {-5, 2, 25},
        {1, 2, -1}, {-31, 2, -1}, {3, 1, 28},  {-28, 1, 0}, {-1, 1, -1}, {0, 3, -1},
    };
    QLMFSEEK(f, 25, 0);
    for (const auto& c : cases) {
        std::int32_t before = QLMFSEEK(f, 0, 1);
        std::int32_t r = QLMFSEEK(f, c.offset, c.origin);
        EXPECT_EQ(r, c.result) << c.offset << "/" << c.origin;
        // A refused seek must leave the position alone, or the relative cases after it would go
        // wrong.
        if (r == -1) {
            EXPECT_EQ(QLMFSEEK(f, 0, 1), before);
        }
    }
    // A seek to the end followed by a write appends.
    ASSERT_EQ(QLMFSEEK(f, 0, 2), 30);
    ASSERT_EQ(QLMFWRITE(f, "xy", 2), 2);
    std::uint32_t size = 0;
    QLMFGETSIZE(f, &size);
    EXPECT_EQ(size, 32u);
    ASSERT_EQ(QLMFSEEK(f, 10, 0), 10);
    std::uint8_t b = 0;
    ASSERT_EQ(QLMFREAD(f, &b, 1), 1);
    EXPECT_EQ(b, data[10]);
}

// Follows one file through create, close, reopen and delete. A closed file keeps its record and
// contents, so calls on it report kMfNotOpen.
TEST_F(MemoryFileTest, LifecycleAndErrorCodes) {
    MemoryFile* f = QLMFCREAT("__life", 0, 0);
    ASSERT_NE(f, kMfFailed);
    ASSERT_EQ(QLMFWRITE(f, "hello", 5), 5);
    EXPECT_EQ(QLMFDELETE("__life"), kMfDeleteOpen);
    // A second create over the open file would make a second record: refused.
    EXPECT_EQ(QLMFCREAT("__life", 0, 0), kMfFailed);
    EXPECT_EQ(QLMFOPEN("__life", 0), kMfFailed);  // one opener at a time
    EXPECT_EQ(QLMFCLOSE(f), 0);
    EXPECT_EQ(QLMFCLOSE(f), kMfNotOpen);
    char buf[8] = {};
    EXPECT_EQ(QLMFREAD(f, buf, 5), kMfNotOpen);
    EXPECT_EQ(QLMFWRITE(f, buf, 1), kMfNotOpen);
    // Seek reports a closed file as plain -1, where read and write give kMfNotOpen.
    EXPECT_EQ(QLMFSEEK(f, 0, 0), -1);
    EXPECT_EQ(QLMFREAD(nullptr, buf, 1), kMfNotOpen);
    // A record that QLMFCREAT did not make is recognised as foreign and refused.
    MemoryFile bogus{};
    EXPECT_EQ(QLMFWRITE(&bogus, buf, 1), kMfNotMemoryFile);
    EXPECT_EQ(QLMFCLOSE(nullptr), kMfNotMemoryFile);

    char name[16] = {};
    // The name has 6 characters and needs 7 bytes with its terminator, so a size of 6 fails below.
    EXPECT_EQ(QLMFSEARCHPATH(0, 0, 0, "__life", 0, 0, 0, name, sizeof name), 0);
    EXPECT_STREQ(name, "__life");
    EXPECT_EQ(QLMFSEARCHPATH(0, 0, 0, "__life", 0, 0, 0, name, 6), -1);  // no room for the NUL

    ASSERT_EQ(QLMFOPEN("__life", 0), f);  // contents kept while closed
    // Asks for 8 bytes and gets the 5 stored. The read adds no terminator; the zeroed buffer
    // supplies it.
    EXPECT_EQ(QLMFREAD(f, buf, 8), 5);
    EXPECT_STREQ(buf, "hello");
    EXPECT_EQ(QLMFCLOSE(f), 0);
    EXPECT_EQ(QLMFDELETE("__life"), 0);
    EXPECT_EQ(QLMFDELETE("__life"), -1);
    EXPECT_EQ(QLMFDELETE("plain.txt"), -1);  // disk names are not deleted here
    EXPECT_EQ(QLMFWRITE(f, buf, 1), kMfNotMemoryFile);

    // 2 + 58 = 60 characters is the longest name accepted.
    std::string longest = "__" + std::string(58, 'n');
    MemoryFile* g = QLMFCREAT(longest.c_str(), 0, 0);
    EXPECT_NE(g, kMfFailed);
    EXPECT_EQ(QLMFCREAT((longest + "x").c_str(), 0, 0), kMfFailed);  // 61 characters
    // A closed file of the same name is replaced by a new empty one.
    QLMFWRITE(g, "abc", 3);
    QLMFCLOSE(g);
    MemoryFile* h = QLMFCREAT(longest.c_str(), 0, 0);
    ASSERT_NE(h, kMfFailed);
    // Starts at a wrong value so that a call that failed to store the size would be noticed.
    std::uint32_t size = 9;
    QLMFGETSIZE(h, &size);
    EXPECT_EQ(size, 0u);
}

TEST_F(MemoryFileTest, CopiesToAndFromPlainFiles) {
    TempDir dir;
    std::string path = (dir / "plain.bin").string();
    // 70000 bytes is more than a 16-bit count can express, so the file is written in seven pieces
    // of 10000 and the copies must handle larger totals.
    auto data = pattern(70000, 3);
    StorageHandle out = STORAGENEW(path.c_str(), 0);
    for (std::size_t at = 0; at < data.size(); at += 10000)
        STORAGEWRITE(out, data.data() + at,
                     static_cast<std::uint16_t>(std::min<std::size_t>(10000, data.size() - at)));
    STORAGESEEK(out, 100, 0);
    MemoryFile* m = QLMFCREAT("__copy", 0, 0);
    // Copying starts at the plain file's current position, 100, so 70000 - 100 bytes arrive. A
    // length of -1 means everything that remains; other negative lengths are refused.
    EXPECT_EQ(QLMFFROMSTORAGE(m, out, -1), 69900);  // the rest of the plain file
    EXPECT_EQ(QLMFFROMSTORAGE(m, out, -2), -1);
    STORAGECLOSE(out);

    // The copy left the memory file's position at its end, so it must be rewound before copying
    // out.
    ASSERT_EQ(QLMFSEEK(m, 0, 0), 0);
    std::string back_path = (dir / "back.bin").string();
    StorageHandle back = STORAGENEW(back_path.c_str(), 0);
    EXPECT_EQ(QLMFTOSTORAGE(m, back, 50), 50);
    // Continues after the 50 bytes already copied: 69900 - 50 = 69850.
    EXPECT_EQ(QLMFTOSTORAGE(m, back, -1), 69850);
    EXPECT_EQ(QLMFTOSTORAGE(m, back, -3), -1);
    STORAGECLOSE(back);
    auto bytes = merok::testkit::read_bytes(back_path);
    EXPECT_TRUE(bytes == std::vector<std::uint8_t>(data.begin() + 100, data.end()));

    // Disk files behind the same record interface.
    MemoryFile* d = QLMFOPEN(back_path.c_str(), 0);
    ASSERT_NE(d, kMfFailed);
    std::uint8_t first[4] = {};
    EXPECT_EQ(QLMFREAD(d, first, 4), 4);
    // back.bin begins with byte 100 of the original data, because the first 100 bytes were
    // skipped.
    EXPECT_EQ(first[0], data[100]);
    std::uint32_t size = 0;
    EXPECT_EQ(QLMFGETSIZE(d, &size), 0);
    EXPECT_EQ(size, 69900u);
    EXPECT_EQ(QLMFCLOSE(d), 0);
    EXPECT_EQ(QLMFCLOSE(d), kMfNotMemoryFile);  // the disk record is gone
}

}  // namespace
