/*
 * Checks the container format from both ends: the bytes the writer puts down, and what the reader
 * accepts, refuses or survives. Built and start() give a test an open container over a memory
 * file; closing it appends the table and the trailer, and only then are the bytes a whole file to
 * compare, reopen or damage. sample_file() makes such bytes for the tests that spoil them, and
 * exercise_reader() opens and walks them. The session and its error counter are shared by the
 * whole process, so a test compares the counter before and after a step.
 */
#include "platform/container/container_format.h"
#include "platform/container/container_manager.h"

#include "merok/bytes.h"
#include "platform/container/tests/reader_exercise.h"
#include "platform/container/tests/trailer_repair.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using reader_exercise::error_count;
using reader_exercise::MemoryFileRef;
using reader_exercise::session;

// The library is given the address of file, so a Built must stay where it is until its container
// is closed or aborted.
struct Built {
    MemoryFileRef file;
    CMContainer c = nullptr;
    CMProperty header = nullptr, name = nullptr;
    CMType binary = nullptr;
};

// Registers the names in a fixed order, which gives them the numbers 1, 2 and 3 that the layout
// test expects in the table. It fills the caller's Built because ASSERT_NE needs a function that
// returns void.
void start(Built& b) {
    b.c = _CMOpenNewContainer(session(), &b.file, "MEM", kCMWriting, 1, 0);
    ASSERT_NE(b.c, nullptr);
    b.header = CMRegisterProperty(b.c, "P:Header");
    b.name = CMRegisterProperty(b.c, "P:Name");
    b.binary = CMRegisterType(b.c, "T:Binary");
}

// The string gets the value's full size first, so a short read shows up as a failed expectation.
std::string read_all(CMValue v) {
    std::string s(CMGetValueSize(v), '\0');
    EXPECT_EQ(CMReadValueData(v, s.data(), 0, static_cast<CMSize>(s.size())), s.size());
    return s;
}

TEST(ContainerFormat, LayoutOfASmallFile) {
    Built b;
    start(b);
    CMObject o = CMNewObject(b.c);
    CMValue v = _CMNewValue(o, b.header, b.binary);
    CMWriteValueData(v, "\x36\x12\x03\x00", 0, 4);
    CMCloseContainer(b.c);
    // Data at 0, then the table: 3 names, 1 object (id 1, one value: property 1, type 3,
    // size 4, one segment at 0 of 4), then the trailer.
    std::vector<std::uint8_t> want = merok::testkit::hex("36 12 03 00 03 00");
    // A name is stored as a 16-bit little-endian length and its characters without a NUL: "P:Name"
    // becomes 06 00 and six bytes.
    auto add_name = [&](std::string n) {
        want.push_back(static_cast<std::uint8_t>(n.size()));
        want.push_back(0);
        want.insert(want.end(), n.begin(), n.end());
    };
    add_name("P:Header");
    add_name("P:Name");
    add_name("T:Binary");
    auto rest = merok::testkit::hex(
        "01 00 00 00  01 00 00 00  01 00  01 00 03 00  04 00 00 00  01 00 00 00"
        "00 00 00 00  04 00 00 00");
    want.insert(want.end(), rest.begin(), rest.end());
    // The table starts after the 4 data bytes and is 60 bytes long: 2 for the name count, 28 for
    // the three names, 30 for the objects.
    std::uint32_t toc_length = static_cast<std::uint32_t>(want.size() - 4);
    ASSERT_EQ(b.file.bytes.size(), want.size() + cmformat::kTrailerSize);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), b.file.bytes.begin()));
    merok::ByteReader tail(std::span<const std::uint8_t>(b.file.bytes).subspan(want.size()));
    EXPECT_EQ(tail.u32(), cmformat::kTrailerMagic);
    EXPECT_EQ(tail.u16(), 1);
    EXPECT_EQ(tail.u16(), 0);
    EXPECT_EQ(tail.u32(), 4u);
    EXPECT_EQ(tail.u32(), toc_length);
}

