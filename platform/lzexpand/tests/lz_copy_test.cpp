// LZCopy: SZDD files made by mscompress come out as msexpand makes them, other files as they
// are, and damaged images fail without writing.
#include <gtest/gtest.h>

#include "platform/kernel/dos_file.h"
#include "platform/lzexpand/lzexpand.h"
#include "testkit/testkit.h"

namespace {

namespace dos = merok::kernel::dos;
using merok::lzexpand::ExpandSzdd;
using merok::lzexpand::LZCopy;
using merok::testkit::read_bytes;
using merok::testkit::testdata;

std::int16_t OpenFile(const std::string& path, bool create) {
    dos::OpenMode mode;
    mode.access = create ? dos::Access::kWrite : dos::Access::kRead;
    mode.share = dos::Share::kDenyNone;
    mode.create = create;
    std::uint16_t h = 0;
    return dos::Open(path, mode, h) == dos::kOk ? static_cast<std::int16_t>(h) : -1;
}

std::int32_t Copy(const std::filesystem::path& from, const std::filesystem::path& to) {
    const std::int16_t in = OpenFile(from.string(), false), out = OpenFile(to.string(), true);
    const std::int32_t answer = LZCopy(in, out);
    dos::Close(static_cast<std::uint16_t>(in));
    dos::Close(static_cast<std::uint16_t>(out));
    return answer;
}

TEST(LzCopy, CopiesAndExpandsAsMsexpandDoes) {
    merok::testkit::TempDir dir;
    struct Case {
        const char* source;
        const char* expected;
    } cases[] = {
        {"lzexpand/readme.txt_", "lzexpand/readme.txt"},  // compressed text
        {"lzexpand/mixed.bin_", "lzexpand/mixed.bin"},    // random bytes, repeats, blank runs
        {"lzexpand/readme.txt", "lzexpand/readme.txt"},   // not compressed: copied as it is
    };
    for (const auto& c : cases) {
        const auto expected = read_bytes(testdata(c.expected));
        const auto target = dir / "out";
        EXPECT_EQ(Copy(testdata(c.source), target), static_cast<std::int32_t>(expected.size()))
            << c.source;
        EXPECT_EQ(read_bytes(target), expected) << c.source;
    }
}

TEST(LzCopy, DamagedImagesAndHandles) {
    auto image = read_bytes(testdata("lzexpand/readme.txt_"));
    auto unknown = image;
    unknown[8] = 'Q';
    EXPECT_EQ(ExpandSzdd(unknown).error, merok::lzexpand::LZERROR_UNKNOWNALG);
    // A match cut in half.
    std::vector<std::uint8_t> cut(image.begin(), image.begin() + 14);
    cut.insert(cut.end(), {0x00, 0x12});
    EXPECT_EQ(ExpandSzdd(cut).error, merok::lzexpand::LZERROR_READ);
    // A header promising far more than the stream holds gives what the stream holds.
    auto promise = image;
    promise[10] = promise[11] = promise[12] = 0xFF;
    EXPECT_EQ(ExpandSzdd(promise).bytes.size(), read_bytes(testdata("lzexpand/readme.txt")).size());
    // The output never exceeds the header's length.
    auto short_length = image;
    short_length[10] = 10;
    short_length[11] = short_length[12] = short_length[13] = 0;
    EXPECT_EQ(ExpandSzdd(short_length).bytes.size(), 10u);

    EXPECT_EQ(LZCopy(-1, -1), merok::lzexpand::LZERROR_BADINHANDLE);
    const std::int16_t in = OpenFile(testdata("lzexpand/readme.txt_").string(), false);
    EXPECT_EQ(LZCopy(in, 4000), merok::lzexpand::LZERROR_BADOUTHANDLE);
    dos::Close(static_cast<std::uint16_t>(in));
}

}  // namespace