TEST(ContainerFormat, InterleavedValuesOverwritesAndOrderSurviveReopening) {
    Built b;
    start(b);
    std::vector<CMObject> objects;
    for (int i = 0; i < 5; ++i) objects.push_back(CMNewObject(b.c));
    CMValue a = _CMNewValue(objects[0], b.header, b.binary);
    CMValue n = _CMNewValue(objects[0], b.name, b.binary);
    CMWriteValueData(a, "aaaa", 0, 4);
    CMWriteValueData(n, "nn", 0, 2);
    CMWriteValueData(a, "AAAA", 4, 4);  // a second segment: n lies between
    // The value is "aaaaAAAA" before this write. "xy" replaces the last two bytes of the first
    // segment and "z" the first byte of the second.
    CMWriteValueData(a, "xyz", 2, 3);   // overwrites across the two segments
    CMWriteValueData(n, "NN", 2, 2);
    EXPECT_EQ(read_all(a), "aaxyzAAA");
    CMValue late = _CMNewValue(objects[3], b.name, b.binary);
    CMWriteValueData(late, "late", 0, 4);
    // Objects 0, 2, 3 and 4 remain, so objects[3] comes back as seen[2] after reopening.
    CMDeleteObject(objects[1]);
    EXPECT_EQ(CMRegisterProperty(b.c, "P:Name"), b.name);  // global names are idempotent

    // The value a holds 8 bytes, so a write may start at 8 at the latest; one at 9 would leave
    // byte 8 without content.
    int errors = error_count();
    EXPECT_EQ(_CMNewValue(objects[0], b.header, b.binary), nullptr);  // second value refused
    CMWriteValueData(a, "zz", 9, 2);                                  // a hole is refused
    EXPECT_EQ(error_count(), errors + 2);
    CMCloseContainer(b.c);

    CMContainer c = CMOpenContainer(session(), &b.file, "MEM", 0);
    ASSERT_NE(c, nullptr);
    // The handles of the closed container are of no use here; registering the same names finds the
    // objects read from the file.
    CMProperty header = CMRegisterProperty(c, "P:Header"), name = CMRegisterProperty(c, "P:Name");
    CMType binary = CMRegisterType(c, "T:Binary");
    std::vector<CMObject> seen;
    for (CMObject o = CMGetNextObject(c, nullptr); o; o = CMGetNextObject(c, o)) seen.push_back(o);
    ASSERT_EQ(seen.size(), 4u);  // creation order, the deleted one gone
    EXPECT_EQ(read_all(CMUseValue(seen[0], header, binary)), "aaxyzAAA");
    EXPECT_EQ(read_all(CMUseValue(seen[0], name, binary)), "nnNN");
    EXPECT_EQ(CMGetNextObjectProperty(seen[0], nullptr), header);
    EXPECT_EQ(CMGetNextObjectProperty(seen[0], header), name);
    EXPECT_EQ(CMGetNextObjectWithProperty(c, nullptr, name), seen[0]);
    EXPECT_EQ(CMGetNextObjectWithProperty(c, seen[0], name), seen[2]);
    EXPECT_EQ(read_all(CMUseValue(seen[2], name, binary)), "late");
    EXPECT_EQ(CMCountValues(seen[0], nullptr, nullptr), 2u);
    EXPECT_STREQ(CMGetGlobalName(name), "P:Name");
    std::uint8_t tail[4];
    // Two of the value's 8 bytes lie at or after offset 6, so a request for 4 is answered with 2.
    EXPECT_EQ(CMReadValueData(CMUseValue(seen[0], header, binary), tail, 6, 4), 2u);

    errors = error_count();
    EXPECT_EQ(CMNewObject(c), nullptr);  // opened for reading
    CMWriteValueData(CMUseValue(seen[0], header, binary), "q", 0, 1);
    EXPECT_EQ(error_count(), errors + 2);
    // Nothing was written, so there is no table to complete.
    CMAbortContainer(c);
}

TEST(ContainerFormat, UnusedEntryPointsReportAnError) {
    // Errors go through a session's handler and the calls below name no session, so one is started
    // first.
    session();
    int errors = error_count();
    EXPECT_EQ(CMGetMetaHandler(nullptr), nullptr);
    EXPECT_EQ(CMAbortSession(nullptr), nullptr);
    EXPECT_EQ(error_count(), errors + 2);
}

// The container must be closed before the bytes are taken, since the table and the trailer are
// written only then.
std::vector<std::uint8_t> sample_file() {
    Built b;
    start(b);
    for (int i = 0; i < 3; ++i) {
        CMObject o = CMNewObject(b.c);
        CMWriteValueData(_CMNewValue(o, b.header, b.binary), "0123456789", 0, 10);
        CMWriteValueData(_CMNewValue(o, b.name, b.binary), "name", 0, 4);
    }
    CMCloseContainer(b.c);
    return b.file.bytes;
}

TEST(ContainerFormat, DamagedFilesAreRefused) {
    auto good = sample_file();
    ASSERT_TRUE(reader_exercise::exercise_reader(good));
    // The last 8 bytes of the table are the offset and length of the last segment, so this is the
    // low byte of that offset. Only the checksum covers a change here without regard to what the
    // entry means.
    std::size_t toc = good.size() - cmformat::kTrailerSize - 8;
    // A case either flips bits at one position or takes cut bytes off the end. A cut of size - 1
    // leaves a single byte; a cut of 40 takes the 20-byte trailer and the last 20 bytes of the
    // table.
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t xor_with;
        std::size_t cut;
    };
    const Case cases[] = {
        {"a byte of the table", toc, 0x01, 0},
        {"the trailer's magic", good.size() - 20, 0xFF, 0},
        {"the format version", good.size() - 16, 0x02, 0},
        {"the table's offset", good.size() - 12, 0x01, 0},
        {"cut short", 0, 0, good.size() - 1},
        {"only the data", 0, 0, 40},
        {"empty", 0, 0, good.size()},
    };
    for (const auto& c : cases) {
        auto bad = good;
        if (c.xor_with) bad[c.at] ^= c.xor_with;
        bad.resize(bad.size() - c.cut);
        int errors = error_count();
        EXPECT_FALSE(reader_exercise::exercise_reader(bad)) << c.what;
        // A refusal must also be reported, not just answered with a null container.
        EXPECT_GT(error_count(), errors) << c.what;
    }
}

// A table whose checksum is right but whose entries lie: every check of the reader holds.
TEST(ContainerFormat, ConsistentChecksumDoesNotHideBadEntries) {
    using cmformat::Toc;
    // data is the number of zero bytes placed before the table, the room in which segments may
    // lie.
    struct Case {
        const char* what;
        Toc toc;
        std::uint32_t data;
    };
    // Each table breaks one rule. Property 2 is unknown when there is one name; a segment at 2 of
    // length 4 ends at 6, past 4 bytes of data; a size of 5 does not match a single segment of 4.
    const Case cases[] = {
        {"unknown property", {{"a"}, {{1, {{2, 1, 0, {}}}}}}, 0},
        {"segment outside data", {{"a"}, {{1, {{1, 1, 4, {{2, 4}}}}}}}, 4},
        {"size not the segments' sum", {{"a"}, {{1, {{1, 1, 5, {{0, 4}}}}}}}, 4},
        {"objects out of order", {{"a"}, {{2, {}}, {1, {}}}}, 0},
        {"duplicate value", {{"a"}, {{1, {{1, 1, 0, {}}, {1, 1, 0, {}}}}}}, 0},
        {"duplicate name", {{"a", "a"}, {}}, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> file(c.data, 0);
        // The tail is encoded for the same data size, so place and checksum agree and only the
        // entries can cause the refusal.
        auto tail = cmformat::encode_tail(c.toc, c.data);
        file.insert(file.end(), tail.begin(), tail.end());
        EXPECT_FALSE(reader_exercise::exercise_reader(file)) << c.what;
    }
}

// Every truncation and every single-byte change of a real file is refused or read cleanly.
TEST(ContainerFormat, ReaderSurvivesEveryCutAndFlip) {
    auto good = sample_file();
    for (std::size_t n = 0; n < good.size(); ++n) {
        // The answer is ignored: the trailer's checksum covers the table and not the value data,
        // so a changed file may still open. What counts is that the reader comes back.
        reader_exercise::exercise_reader(std::span(good).first(n));
        // The masks change the lowest bit, the highest bit and the whole byte, which moves a count
        // or an offset by a little or by a lot.
        for (std::uint8_t x : {0x01, 0x80, 0xFF}) {
            auto bad = good;
            bad[n] ^= x;
            reader_exercise::exercise_reader(bad);
        }
    }
    SUCCEED();
}

// The fuzz targets' trailer repair keeps a good file as it is and lets a changed table through
// its checksum to the checks of its entries.
TEST(ContainerFormat, RepairedTrailerLetsAChangedTableReachItsEntryChecks) {
    const auto good = sample_file();
    auto same = good;
    // The offset of a good file is already in range, so the repair computes the same length and
    // checksum again.
    reader_exercise::repair_trailer(same);
    EXPECT_EQ(same, good);

    const std::string name = "P:Header";
    auto at = std::search(good.begin(), good.end(), name.begin(), name.end());
    ASSERT_NE(at, good.end());
    auto renamed = good;
    // Changes "P:Header" to "P:Headex". The length stays the same, so no entry moves, and the name
    // is still unique; the checksum is the only thing that no longer fits.
    renamed[static_cast<std::size_t>(at - good.begin()) + name.size() - 1] = 'x';
    EXPECT_FALSE(reader_exercise::exercise_reader(renamed));
    reader_exercise::repair_trailer(renamed);
    EXPECT_TRUE(reader_exercise::exercise_reader(renamed));
}

}  // namespace
